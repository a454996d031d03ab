#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "cli/io/image.h"
#include "cli/io/image_io.h"
#include "cli/preview/preview_state.h"
#include "minihost/host.h"
#include "render/render_core.h"

namespace boxwander::cli::preview {

// Where the preview's pictures come from: INPUT as the render command takes it (a run of
// '#' names one picture per frame), the frames the page moves through, the depth asked for.
struct InputFrames {
  std::string pattern;
  FrameList frames;
  ReadOptions reading;
};

// Why a render or a chain walk ended before it was done.
enum class StopReason { kSuperseded, kDeadline, kStopping };

class RenderStopped : public CliError {
 public:
  RenderStopped(StopReason reason, const std::string& text) : CliError(text), reason_(reason) {}
  StopReason reason() const noexcept { return reason_; }
  // "superseded", "deadline" or "stopping", for the page.
  const char* name() const noexcept;

  // The host's findings on the module's conduct in the stopped render.
  std::vector<std::string> warnings;

 private:
  StopReason reason_;
};

// The one thread that calls into the module: the effect does not declare itself
// thread-safe. Every render is the render command's: a module session with the state's
// controls and mask renders the state's frame of the input at the state's downsampling. A
// newer render request supersedes the one before it: skipped when it is still waiting,
// stopped through the host when it is under way, so the page never waits for a picture it
// no longer wants. A render or chain walk that runs past the deadline is stopped the same
// way, so no mask holds the thread. Calls block until their answer; failures throw
// CliError, a stopped render RenderStopped.
class ModuleWorker {
 public:
  struct Rendered {
    Image image;
    std::vector<std::string> warnings;  // the host's findings on the module's conduct
    double milliseconds = 0.0;          // the whole render: session, input, module
    double effectMilliseconds = 0.0;    // the module's own smart pre-render and render
  };

  // Reads the first frame's picture (its size and depth hold for every frame, as the render
  // command checks) and loads the module for the parameter description (setup and UI
  // update, as the host).
  ModuleWorker(std::string modulePath, InputFrames input, std::uint32_t fps,
               std::chrono::milliseconds deadline);
  ~ModuleWorker();
  ModuleWorker(const ModuleWorker&) = delete;
  ModuleWorker& operator=(const ModuleWorker&) = delete;

  Rendered render(const PreviewState& state);
  // The chain the module places for the state, in render pixels.
  PlacedChain chain(const PreviewState& state);
  // The parameters the module declares, as the host holds them after a UI update with the
  // controls' values: see DescribeParams.
  nlohmann::json describe(const AnimatedControls& controls);
  // The input of a frame as a PNG file of it holds it.
  std::string inputPng(std::int32_t frame);
  // The input of the state's frame at its downsampling, as the page shows it (see
  // DisplayPixels), written over `out`. Returns its width and height.
  std::pair<std::int32_t, std::int32_t> displayInput(const PreviewState& state, std::string& out);

  // The first frame's picture.
  const Image& first() const noexcept { return first_; }
  const InputFrames& frames() const noexcept { return inputFrames_; }

  // Stops what runs and refuses what comes (the server is stopping); returns at once.
  void cancel();
  // Every control at the value the module declares for it.
  const AnimatedControls& declared() const noexcept { return declared_; }

 private:
  struct Stoppable;
  struct RenderJob;
  void run();
  // Lets the module thread finish and waits for it.
  void stop();
  template <class F>
  auto call(F f, bool whenStopping = false) -> decltype(f());
  // Runs f(interrupt) on the module thread as the stoppable work under way, with the
  // deadline from now; a stopped run throws RenderStopped.
  template <class F>
  auto stoppable(const std::shared_ptr<Stoppable>& stop, F f) -> decltype(f(nullptr));
  // Module thread only: the frame's input at 1/downsample, kept while the page stays on it.
  const Image& inputAt(std::int32_t frame, std::int32_t downsample);

  std::string modulePath_;
  InputFrames inputFrames_;
  Image first_;
  std::uint32_t fps_;
  std::chrono::milliseconds deadline_;
  AnimatedControls declared_;
  std::int32_t heldFrame_ = 0;            // module thread only
  std::map<std::int32_t, Image> held_;    // module thread only: by downsampling
  std::unique_ptr<minihost::Host> host_;  // module thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::shared_ptr<RenderJob> pending_;
  std::shared_ptr<Stoppable> running_;  // the render or walk under way
  bool runningRender_ = false;
  bool cancelled_ = false;  // no new work: the server is stopping
  bool stopping_ = false;   // the thread is to end
  std::thread thread_;
};

// The parameter list as the page builds its panel from it: per parameter its index, name,
// type ("path", "popup", "slider", "fixed", "float", "checkbox", "color"), whether the UI
// shows it enabled, ranges, default, precision, percent display, popup choices, and the
// tool's option with its words.
nlohmann::json DescribeParams(const minihost::ParamStore& params);

// Every control the tool binds at the value the host holds for its parameter after setup
// (the module's declared value, where a render leaves a control not given), in the tool's
// units.
// Throws CliError when a parameter is missing or not of the type the tool expects.
AnimatedControls DeclaredControls(const minihost::ParamStore& params);

}  // namespace boxwander::cli::preview
