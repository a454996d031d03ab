#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/io/alpha_storage.h"
#include "cli/io/declared_size.h"
#include "cli/io/image.h"

namespace boxwander::cli {

// "8", "16" or "32" (float). Throws CliError naming --depth.
PixelFormat ParseDepth(std::string_view text);

// How a picture is read.
struct ReadOptions {
  ReadOptions() = default;
  // Not explicit: a depth alone reads a picture as it always did.
  ReadOptions(std::optional<PixelFormat> depthToUse,
              std::int64_t maxPixelsAllowed = kDefaultMaxPixels)
      : depth(depthToUse), maxPixels(maxPixelsAllowed) {}
  ReadOptions(PixelFormat depthToUse) : depth(depthToUse) {}

  std::optional<PixelFormat> depth;            // default: the file's
  std::int64_t maxPixels = kDefaultMaxPixels;  // see CheckDeclaredSize
  std::string layer;                           // see PlateReading::layerName
};

// Reads a file's layer (see ReadPlate) as the effect sees it: its display window, pixels
// outside the data window transparent. Its depth follows the file: 8-bit files give 8-bit,
// 16-bit files 16-bit (0..65535 to 0..32768, see sample_convert.h), every other sample type
// float; `options.depth` overrides. Without alpha the picture is opaque. Colour comes out
// straight: files whose alpha OpenImageIO reports as associated (EXR, TIFF marked so) are
// unpremultiplied; `stored`, when given, receives how the file kept it.
// The size the header declares is checked against the limit before any pixel is
// allocated; a file whose data ends early or is damaged, in any part the library reports,
// is refused, never rendered from what could be decoded. Throws CliError naming the file.
Image ReadImage(const std::string& path, const ReadOptions& options = {},
                AlphaStorage* stored = nullptr);

// The width and height of a file's layer (its display window), from its header alone, checked as
// ReadImage checks them. Throws CliError naming the file.
std::pair<std::int32_t, std::int32_t> ImageSize(const std::string& path,
                                                const ReadOptions& options = {});

// Writes the straight-colour image in its own depth, in the format the file name's extension
// names, with alpha where the format holds it, in the format's convention: EXR premultiplied,
// TIFF as `source` says (the convention of the file the picture came from), every other
// format straight. A format that cannot hold the depth gets the nearest it
// can, converted by OpenImageIO. Encoded in memory (cli/io/image_write.cpp), then written
// whole or not at all by WriteWholeFile. Throws CliError naming the file.
void WriteImage(const std::string& path, const Image& image,
                AlphaStorage source = AlphaStorage::kStraight);

// The image as PNG bytes in memory, converted as WriteImage converts it for a .png file
// (the same pixels when read back); compressed for speed rather than size. Throws CliError.
std::string EncodePng(const Image& image);

// Throws CliError naming the file, as WriteImage would, when no format writes files with
// this name's extension: a check before any frame is rendered.
void CheckImageFormat(const std::string& path);

}  // namespace boxwander::cli
