/*
 * Holds one loaded effect module for rendering frames and computing their chains. The constructor
 * opens and checks the module, then runs global, parameter, sequence and UI setup in that order,
 * failing on the first error. It then binds the module's parameters and replaces each control and
 * the mask path with sources that look up the animated value at the frame the host's time falls
 * in. render copies an Image into a host World row by row, renders it and copies the result back;
 * chain places the chain without rendering, through the same served path. The destructor shuts the
 * host down.
 */
#include "cli/module_session.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/common/cli_error.h"
#include "common/truncate.h"
#include "geometry/walkable_length.h"
#include "minihost/control_value.h"
#include "minihost/interruptible_path.h"
#include "minihost/load_error.h"
#include "minihost/reach_served_path.h"
#include "minihost/shapes/degenerate_shape.h"
#include "minihost/shapes/shape_path.h"
#include "minihost/shapes/unwalkable_piece.h"

namespace boxwander::cli {
namespace {

using minihost::HostTime;
using minihost::World;

// The one path ID that both the path parameter and the host's path table use; the two must agree
// for the module to find the mask.
constexpr PF_PathID kMaskId = 1;

// The Image's rows sit back to back at its width, while World rows come through row<P>(y), so rows
// are copied one at a time.
template <class P>
void CopyIn(const Image& image, World& world) {
  for (std::int32_t y = 0; y < image.height(); ++y) {
    // y is widened to 64 bits so that y times width cannot overflow for very large pictures.
    std::memcpy(world.row<P>(y), image.pixels<P>() + std::int64_t{y} * image.width(),
                sizeof(P) * static_cast<std::size_t>(image.width()));
  }
}

template <class P>
void CopyOut(const World& world, Image& image) {
  for (std::int32_t y = 0; y < image.height(); ++y) {
    std::memcpy(image.pixels<P>() + std::int64_t{y} * image.width(), world.row<P>(y),
                sizeof(P) * static_cast<std::size_t>(image.width()));
  }
}

// Eight hex digits, as in 0x00000400; the 10 characters and the terminator fit the 16-byte buffer.
std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// The mask's shape at a render's downsampling; a mask with nothing to walk along has no
// segment.
shapes::MaskShape ShapeAt(const shapes::MaskShape& mask, double sx, double sy) {
  return shapes::ScaleShape(shapes::ServedShape(mask), sx, sy);
}

// The mask at a render's downsampling: straight pieces stay the core's straight segments
// on the scaled vertices, curves are the scaled cubics.
std::shared_ptr<MaskPath> MaskAt(const shapes::MaskShape& mask, double sx, double sy) {
  return std::make_shared<shapes::ShapePath>(ShapeAt(mask, sx, sy));
}

// Four significant digits; a length of 9007199254740992 prints as 9.007e+15.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

// Checked at the render's own scale because downsampling shrinks every piece. At downsample 4 the
// scale is 0.25, so a piece must be under 2^53 pixels after quartering. The piece number in the
// message counts from 1.
void CheckWalkable(const shapes::MaskShape& mask, std::int32_t downsample) {
  const double scale = 1.0 / downsample;
  if (const auto piece = shapes::FirstUnwalkablePiece(ShapeAt(mask, scale, scale))) {
    throw CliError("the mask path is too long to walk: piece " + std::to_string(piece->index + 1) +
                   " is " + Number(piece->length) +
                   " pixels long, and the effect steps along a piece one pixel at a time only "
                   "below 2^53 (" +
                   Number(kLongestWalkable) + ") pixels");
  }
}

// An explicit path is returned as given, without checking that it exists. Otherwise the module is
// looked for beside the running executable, found through Linux's /proc/self/exe.
std::string FindModule(const std::string& explicitPath) {
  if (!explicitPath.empty()) {
    return explicitPath;
  }
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw CliError("cannot find the module beside the tool; give --module PATH");
  }
  return (self.parent_path() / "libboxwander.so").string();
}

std::unique_ptr<minihost::Host> OpenModule(const std::string& modulePath) {
  std::unique_ptr<minihost::Host> host;
  // A load failure is rethrown as CliError, so callers handle a single error type.
  try {
    host = std::make_unique<minihost::Host>(modulePath);
  } catch (const minihost::LoadError& e) {
    throw CliError(e.what());
  }
  // word32 gives no value when the entry is absent; the message then says "missing" instead of a
  // kind.
  const auto kind = host->propertyList().word32(minihost::FourCC("kind"));
  if (kind != minihost::FourCC("eFKT")) {
    throw CliError(modulePath + ": the property list does not describe an effect (kind " +
                   (kind ? minihost::FourCCText(*kind) : std::string("missing")) + ")");
  }
  return host;
}

ModuleSession::ModuleSession(const std::string& modulePath, const AnimatedControls& controls,
                             const shapes::MaskShape& mask, std::uint32_t fps)
    : ModuleSession(modulePath, controls, AnimatedMask(shapes::MaskTrack(mask)), fps) {}

ModuleSession::ModuleSession(const std::string& modulePath, const AnimatedControls& controls,
                             AnimatedMask mask, std::uint32_t fps)
    : host_(OpenModule(modulePath)), mask_(std::move(mask)), fps_(fps) {
  const minihost::PropertyList& list = host_->propertyList();
  const auto fail = [&modulePath](const std::string& what) {
    throw CliError(modulePath + ": " + what);
  };
  // The host stops at the first command that fails.
  const auto check = [&fail](const minihost::CommandResult& result, const char* what) {
    if (result.err != PF_Err_NONE) {
      fail(std::string(what) + " failed with code " + std::to_string(result.err) +
           (result.message.empty() ? "" : ": " + result.message));
    }
    return result;
  };
  // Global setup first: the flags it sets must be the ones the property list promised.
  const auto global = check(host_->globalSetup(), "global setup");
  const auto flags = list.word32(minihost::FourCC("eGLO"));
  const auto flags2 = list.word32(minihost::FourCC("eGL2"));
  if (!flags || !flags2) {
    fail("the property list holds no global flags (eGLO and eGL2)");
  }
  if (*flags != static_cast<std::uint32_t>(global.outFlags) ||
      *flags2 != static_cast<std::uint32_t>(global.outFlags2)) {
    fail("the property list's flags (" + Hex(*flags) + ", " + Hex(*flags2) +
         ") differ from global setup's (" + Hex(static_cast<std::uint32_t>(global.outFlags)) +
         ", " + Hex(static_cast<std::uint32_t>(global.outFlags2)) + ")");
  }
  // Required because renders go through the host's smart render path (pre-render, then render).
  if ((*flags2 & PF_OutFlag2_SUPPORTS_SMART_RENDER) == 0) {
    fail("the effect does not support smart render");
  }
  check(host_->paramsSetup(), "parameter setup");
  check(host_->sequenceSetup(), "sequence setup");
  check(host_->updateParamsUI(), "UI update");

  // What the module declared is where every control not given stays.
  auto& params = host_->params();
  try {
    binding_ = BindParams(params);
  } catch (const CliError& e) {
    fail(e.what());
  }
  // The module's declared values at frame 0 are what any control left unset falls back to. path_id
  // is set so this fallback set names the same mask the path parameter holds.
  ControlValues declared = ValuesAt(params, binding_, timeOf(0));
  declared.path_id = kMaskId;
  params.set(binding_.path, minihost::ParamValue{kMaskId});
  for (const Control& control : kControls) {
    const std::uint32_t rate = fps_;
    // controls and declared are copied into each source so they outlive the constructor's
    // arguments. control is a reference into kControls, and rate is copied.
    params.set(binding_.controls[control],
               minihost::ParamSource([controls, declared, &control, rate](const HostTime& time) {
                 // The frame the time falls in, at the tool's frame rate.
                 const double frame = std::floor(time.seconds() * rate + 1e-9);
                 return minihost::HostValueOf(controls.at(TruncateToInt32(frame), declared),
                                              control.field);
               }));
  }
  // The mask is copied into the source, and sx and sy are the scale the host asks for at each
  // render's downsampling.
  host_->paths().setScaled(kMaskId,
                           [mask = mask_, rate = fps_](const HostTime& time, double sx, double sy) {
                             // The frame the time falls in, as for the controls.
                             const double frame = std::floor(time.seconds() * rate + 1e-9);
                             return MaskAt(mask.at(TruncateToInt32(frame)), sx, sy);
                           });
}

// Shuts the module down while host_ still holds it, before the member is destroyed.
ModuleSession::~ModuleSession() {
  host_->shutdown();
}

HostTime ModuleSession::timeOf(std::int32_t frame) const noexcept {
  return HostTime::Frame(frame, fps_);
}

Image ModuleSession::render(const Image& input, std::int32_t frame, std::int32_t downsample,
                            std::vector<std::string>& warnings, const ProgressHook& progress,
                            const minihost::Interrupt* interrupt) {
  World world(input.format(), input.width(), input.height());
  // VisitFormat picks the pixel type P from the format, so one copy routine serves every depth.
  VisitFormat(input.format(), [&]<class P>(PixelTag<P>) { CopyIn<P>(input, world); });
  const World result = renderWorld(world, frame, downsample, warnings, progress, interrupt);
  // Every row is copied from the host's output.
  Image output = Image::Unset(input.format(), input.width(), input.height());
  VisitFormat(input.format(), [&]<class P>(PixelTag<P>) { CopyOut<P>(result, output); });
  return output;
}

World ModuleSession::renderWorld(World& input, std::int32_t frame, std::int32_t downsample,
                                 std::vector<std::string>& warnings, const ProgressHook& progress,
                                 const minihost::Interrupt* interrupt) {
  // Checked first, so an unwalkable mask fails with a message naming the piece, before the effect
  // runs.
  CheckWalkable(mask_.at(frame), downsample);
  minihost::RenderOptions options;
  options.time = timeOf(frame);
  // Downsampling is handed over as the ratio 1/N, the same on both axes.
  options.downsampleX = {1, static_cast<std::uint32_t>(downsample)};
  options.downsampleY = options.downsampleX;
  options.onProgress = progress;
  options.interrupt = interrupt;
  const auto start = std::chrono::steady_clock::now();
  minihost::Frame f = host_->renderInPlace(input, options);
  // Only the host's render is timed, not the copies in and out.
  effectMilliseconds_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The audit's findings become warnings and do not stop the render.
  for (const std::string& finding : f.audit.findings) {
    warnings.push_back(finding);
  }
  // Cleared once the findings are copied, whether or not the render failed.
  host_->ledger().clearMisbehaviour();
  // An error from an interrupted render is reported as Interrupted, not as an effect failure.
  if (f.err != PF_Err_NONE && f.interrupted) {
    throw Interrupted();
  }
  if (f.err != PF_Err_NONE) {
    // The render's message when render ran, otherwise pre-render's.
    const auto& result = f.render ? *f.render : f.preRender;
    throw CliError("the effect failed with code " + std::to_string(f.err) +
                   (result.message.empty() ? "" : ": " + result.message));
  }
  return std::move(f.output);
}

PlacedChain ModuleSession::chain(std::int32_t frame, std::int32_t width, std::int32_t height,
                                 std::int32_t downsample, const minihost::Interrupt* interrupt) {
  CheckWalkable(mask_.at(frame), downsample);
  // The control values the bound sources give at this frame's time, the same ones a render would
  // see.
  const ControlValues values = ValuesAt(host_->params(), binding_, timeOf(frame));
  const PreRenderData settings =
      DerivePreRenderData(values, 1, static_cast<std::uint32_t>(downsample));
  // The factor the host hands its path source for this downsampling.
  const double scale = 1.0 / downsample;
  // Served as the host serves the render: the same steps, so the same chain, at the same cost.
  minihost::ReachServedPath served(MaskAt(mask_.at(frame), scale, scale), width, height);
  // Without an interrupt the chain is computed directly on the served path.
  if (interrupt == nullptr) {
    return ComputeChain(settings, width, height, served);
  }
  minihost::InterruptiblePath path(served, *interrupt);
  PlacedChain placed = ComputeChain(settings, width, height, path);
  // A cancel counts as an interruption only when the interrupt is actually due; otherwise the
  // cancel error is returned inside the chain.
  if (placed.error == PF_Interrupt_CANCEL && interrupt->due()) {
    throw Interrupted();
  }
  return placed;
}

}  // namespace boxwander::cli
