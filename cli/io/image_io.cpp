#include "cli/io/image_io.h"

#include <OpenImageIO/imageio.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/io/library_messages.h"
#include "cli/io/png_end.h"
#include "cli/io/read_reason.h"
#include "cli/io/sample_convert.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;

// Which file channels make up the picture.
struct ChannelMap {
  int count = 0;  // channels per file pixel
  int colour[3] = {0, 0, 0};
  int colours = 0;  // 1: grey, 2: red and green, 3: red, green, blue
  int alpha = -1;   // -1: opaque
};

template <class P, class T>
void Convert(const T* samples, const ChannelMap& map, Image& image) {
  using Channel = typename PixelTraits<P>::Channel;
  using Sample = FileSample<Channel>;
  P* out = image.pixels<P>();
  const std::int64_t count = image.pixelCount();
  for (std::int64_t i = 0; i < count; ++i) {
    const T* s = samples + i * map.count;
    P& p = out[i];
    p.red = Sample::From(s[map.colour[0]]);
    p.green = map.colours >= 2 ? Sample::From(s[map.colour[1]]) : p.red;
    p.blue =
        map.colours >= 3 ? Sample::From(s[map.colour[2]]) : (map.colours == 2 ? Channel{} : p.red);
    p.alpha = map.alpha >= 0 ? Sample::From(s[map.alpha]) : PixelTraits<P>::kFull;
  }
}

// What a file's header says, checked, and how its pixels are read.
struct Layout {
  ChannelMap map;
  OIIO::TypeDesc type;  // of the samples as read: UINT8, UINT16 or FLOAT
  PixelFormat depth = PixelFormat::k8;
  AlphaStorage storage = AlphaStorage::kStraight;
};

// Throws CliError before anything is allocated for a picture the tool cannot or may not
// hold.
Layout CheckedLayout(const OIIO::ImageSpec& spec, const std::string& path,
                     const ReadOptions& options) {
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
    throw CliError(path + ": the image is empty");
  }
  if (spec.depth > 1) {
    throw CliError(path + ": the image is a volume, not a flat picture");
  }
  Layout layout;
  ChannelMap& map = layout.map;
  map.alpha =
      spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels ? spec.alpha_channel : -1;
  for (int c = 0; c < spec.nchannels && map.colours < 3; ++c) {
    if (c != map.alpha)
      map.colour[map.colours++] = c;
  }
  if (map.colours == 0) {
    throw CliError(path + ": the image has no colour channel");
  }
  // Channels past the last one used (a render's other layers) are not read.
  map.count = std::max(map.alpha, map.colour[map.colours - 1]) + 1;
  layout.storage = map.alpha >= 0 && spec.get_int_attribute("oiio:UnassociatedAlpha") == 0
                       ? AlphaStorage::kPremultiplied
                       : AlphaStorage::kStraight;
  const auto base = spec.format.basetype;
  if (base == OIIO::TypeDesc::UINT8) {
    layout.type = OIIO::TypeDesc::UINT8;
    layout.depth = options.depth.value_or(PixelFormat::k8);
  } else if (base == OIIO::TypeDesc::UINT16) {
    layout.type = OIIO::TypeDesc::UINT16;
    layout.depth = options.depth.value_or(PixelFormat::k16);
  } else {
    layout.type = OIIO::TypeDesc::FLOAT;
    layout.depth = options.depth.value_or(PixelFormat::kFloat);
  }
  const DeclaredPicture declared{spec.width, spec.height, map.count,
                                 static_cast<std::int64_t>(layout.type.size())};
  CheckDeclaredSize(path, declared, layout.depth, options.maxPixels);
  return layout;
}

// Reads every sample, and refuses the file when any part of it could not be read: readers
// decode what they can and may still report success. libjpeg's "premature end" is a
// warning that OpenImageIO keeps among the reader's errors, and its TIFF reader, reading
// several rows at once, decompresses strips itself and drops a failure; row by row,
// libtiff decodes and checks each strip.
void ReadAllSamples(OIIO::ImageInput& in, const std::string& path, const Layout& layout,
                    void* samples) {
  const OIIO::ImageSpec& spec = in.spec();
  const int channels = layout.map.count;
  bool ok = true;
  if (std::string_view(in.format_name()) == "tiff" && spec.tile_width == 0) {
    const auto row = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(channels) *
                     layout.type.size();
    auto* bytes = static_cast<unsigned char*>(samples);
    for (int y = 0; ok && y < spec.height; ++y) {
      ok = in.read_scanlines(0, 0, spec.y + y, spec.y + y + 1, 0, 0, channels, layout.type,
                             bytes + static_cast<std::size_t>(y) * row);
    }
  } else {
    ok = in.read_image(0, 0, 0, channels, layout.type, samples);
  }
  // Closing finishes the decoder's reading (a JPEG's end marker), which may find more.
  ok = ok && !in.has_error() && in.close() && !in.has_error();
  if (!ok) {
    throw CliError(path + ": " + ReadFailureReason(in.geterror(), path, ReadStage::kPixels));
  }
  if (std::string_view(in.format_name()) == "png" && !PngReachesItsEnd(path)) {
    throw CliError(path + ": the file ends early (after its pixel data, without its end chunk)");
  }
}

template <class T>
Image ReadSamples(OIIO::ImageInput& in, const std::string& path, const Layout& layout) {
  const std::int32_t width = in.spec().width;
  const std::int32_t height = in.spec().height;
  // Not cleared: the reader writes every sample or the file is refused.
  const std::unique_ptr<T[]> samples(
      new T[static_cast<std::size_t>(std::int64_t{width} * height * layout.map.count)]);
  ReadAllSamples(in, path, layout, samples.get());
  Image image = Image::Unset(layout.depth, width, height);
  VisitFormat(layout.depth,
              [&]<class P>(PixelTag<P>) { Convert<P>(samples.get(), layout.map, image); });
  return image;
}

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

}  // namespace

PixelFormat ParseDepth(std::string_view text) {
  if (text == "8")
    return PixelFormat::k8;
  if (text == "16")
    return PixelFormat::k16;
  if (text == "32")
    return PixelFormat::kFloat;
  throw CliError("--depth: expected 8, 16 or 32, found '" + std::string(text) + "'");
}

std::pair<std::int32_t, std::int32_t> ImageSize(const std::string& path,
                                                const ReadOptions& options) {
  const QuietStderr quiet;
  const auto in = OpenImage(path);
  CheckedLayout(in->spec(), path, options);
  return {in->spec().width, in->spec().height};
}

Image ReadImage(const std::string& path, const ReadOptions& options, AlphaStorage* stored) {
  const QuietStderr quiet;
  const auto in = OpenImage(path);
  const Layout layout = CheckedLayout(in->spec(), path, options);
  if (stored)
    *stored = layout.storage;
  try {
    Image image;
    if (layout.type == OIIO::TypeDesc::UINT8) {
      image = ReadSamples<std::uint8_t>(*in, path, layout);
    } else if (layout.type == OIIO::TypeDesc::UINT16) {
      image = ReadSamples<std::uint16_t>(*in, path, layout);
    } else {
      image = ReadSamples<float>(*in, path, layout);
    }
    if (layout.storage == AlphaStorage::kPremultiplied)
      Unpremultiply(image);
    return image;
  } catch (const std::bad_alloc&) {
    throw CliError(path + ": out of memory for " + std::to_string(in->spec().width) + " x " +
                   std::to_string(in->spec().height) + " pixels");
  }
}

}  // namespace boxwander::cli
