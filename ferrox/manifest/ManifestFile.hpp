#pragma once

#include <cstddef>
#include <string>

#include "ferrox/manifest/TextWindow.hpp"
#include "ferrox/platform/Platform.hpp"

// The manifest's file, open for the run, read front to back once by the
// quick reader and read whole only for the document path.
class ManifestFile final : public quick_read::TextSource {
 public:
  // Raises "Failed to open manifest file" when the path names nothing
  // readable, or a folder.
  ManifestFile(const std::string& path, FileSystem& files);
  ~ManifestFile() override;
  ManifestFile(const ManifestFile&) = delete;
  ManifestFile& operator=(const ManifestFile&) = delete;

  // Raises "Failed to read manifest file".
  std::size_t Read(char* into, std::size_t size) override;
  // The whole text from its start: a regular file read again, as it is
  // now; a pipe or device what Read gave and the rest.
  std::string WholeText();

 private:
  FileSystem& files;
  FileSystem::Handle file;
  bool regular = false;
  std::uint64_t size = 0;  // of a regular file, when opened
  std::string given;       // what Read gave, of a file that cannot be read again
};
