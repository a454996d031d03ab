#pragma once

#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/io/alpha_storage.h"
#include "cli/io/declared_size.h"
#include "cli/io/image.h"

namespace boxwander::cli {

// The sample type a picture's layer is stored in: the file's, or what --depth chooses.
enum class FileDepth { k8, k16, kHalf, kFloat };

// "8", "16", "half" or "32" (float). Throws CliError naming --depth.
FileDepth ParseFileDepth(std::string_view text);

// The effect's depth for a stored depth: 8 and 16 bits as they are, half and float as float.
PixelFormat RenderDepthOf(FileDepth depth) noexcept;

// One image of a file (a part of a multi-part EXR), as stored: its spec holds the display
// window (full_*), the data window (x, y, width, height), every channel's name and type and
// every attribute; its pixels cover the data window in the file's own per-channel types,
// channel after channel, pixel after pixel, row after row.
struct PlatePart {
  OIIO::ImageSpec spec;
  PixelBuffer<std::byte> pixels;

  std::size_t pixelBytes() const { return spec.pixel_bytes(true); }
  std::size_t channelOffset(int channel) const;
  // The stored pixel at plate coordinates (x, y), which the data window must hold.
  std::byte* pixel(std::int64_t x, std::int64_t y);
  const std::byte* pixel(std::int64_t x, std::int64_t y) const;
  bool holds(std::int64_t x, std::int64_t y) const noexcept;
};

// The channels the effect draws on, and how they keep colour beside alpha.
struct PlateLayer {
  int part = 0;
  int colour[3] = {0, 0, 0};
  int colours = 0;  // 1: grey, 2: red and green, 3: red, green, blue
  int alpha = -1;   // -1: none (opaque)
  AlphaStorage storage = AlphaStorage::kStraight;
};

// A picture as read from its file, whole: every part, channel, window and attribute.
struct Plate {
  std::string format;  // OpenImageIO's name of the file's format ("openexr", "tiff", ...)
  std::vector<PlatePart> parts;
  PlateLayer layer;
  // Why this layer, when the tool had to choose one; empty when the file has R, G, B.
  std::string layerChoice;

  const PlatePart& layerPart() const { return parts[static_cast<std::size_t>(layer.part)]; }
  PlatePart& layerPart() { return parts[static_cast<std::size_t>(layer.part)]; }
  // The layer as the effect sees it: the display window of the layer's part.
  std::int32_t width() const { return layerPart().spec.full_width; }
  std::int32_t height() const { return layerPart().spec.full_height; }
  // The effect's depth for the layer's stored type.
  PixelFormat renderDepth() const;
};

struct PlateReading {
  std::int64_t maxPixels = kDefaultMaxPixels;
  std::string layerName;           // --layer: NAME.R, NAME.G, NAME.B[, NAME.A]
  std::optional<FileDepth> depth;  // --depth: the layer's channels converted to it
};

// Reads every part of a file as stored. The layer is R, G, B[, A]; else the layer named
// by `reading.layerName`; else the first layer with .R, .G, .B channels (layerChoice says
// so); else, for files without such names, one channel is grey and the first three that
// are not alpha are red, green and blue. Sizes are checked against the limit before
// anything is allocated; damaged or short files are refused. Throws CliError naming the file.
Plate ReadPlate(const std::string& path, const PlateReading& reading = {});

// What ReadPlate would say of the file's header: the layer's display size, its choice
// message, its stored type. Checked as ReadPlate checks it. Throws CliError.
struct PlateHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t originX = 0;  // the display window's top-left corner
  std::int32_t originY = 0;
  std::string layerChoice;
  FileDepth stored = FileDepth::kFloat;  // the layer's first colour channel
};
PlateHeader ReadPlateHeader(const std::string& path, const PlateReading& reading = {});

}  // namespace boxwander::cli
