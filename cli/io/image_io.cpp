#include "cli/io/image_io.h"

#include <OpenImageIO/imageio.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/io/library_messages.h"
#include "cli/io/sample_convert.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;

// Images larger than this are refused rather than attempted.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;

// Which file channels make up the picture.
struct ChannelMap {
  int count = 0;  // channels per file pixel
  int colour[3] = {0, 0, 0};
  int colours = 0;  // 1: grey, 2: red and green, 3: red, green, blue
  int alpha = -1;   // -1: opaque
};

template <class P, class T>
void Convert(const std::vector<T>& samples, const ChannelMap& map, Image& image) {
  using Channel = typename PixelTraits<P>::Channel;
  using Sample = FileSample<Channel>;
  P* out = image.pixels<P>();
  const std::int64_t count = image.pixelCount();
  for (std::int64_t i = 0; i < count; ++i) {
    const T* s = samples.data() + i * map.count;
    P& p = out[i];
    p.red = Sample::From(s[map.colour[0]]);
    p.green = map.colours >= 2 ? Sample::From(s[map.colour[1]]) : p.red;
    p.blue =
        map.colours >= 3 ? Sample::From(s[map.colour[2]]) : (map.colours == 2 ? Channel{} : p.red);
    p.alpha = map.alpha >= 0 ? Sample::From(s[map.alpha]) : PixelTraits<P>::kFull;
  }
}

template <class T>
Image ReadSamples(OIIO::ImageInput& in, const std::string& path, OIIO::TypeDesc type,
                  const ChannelMap& map, PixelFormat depth, std::int32_t width,
                  std::int32_t height) {
  std::vector<T> samples(static_cast<std::size_t>(std::int64_t{width} * height * map.count));
  if (!in.read_image(0, 0, 0, map.count, type, samples.data())) {
    throw CliError(path + ": " + FirstLine(in.geterror()));
  }
  Image image(depth, width, height);
  VisitFormat(depth, [&]<class P>(PixelTag<P>) { Convert<P>(samples, map, image); });
  return image;
}

std::unique_ptr<OIIO::ImageInput> OpenImage(const std::string& path) {
  OIIO::ImageSpec config;
  // Samples as stored: the readers of unassociated files then mark the image as such
  // instead of premultiplying.
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) {
    throw CliError(path + ": " + FirstLine(OIIO::geterror()));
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

std::pair<std::int32_t, std::int32_t> ImageSize(const std::string& path) {
  const QuietStderr quiet;
  const auto in = OpenImage(path);
  return {in->spec().width, in->spec().height};
}

Image ReadImage(const std::string& path, std::optional<PixelFormat> depth, AlphaStorage* stored) {
  const QuietStderr quiet;
  const auto in = OpenImage(path);
  const OIIO::ImageSpec& spec = in->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
    throw CliError(path + ": the image is empty");
  }
  if (std::int64_t{spec.width} * spec.height > kMaxPixels || spec.depth > 1) {
    throw CliError(path + ": the image is too large or not a flat picture");
  }
  ChannelMap map;
  map.count = spec.nchannels;
  map.alpha =
      spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels ? spec.alpha_channel : -1;
  for (int c = 0; c < spec.nchannels && map.colours < 3; ++c) {
    if (c != map.alpha)
      map.colour[map.colours++] = c;
  }
  if (map.colours == 0) {
    throw CliError(path + ": the image has no colour channel");
  }
  const AlphaStorage storage =
      map.alpha >= 0 && spec.get_int_attribute("oiio:UnassociatedAlpha") == 0
          ? AlphaStorage::kPremultiplied
          : AlphaStorage::kStraight;
  if (stored)
    *stored = storage;
  const auto base = spec.format.basetype;
  try {
    Image image;
    if (base == OIIO::TypeDesc::UINT8) {
      image = ReadSamples<std::uint8_t>(*in, path, OIIO::TypeDesc::UINT8, map,
                                        depth.value_or(PixelFormat::k8), spec.width, spec.height);
    } else if (base == OIIO::TypeDesc::UINT16) {
      image = ReadSamples<std::uint16_t>(*in, path, OIIO::TypeDesc::UINT16, map,
                                         depth.value_or(PixelFormat::k16), spec.width, spec.height);
    } else {
      image = ReadSamples<float>(*in, path, OIIO::TypeDesc::FLOAT, map,
                                 depth.value_or(PixelFormat::kFloat), spec.width, spec.height);
    }
    if (storage == AlphaStorage::kPremultiplied)
      Unpremultiply(image);
    return image;
  } catch (const std::bad_alloc&) {
    throw CliError(path + ": out of memory");
  }
}

}  // namespace boxwander::cli
