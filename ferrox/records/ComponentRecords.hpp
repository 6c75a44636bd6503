#pragma once

#include <string>
#include <vector>

// What the manifest declares about one component, as plain text copied out of
// it by either reader; the generator reads nothing else.

struct ServiceSpec {
  std::string scope;
  std::vector<std::string> interfaces;
};

struct ReferenceSpec {
  std::string name;
  std::string interfaceName;
  std::string cardinality;
  std::string policy;
  std::string policyOption;
  std::string target;
};

struct ComponentSpec {
  std::string implementationClass;
  bool injectReferences = true;
  ServiceSpec service;
  std::vector<ReferenceSpec> references;
};
