#pragma once

#include <cstdlib>
#include <string>

// The ferrox that process tests run: the one just built, unless
// FERROX_UNDER_TEST names another (a Windows build run under Wine, say).
inline std::string FerroxPath() {
  const char* other = std::getenv("FERROX_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : FERROX_PATH;
}

// A message as it reaches standard error: a Windows console ends each line
// with CR LF, which FERROX_CRLF_CONSOLE asks for.
inline std::string ConsoleText(const std::string& text) {
  if (std::getenv("FERROX_CRLF_CONSOLE") == nullptr) return text;
  std::string console;
  for (const char c : text) {
    if (c == '\n') console += '\r';
    console += c;
  }
  return console;
}
