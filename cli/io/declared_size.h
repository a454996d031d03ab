#pragma once

#include <cstdint>
#include <string>

#include "draw/pixel.h"

namespace boxwander::cli {

// The most pixels a picture may declare unless --max-pixels says otherwise: the
// compositing host's own layer limit, 30000 x 30000.
inline constexpr std::int64_t kDefaultMaxPixels = std::int64_t{30000} * 30000;

// What a file's header says about its first image, as it will be read.
struct DeclaredPicture {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t channels = 0;     // channels read from the file
  std::int64_t sampleBytes = 0;  // bytes of one channel as read
};

// The bytes reading and rendering the picture holds at once: the file's samples, the
// picture in `depth`, and the render's three buffers of its size (the host's input and
// output worlds, the picture written). -1 when that does not fit in 64 bits.
std::int64_t BytesToRender(const DeclaredPicture& picture, PixelFormat depth) noexcept;

// Checked from the header, before a byte of pixels is allocated: a picture may declare at
// most `maxPixels` pixels and need no more memory than that many pixels of four channels.
// Throws CliError naming the file, its declared size, the limit and how to raise it.
void CheckDeclaredSize(const std::string& path, const DeclaredPicture& picture, PixelFormat depth,
                       std::int64_t maxPixels);

}  // namespace boxwander::cli
