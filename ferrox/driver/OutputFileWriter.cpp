#include "ferrox/driver/OutputFileWriter.hpp"

#include <stdexcept>

OutputFile::OutputFile(const std::string& outputPath)
    : path(outputPath), file(OpenForWriting(outputPath)) {
  if (file.descriptor < 0) throw std::runtime_error("Could not open out file at " + path);
}

std::unique_ptr<OutputFile> OutputFile::OpenStaged(const std::string& path) {
  const WritableFile file = ::OpenStaged(path);
  if (file.descriptor < 0) return nullptr;
  return std::unique_ptr<OutputFile>(new OutputFile(path, file));
}

OutputFile::~OutputFile() {
  if (!open) return;
  CloseFile(file);
  DiscardFile(file);
}

void OutputFile::Write(std::string_view piece) { Write(std::vector<std::string_view>{piece}); }

void OutputFile::Write(std::vector<std::string_view> left) {
  // What is left to write: the pieces from first on, the first cut short by
  // what a write took of it.
  std::size_t first = 0;
  for (;;) {
    while (first < left.size() && left[first].empty()) ++first;
    if (first == left.size()) break;
    std::size_t written = WriteSome(file, &left[first], left.size() - first);
    if (written == 0) Fail();
    length += written;
    for (; first < left.size() && written >= left[first].size(); ++first) {
      written -= left[first].size();
    }
    if (first < left.size()) left[first].remove_prefix(written);
  }
}

void OutputFile::Finish() {
  // A file written in place is overwritten, then cut to the new length
  // where it was longer; devices and FIFOs have no length to cut.
  const bool cut = !file.regular || length >= file.size || CutToLength(file, length);
  open = false;
  const bool closed = CloseFile(file);
  if (!cut || !closed) Discard();
  if (!CommitFile(file)) throw std::runtime_error("Could not write out file at " + path);
}

void OutputFile::Fail() {
  open = false;
  CloseFile(file);
  Discard();
}

// A build must not take a partly written file for output.
void OutputFile::Discard() {
  DiscardFile(file);
  throw std::runtime_error("Could not write out file at " + path);
}

void WriteOutputFile(const std::string& path, const std::string& text) {
  OutputFile output(path);
  output.Write(text);
  output.Finish();
}
