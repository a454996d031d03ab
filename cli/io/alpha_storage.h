#pragma once

#include <cstdint>
#include <type_traits>

#include "cli/io/image.h"

namespace boxwander::cli {

// How a file keeps colour beside alpha. The effect blends straight colour, so pictures are
// straightened as they are read and stored back in the convention of the file written.
enum class AlphaStorage {
  kStraight,       // PNG, TIFF marked unassociated, ...: colour as it is
  kPremultiplied,  // EXR, TIFF marked associated: colour multiplied by alpha
};

namespace alpha_detail {

// Integer depths: exact in 64 bits, ties rounded up; float: in double, rounded once to float.
template <class C>
C Divide(C colour, C alpha, C full) noexcept {
  if constexpr (std::is_same_v<C, float>) {
    return alpha > 0.0f ? static_cast<float>(static_cast<double>(colour) / alpha) : 0.0f;
  } else {
    if (alpha == 0)
      return 0;
    const std::uint64_t v = (2ull * colour * full + alpha) / (2ull * alpha);
    return static_cast<C>(v > full ? full : v);
  }
}

template <class C>
C Multiply(C colour, C alpha, C full) noexcept {
  if constexpr (std::is_same_v<C, float>) {
    return static_cast<float>(static_cast<double>(colour) * alpha);
  } else {
    // Capped: only values above full scale, which no valid picture holds, could exceed it.
    const std::uint64_t v = (2ull * colour * alpha + full) / (2ull * full);
    return static_cast<C>(v > full ? full : v);
  }
}

}  // namespace alpha_detail

// Premultiplied colour to straight: colour divided by alpha, rounded to the nearest and
// capped at full scale in the integer depths; alpha 0 (or below) gives colour 0.
// Premultiplying the result again gives back every value whose colour did not exceed its
// alpha.
template <class P>
void Unpremultiply(P& p) noexcept {
  constexpr auto full = PixelTraits<P>::kFull;
  p.red = alpha_detail::Divide(p.red, p.alpha, full);
  p.green = alpha_detail::Divide(p.green, p.alpha, full);
  p.blue = alpha_detail::Divide(p.blue, p.alpha, full);
}

// Straight colour to premultiplied: colour times alpha, rounded to the nearest.
template <class P>
void Premultiply(P& p) noexcept {
  constexpr auto full = PixelTraits<P>::kFull;
  p.red = alpha_detail::Multiply(p.red, p.alpha, full);
  p.green = alpha_detail::Multiply(p.green, p.alpha, full);
  p.blue = alpha_detail::Multiply(p.blue, p.alpha, full);
}

// The same for every pixel of an image, in place.
void Unpremultiply(Image& image);
void Premultiply(Image& image);

}  // namespace boxwander::cli
