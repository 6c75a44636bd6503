#pragma once

#include <string>

#include "ferrox/records/ComponentRecords.hpp"

// The implementation class with every "::" turned into "_".
std::string MakeComponentId(const ComponentSpec& component);

// "std::true_type" or "std::false_type".
std::string MakeInjectFlagType(const ComponentSpec& component);

// The make_shared expression for one binder; "{0}" stands for the
// implementation class and is filled by the caller.
std::string MakeBinderExpression(const ReferenceSpec& reference);

std::string JoinReferenceInterfaces(const ComponentSpec& component);
std::string JoinServiceInterfaces(const ServiceSpec& service);
