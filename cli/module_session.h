#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/controls/controls.h"
#include "cli/io/image.h"
#include "cli/param_binding.h"
#include "cli/paths/animated_mask.h"
#include "geometry/mask_path.h"
#include "minihost/host.h"
#include "minihost/shapes/mask_shape.h"
#include "render/render_core.h"

namespace boxwander::cli {

// Where the module is: `explicitPath` when given, else libboxwander.so beside the running
// executable.
std::string FindModule(const std::string& explicitPath);

// Loads a module and checks its property list, as the host does before anything else:
// an effect ("eFKT") with a code entry. Throws CliError with the loader's one-line reason.
std::unique_ptr<minihost::Host> OpenModule(const std::string& modulePath);

// Refuses, with one line, a mask the effect cannot walk exactly at the render's downsampling
// 1/downsample: a piece 2^53 pixels long or longer, along which it would silently draw
// nothing. Throws CliError.
void CheckWalkable(const shapes::MaskShape& mask, std::int32_t downsample);

// One applied instance of the effect in our host, driven as the compositing host drives
// it: setup, then per frame smart pre-render and smart render, sequence setdown at the end.
// The controls are bound to the parameters the module declares, found by their names; the
// mask is path 1, chosen by the Path parameter, served at each render's time and
// downsampling with its vertices and handles scaled, as the compositing host does. Every failure
// throws CliError.
class ModuleSession {
 public:
  using ProgressHook = std::function<void(std::int32_t count, std::int32_t total)>;

  ModuleSession(const std::string& modulePath, const AnimatedControls& controls,
                const shapes::MaskShape& mask, std::uint32_t fps);
  // The mask of each frame as `mask` says.
  ModuleSession(const std::string& modulePath, const AnimatedControls& controls, AnimatedMask mask,
                std::uint32_t fps);
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Renders one frame of `input` (already at the render's downsampling 1/downsample);
  // `progress` sees every progress call of the module as it is made. Findings of the
  // host's books on the module's conduct are added to `warnings`. A mask too long to walk
  // is refused (CheckWalkable). Once `interrupt` is due, the module's next interruptible
  // call is answered PF_Interrupt_CANCEL; a render stopped so throws Interrupted.
  Image render(const Image& input, std::int32_t frame, std::int32_t downsample,
               std::vector<std::string>& warnings, const ProgressHook& progress = {},
               const minihost::Interrupt* interrupt = nullptr);
  // The same on a world the caller made, which the module reads itself (no host copy of
  // it): the output world.
  minihost::World renderWorld(minihost::World& input, std::int32_t frame, std::int32_t downsample,
                              std::vector<std::string>& warnings, const ProgressHook& progress = {},
                              const minihost::Interrupt* interrupt = nullptr);

  // The chain the module places for the frame, computed by the same core from the control
  // values the host hands out at that time and the path as the host serves it. A mask too
  // long to walk is refused as render refuses it; a walk stopped by `interrupt` throws
  // Interrupted.
  PlacedChain chain(std::int32_t frame, std::int32_t width, std::int32_t height,
                    std::int32_t downsample, const minihost::Interrupt* interrupt = nullptr);

  // A render or walk the caller's interrupt stopped.
  class Interrupted : public CliError {
   public:
    Interrupted() : CliError("the render was interrupted") {}
  };

  // How long the module took over the last render's smart pre-render and render (the
  // host's copies of the layer in and out left out): the effect's own time.
  double effectMilliseconds() const noexcept { return effectMilliseconds_; }

 private:
  minihost::HostTime timeOf(std::int32_t frame) const noexcept;

  std::unique_ptr<minihost::Host> host_;
  AnimatedMask mask_;
  std::uint32_t fps_;
  ParamBinding binding_;
  double effectMilliseconds_ = 0.0;
};

}  // namespace boxwander::cli
