#include "ferrox/manifest/ManifestFile.hpp"

#include <stdexcept>

namespace {

constexpr const char* kNotOpened = "Failed to open manifest file";
constexpr const char* kNotRead = "Failed to read manifest file";

}  // namespace

ManifestFile::ManifestFile(const std::string& path, FileSystem& fileSystem)
    : files(fileSystem), file(files.Open(path, FileSystem::kRead)) {
  if (file < 0) throw std::runtime_error(kNotOpened);
  const std::optional<FileStatus> status = files.Status(file);
  if (!status || status->kind == FileStatus::Kind::kDirectory) {
    files.Close(file);
    throw std::runtime_error(kNotOpened);
  }
  regular = status->kind == FileStatus::Kind::kRegular;
  size = status->size;
}

ManifestFile::~ManifestFile() { files.Close(file); }

std::size_t ManifestFile::Read(char* into, std::size_t wanted) {
  const long long got = files.Read(file, into, wanted);
  if (got < 0) throw std::runtime_error(kNotRead);
  if (!regular) given.append(into, static_cast<std::size_t>(got));
  return static_cast<std::size_t>(got);
}

std::string ManifestFile::WholeText() {
  std::string text;
  if (regular) {
    if (!files.Seek(file, 0)) throw std::runtime_error(kNotRead);
    // A byte more than the file held, so that the read finding its end
    // needs no larger buffer.
    text.reserve(static_cast<std::size_t>(size) + 1);
  } else {
    text = std::move(given);
  }
  for (;;) {
    if (text.size() == text.capacity()) text.reserve(2 * text.size() + (std::size_t{1} << 16));
    const std::size_t used = text.size();
    text.resize(text.capacity());
    const long long got = files.Read(file, &text[used], text.size() - used);
    text.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0) throw std::runtime_error(kNotRead);
    if (got == 0) return text;
  }
}
