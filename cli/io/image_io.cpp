/*
 * Reads pictures for the effect through the plate reader: from the header alone for a size, or as
 * a whole plate laid into an Image of the requested depth or the file's own.
 */
#include "cli/io/image_io.h"

#include <new>

#include "cli/common/cli_error.h"
#include "cli/io/plate.h"
#include "cli/io/plate_layer.h"

namespace boxwander::cli {

PixelFormat ParseDepth(std::string_view text) {
  if (text == "8")
    return PixelFormat::k8;
  if (text == "16")
    return PixelFormat::k16;
  if (text == "32")
    return PixelFormat::kFloat;
  throw CliError("--depth: expected 8, 16 or 32, found '" + std::string(text) + "'");
}

namespace {

// Depth is not passed on, so the plate keeps the file's sample types, and ReadImage converts to
// its chosen depth when layering.
PlateReading ReadingOf(const ReadOptions& options) {
  PlateReading reading;
  reading.maxPixels = options.maxPixels;
  reading.layerName = options.layer;
  return reading;
}

}  // namespace

std::pair<std::int32_t, std::int32_t> ImageSize(const std::string& path,
                                                const ReadOptions& options) {
  const PlateHeader header = ReadPlateHeader(path, ReadingOf(options));
  return {header.width, header.height};
}

Image ReadImage(const std::string& path, const ReadOptions& options, AlphaStorage* stored) {
  const Plate plate = ReadPlate(path, ReadingOf(options));
  const PixelFormat format = options.depth.value_or(plate.renderDepth());
  try {
    // The image is left unset for LayerInto to fill. An allocation failure here or while layering
    // is reported as out of memory, with the plate's size.
    Image image = Image::Unset(format, plate.width(), plate.height());
    LayerInto(plate, format, ImageView{image.data(), image.width(), image.height(), image.width()});
    if (stored)
      *stored = plate.layer.storage;
    return image;
  } catch (const std::bad_alloc&) {
    throw CliError(path + ": out of memory for " + std::to_string(plate.width()) + " x " +
                   std::to_string(plate.height()) + " pixels");
  }
}

}  // namespace boxwander::cli
