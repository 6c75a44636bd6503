#pragma once

#include <string_view>

#include "ferrox/codegen/TextBuffer.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// Each appends its text to out.

// The implementation class with every "::" turned into "_".
void AppendComponentId(TextBuffer& out, std::string_view implementationClass);

// "std::true_type" or "std::false_type".
std::string_view InjectFlagType(bool injectReferences);

// The make_shared expression for one binder of a component of the class:
// the class stands for every "{0}" in it, those the reference's names hold
// too.
void AppendBinderExpression(TextBuffer& out, const ReferenceSpec& reference,
                            std::string_view implementationClass);

void AppendReferenceInterfaces(TextBuffer& out, const ComponentSpec& component);
void AppendServiceInterfaces(TextBuffer& out, const ServiceSpec& service);
