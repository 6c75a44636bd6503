/*
 * Keeps files as a map from path to status and bytes, and open handles as a second map from handle
 * to path and offset. Calls on a handle go through that path back to the entry, so what a test
 * puts into the entries is what the code under test reads, and its writes show up there at once.
 * Flags, sets and limits that the test sets make chosen calls fail. What a signal would undo is
 * only recorded as text for the test to compare.
 */
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "ferrox/platform/Platform.hpp"

// A file system in memory for the output's and the manifest's rules: the
// faults a disk, a folder or the system may show are set by hand.
class FakeFileSystem final : public FileSystem {
 public:
  // The size in status is not kept up to date here; Status works it out from bytes.
  struct Entry {
    FileStatus status;
    std::string bytes;
  };
  std::map<std::string, Entry> entries;
  std::set<std::string> closedFolders;  // take no new file, and lose none
  std::set<std::string> unwritable;     // files that do not open for writing
  // The offset no write reaches, as a size limit or a full disk sets one.
  std::size_t sizeLimit = std::string::npos;
  // renameFails stops Exchange as well as Rename, while clearing exchangeWorks stops Exchange
  // alone, so a test can let a plain rename succeed where an exchange does not.
  bool readFails = false, closeFails = false, renameFails = false, exchangeWorks = true,
       truncateFails = false, timesFail = false;
  std::uint32_t owner = 1000, group = 1000;  // the run's
  std::string onSignal;                      // what a signal would undo now

  void Put(const std::string& path, const std::string& bytes, std::uint32_t mode = 0644) {
    Entry& entry = entries[path];
    entry.status.kind = FileStatus::Kind::kRegular;
    entry.status.mode = mode;
    entry.status.owner = owner;
    entry.status.group = group;
    // Differs from the {9, 9} that Open gives a new file and Write gives a changed one, so a test
    // can tell an untouched file from a written one.
    entry.status.modified = {1, 2};
    entry.bytes = bytes;
  }
  // The paths besides those given.
  std::set<std::string> Others(const std::set<std::string>& known) const {
    std::set<std::string> others;
    for (const auto& [path, entry] : entries) {
      if (known.count(path) == 0) others.insert(path);
    }
    return others;
  }

  std::optional<FileStatus> Status(const std::string& path) override {
    const auto found = entries.find(path);
    if (found == entries.end()) return std::nullopt;
    FileStatus status = found->second.status;
    status.size = found->second.bytes.size();
    return status;
  }
  std::optional<FileStatus> Status(Handle file) override { return Status(open.at(file).path); }
  std::optional<std::string> LinkTarget(const std::string&) override { return std::nullopt; }

  // An existing file is not truncated: it keeps its bytes and the handle starts at offset 0, so a
  // shorter rewrite leaves the old tail until Truncate. A closed folder refuses only paths that do
  // not exist yet.
  Handle Open(const std::string& path, unsigned flags) override {
    const bool exists = entries.count(path) != 0;
    if (exists && (flags & kCreate) != 0 && (flags & kExclusive) != 0) return -1;
    if (!exists) {
      if ((flags & kCreate) == 0 || closedFolders.count(Folder(path)) != 0) return -1;
      Put(path, "");
      entries[path].status.modified = {9, 9};
    }
    if ((flags & kWrite) != 0 && unwritable.count(path) != 0) return -1;
    open[next] = {path, 0};
    return next++;
  }
  long long Read(Handle file, char* into, std::size_t size) override {
    if (readFails) return -1;
    OpenFile& at = open.at(file);
    const std::string& bytes = entries.at(at.path).bytes;
    // With 10 bytes, offset 8 and size 5 this gives 2; at the end it gives 0, which is end of file
    // and not an error.
    const std::size_t count = std::min(size, bytes.size() - std::min(at.offset, bytes.size()));
    std::copy_n(bytes.data() + at.offset, count, into);
    at.offset += count;
    return static_cast<long long>(count);
  }
  long long Write(Handle file, const char* data, std::size_t size) override {
    OpenFile& at = open.at(file);
    std::string& bytes = entries.at(at.path).bytes;
    // The limit first shortens a write, then fails it: with sizeLimit 10, offset 8 and size 5, two
    // bytes are written and the next call returns -1.
    const std::size_t count = std::min(size, sizeLimit - std::min(sizeLimit, at.offset));
    if (count == 0) return -1;
    if (bytes.size() < at.offset + count) bytes.resize(at.offset + count);
    bytes.replace(at.offset, count, data, count);
    at.offset += count;
    entries.at(at.path).status.modified = {9, 9};
    return static_cast<long long>(count);
  }
  bool Seek(Handle file, std::uint64_t offset) override {
    open.at(file).offset = static_cast<std::size_t>(offset);
    return true;
  }
  bool Truncate(Handle file, std::uint64_t length) override {
    if (truncateFails) return false;
    entries.at(open.at(file).path).bytes.resize(static_cast<std::size_t>(length));
    return true;
  }
  bool SetOwner(Handle file, std::uint32_t to) override {
    // Only the run's own owner can be set, as for an unprivileged process; SetGroup takes any
    // group.
    if (to != owner) return false;
    entries.at(open.at(file).path).status.owner = to;
    return true;
  }
  bool SetGroup(Handle file, std::uint32_t to) override {
    entries.at(open.at(file).path).status.group = to;
    return true;
  }
  bool SetMode(Handle file, std::uint32_t mode) override {
    entries.at(open.at(file).path).status.mode = mode;
    return true;
  }
  bool SetTimes(Handle file, FileTime, FileTime modified) override {
    if (timesFail) return false;
    entries.at(open.at(file).path).status.modified = modified;
    return true;
  }
  bool Close(Handle file) override {
    // The handle is gone even when closeFails reports failure, so a second use of it throws from
    // at().
    open.erase(file);
    return !closeFails;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    if (renameFails || entries.count(from) == 0) return false;
    // Replaces an existing target. Open handles keep their path and do not follow the entry: one
    // opened on from no longer finds it.
    entries[to] = entries[from];
    entries.erase(from);
    return true;
  }
  bool Exchange(const std::string& one, const std::string& other) override {
    if (!exchangeWorks || renameFails || entries.count(one) == 0 || entries.count(other) == 0) {
      return false;
    }
    std::swap(entries[one], entries[other]);
    return true;
  }
  bool Remove(const std::string& path) override {
    if (closedFolders.count(Folder(path)) != 0) return false;
    return entries.erase(path) != 0;
  }
  std::uint64_t ProcessId() override { return 42; }
  void OnSignalRemove(const std::string& path) override { onSignal = "remove " + path; }
  void OnSignalRestore(Handle, std::string_view bytes) override {
    // Only the length is recorded, so five bytes give "restore 5"; each call replaces the one
    // before.
    onSignal = "restore " + std::to_string(bytes.size());
  }
  void OnSignalNothing() override { onSignal.clear(); }

 private:
  struct OpenFile {
    std::string path;
    std::size_t offset;
  };
  // "out/a" gives "out", and a path without a slash gives the empty string.
  static std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
  }
  std::map<Handle, OpenFile> open;
  // Counts up and is never reused, so a closed handle cannot come to mean a later file.
  Handle next = 3;
};
