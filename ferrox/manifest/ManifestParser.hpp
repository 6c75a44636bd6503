#pragma once

#include <json/value.h>

#include <vector>

#include "ferrox/records/ComponentRecords.hpp"

// Reads the content of "scr" for one manifest format version.
class ManifestParser {
 public:
  virtual ~ManifestParser() = default;
  virtual std::vector<ComponentSpec> ParseComponents(const Json::Value& scr) const = 0;
};

class ManifestParserImplV1 : public ManifestParser {
 public:
  ~ManifestParserImplV1() override = default;
  std::vector<ComponentSpec> ParseComponents(const Json::Value& scr) const override;
};
