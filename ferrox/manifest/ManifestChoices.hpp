#pragma once

#include <array>
#include <string_view>

// The values a version 1 choice member may take, its default first. Both
// manifest readers check against these.
constexpr std::array<const char*, 3> kScopes = {"singleton", "bundle", "prototype"};
constexpr std::array<const char*, 4> kCardinalities = {"1..1", "0..1", "1..n", "0..n"};
constexpr std::array<const char*, 2> kPolicies = {"static", "dynamic"};
constexpr std::array<const char*, 2> kPolicyOptions = {"reluctant", "greedy"};

// Equal but for the letter case of ASCII letters, as tolower in the C locale
// compares.
bool MatchesIgnoringCase(std::string_view value, const char* choice);
