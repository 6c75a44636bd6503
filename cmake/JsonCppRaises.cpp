// Exits 0 when the JsonCpp it links raises its errors as exceptions; one
// built with JSON_USE_EXCEPTION=0 aborts here instead.
#include <json/value.h>

#include <exception>

int main() {
  const Json::Value array(Json::arrayValue);
  try {
    (void)array["member"];
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}
