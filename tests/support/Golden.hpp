#pragma once

#include <string>

// What a golden file's failure says besides the difference.
inline std::string GoldenAdvice(const std::string& golden) {
  return "differs from " + golden +
         "; if the change is meant, write the goldens anew with bash scripts/update-goldens.sh "
         "and review git diff";
}
