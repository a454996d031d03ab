#include "cli/preview/display_pixels.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

#include "cli/io/sample_convert.h"
#include "common/truncate.h"

namespace boxwander::cli::preview {
namespace {

// The linear value of an sRGB-encoded one.
double SrgbToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

constexpr int kBuckets = 4096;
// Pixels from which the conversion is split between two threads.
constexpr std::int64_t kSplitFrom = std::int64_t{1} << 20;

// Code k + 1 starts where the encoded value passes (k + 0.5) / 255. A table of the code at
// the start of each of 4096 equal steps of 0..1 leaves at most a step or two to walk: the
// transfer function is never steeper than 12.92 codes per 255 steps of the table.
struct SrgbTable {
  std::array<double, 255> thresholds{};
  std::array<std::uint8_t, kBuckets> start{};
  SrgbTable() {
    for (int k = 0; k < 255; ++k) {
      thresholds[k] = SrgbToLinear((k + 0.5) / 255.0);
    }
    int code = 0;
    for (int b = 0; b < kBuckets; ++b) {
      const double v = static_cast<double>(b) / kBuckets;
      while (code < 255 && v >= thresholds[code]) {
        ++code;
      }
      start[b] = static_cast<std::uint8_t>(code);
    }
  }
};

const SrgbTable& Table() {
  static const SrgbTable table;
  return table;
}

// Pixels [first, end) of the picture.
template <class P>
void Convert(const Image& image, std::string& out, DisplayView view, std::int64_t first,
             std::int64_t end) {
  const P* in = image.pixels<P>();
  if constexpr (std::is_same_v<P, Pixel8>) {
    // Alpha, red, green, blue to red, green, blue, alpha: one rotation of the 32-bit word,
    // which the compiler does many pixels at a time.
    static_assert(std::endian::native == std::endian::little, "the rotation reads bytes in order");
    for (std::int64_t i = first; i < end; ++i) {
      std::uint32_t word;
      std::memcpy(&word, in + i, 4);
      word = std::rotr(word, 8);
      std::memcpy(out.data() + i * 4, &word, 4);
    }
    return;
  }
  const auto eight = [](auto channel) {
    return static_cast<char>(FileSample<std::uint8_t>::From(ToFile(channel)));
  };
  const bool encode = view == DisplayView::kSrgb && std::is_same_v<P, PixelFloat>;
  for (std::int64_t i = first; i < end; ++i) {
    char* o = out.data() + i * 4;
    if constexpr (std::is_same_v<P, PixelFloat>) {
      if (encode) {
        o[0] = static_cast<char>(SrgbDisplayCode(in[i].red));
        o[1] = static_cast<char>(SrgbDisplayCode(in[i].green));
        o[2] = static_cast<char>(SrgbDisplayCode(in[i].blue));
        o[3] = eight(in[i].alpha);
        continue;
      }
    }
    o[0] = eight(in[i].red);
    o[1] = eight(in[i].green);
    o[2] = eight(in[i].blue);
    o[3] = eight(in[i].alpha);
  }
}

}  // namespace

std::uint8_t SrgbDisplayCode(float linear) noexcept {
  if (!(linear > 0.0f)) {
    return 0;
  }
  if (linear >= 1.0f) {
    return 255;
  }
  const SrgbTable& table = Table();
  const double v = linear;
  int code = table.start[static_cast<std::size_t>(TruncateToInt32(v * kBuckets))];
  while (code < 255 && v >= table.thresholds[static_cast<std::size_t>(code)]) {
    ++code;
  }
  return static_cast<std::uint8_t>(code);
}

void DisplayPixels(const Image& image, std::string& out, DisplayView view) {
  out.resize(static_cast<std::size_t>(image.pixelCount() * 4));
  const std::int64_t count = image.pixelCount();
  VisitFormat(image.format(), [&]<class P>(PixelTag<P>) {
    // Two halves side by side from a picture of some size on: at 4K the conversion is a
    // good part of an update, and the machine this serves has at least two cores.
    if (count < kSplitFrom) {
      Convert<P>(image, out, view, 0, count);
      return;
    }
    const std::int64_t half = count / 2;
    std::thread other([&] { Convert<P>(image, out, view, half, count); });
    Convert<P>(image, out, view, 0, half);
    other.join();
  });
}

}  // namespace boxwander::cli::preview
