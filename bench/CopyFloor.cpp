// copy_floor <manifest> <out> <bytes>: reads the manifest through a buffer
// of a megabyte and writes <bytes> bytes to <out> the same way, through the
// page cache: the least any generator of that output from that input pays.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 4) return 2;
  std::vector<char> buffer(std::size_t{1} << 20, 'x');
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return 2;
  while (::read(in, buffer.data(), buffer.size()) > 0) {
  }
  ::close(in);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (out < 0) return 2;
  for (unsigned long long left = std::strtoull(argv[3], nullptr, 10); left > 0;) {
    const std::size_t piece = left < buffer.size() ? left : buffer.size();
    const ssize_t written = ::write(out, buffer.data(), piece);
    if (written <= 0) return 1;
    left -= static_cast<unsigned long long>(written);
  }
  return ::close(out) == 0 ? 0 : 1;
}
