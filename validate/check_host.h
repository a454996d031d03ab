#pragma once

// What the render checks share to get going: a set-up host of their own, and the words the
// report uses for a depth and a downsampling.

#include <cstdint>
#include <functional>
#include <string>

#include "validate/check.h"
#include "validate/scene.h"

namespace boxwander::validate {

// Runs body with a freshly set-up host for the module. A module that cannot be loaded or set
// up, or a host that throws, ends the check as skipped with the reason: loading and
// lifecycle have checks of their own, and this one cannot judge its property.
void WithReadyHost(CheckContext& ctx, const std::function<void(Host&)>& body);

// Reports the first findings of a check in full and counts the rest, so that a module that
// fails every render of a sweep still gives a report one can read.
class Findings {
 public:
  explicit Findings(CheckContext& ctx, int shown = 8) : ctx_(ctx), shown_(shown) {}
  ~Findings();
  Findings(const Findings&) = delete;
  Findings& operator=(const Findings&) = delete;

  void fail(const std::string& where, const std::string& expected, const std::string& happened);

 private:
  CheckContext& ctx_;
  int shown_;
  int count_ = 0;
};

// "8-bit", "16-bit", "float".
const char* DepthName(PixelFormat format) noexcept;

// ", 16-bit, downsampling 1/3".
std::string AtDepthAndScale(PixelFormat format, std::uint32_t downsample);

inline constexpr PixelFormat kAllDepths[] = {PixelFormat::k8, PixelFormat::k16,
                                             PixelFormat::kFloat};

}  // namespace boxwander::validate
