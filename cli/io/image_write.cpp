// Writing pictures: OpenImageIO encodes into memory and the bytes reach the file through
// WriteWholeFile, so that no library writes or names a file of its own.
#include <OpenImageIO/imageio.h>
#include <optional>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/common/whole_file.h"
#include "cli/io/alpha_storage.h"
#include "cli/io/encode.h"
#include "cli/io/image_io.h"
#include "cli/io/library_messages.h"
#include "cli/io/sample_convert.h"

namespace boxwander::cli {
namespace {

template <class P>
auto FileSamples(const Image& image, int channels) {
  using Channel = typename PixelTraits<P>::Channel;
  std::vector<Channel> samples(static_cast<std::size_t>(image.pixelCount() * channels));
  const P* in = image.pixels<P>();
  for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
    Channel* s = samples.data() + i * channels;
    s[0] = ToFile(in[i].red);
    s[1] = ToFile(in[i].green);
    s[2] = ToFile(in[i].blue);
    if (channels == 4)
      s[3] = ToFile(in[i].alpha);
  }
  return samples;
}

// The image in its own depth, encoded in the format `name`'s extension picks. `shown`
// names the file in errors. `source` is the alpha convention of the picture's own file
// (for TIFF); `extra` holds the format's options.
std::vector<unsigned char> Encode(const std::string& name, const Image& straight,
                                  AlphaStorage source, const std::string& shown,
                                  const OIIO::ParamValueList& extra = {}) {
  return EncodeToMemory(
      name, shown, straight.width(), straight.height(),
      [&](OIIO::ImageOutput& out, const std::string& opened) {
        const std::string format = out.format_name();
        const int channels = out.supports("alpha") ? 4 : 3;
        const bool premultiplied =
            channels == 4 &&
            (format == "openexr" || (format == "tiff" && source == AlphaStorage::kPremultiplied));
        const auto write = [&](OIIO::TypeDesc type, const auto& samples) {
          OIIO::ImageSpec spec(straight.width(), straight.height(), channels, type);
          spec.alpha_channel = channels == 4 ? 3 : -1;
          if (!premultiplied)
            spec.attribute("oiio:UnassociatedAlpha", 1);  // store straight colour as it is
          for (const OIIO::ParamValue& p : extra) {
            spec.attribute(p.name(), p.type(), p.data());
          }
          const bool ok =
              out.open(opened, spec) && out.write_image(type, samples.data()) && out.close();
          if (!ok) {
            throw CliError(shown + ": " + FirstLine(out.geterror()));
          }
        };
        std::optional<Image> copy;
        if (premultiplied) {
          copy = straight;
          Premultiply(*copy);
        }
        const Image& image = copy ? *copy : straight;
        VisitFormat(image.format(), [&]<class P>(PixelTag<P>) {
          using Channel = typename PixelTraits<P>::Channel;
          write(OIIO::TypeDescFromC<Channel>::value(), FileSamples<P>(image, channels));
        });
      });
}

}  // namespace

void CheckImageFormat(const std::string& path) {
  if (!OIIO::ImageOutput::create(path)) {
    throw CliError(path + ": " + FirstLine(OIIO::geterror()));
  }
}

void WriteImage(const std::string& path, const Image& straight, AlphaStorage source) {
  const std::vector<unsigned char> bytes = Encode(path, straight, source, path);
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string EncodePng(const Image& image) {
  // Fast rather than small: the bytes go to a viewer on the same machine. No row filter
  // and the lightest compression take a fourth of the default's time.
  OIIO::ParamValueList fast;
  fast.attribute("png:compressionLevel", 1);
  fast.attribute("png:filter", 8);  // PNG_FILTER_NONE
  const std::string name = "picture.png";
  const std::vector<unsigned char> bytes = Encode(name, image, AlphaStorage::kStraight, name, fast);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace boxwander::cli
