/*
 * Loads and stores one sample at a raw byte address, converting between the file's stored type and
 * the effect's channel type through FileSample and the rescaling helpers of sample_convert.h.
 * Bytes move by memcpy, so the address needs no alignment. 8-bit, 16-bit, half and float stored
 * types have their own cases. Any other base type goes through a single float converted by
 * OpenImageIO.
 */
#pragma once

#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cli/io/sample_convert.h"

namespace boxwander::cli {

// One sample of a file's channel, of any stored type, to and from an effect channel
// (8-bit, 16-bit 0..32768, float), as sample_convert.h scales them. Half and the types
// the effect has no depth for go through float.

template <class T>
T LoadRaw(const std::byte* at) noexcept {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <class Channel>
Channel LoadSample(const std::byte* at, OIIO::TypeDesc type) noexcept {
  using Sample = FileSample<Channel>;
  switch (type.basetype) {
    case OIIO::TypeDesc::UINT8:
      return Sample::From(LoadRaw<std::uint8_t>(at));
    case OIIO::TypeDesc::UINT16:
      return Sample::From(LoadRaw<std::uint16_t>(at));
    case OIIO::TypeDesc::HALF:
      return Sample::From(static_cast<float>(LoadRaw<half>(at)));
    case OIIO::TypeDesc::FLOAT:
      return Sample::From(LoadRaw<float>(at));
    default: {
      float f = 0.0f;
      OIIO::convert_pixel_values(type, at, OIIO::TypeFloat, &f, 1);
      return Sample::From(f);
    }
  }
}

// The effect's value as a unit float: full scale is 1.
template <class Channel>
float UnitOf(Channel v) noexcept {
  if constexpr (std::is_same_v<Channel, float>) {
    return v;
  } else if constexpr (std::is_same_v<Channel, std::uint16_t>) {
    // The effect's 16-bit full scale is 32768, so 16384 gives 0.5 and 32768 gives 1.
    return static_cast<float>(v) / 32768.0f;
  } else {
    return static_cast<float>(v) / 255.0f;
  }
}

template <class T>
void StoreRaw(std::byte* at, T v) noexcept {
  std::memcpy(at, &v, sizeof v);
}

template <class Channel>
void StoreSample(Channel v, std::byte* at, OIIO::TypeDesc type) noexcept {
  switch (type.basetype) {
    case OIIO::TypeDesc::UINT8:
      if constexpr (std::is_same_v<Channel, std::uint8_t>) {
        StoreRaw(at, v);
      } else if constexpr (std::is_same_v<Channel, std::uint16_t>) {
        // A 16-bit effect value above full scale is clamped to 32768 before rescaling, so 32768
        // and anything higher both store 255.
        StoreRaw(at, static_cast<std::uint8_t>(Rescale(v > 32768 ? 32768 : v, 32768, 255)));
      } else {
        StoreRaw(at, static_cast<std::uint8_t>(FromUnit(v, 255)));
      }
      return;
    case OIIO::TypeDesc::UINT16:
      if constexpr (std::is_same_v<Channel, std::uint8_t>) {
        StoreRaw(at, static_cast<std::uint16_t>(Rescale(v, 255, 65535)));
      } else if constexpr (std::is_same_v<Channel, std::uint16_t>) {
        // Even 16-bit to 16-bit is converted, because the effect's 0..32768 scale is not the
        // file's 0..65535.
        StoreRaw(at, ToFile(v));
      } else {
        StoreRaw(at, static_cast<std::uint16_t>(FromUnit(v, 65535)));
      }
      return;
    case OIIO::TypeDesc::HALF:
      // Half and float files hold the unit value, so an 8-bit 255 or a 16-bit 32768 is written as
      // 1.0.
      StoreRaw(at, half(UnitOf(v)));
      return;
    case OIIO::TypeDesc::FLOAT:
      StoreRaw(at, UnitOf(v));
      return;
    default: {
      const float f = UnitOf(v);
      OIIO::convert_pixel_values(OIIO::TypeFloat, &f, type, at, 1);
      return;
    }
  }
}

}  // namespace boxwander::cli
