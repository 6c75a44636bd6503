#include "ferrox/driver/OutputFileWriter.hpp"

#include <algorithm>
#include <stdexcept>

namespace {

// The file a path names once its symbolic links are followed: the one to
// replace, with the link left as it is. A link to nothing names the file
// it would create.
std::string FollowLinks(std::string path, FileSystem& files) {
  // As many as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    const std::optional<std::string> link = files.LinkTarget(path);
    if (!link || link->empty()) return path;
    const std::size_t slash = path.rfind('/');
    path = link->front() == '/' || slash == std::string::npos ? *link
                                                              : path.substr(0, slash + 1) + *link;
  }
  return path;
}

}  // namespace

OutputFile::OutputFile(const std::string& outputPath, FileSystem& fileSystem)
    : path(outputPath), files(fileSystem) {}

OutputFile::~OutputFile() { DropTemporary(); }

void OutputFile::Write(std::string_view piece) {
  Stage();
  if (staging == Staging::kHeld) {
    held.append(piece);
  } else if (!failed && !WriteAll(file, piece)) {
    failed = true;
  }
}

void OutputFile::Restart() {
  held.clear();
  failed = staging == Staging::kTemporary && !(files.Seek(file, 0) && files.Truncate(file, 0));
}

void OutputFile::Commit() {
  Stage();
  if (staging == Staging::kHeld) {
    WriteInPlace();
    return;
  }
  const bool closed = files.Close(file);
  file = -1;
  bool replaced = false;
  if (!failed && closed) {
    // Exchanged where the system can, not renamed over: ext4 writes a file
    // out at once when it is renamed over another, which costs a build
    // more than all the rest of a small run. The old file, under the
    // temporary's name then, is removed as the temporary is.
    replaced = (replaces && files.Exchange(temporary, target)) || files.Rename(temporary, target);
  }
  DropTemporary();
  if (!replaced) throw std::runtime_error("Could not write out file at " + path);
}

void OutputFile::Stage() {
  if (staging != Staging::kNotYet) return;
  staging = Staging::kHeld;
  target = FollowLinks(path, files);
  const std::optional<FileStatus> old = files.Status(target);
  // A FIFO is not even opened before Commit: its reader would see an end.
  if (old && old->kind != FileStatus::Kind::kRegular) return;
  if (old) {
    // A file that cannot be written is refused as it always has been,
    // though its folder would take a new one.
    const FileSystem::Handle existing = files.Open(target, FileSystem::kWrite);
    if (existing < 0) return;
    files.Close(existing);
  }
  if (!MakeTemporary()) return;
  staging = Staging::kTemporary;
  replaces = old.has_value();
  if (old) KeepAttributes(file, *old);
}

// A new file beside the target, named after it but hidden and without its
// extension, so that no build takes it for a source. A backslash, which
// separates folders on Windows alone, elsewhere changes only its name.
bool OutputFile::MakeTemporary() {
  const std::size_t slash = target.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base =
      "." + target.substr(slash + 1) + ".ferrox-" + std::to_string(files.ProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + base + "-" + std::to_string(attempt);
    // Named to the signal handler before it exists, so no signal leaves it.
    files.OnSignalRemove(temporary);
    file = files.Open(temporary, FileSystem::kWrite | FileSystem::kCreate | FileSystem::kExclusive);
    if (file >= 0) return true;
    // One left by a run that was killed is passed over.
    if (!files.Status(temporary)) break;
  }
  files.OnSignalNothing();
  temporary.clear();
  return false;
}

// The replacement keeps the old file's owner and group where the user may
// give them, each on its own, and its mode, set last: a change of owner or
// group clears the set-user-ID and set-group-ID bits.
void OutputFile::KeepAttributes(FileSystem::Handle made, const FileStatus& old) {
  const std::optional<FileStatus> now = files.Status(made);
  if (!now || now->owner != old.owner) (void)files.SetOwner(made, old.owner);
  if (!now || now->group != old.group) (void)files.SetGroup(made, old.group);
  if (!now || now->mode != old.mode) (void)files.SetMode(made, old.mode);
}

void OutputFile::WriteInPlace() {
  const std::optional<FileStatus> old = files.Status(target);
  const bool regular = old && old->kind == FileStatus::Kind::kRegular;
  // Opened to be read too, so that its old text can be written back.
  FileSystem::Handle opened =
      regular ? files.Open(target, FileSystem::kRead | FileSystem::kWrite) : -1;
  const bool canRestore = opened >= 0;
  if (opened < 0) {
    opened = files.Open(target, FileSystem::kWrite | (old ? 0u : unsigned{FileSystem::kCreate}));
  }
  if (opened < 0) throw std::runtime_error("Could not open out file at " + path);
  bool ok = true;
  if (canRestore) {
    before.resize(static_cast<std::size_t>(old->size));
    std::size_t got = 0;
    while (ok && got < before.size()) {
      const long long read = files.Read(opened, &before[got], before.size() - got);
      ok = read > 0;
      if (ok) got += static_cast<std::size_t>(read);
    }
    ok = ok && files.Seek(opened, 0);
    if (ok) files.OnSignalRestore(opened, before);
  } else if (!old) {
    files.OnSignalRemove(target);
  }
  std::size_t written = 0;
  ok = ok && WriteAll(opened, held, &written);
  // A longer old file is cut to the new length; devices and FIFOs have none.
  if (ok && regular && old->size > held.size()) ok = files.Truncate(opened, held.size());
  if (ok) {
    files.OnSignalNothing();
    ok = files.Close(opened);
    if (ok) return;
    opened = -1;
  }
  // Undone as far as it can be: a file made here is removed, and one that
  // was there gets its old bytes back where they were written over, its
  // old length and its old times, so that no build takes it as new.
  bool undone = !regular;
  if (!old) {
    if (opened >= 0) files.Close(opened);
    undone = files.Remove(target);
  } else if (canRestore && opened >= 0) {
    const std::size_t over = std::min(written, before.size());
    undone = files.Seek(opened, 0) && WriteAll(opened, std::string_view(before).substr(0, over)) &&
             (written <= before.size() || files.Truncate(opened, before.size())) &&
             files.SetTimes(opened, old->accessed, old->modified);
    files.Close(opened);
  } else if (opened >= 0) {
    files.Close(opened);
  }
  files.OnSignalNothing();
  if (!undone) {
    throw std::runtime_error("Could not write out file at " + path + ", which is left damaged");
  }
  throw std::runtime_error("Could not write out file at " + path);
}

bool OutputFile::WriteAll(FileSystem::Handle to, std::string_view text, std::size_t* written) {
  std::size_t done = 0;
  while (done < text.size()) {
    const long long wrote = files.Write(to, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  if (written != nullptr) *written = done;
  return done == text.size();
}

void OutputFile::DropTemporary() {
  if (file >= 0) files.Close(file);
  file = -1;
  if (!temporary.empty()) files.Remove(temporary);
  temporary.clear();
  files.OnSignalNothing();
}
