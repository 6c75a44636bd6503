#pragma once

#include <string>
#include <string_view>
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

// The same record as views of text held elsewhere (the manifest's, or a
// ComponentSpec's), valid while that text is: what the generator reads, and
// what the quick reader hands on without copying a name.

struct ReferenceView {
  std::string_view name;
  std::string_view interfaceName;
  std::string_view cardinality;
  std::string_view policy;
  std::string_view policyOption;
  std::string_view target;
};

struct ComponentView {
  std::string_view implementationClass;
  bool injectReferences = true;
  std::string_view scope;
  std::vector<std::string_view> interfaces;
  std::vector<ReferenceView> references;
};

// Fills view from component, keeping the room view's lists already have.
inline void ViewOf(const ComponentSpec& component, ComponentView& view) {
  view.implementationClass = component.implementationClass;
  view.injectReferences = component.injectReferences;
  view.scope = component.service.scope;
  view.interfaces.assign(component.service.interfaces.begin(), component.service.interfaces.end());
  view.references.clear();
  for (const ReferenceSpec& reference : component.references) {
    view.references.push_back({reference.name, reference.interfaceName, reference.cardinality,
                               reference.policy, reference.policyOption, reference.target});
  }
}

inline ComponentSpec CopyOf(const ComponentView& view) {
  ComponentSpec component;
  component.implementationClass = view.implementationClass;
  component.injectReferences = view.injectReferences;
  component.service.scope = view.scope;
  component.service.interfaces.assign(view.interfaces.begin(), view.interfaces.end());
  for (const ReferenceView& reference : view.references) {
    component.references.push_back(
        {std::string(reference.name), std::string(reference.interfaceName),
         std::string(reference.cardinality), std::string(reference.policy),
         std::string(reference.policyOption), std::string(reference.target)});
  }
  return component;
}
