// Reads the file in binary mode and parses it with ferrox's reader settings;
// nothing else.
#include <json/reader.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "ferrox/manifest/ManifestLoader.hpp"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return 2;
  // The end position gives the size, so the string is allocated once and filled by a single read.
  in.seekg(0, std::ios::end);
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  // A read that comes up short sets failbit and exits with 2; status 1 is kept for text the parser
  // rejects.
  if (!in.read(&text[0], static_cast<std::streamsize>(text.size()))) return 2;

  Json::CharReaderBuilder builder;
  builder.settings_ = ManifestReaderSettings();
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value document;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors)) {
    std::cerr << errors;
    return 1;
  }
  return 0;
}
