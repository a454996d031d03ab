/*
 * Walks a PNG file's chunks from just past the 8-byte signature, reading each chunk's 8-byte head
 * of length and type. It answers true only on reaching an IEND chunk that lies wholly inside the
 * file. A size or open error, a failed read, or a chunk running past the end gives false.
 */
#include "cli/io/png_end.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace boxwander::cli {

bool PngReachesItsEnd(const std::string& path) {
  std::error_code error;
  const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path, error));
  std::ifstream file(path, std::ios::binary);
  if (error || !file)
    return false;
  // Each chunk: a 4-byte big-endian length, a 4-byte type, the data, a 4-byte checksum.
  constexpr std::uint64_t kSignature = 8;
  for (std::uint64_t at = kSignature; at + 12 <= size;) {
    unsigned char head[8];
    file.seekg(static_cast<std::streamoff>(at));
    if (!file.read(reinterpret_cast<char*>(head), sizeof head))
      return false;
    const std::uint64_t length = std::uint64_t{head[0]} << 24 | std::uint64_t{head[1]} << 16 |
                                 std::uint64_t{head[2]} << 8 | head[3];
    // The 12 covers the length, type and checksum fields around the data, so an IEND chunk with no
    // data needs 12 bytes.
    const std::uint64_t next = at + 12 + length;
    if (next > size)
      return false;
    if (head[4] == 'I' && head[5] == 'E' && head[6] == 'N' && head[7] == 'D')
      return true;
    at = next;
  }
  return false;
}

}  // namespace boxwander::cli
