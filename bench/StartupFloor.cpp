// Starts and ends, loading the same libraries as ferrox.
#include <json/value.h>

int main(int argc, char*[]) {
  // Never true; keeps the JSON library a real dependency of the program.
  if (argc > 1000) return Json::Value(argc).asInt();
  return 0;
}
