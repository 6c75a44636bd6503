#pragma once

#include <string>

#include "ferrox/manifest/ComponentRecords.hpp"

// A reference as the generator reads it: name, interface and policy.
inline ReferenceSpec Reference(const std::string& name, const std::string& interfaceName,
                               const std::string& policy) {
  ReferenceSpec reference;
  reference.name = name;
  reference.interfaceName = interfaceName;
  reference.policy = policy;
  return reference;
}
