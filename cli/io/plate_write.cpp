/*
 * Writes a plate to a file through an in-memory encoder, then writes the bytes to the path whole.
 * When the output format matches the plate's, the file gets every part if the format takes
 * several, else only the layer's part. For any other format, the layer's part is first adapted to
 * what that format can hold. Each written spec gets the Software attribute and, when asked, a new
 * compression.
 */
#include "cli/io/plate_write.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <string_view>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/common/whole_file.h"
#include "cli/io/encode.h"
#include "cli/io/library_messages.h"
#include "cli/io/plate_reframe.h"

namespace boxwander::cli {
namespace {

// The widest sample type of a part's channels: one type for every channel, for a format
// that keeps one.
OIIO::TypeDesc WidestType(const OIIO::ImageSpec& spec) {
  // Compared by byte size, so on a tie, such as uint16 against half, the earlier channel's type is
  // kept.
  OIIO::TypeDesc widest = spec.channelformat(0);
  for (int c = 1; c < spec.nchannels; ++c) {
    if (spec.channelformat(c).size() > widest.size())
      widest = spec.channelformat(c);
  }
  return widest;
}

// The layer's part as `out`, a format other than the plate's, can hold it.
PlatePart Adapted(const Plate& plate, const OIIO::ImageOutput& out) {
  // Works on its own copy of the layer's spec and pixels; the plate itself is not changed.
  PlatePart part;
  part.spec = plate.layerPart().spec;
  part.pixels = plate.layerPart().pixels;
  const PlateLayer& layer = plate.layer;
  const OIIO::TypeDesc type = WidestType(part.spec);
  std::vector<ChannelPlan> plan;
  // A format that takes any number of channels keeps them all; otherwise only the layer's colour
  // and alpha channels remain, renamed R, G, B and A.
  if (out.supports("nchannels")) {
    for (int c = 0; c < part.spec.nchannels; ++c)
      plan.push_back({part.spec.channel_name(c), type, c, 0.0f});
  } else {
    const char* names[] = {"R", "G", "B"};
    for (int k = 0; k < layer.colours; ++k)
      plan.push_back({names[k], type, layer.colour[k], 0.0f});
    if (layer.alpha >= 0)
      plan.push_back({"A", type, layer.alpha, 0.0f});
  }
  const OIIO::ROI display(part.spec.full_x, part.spec.full_x + part.spec.full_width,
                          part.spec.full_y, part.spec.full_y + part.spec.full_height);
  // Without display-window support, the picture is laid out over the whole display window and
  // moved to the origin.
  const bool toDisplay = !out.supports("displaywindow");
  Reframe(part, toDisplay ? display : DataWindow(part.spec), plan);
  if (toDisplay)
    part.spec.x = part.spec.y = part.spec.full_x = part.spec.full_y = 0;
  // The plate's compression names its own format's.
  part.spec.erase_attribute("compression");
  // EXR holds colour premultiplied, whatever the plate's format kept.
  if (std::string_view(out.format_name()) == "openexr" && part.spec.alpha_channel >= 0 &&
      layer.storage == AlphaStorage::kStraight) {
    part.spec.erase_attribute("oiio:UnassociatedAlpha");
    // Every channel now has one type and channelformats is empty, so the wrapped buffer reads the
    // pixels with the spec's single format; premult works in place on the adapted pixels.
    OIIO::ImageBuf wrapped(part.spec, part.pixels.data());
    OIIO::ImageBufAlgo::premult(wrapped, wrapped);
  }
  return part;
}

}  // namespace

std::string SoftwareName() {
  return "Boxwander " BOXWANDER_TOOL_VERSION;
}

void WritePlate(const std::string& path, const Plate& plate, const PlateWriting& writing) {
  const OIIO::ImageSpec& layerSpec = plate.layerPart().spec;
  const std::vector<unsigned char> bytes = EncodeToMemory(
      path, path, layerSpec.width, layerSpec.height,
      [&](OIIO::ImageOutput& out, const std::string& opened) {
        std::vector<const PlatePart*> parts;
        PlatePart adapted;
        // Only the format name decides whether the plate's own layout can be written as it is.
        if (out.format_name() != std::string_view(plate.format)) {
          adapted = Adapted(plate, out);
          parts.push_back(&adapted);
        } else if (plate.parts.size() > 1 && out.supports("multiimage")) {
          for (const PlatePart& part : plate.parts)
            parts.push_back(&part);
        } else {
          parts.push_back(&plate.layerPart());
        }
        std::vector<OIIO::ImageSpec> specs;
        for (const PlatePart* part : parts) {
          specs.push_back(part->spec);
          specs.back().attribute("Software", SoftwareName());
          if (!writing.compression.empty())
            specs.back().attribute("compression", writing.compression);
        }
        // A multi-part file is opened with every spec at once; each later part is then started
        // with AppendSubimage.
        bool ok = specs.size() > 1 ? out.open(opened, static_cast<int>(specs.size()), specs.data())
                                   : out.open(opened, specs[0]);
        for (std::size_t s = 0; ok && s < parts.size(); ++s) {
          if (s > 0)
            ok = out.open(opened, specs[s], OIIO::ImageOutput::AppendSubimage);
          const OIIO::ImageSpec& spec = parts[s]->spec;
          // The samples as laid out: per channel when the types differ.
          const OIIO::TypeDesc layout =
              spec.channelformats.empty() ? spec.format : OIIO::TypeUnknown;
          ok = ok && out.write_image(layout, parts[s]->pixels.data());
        }
        // A failure at any step, including close, is reported with the library's first error line.
        if (!(ok && out.close()))
          throw CliError(path + ": " + FirstLine(out.geterror()));
      },
      plate.parts.size());
  // Encoding happens fully in memory first, so the file is written only once encoding has
  // succeeded.
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace boxwander::cli
