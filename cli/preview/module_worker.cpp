/*
 * Runs every call into the effect module on one worker thread, and turns the host's parameters
 * into the JSON the page builds its panel from. Other threads post work through call(), which
 * queues a task and blocks on its future, or through render(), which keeps at most one waiting
 * render job. run() takes queued tasks before a waiting render. The queue, the waiting job, the
 * run under way and the flags are shared under mutex_, and wake_ rouses the thread. Renders and
 * chain walks run inside stoppable(), which arms the host's interrupt with the deadline and
 * publishes it as running_ so that render() or cancel() can stop it.
 */
#include "cli/preview/module_worker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <stdexcept>
#include <variant>

#include "cli/common/cli_error.h"
#include "cli/input_sequence.h"
#include "cli/io/downsample.h"
#include "cli/io/image_io.h"
#include "cli/module_session.h"
#include "cli/param_binding.h"
#include "cli/preview/control_bindings.h"
#include "cli/preview/display_pixels.h"

namespace boxwander::cli::preview {

// What stops one run: the host's interrupt, and the first reason given for it (none: the
// deadline passed).
struct ModuleWorker::Stoppable {
  minihost::Interrupt interrupt;
  // -1 means no reason given yet.
  std::atomic<int> reason{-1};

  void stop(StopReason why) noexcept {
    int none = -1;
    // Only the first reason sticks: a stop for kStopping after kSuperseded still reports
    // kSuperseded, though the interrupt is requested again.
    reason.compare_exchange_strong(none, static_cast<int>(why));
    interrupt.request();
  }
  StopReason why() const noexcept {
    const int r = reason.load();
    // With no reason recorded, the interrupt fired by itself, which is taken as the deadline set
    // in stoppable().
    return r < 0 ? StopReason::kDeadline : static_cast<StopReason>(r);
  }
};

struct ModuleWorker::RenderJob {
  PreviewState state;
  // Shared with running_, so render() and cancel() can still reach it after run() has taken the
  // job.
  std::shared_ptr<Stoppable> stop = std::make_shared<Stoppable>();
  std::promise<Rendered> answer;
};

namespace {

std::string NameOf(const PF_ParamDef& def) {
  // strnlen stops at the array's end, so a name that fills the array without a terminator is still
  // read within bounds.
  return std::string(def.name, strnlen(def.name, sizeof def.name));
}

// Empty parts are kept: "a||b" gives "a", "", "b", and an empty text gives one empty string.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    const auto bar = text.find('|');
    parts.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos)
      return parts;
    text.remove_prefix(bar + 1);
  }
}

// Runs f, handing its result or its exception to the promise.
template <class T, class F>
void Fulfil(std::promise<T>& promise, F& f) {
  // Nothing escapes to the worker thread: the caller waiting on the future rethrows it from get().
  try {
    if constexpr (std::is_void_v<T>) {
      f();
      promise.set_value();
    } else {
      promise.set_value(f());
    }
  } catch (...) {
    promise.set_exception(std::current_exception());
  }
}

RenderStopped Stopped(StopReason why, std::chrono::milliseconds deadline) {
  switch (why) {
    case StopReason::kSuperseded:
      return {why, "render stopped: a newer request came"};
    case StopReason::kStopping:
      return {why, "render stopped: the preview is stopping"};
    case StopReason::kDeadline:
      break;
  }
  // %g drops trailing zeros: a 3000 ms deadline reads "3 s", 1500 ms reads "1.5 s".
  char text[96];
  std::snprintf(text, sizeof text, "render stopped: it took longer than %g s",
                static_cast<double>(deadline.count()) / 1000.0);
  return {why, text};
}

}  // namespace

const char* RenderStopped::name() const noexcept {
  switch (reason_) {
    case StopReason::kSuperseded:
      return "superseded";
    case StopReason::kDeadline:
      return "deadline";
    case StopReason::kStopping:
      return "stopping";
  }
  // Reached only by a value outside the three enumerators.
  return "stopped";
}

nlohmann::json DescribeParams(const minihost::ParamStore& params) {
  nlohmann::json list = nlohmann::json::array();
  // The names the module declared, as the host holds them now (a UI update may rename).
  for (PF_ParamIndex i = 1; i <= params.count(); ++i) {
    const PF_ParamDef& d = params.def(i);
    nlohmann::json p = {
        {"index", i}, {"name", NameOf(d)}, {"enabled", (d.ui_flags & PF_PUI_DISABLED) == 0}};
    const auto range = [&p](double validMin, double validMax, double sliderMin, double sliderMax,
                            double dephault) {
      p["validMin"] = validMin;
      p["validMax"] = validMax;
      p["sliderMin"] = sliderMin;
      p["sliderMax"] = sliderMax;
      p["default"] = dephault;
    };
    switch (d.param_type) {
      case PF_Param_SLIDER:
        p["type"] = "slider";
        range(d.u.sd.valid_min, d.u.sd.valid_max, d.u.sd.slider_min, d.u.sd.slider_max,
              d.u.sd.dephault);
        p["precision"] = 0;
        p["percent"] = false;
        break;
      case PF_Param_FIX_SLIDER:
        p["type"] = "fixed";
        // Fixed sliders hold 16.16 fixed point: 98304 / 65536 gives 1.5.
        range(d.u.fd.valid_min / 65536.0, d.u.fd.valid_max / 65536.0, d.u.fd.slider_min / 65536.0,
              d.u.fd.slider_max / 65536.0, d.u.fd.dephault / 65536.0);
        p["precision"] = d.u.fd.precision;
        p["percent"] = (d.u.fd.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
        break;
      case PF_Param_FLOAT_SLIDER:
        p["type"] = "float";
        range(d.u.fs_d.valid_min, d.u.fs_d.valid_max, d.u.fs_d.slider_min, d.u.fs_d.slider_max,
              d.u.fs_d.dephault);
        p["precision"] = d.u.fs_d.precision;
        p["percent"] = (d.u.fs_d.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
        break;
      case PF_Param_POPUP:
        p["type"] = "popup";
        p["choices"] = Split(params.text(i));
        p["default"] = d.u.pd.dephault;
        break;
      case PF_Param_CHECKBOX:
        p["type"] = "checkbox";
        p["label"] = params.text(i);
        p["default"] = d.u.bd.dephault != 0;
        break;
      case PF_Param_COLOR: {
        const PF_Pixel c = d.u.cd.dephault;
        char text[16];
        // Alpha comes first: opaque red (255, 255, 0, 0) reads "#ffff0000", ten bytes with the
        // terminator.
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.alpha, c.red, c.green, c.blue);
        p["type"] = "color";
        p["default"] = text;
        break;
      }
      case PF_Param_PATH:
        p["type"] = "path";
        p["default"] = d.u.path_d.dephault;
        break;
      default:
        p["type"] = "other";
        break;
    }
    // Matched by the name the host holds now, so a parameter a UI update renamed gets no option or
    // meaning.
    for (const Control& c : kControls) {
      if (NameOf(d) == c.name) {
        p["option"] = c.option;
        // The page shows it as the control's tooltip and, on demand, beside it.
        p["meaning"] = c.meaning;
        if (c.words != nullptr)
          p["words"] = Split(c.words);
        // The page's scrubber and play button drive Time.
        if (&c == &ControlOf(&ControlValues::time_fixed))
          p["timeline"] = true;
      }
    }
    list.push_back(p);
  }
  return list;
}

AnimatedControls DeclaredControls(const minihost::ParamStore& params) {
  // The values the host holds after setup, as a render session finds them.
  const ControlValues values = ValuesAt(params, BindParams(params), minihost::HostTime{});
  AnimatedControls c;
  for (const Control& control : kControls) {
    c[control] = SettingOf(control, values);
  }
  return c;
}

ModuleWorker::ModuleWorker(std::string modulePath, InputFrames input, std::uint32_t fps,
                           std::chrono::milliseconds deadline)
    : modulePath_(std::move(modulePath)),
      inputFrames_(std::move(input)),
      first_(
          ReadInputFrame(inputFrames_.pattern, inputFrames_.frames.first(), inputFrames_.reading)),
      fps_(fps),
      deadline_(deadline) {
  // Started in the body, after every member it reads is set; a failure reading the first frame
  // throws before any thread exists.
  thread_ = std::thread([this] { run(); });
  try {
    // Setup runs on the module thread, like every later call into the module.
    call([this] {
      host_ = OpenModule(modulePath_);
      try {
        host_->setup();
      } catch (const minihost::CommandFailed& e) {
        throw CliError(modulePath_ + ": " + e.what());
      }
      try {
        declared_ = DeclaredControls(host_->params());
      } catch (const CliError& e) {
        throw CliError(modulePath_ + ": " + e.what());
      }
      return 0;
    });
  } catch (...) {
    // The destructor does not run when the constructor throws, and a joinable thread_ would end
    // the program when destroyed.
    stop();
    throw;
  }
}

ModuleWorker::~ModuleWorker() {
  try {
    call(
        [this] {
          if (host_)
            host_->shutdown();
          host_.reset();
          return 0;
        },
        true);
  } catch (...) {
    // Shutting down: nothing left to tell.
  }
  stop();
}

void ModuleWorker::stop() {
  {
    // run() returns only once the queue is empty and no render waits, so join() lets queued work
    // finish first.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Fails the waiting render and stops the one under way, so their callers return soon; tasks
// already queued still run.
void ModuleWorker::cancel() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (pending_) {
      pending_->answer.set_exception(
          std::make_exception_ptr(Stopped(StopReason::kStopping, deadline_)));
      pending_.reset();
    }
    if (running_) {
      running_->stop(StopReason::kStopping);
    }
  }
  wake_.notify_all();
}

template <class F>
auto ModuleWorker::call(F f, bool whenStopping) -> decltype(f()) {
  using T = decltype(f());
  // Held by shared_ptr because std::function needs a copyable callable and a promise is move-only.
  auto promise = std::make_shared<std::promise<T>>();
  auto answer = promise->get_future();
  {
    const std::lock_guard lock(mutex_);
    // Only the destructor's shutdown passes whenStopping.
    if ((stopping_ || cancelled_) && !whenStopping) {
      throw CliError("the preview is stopping");
    }
    tasks_.push_back([promise, f]() mutable { Fulfil(*promise, f); });
  }
  wake_.notify_all();
  // Blocks the caller until the task has run; f's exception is rethrown here.
  return answer.get();
}

void ModuleWorker::run() {
  while (true) {
    std::function<void()> task;
    std::shared_ptr<RenderJob> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty() || pending_; });
      // Queued calls go before a waiting render.
      if (!tasks_.empty()) {
        task = std::move(tasks_.front());
        tasks_.pop_front();
      } else if (pending_) {
        // Moving leaves pending_ empty, so a newer request stops this job through running_ instead
        // of failing it.
        job = std::move(pending_);
        // Under the same lock, so that a newer request finds it to stop.
        running_ = job->stop;
        // Marks running_ as a render's: render() supersedes only renders, never a chain walk.
        runningRender_ = true;
      } else {
        return;  // stopping, nothing left
      }
    }
    if (task) {
      task();
      continue;
    }
    auto work = [this, &job]() {
      // stoppable() renews the deadline and publishes job->stop again as running_.
      return stoppable(job->stop, [this, &job](const minihost::Interrupt* interrupt) {
        const auto start = std::chrono::steady_clock::now();
        const PreviewState& state = job->state;
        const Image& in = inputAt(state.frame, state.downsample);
        // A session is built for every render from the state's controls and mask.
        ModuleSession session(modulePath_, state.controls, AnimatedMask(state.mask), fps_);
        Rendered r;
        try {
          r.image = session.render(in, state.frame, state.downsample, r.warnings, {}, interrupt);
        } catch (const ModuleSession::Interrupted&) {
          RenderStopped stopped = Stopped(job->stop->why(), deadline_);
          stopped.warnings = std::move(r.warnings);
          throw stopped;
        }
        r.effectMilliseconds = session.effectMilliseconds();
        r.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return r;
      });
    };
    Fulfil(job->answer, work);
    const std::lock_guard lock(mutex_);
    // running_ was already reset when stoppable() returned.
    runningRender_ = false;
  }
}
template <class F>
auto ModuleWorker::stoppable(const std::shared_ptr<Stoppable>& stop, F f) -> decltype(f(nullptr)) {
  // Each run gets the full deadline from its own start.
  stop->interrupt.setDeadline(std::chrono::steady_clock::now() + deadline_);
  {
    const std::lock_guard lock(mutex_);
    // A chain walk is not published before this point, so a cancel() that came earlier is caught
    // by the flag.
    if (cancelled_) {
      stop->stop(StopReason::kStopping);
    }
    running_ = stop;
  }
  // Clears running_ on return and on throw, so a later render() or cancel() never stops a finished
  // run.
  struct Done {
    ModuleWorker& worker;
    ~Done() {
      const std::lock_guard lock(worker.mutex_);
      worker.running_.reset();
    }
  } done{*this};
  try {
    return f(&stop->interrupt);
  } catch (const ModuleSession::Interrupted&) {
    // Serves chain(); a render's own lambda converts its interrupts before they reach here.
    throw Stopped(stop->why(), deadline_);
  }
}

const Image& ModuleWorker::inputAt(std::int32_t frame, std::int32_t downsample) {
  // One picture serves every frame unless INPUT names a sequence.
  if (!HasFrameNumber(inputFrames_.pattern)) {
    frame = inputFrames_.frames.first();
  }
  // held_ holds one frame only, keyed by downsampling: a new frame drops all. Frame 5 at
  // downsampling 2 reads held_[1] from frame 5's file, then derives held_[2] from it.
  if (frame != heldFrame_ || held_.empty()) {
    held_.clear();
    heldFrame_ = frame;
    if (frame == inputFrames_.frames.first()) {
      held_.emplace(1, first_);
    } else {
      Image image = ReadInputFrame(inputFrames_.pattern, frame, inputFrames_.reading);
      // Every frame must match the first in width, height and format.
      if (image.width() != first_.width() || image.height() != first_.height() ||
          image.format() != first_.format()) {
        throw CliError("input sequence: frame " + std::to_string(frame) +
                       " differs in size or depth from the first");
      }
      held_.emplace(1, std::move(image));
    }
  }
  auto found = held_.find(downsample);
  if (found == held_.end()) {
    found = held_.emplace(downsample, Downsample(held_.at(1), downsample)).first;
  }
  // std::map keeps its nodes in place, so this reference stays valid while the page stays on this
  // frame.
  return found->second;
}

ModuleWorker::Rendered ModuleWorker::render(const PreviewState& state) {
  auto job = std::make_shared<RenderJob>();
  job->state = state;
  auto answer = job->answer.get_future();
  {
    const std::lock_guard lock(mutex_);
    // Refused at once with kStopping, like a cancelled job.
    if (stopping_ || cancelled_) {
      throw Stopped(StopReason::kStopping, deadline_);
    }
    if (pending_) {
      // The waiting job's caller gets kSuperseded now instead of a picture it no longer wants.
      pending_->answer.set_exception(
          std::make_exception_ptr(Stopped(StopReason::kSuperseded, deadline_)));
    }
    // Only a render under way is stopped; a chain walk or queued call finishes and the new job
    // waits behind it.
    if (running_ && runningRender_) {
      running_->stop(StopReason::kSuperseded);
    }
    pending_ = job;
  }
  wake_.notify_all();
  // Returns when run() fulfils this job, or when a newer render or cancel() fails it.
  return answer.get();
}

std::string ModuleWorker::inputPng(std::int32_t frame) {
  // Always at full size, downsampling 1.
  return call([this, frame] { return EncodePng(inputAt(frame, 1)); });
}

std::pair<std::int32_t, std::int32_t> ModuleWorker::displayInput(const PreviewState& state,
                                                                 std::string& out) {
  // References suffice because call() blocks until the task has run.
  return call([this, &state, &out] {
    const Image& in = inputAt(state.frame, state.downsample);
    DisplayPixels(in, out, state.view);
    return std::pair{in.width(), in.height()};
  });
}

PlacedChain ModuleWorker::chain(const PreviewState& state) {
  return call([this, &state] {
    // A Stoppable of its own, never marked as a render, so only the deadline or cancel() stops
    // this walk.
    return stoppable(std::make_shared<Stoppable>(), [&](const minihost::Interrupt* interrupt) {
      const Image& in = inputAt(state.frame, state.downsample);
      ModuleSession session(modulePath_, state.controls, AnimatedMask(state.mask), fps_);
      return session.chain(state.frame, in.width(), in.height(), state.downsample, interrupt);
    });
  });
}

nlohmann::json ModuleWorker::describe(const AnimatedControls& controls) {
  return call([this, &controls] {
    // The values set here stay in the host's store after this call.
    minihost::ParamStore& params = host_->params();
    const ParamBinding binding = BindParams(params);
    for (const Control& c : kControls) {
      try {
        // A value the parameter rejects becomes a CliError naming it.
        params.set(binding.controls[c], HostValueOf(c, controls));
      } catch (const std::exception&) {
        throw CliError(modulePath_ + ": parameter \"" + std::string(c.name) +
                       "\" does not take the value the tool hands it");
      }
    }
    const minihost::CommandResult result = host_->updateParamsUI();
    // A nonzero code from the UI update fails the description; parameters already set keep their
    // new values.
    if (result.err != PF_Err_NONE) {
      throw CliError(modulePath_ + ": UI update failed with code " + std::to_string(result.err));
    }
    return DescribeParams(params);
  });
}

}  // namespace boxwander::cli::preview
