/*
 * Builds and compares the manifest records that tests expect. Reference fills in one reference,
 * and SameRecords compares two component lists through a lambda for components, which uses another
 * for their references. A field added to either record must be added to its lambda, or a
 * difference in it goes unnoticed.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ferrox/records/ComponentRecords.hpp"

// A reference as the generator reads it: name, interface and policy.
inline ReferenceSpec Reference(const std::string& name, const std::string& interfaceName,
                               const std::string& policy) {
  // Cardinality, policy option and target stay as a default-constructed ReferenceSpec has them.
  ReferenceSpec reference;
  reference.name = name;
  reference.interfaceName = interfaceName;
  reference.policy = policy;
  return reference;
}

// Field by field, in order.
inline bool SameRecords(const std::vector<ComponentSpec>& a, const std::vector<ComponentSpec>& b) {
  const auto sameReference = [](const ReferenceSpec& x, const ReferenceSpec& y) {
    return x.name == y.name && x.interfaceName == y.interfaceName &&
           x.cardinality == y.cardinality && x.policy == y.policy &&
           x.policyOption == y.policyOption && x.target == y.target;
  };
  const auto sameComponent = [&](const ComponentSpec& x, const ComponentSpec& y) {
    return x.implementationClass == y.implementationClass &&
           x.injectReferences == y.injectReferences && x.service.scope == y.service.scope &&
           x.service.interfaces == y.service.interfaces &&
           std::equal(x.references.begin(), x.references.end(), y.references.begin(),
                      y.references.end(), sameReference);
  };
  // Given both ends, std::equal also compares lengths, so a list that is only the start of the
  // other is unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameComponent);
}
