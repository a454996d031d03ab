/*
 * Both public constructors go through one private constructor, which allocates a buffer of the
 * depth's pixel type, either cleared or left unset.
 */
#include "cli/io/image.h"

namespace boxwander::cli {

Image::Image(PixelFormat format, std::int32_t width, std::int32_t height)
    : Image(format, width, height, true) {}

Image Image::Unset(PixelFormat format, std::int32_t width, std::int32_t height) {
  return Image(format, width, height, false);
}

Image::Image(PixelFormat format, std::int32_t width, std::int32_t height, bool clear)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0) {
  const auto count = static_cast<std::size_t>(pixelCount());
  VisitFormat(format, [&]<class P>(PixelTag<P>) { pixels_ = PixelBuffer<P>(count, clear); });
}

}  // namespace boxwander::cli
