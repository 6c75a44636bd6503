#include "ferrox/manifest/ManifestLoader.hpp"

#include <json/reader.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "ferrox/manifest/ManifestMember.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

constexpr const char* kNotOpened = "Failed to open manifest file";
constexpr const char* kNotRead = "Failed to read manifest file";

std::string ReadWholeStream(std::istream& in) {
  if (!in.good()) throw std::runtime_error(kNotRead);
  std::string text;
  // Reserving the size up front keeps one copy of the text in memory. A pipe
  // cannot seek; it just grows as it is read.
  const std::streampos start = in.tellg();
  if (start != std::streampos(-1) && in.seekg(0, std::ios::end)) {
    const std::streampos end = in.tellg();
    if (end > start) text.reserve(static_cast<std::size_t>(end - start));
    AdviseLargeBuffer(text.data(), text.capacity());
    in.seekg(start);
  }
  in.clear();
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw std::runtime_error(kNotRead);
  return text;
}

// The manifest's file, opened and its text at hand.
ManifestRead OpenManifest(const std::string& path) {
  ManifestRead manifest;
  // A large text is not read whole: its components are copied a window at
  // a time by the quick reader.
  manifest.content = std::make_unique<FileContent>(path, QuickSplit::kStreamedSize);
  switch (manifest.content->status()) {
    case FileContent::Status::kRead:
      break;
    case FileContent::Status::kNotOpened:
      throw std::runtime_error(kNotOpened);
    case FileContent::Status::kNotRead:
      throw std::runtime_error(kNotRead);
  }
  return manifest;
}

QuickSplit SplitFor(const FileContent& content, const TaskRunner& tasks) {
  const FileContent* file = &content;
  return QuickSplitFor(content.text().size(), tasks,
                       [file](std::size_t offset, char* into, std::size_t size) {
                         return file->CopyOut(offset, into, size);
                       });
}

// Any manifest the quick reader is not sure of: its records through a
// document, or the manifest's message.
void ReadByDocument(ManifestRead& manifest) {
  const std::string_view whole = manifest.content->WholeText();
  if (manifest.content->status() != FileContent::Status::kRead) throw std::runtime_error(kNotRead);
  manifest.document = std::make_unique<Json::Value>(ParseManifestText(whole));
  manifest.content.reset();
  manifest.components = ParseManifestDocument(*manifest.document);
}

}  // namespace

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

Json::Value LoadManifestDocument(std::istream& manifest) {
  return ParseManifestText(ReadWholeStream(manifest));
}

Json::Value ParseManifestText(std::string_view text) {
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

ManifestRead ReadManifest(const std::string& path, const TaskRunner& tasks) {
  ManifestRead manifest = OpenManifest(path);
  // Most manifests are plainly valid and need no document; the rest, and
  // every error, take the document path.
  manifest.quick = QuickCheck(manifest.content->text(), SplitFor(*manifest.content, tasks));
  if (manifest.quick) return manifest;
  ReadByDocument(manifest);
  return manifest;
}

ManifestRead ReadManifestOnce(const std::string& path, const ComponentConsumer& early) {
  ManifestRead manifest = OpenManifest(path);
  manifest.handedOn =
      QuickReadOnce(manifest.content->text(), SplitFor(*manifest.content, {}), early);
  if (manifest.handedOn) {
    manifest.content.reset();
    return manifest;
  }
  ReadByDocument(manifest);
  return manifest;
}
