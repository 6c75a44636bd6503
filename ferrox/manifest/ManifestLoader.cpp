#include "ferrox/manifest/ManifestLoader.hpp"

#include <json/reader.h>

#include <memory>
#include <stdexcept>

#include "ferrox/manifest/ManifestMember.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

Json::Value ManifestReaderSettings() {
  Json::Value settings;
  // Every setting is given its value here, so a JsonCpp whose defaults differ
  // (1.9.7 lowered "stackLimit" to 256) reads manifests as every other does;
  // the defaults only fill in settings a later JsonCpp may add.
  Json::CharReaderBuilder::setDefaults(&settings);
  settings["collectComments"] = true;
  settings["allowComments"] = true;
  // A trailing comma before "]" or "}" must stay a syntax error.
  settings["allowTrailingCommas"] = false;
  settings["strictRoot"] = false;
  settings["allowDroppedNullPlaceholders"] = false;
  settings["allowNumericKeys"] = false;
  settings["allowSingleQuotes"] = false;
  settings["stackLimit"] = 1000;
  settings["failIfExtra"] = false;
  settings["rejectDupKeys"] = true;
  settings["allowSpecialFloats"] = false;
  settings["skipBom"] = true;
  return settings;
}

Json::Value LoadManifestDocument(std::string_view text) {
  Json::Value document;
  Json::CharReaderBuilder builder;
  builder.settings_ = ManifestReaderSettings();
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors)) {
    throw std::runtime_error(errors);
  }
  return document;
}

std::unique_ptr<ManifestParser> CreateManifestParser(std::uint32_t version) {
  switch (version) {
    case 1:
      return std::make_unique<ManifestParserImplV1>();
    default:
      throw std::runtime_error("Unsupported manifest file version '" + std::to_string(version) +
                               "'");
  }
}

std::vector<ComponentSpec> ParseManifestDocument(const Json::Value& document) {
  const ManifestMember scr(document, manifest::kScr, Json::objectValue);
  const ManifestMember version(scr.Value(), manifest::kVersion, Json::intValue);
  const std::unique_ptr<ManifestParser> parser =
      CreateManifestParser(static_cast<std::uint32_t>(version.Value().asInt()));
  return parser->ParseComponents(scr.Value());
}

ManifestDocument ReadManifestDocument(ManifestFile& manifest) {
  ManifestDocument read;
  read.document = LoadManifestDocument(manifest.WholeText());
  read.components = ParseManifestDocument(read.document);
  return read;
}
