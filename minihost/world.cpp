/*
 * Implements World, which stores a front guard, the rows each followed by padding, and a back
 * guard in one byte vector. The constructor fills all of it with the canary and then zeroes only
 * the pixel runs. damage() can then scan the guards and every row's padding for a changed byte.
 * FirstDifference and PixelDigest walk the rows by stride and read only the pixel bytes, never the
 * padding.
 */
#include "minihost/world.h"

#include <bit>

#include <cstring>
#include <limits>
#include <sstream>

namespace boxwander::minihost {
namespace {

// Each pixel has four channels, so an 8-bit pixel of 4 bytes has 1-byte channels.
std::int32_t ChannelBytes(PixelFormat f) {
  return BytesPerPixel(f) / 4;
}

template <class P>
std::string Describe(const P& p) {
  std::ostringstream out;
  if constexpr (std::is_same_v<P, PixelFloat>) {
    out.precision(9);
    out << p.alpha << ' ' << p.red << ' ' << p.green << ' ' << p.blue;
  } else {
    // Unary plus promotes 8-bit channels to int, so they print as numbers rather than characters.
    out << +p.alpha << ' ' << +p.red << ' ' << +p.green << ' ' << +p.blue;
  }
  return out.str();
}

template <class P>
std::optional<std::string> FirstDifferentPixel(const World& a, const World& b) {
  // Both worlds are known to share format and size here, so rows of b are read with a's bounds.
  for (std::int32_t y = 0; y < a.height(); ++y) {
    const P* ra = a.row<P>(y);
    const P* rb = b.row<P>(y);
    for (std::int32_t x = 0; x < a.width(); ++x) {
      // Bit for bit: a float NaN equals itself here, and 0.0 differs from -0.0.
      if (std::memcmp(&ra[x], &rb[x], sizeof(P)) != 0) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Describe(ra[x]) +
               " vs " + Describe(rb[x]);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

World::World(PixelFormat format, std::int32_t width, std::int32_t height, std::int32_t rowPadding)
    : format_(format), width_(width), height_(height), rowBytes_(0) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("world size must not be negative");
  }
  if (rowPadding < 0 || rowPadding % ChannelBytes(format) != 0) {
    throw std::invalid_argument("row padding must be a non-negative multiple of the channel size");
  }
  const std::int64_t rowBytes =
      static_cast<std::int64_t>(width) * BytesPerPixel(format) + rowPadding;
  if (rowBytes > std::numeric_limits<std::int32_t>::max()) {
    throw std::invalid_argument("world rows too long");
  }
  rowBytes_ = static_cast<std::int32_t>(rowBytes);
  const std::int64_t pixelBytes = rowBytes * height;  // below 2^62: no overflow
  // With width 2, 4-byte pixels and padding 4, rowBytes is 12. Height 3 then gives 36 pixel bytes
  // plus 128 guard bytes, all set to the canary.
  storage_.assign(static_cast<std::size_t>(pixelBytes) + 2 * kGuardBytes, kCanary);
  const std::size_t pixelRun = static_cast<std::size_t>(width) * BytesPerPixel(format);
  // Only the pixel runs are zeroed; the padding keeps the canary for damage() to check.
  for (std::int32_t y = 0; y < height; ++y) {
    std::memset(data() + static_cast<std::ptrdiff_t>(y) * rowBytes_, 0, pixelRun);
  }
}

ImageView World::view() noexcept {
  return {data(), width_, height_, rowBytes_ / BytesPerPixel(format_)};
}

std::optional<std::string> World::damage() const {
  const auto firstBad = [](const std::uint8_t* p, std::size_t n) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] != kCanary) {
        return i;
      }
    }
    return std::nullopt;
  };
  // Guard offsets are counted from the guard's start, padding offsets from the row's start
  // (pixelRun + i).
  if (const auto i = firstBad(storage_.data(), kGuardBytes)) {
    return "guard before the first row overwritten at byte " + std::to_string(*i);
  }
  const std::size_t pixelRun = static_cast<std::size_t>(width_) * BytesPerPixel(format_);
  const std::size_t padding = static_cast<std::size_t>(rowBytes_) - pixelRun;
  for (std::int32_t y = 0; y < height_; ++y) {
    const std::uint8_t* pad = data() + static_cast<std::ptrdiff_t>(y) * rowBytes_ + pixelRun;
    if (const auto i = firstBad(pad, padding)) {
      return "padding of row " + std::to_string(y) + " overwritten at byte " +
             std::to_string(pixelRun + *i);
    }
  }
  // The back guard starts right after the last row's padding.
  const std::uint8_t* back = data() + static_cast<std::ptrdiff_t>(height_) * rowBytes_;
  if (const auto i = firstBad(back, kGuardBytes)) {
    return "guard after the last row overwritten at byte " + std::to_string(*i);
  }
  return std::nullopt;
}

std::optional<std::string> FirstDifference(const World& a, const World& b) {
  // Checking shape first keeps every row access in bounds and lets one pixel type P serve both
  // worlds.
  if (a.format() != b.format() || a.width() != b.width() || a.height() != b.height()) {
    return "worlds differ in depth or size";
  }
  return VisitFormat(a.format(),
                     [&]<class P>(PixelTag<P>) { return FirstDifferentPixel<P>(a, b); });
}

std::uint64_t PixelDigest(const World& w) noexcept {
  // Words mixed by multiplication and rotation, position-dependent so that swapped pixels
  // change it too. Four independent lanes keep the multiplier busy: it runs twice on every
  // frame of a 4K render.
  constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;
  // Each 32-byte block sends its four 8-byte words to lanes 0..3 by position within the block.
  // Chaining in row order makes the digest depend on where each word sits.
  std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                           0x2545F4914F6CDD1Dull};
  const std::size_t bytes = static_cast<std::size_t>(w.width()) * BytesPerPixel(w.format());
  for (std::int32_t y = 0; y < w.height(); ++y) {
    const std::uint8_t* row = w.data() + static_cast<std::ptrdiff_t>(y) * w.rowBytes();
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
      for (int k = 0; k < 4; ++k) {
        std::uint64_t v;
        std::memcpy(&v, row + i + 8 * k, 8);
        lane[k] = (std::rotl(lane[k], 23) ^ v) * kMix;
      }
    }
    // Bytes past the last whole 32-byte block go one at a time into lane 0 with another
    // multiplier. A 3-pixel 8-bit row has 12 bytes and is hashed entirely this way.
    for (; i < bytes; ++i)
      lane[0] = (std::rotl(lane[0], 23) ^ row[i]) * 0xC4CEB9FE1A85EC53ull;
  }
  // The lanes are folded in a fixed order, so lanes holding swapped values still give a different
  // digest.
  std::uint64_t h = 0;
  for (const std::uint64_t l : lane)
    h = (std::rotl(h, 29) ^ l) * kMix;
  return h;
}

}  // namespace boxwander::minihost
