#include "minihost/file_bytes.h"

#include <filesystem>
#include <fstream>

#include "minihost/load_error.h"

namespace boxwander::minihost {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw LoadError(LoadError::Kind::kFileMissing, "no such file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw LoadError(LoadError::Kind::kFileMissing, "cannot be opened");
  }
  // In blocks, not byte by byte: a module is read whole every time a host loads it, and an
  // unoptimised build spends seconds on a few megabytes taken a byte at a time.
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  while (in) {
    const std::size_t have = bytes.size();
    bytes.resize(have + kBlock);
    in.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(kBlock));
    bytes.resize(have + static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    throw LoadError(LoadError::Kind::kFileMissing, "cannot be read");
  }
  return bytes;
}

}  // namespace boxwander::minihost
