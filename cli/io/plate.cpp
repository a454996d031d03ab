#include "cli/io/plate.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/common/cli_error.h"
#include "cli/io/library_messages.h"
#include "cli/io/plate_reframe.h"
#include "cli/io/png_end.h"
#include "cli/io/read_reason.h"

namespace boxwander::cli {
namespace {

std::unique_ptr<OIIO::ImageInput> OpenImage(const std::string& path) {
  // OpenImageIO's TIFF reader, decompressing tiles in parallel, reports success before it
  // knows whether they all decompressed; one at a time, each failure is reported.
  static const bool tilesChecked = OIIO::attribute("tiff:multithread", 0);
  static_cast<void>(tilesChecked);
  // The library says only "Could not open file"; the system knows why.
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw CliError(path + ": " + std::strerror(errno));
  }
  OIIO::ImageSpec config;
  // Samples as stored: the readers of unassociated files then mark the image as such
  // instead of premultiplying.
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) {
    throw CliError(path + ": " + ReadFailureReason(OIIO::geterror(), path, ReadStage::kHeader));
  }
  return in;
}

int ChannelNamed(const OIIO::ImageSpec& spec, const std::string& name) {
  for (int c = 0; c < spec.nchannels; ++c) {
    if (spec.channel_name(c) == name)
      return c;
  }
  return -1;
}

// The layer `prefix` ("" or "diffuse.") of a part, when it has red, green and blue.
bool FindLayer(const OIIO::ImageSpec& spec, const std::string& prefix, PlateLayer& layer) {
  const int r = ChannelNamed(spec, prefix + "R");
  const int g = ChannelNamed(spec, prefix + "G");
  const int b = ChannelNamed(spec, prefix + "B");
  if (r < 0 || g < 0 || b < 0)
    return false;
  layer.colour[0] = r;
  layer.colour[1] = g;
  layer.colour[2] = b;
  layer.colours = 3;
  layer.alpha = ChannelNamed(spec, prefix + "A");
  return true;
}

// The prefixes ("diffuse.") of a part's layers with a red channel, in channel order.
std::vector<std::string> LayerPrefixes(const OIIO::ImageSpec& spec) {
  std::vector<std::string> prefixes;
  for (int c = 0; c < spec.nchannels; ++c) {
    const std::string name = spec.channel_name(c);
    if (name.size() > 2 && name.ends_with(".R"))
      prefixes.push_back(name.substr(0, name.size() - 1));
  }
  return prefixes;
}

std::string PartName(const OIIO::ImageSpec& spec) {
  return spec.get_string_attribute("name");
}

// The file's own order and rule: R, G, B; the named layer; the first layer a compositor
// would take; else by position, as for files that do not name channels so.
PlateLayer ChooseLayer(const std::vector<OIIO::ImageSpec>& specs, const std::string& path,
                       const std::string& wanted, std::string& choice) {
  PlateLayer layer;
  const auto in = [&](std::size_t p) {
    layer.part = static_cast<int>(p);
    return layer;
  };
  if (!wanted.empty()) {
    std::vector<std::string> known;
    for (std::size_t p = 0; p < specs.size(); ++p) {
      if (FindLayer(specs[p], wanted + ".", layer) ||
          (PartName(specs[p]) == wanted && FindLayer(specs[p], "", layer)))
        return in(p);
      for (const std::string& prefix : LayerPrefixes(specs[p]))
        known.push_back(prefix.substr(0, prefix.size() - 1));
      if (specs.size() > 1 && !PartName(specs[p]).empty())
        known.push_back(PartName(specs[p]));
    }
    std::string list;
    for (const std::string& k : known)
      list += (list.empty() ? "" : ", ") + k;
    throw CliError("--layer " + wanted + ": " + path + " has no layer " + wanted +
                   " with channels " + wanted + ".R, " + wanted + ".G and " + wanted + ".B" +
                   (list.empty() ? "" : " (its layers: " + list + ")"));
  }
  for (std::size_t p = 0; p < specs.size(); ++p) {
    if (FindLayer(specs[p], "", layer)) {
      if (p > 0)
        choice = path + " has no R, G, B in its first part; the effect draws on part " +
                 std::to_string(p + 1) +
                 (PartName(specs[p]).empty() ? "" : " (" + PartName(specs[p]) + ")") +
                 "; --layer NAME chooses another";
      return in(p);
    }
  }
  for (std::size_t p = 0; p < specs.size(); ++p) {
    for (const std::string& prefix : LayerPrefixes(specs[p])) {
      if (FindLayer(specs[p], prefix, layer)) {
        const std::string name = prefix.substr(0, prefix.size() - 1);
        choice = path + " has no R, G, B; the effect draws on the layer " + name + " (" + prefix +
                 "R, " + prefix + "G, " + prefix + "B" +
                 (layer.alpha >= 0 ? ", " + prefix + "A" : "") + "); --layer NAME chooses another";
        return in(p);
      }
    }
  }
  // By position: one channel is grey; the first three that are not alpha are colour.
  const OIIO::ImageSpec& spec = specs[0];
  layer.alpha =
      spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels ? spec.alpha_channel : -1;
  for (int c = 0; c < spec.nchannels && layer.colours < 3; ++c) {
    if (c != layer.alpha)
      layer.colour[layer.colours++] = c;
  }
  if (layer.colours == 0)
    throw CliError(path + ": the image has no colour channel");
  return in(0);
}

OIIO::TypeDesc ChannelType(const OIIO::ImageSpec& spec, int channel) {
  return spec.channelformat(channel);
}

FileDepth DepthOfType(OIIO::TypeDesc type) {
  switch (type.basetype) {
    case OIIO::TypeDesc::UINT8:
      return FileDepth::k8;
    case OIIO::TypeDesc::UINT16:
      return FileDepth::k16;
    case OIIO::TypeDesc::HALF:
      return FileDepth::kHalf;
    default:
      return FileDepth::kFloat;
  }
}

OIIO::TypeDesc TypeOfDepth(FileDepth depth) {
  switch (depth) {
    case FileDepth::k8:
      return OIIO::TypeDesc::UINT8;
    case FileDepth::k16:
      return OIIO::TypeDesc::UINT16;
    case FileDepth::kHalf:
      return OIIO::TypeDesc::HALF;
    case FileDepth::kFloat:
      break;
  }
  return OIIO::TypeDesc::FLOAT;
}

// Throws CliError before anything is allocated for a picture the tool cannot or may not
// hold.
void CheckHeaders(const std::vector<OIIO::ImageSpec>& specs, const std::string& path,
                  const PlateLayer& layer, PixelFormat depth, std::int64_t maxPixels) {
  for (const OIIO::ImageSpec& spec : specs) {
    if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0)
      throw CliError(path + ": the image is empty");
    if (spec.depth > 1)
      throw CliError(path + ": the image is a volume, not a flat picture");
  }
  const OIIO::ImageSpec& spec = specs[static_cast<std::size_t>(layer.part)];
  if (spec.full_width <= 0 || spec.full_height <= 0)
    throw CliError(path + ": the display window is empty");
  std::int64_t sampleBytes = 1;
  std::int64_t channels = 0;
  std::int64_t pixels = 0;
  for (const OIIO::ImageSpec& s : specs) {
    for (int c = 0; c < s.nchannels; ++c)
      sampleBytes = std::max<std::int64_t>(sampleBytes, s.channelformat(c).size());
    channels = std::max<std::int64_t>(channels, s.nchannels);
    pixels += std::int64_t{s.width} * s.height;
  }
  // The largest of the layer's display window and all the parts' data together.
  const std::int64_t display = std::int64_t{spec.full_width} * spec.full_height;
  const bool byDisplay = display >= pixels;
  const DeclaredPicture declared{byDisplay ? spec.full_width : pixels / std::max(1, spec.height),
                                 byDisplay ? spec.full_height : spec.height,
                                 std::max<std::int64_t>(channels, 4), sampleBytes};
  CheckDeclaredSize(path, declared, depth, maxPixels);
}

// Reads every sample of the current part as stored, and refuses the file when any of it
// could not be read: readers decode what they can and may still report success. Its TIFF
// reader, reading several rows at once, decompresses strips itself and drops a failure;
// row by row, libtiff decodes and checks each strip.
bool ReadPart(OIIO::ImageInput& in, int subimage, PlatePart& part) {
  const OIIO::ImageSpec& spec = part.spec;
  const int channels = spec.nchannels;
  // As stored: one type, or each channel its own.
  const OIIO::TypeDesc type = spec.channelformats.empty() ? spec.format : OIIO::TypeUnknown;
  if (std::string_view(in.format_name()) == "tiff" && spec.tile_width == 0) {
    const std::size_t row = spec.scanline_bytes(true);
    for (int y = 0; y < spec.height; ++y) {
      if (!in.read_scanlines(subimage, 0, spec.y + y, spec.y + y + 1, 0, 0, channels,
                             OIIO::TypeUnknown,
                             part.pixels.data() + static_cast<std::size_t>(y) * row))
        return false;
    }
    return true;
  }
  return in.read_image(subimage, 0, 0, channels, type, part.pixels.data());
}

// The specs of every part; one image for a file of one.
std::vector<OIIO::ImageSpec> PartSpecs(OIIO::ImageInput& in) {
  std::vector<OIIO::ImageSpec> specs;
  for (int s = 0; in.seek_subimage(s, 0); ++s)
    specs.push_back(in.spec());
  if (specs.empty())
    specs.push_back(in.spec());
  // Seeking past the last part is how its end is found, not a failure of the file.
  in.seek_subimage(0, 0);
  static_cast<void>(in.geterror());
  return specs;
}

struct Header {
  std::vector<OIIO::ImageSpec> specs;
  PlateLayer layer;
  std::string choice;
  PixelFormat depth = PixelFormat::kFloat;
};

Header CheckedHeader(OIIO::ImageInput& in, const std::string& path, const PlateReading& reading) {
  Header h;
  h.specs = PartSpecs(in);
  h.layer = ChooseLayer(h.specs, path, reading.layerName, h.choice);
  const OIIO::ImageSpec& spec = h.specs[static_cast<std::size_t>(h.layer.part)];
  const FileDepth stored = DepthOfType(ChannelType(spec, h.layer.colour[0]));
  h.depth = RenderDepthOf(reading.depth.value_or(stored));
  CheckHeaders(h.specs, path, h.layer, h.depth, reading.maxPixels);
  h.layer.storage = h.layer.alpha >= 0 && spec.get_int_attribute("oiio:UnassociatedAlpha") == 0
                        ? AlphaStorage::kPremultiplied
                        : AlphaStorage::kStraight;
  return h;
}

// The layer's channels in the sample type --depth chooses; the others as they are.
void ConvertLayer(Plate& plate, OIIO::TypeDesc type) {
  PlatePart& part = plate.layerPart();
  const PlateLayer& layer = plate.layer;
  std::vector<ChannelPlan> plan;
  bool changes = false;
  for (int c = 0; c < part.spec.nchannels; ++c) {
    const bool ours = c == layer.alpha || c == layer.colour[0] ||
                      (layer.colours > 1 && c == layer.colour[1]) ||
                      (layer.colours > 2 && c == layer.colour[2]);
    changes = changes || (ours && part.spec.channelformat(c) != type);
    plan.push_back({part.spec.channel_name(c), ours ? type : part.spec.channelformat(c), c, 0.0f});
  }
  if (changes)
    Reframe(part, DataWindow(part.spec), plan);
}

}  // namespace

FileDepth ParseFileDepth(std::string_view text) {
  if (text == "8")
    return FileDepth::k8;
  if (text == "16")
    return FileDepth::k16;
  if (text == "half")
    return FileDepth::kHalf;
  if (text == "32")
    return FileDepth::kFloat;
  throw CliError("--depth: expected 8, 16, half or 32, found '" + std::string(text) + "'");
}

PixelFormat RenderDepthOf(FileDepth depth) noexcept {
  switch (depth) {
    case FileDepth::k8:
      return PixelFormat::k8;
    case FileDepth::k16:
      return PixelFormat::k16;
    case FileDepth::kHalf:
    case FileDepth::kFloat:
      break;
  }
  return PixelFormat::kFloat;
}

std::size_t PlatePart::channelOffset(int channel) const {
  std::size_t offset = 0;
  for (int c = 0; c < channel; ++c)
    offset += spec.channelformat(c).size();
  return offset;
}

bool PlatePart::holds(std::int64_t x, std::int64_t y) const noexcept {
  return x >= spec.x && y >= spec.y && x < std::int64_t{spec.x} + spec.width &&
         y < std::int64_t{spec.y} + spec.height;
}

std::byte* PlatePart::pixel(std::int64_t x, std::int64_t y) {
  return pixels.data() +
         static_cast<std::size_t>((y - spec.y) * spec.width + (x - spec.x)) * pixelBytes();
}

const std::byte* PlatePart::pixel(std::int64_t x, std::int64_t y) const {
  return const_cast<PlatePart*>(this)->pixel(x, y);
}

PixelFormat Plate::renderDepth() const {
  return RenderDepthOf(DepthOfType(layerPart().spec.channelformat(layer.colour[0])));
}

PlateHeader ReadPlateHeader(const std::string& path, const PlateReading& reading) {
  const QuietStderr quiet;
  const auto in = OpenImage(path);
  const Header h = CheckedHeader(*in, path, reading);
  const OIIO::ImageSpec& spec = h.specs[static_cast<std::size_t>(h.layer.part)];
  PlateHeader header;
  header.width = spec.full_width;
  header.height = spec.full_height;
  header.originX = spec.full_x;
  header.originY = spec.full_y;
  header.layerChoice = h.choice;
  header.stored = DepthOfType(ChannelType(spec, h.layer.colour[0]));
  return header;
}

Plate ReadPlate(const std::string& path, const PlateReading& reading) {
  const QuietStderr quiet;
  const auto in = OpenImage(path);
  Header h = CheckedHeader(*in, path, reading);
  const std::string size =
      std::to_string(h.specs[0].width) + " x " + std::to_string(h.specs[0].height) + " pixels";
  Plate plate;
  plate.format = in->format_name();
  plate.layer = h.layer;
  plate.layerChoice = h.choice;
  try {
    bool ok = true;
    for (std::size_t s = 0; ok && s < h.specs.size(); ++s) {
      PlatePart part;
      part.spec = std::move(h.specs[s]);
      // Not cleared: the reader writes every sample or the file is refused.
      part.pixels = PixelBuffer<std::byte>(part.spec.image_bytes(true), false);
      ok = ReadPart(*in, static_cast<int>(s), part);
      plate.parts.push_back(std::move(part));
    }
    // Closing finishes the decoder's reading (a JPEG's end marker), which may find more.
    ok = ok && !in->has_error() && in->close() && !in->has_error();
    if (!ok) {
      throw CliError(path + ": " + ReadFailureReason(in->geterror(), path, ReadStage::kPixels));
    }
    if (plate.format == "png" && !PngReachesItsEnd(path)) {
      throw CliError(path + ": the file ends early (after its pixel data, without its end chunk)");
    }
    if (reading.depth)
      ConvertLayer(plate, TypeOfDepth(*reading.depth));
  } catch (const std::bad_alloc&) {
    throw CliError(path + ": out of memory for " + size);
  }
  return plate;
}

}  // namespace boxwander::cli
