#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "draw/pixel.h"

namespace boxwander::cli {

// Pixels on the heap, copied whole. Allocated without clearing when asked, so that a
// picture a decoder fills is not first written with zeros (gigabytes at the largest).
template <class P>
class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(std::size_t count, bool clear)
      : pixels_(clear ? new P[count]() : new P[count]), count_(count) {}
  PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.count_, false) {
    std::copy_n(other.pixels_.get(), count_, pixels_.get());
  }
  PixelBuffer(PixelBuffer&&) noexcept = default;
  PixelBuffer& operator=(const PixelBuffer& other) {
    if (this != &other)
      *this = PixelBuffer(other);
    return *this;
  }
  PixelBuffer& operator=(PixelBuffer&&) noexcept = default;

  P* data() noexcept { return pixels_.get(); }
  const P* data() const noexcept { return pixels_.get(); }

 private:
  std::unique_ptr<P[]> pixels_;
  std::size_t count_ = 0;
};

// A picture in one of the effect's depths: rows of `width` pixels, alpha, red, green, blue.
class Image {
 public:
  Image() = default;
  // Transparent black. Throws std::bad_alloc.
  Image(PixelFormat format, std::int32_t width, std::int32_t height);
  // Pixels left unset, for a caller that writes every one of them. Throws std::bad_alloc.
  static Image Unset(PixelFormat format, std::int32_t width, std::int32_t height);

  PixelFormat format() const noexcept { return static_cast<PixelFormat>(pixels_.index()); }
  std::int32_t width() const noexcept { return width_; }
  std::int32_t height() const noexcept { return height_; }
  std::int64_t pixelCount() const noexcept { return std::int64_t{width_} * height_; }

  // The pixels of the image's own depth (P must match format()).
  template <class P>
  P* pixels() noexcept {
    return std::get<PixelBuffer<P>>(pixels_).data();
  }
  template <class P>
  const P* pixels() const noexcept {
    return std::get<PixelBuffer<P>>(pixels_).data();
  }
  void* data() noexcept {
    return std::visit([](auto& v) -> void* { return v.data(); }, pixels_);
  }
  const void* data() const noexcept {
    return std::visit([](const auto& v) -> const void* { return v.data(); }, pixels_);
  }

 private:
  Image(PixelFormat format, std::int32_t width, std::int32_t height, bool clear);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  // In PixelFormat order: k8, k16, kFloat.
  std::variant<PixelBuffer<Pixel8>, PixelBuffer<Pixel16>, PixelBuffer<PixelFloat>> pixels_;
};

}  // namespace boxwander::cli
