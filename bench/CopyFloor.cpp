// copy_floor <manifest> <out> <bytes> [in-place]: reads the manifest through
// a buffer of a megabyte and writes <bytes> bytes through the page cache
// into a new file beside <out>, which it then puts in <out>'s place as
// ferrox does (exchanged where the system can, the old file removed), as a
// generator that replaces its output must: the least any such generator of
// that output from that input pays. With in-place it writes over <out>
// without cutting it, which no such generator can do: reported once, beside.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "in-place") == 0)) return 2;
  const bool inPlace = argc == 5;
  std::vector<char> buffer(std::size_t{1} << 20, 'x');
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return 2;
  while (::read(in, buffer.data(), buffer.size()) > 0) {
  }
  ::close(in);
  const std::string target = argv[2];
  const std::string written = inPlace ? target : target + ".new";
  const int out =
      ::open(written.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (inPlace ? 0 : O_EXCL), 0666);
  if (out < 0) return 2;
  for (unsigned long long left = std::strtoull(argv[3], nullptr, 10); left > 0;) {
    const std::size_t piece = left < buffer.size() ? left : buffer.size();
    const ssize_t wrote = ::write(out, buffer.data(), piece);
    if (wrote <= 0) return 1;
    left -= static_cast<unsigned long long>(wrote);
  }
  if (::close(out) != 0) return 1;
  if (inPlace) return 0;
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    return ::unlink(written.c_str()) == 0 ? 0 : 1;
  }
#endif
  return ::rename(written.c_str(), target.c_str()) == 0 ? 0 : 1;
}
