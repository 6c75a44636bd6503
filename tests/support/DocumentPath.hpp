#pragma once

#include <exception>
#include <string>
#include <vector>

#include "ferrox/manifest/ManifestLoader.hpp"

// What the document path makes of a manifest text: its records, or its
// message.
struct DocumentOutcome {
  bool accepted = false;
  std::vector<ComponentSpec> components;
  std::string message;
};

inline DocumentOutcome ReadByDocument(const std::string& text) {
  DocumentOutcome outcome;
  try {
    outcome.components = ParseManifestDocument(LoadManifestDocument(text));
    outcome.accepted = true;
  } catch (const std::exception& error) {
    outcome.message = error.what();
  }
  return outcome;
}
