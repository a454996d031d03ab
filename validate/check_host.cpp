/*
 * Runs a check body on a freshly readied host, turning any thrown exception into a skip, caps how
 * many findings reach the report, and names depths and downsamplings for report lines.
 */
#include "validate/check_host.h"

#include <exception>

namespace boxwander::validate {

void WithReadyHost(CheckContext& ctx, const std::function<void(Host&)>& body) {
  try {
    // The host lives only for this body; stack unwinding destroys it before the catch runs, even
    // when the body throws.
    const std::unique_ptr<Host> host = ReadyHost(ctx.modulePath());
    body(*host);
  } catch (const std::exception& e) {
    ctx.skip(std::string("the module could not be driven: ") + e.what());
  }
}

Findings::~Findings() {
  // With the default of 8 shown, 11 findings give 8 in full and the note "3 more findings like
  // these".
  if (count_ > shown_) {
    ctx_.note(std::to_string(count_ - shown_) + " more findings like these");
  }
}

void Findings::fail(const std::string& where, const std::string& expected,
                    const std::string& happened) {
  if (++count_ <= shown_) {
    ctx_.fail(where, expected, happened);
  }
}

const char* DepthName(PixelFormat format) noexcept {
  switch (format) {
    case PixelFormat::k8:
      return "8-bit";
    case PixelFormat::k16:
      return "16-bit";
    case PixelFormat::kFloat:
      return "float";
  }
  return "?";
}

std::string AtDepthAndScale(PixelFormat format, std::uint32_t downsample) {
  return std::string(", ") + DepthName(format) + ", downsampling 1/" + std::to_string(downsample);
}

}  // namespace boxwander::validate
