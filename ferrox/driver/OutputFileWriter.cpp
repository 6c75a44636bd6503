#include "ferrox/driver/OutputFileWriter.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

void WriteOutputFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) throw std::runtime_error("Could not open out file at " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (out.fail()) {
    // Devices and FIFOs are not ours to remove.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    throw std::runtime_error("Could not write out file at " + path);
  }
}
