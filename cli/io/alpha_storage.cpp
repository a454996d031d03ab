/*
 * Applies the per-pixel alpha conversions to a whole image in place. It picks the depth once, so
 * the loop runs over typed pixels.
 */
#include "cli/io/alpha_storage.h"

namespace boxwander::cli {
namespace {

template <class F>
void EachPixel(Image& image, F f) {
  VisitFormat(image.format(), [&]<class P>(PixelTag<P>) {
    P* p = image.pixels<P>();
    for (std::int64_t i = 0; i < image.pixelCount(); ++i)
      f(p[i]);
  });
}

}  // namespace

void Unpremultiply(Image& image) {
  EachPixel(image, [](auto& p) { Unpremultiply(p); });
}

void Premultiply(Image& image) {
  EachPixel(image, [](auto& p) { Premultiply(p); });
}

}  // namespace boxwander::cli
