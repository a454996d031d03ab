#include "cli/render_command.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "cli/common/cli_error.h"
#include "cli/common/number_text.h"
#include "cli/common/report_errors.h"
#include "cli/common/stop_signals.h"
#include "cli/common/whole_file.h"
#include "cli/controls/controls.h"
#include "cli/controls/unused_controls.h"
#include "cli/input_sequence.h"
#include "cli/io/downsample.h"
#include "cli/io/image_io.h"
#include "cli/io/plate.h"
#include "cli/io/plate_layer.h"
#include "cli/io/plate_write.h"
#include "cli/module_session.h"
#include "cli/paths/animated_mask.h"
#include "cli/paths/mask_placement.h"
#include "cli/paths/path_source.h"
#include "cli/paths/svg_transform.h"
#include "cli/progress_bar.h"
#include "cli/progress_mode.h"
#include "cli/rects_json.h"
#include "cli/run_files.h"
#include "cli/workers.h"
#include "minihost/shapes/degenerate_shape.h"
#include "minihost/shapes/mask_shape.h"

namespace boxwander::cli {
namespace {

// Everything the arguments say, checked before any file is touched.
struct RenderPlan {
  AnimatedControls controls;
  FrameRange frames;
  ReadOptions reading;
  std::optional<FileDepth> depth;
  std::int32_t jobs = 1;
  ProgressStyle progress = ProgressStyle::kNone;
};

PlateReading PlateReadingOf(const RenderArguments& a, const RenderPlan& plan) {
  PlateReading reading;
  reading.maxPixels = a.maxPixels;
  reading.layerName = a.layer;
  reading.depth = plan.depth;
  return reading;
}

RenderPlan Plan(const RenderArguments& a) {
  RenderPlan plan;
  for (const Control& control : kControls) {
    if (!a.controls[control].empty()) {
      plan.controls[control] = ParseSetting(control, a.controls[control]);
    }
  }
  plan.frames = ParseFrameRange(a.frames);
  plan.progress = ChooseProgressStyle(a.progress, a.quiet);
  if (!a.depth.empty()) {
    plan.depth = ParseFileDepth(a.depth);
    plan.reading.depth = RenderDepthOf(*plan.depth);
  }
  plan.reading.maxPixels = a.maxPixels;
  plan.reading.layer = a.layer;
  if (a.output.empty())
    throw CliError("-o/--output: an output file is required");
  if (plan.frames.count() > 1 && !HasFrameNumber(a.output)) {
    throw CliError("-o/--output: a frame range needs '#' in the name for the frame number");
  }
  if (!a.rectsJson.empty() && plan.frames.count() > 1 && !HasFrameNumber(a.rectsJson)) {
    throw CliError("--rects-json: a frame range needs '#' in the name for the frame number");
  }
  const auto cores = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  plan.jobs = a.jobs > 0 ? a.jobs : cores;
  plan.jobs = static_cast<std::int32_t>(std::min<std::int64_t>(plan.jobs, plan.frames.count()));
  return plan;
}

AnimatedMask LoadMask(const RenderArguments& a, const RenderPlan& plan) {
  const FrameRange frames = plan.frames;
  // Checked first: a malformed option is refused before any file is read.
  std::optional<Affine> placement;
  if (!a.maskTransform.empty())
    placement = ParseMaskTransform(a.maskTransform);
  try {
    std::string note;
    AnimatedMask mask = LoadAnimatedMask(a.path, frames, &note);
    // Said once, by the process the user started.
    if (!note.empty() && !a.worker)
      std::fprintf(stderr, "boxwander: note: %s\n", note.c_str());
    // Mask coordinates are the plate's: the layer starts at the display window's corner.
    const PlateHeader plate =
        ReadPlateHeader(FrameFileName(a.input, frames.first), PlateReadingOf(a, plan));
    if (plate.originX != 0 || plate.originY != 0)
      placement = Translation(-plate.originX, -plate.originY) * placement.value_or(Affine{});
    if (placement)
      mask.place(*placement);
    return mask;
  } catch (const CliError& e) {
    throw CliError(std::string("--path: ") + e.what());
  }
}

// Where the mask lies against the picture, told once by the process the user started.
void TellMaskPlacement(const RenderArguments& a, FrameRange frames, const AnimatedMask& mask) {
  if (a.worker)
    return;
  // The mask's units are the layer's at full resolution, whatever --downsample renders.
  const auto [width, height] = ImageSize(FrameFileName(a.input, frames.first));
  try {
    for (const std::string& line :
         MaskPlacementNotes(a.path, mask, frames, width, height, !a.maskTransform.empty()))
      std::fprintf(stderr, "boxwander: note: %s\n", line.c_str());
  } catch (const CliError& e) {
    throw CliError(std::string("--path: ") + e.what());
  }
}

// The input of each frame, read once when it is one picture for all.
class Inputs {
 public:
  Inputs(const RenderArguments& a, const RenderPlan& plan) : a_(a), plan_(plan) {
    if (!HasFrameNumber(a.input))
      fixed_ = read(plan.frames.first);
  }
  // The frame's plate, which the caller may change: a copy of the one for all, but for
  // the last frame.
  Plate at(std::int32_t frame) {
    if (!fixed_)
      return read(frame);
    if (frame == plan_.frames.last)
      return std::move(*fixed_);
    return *fixed_;
  }

 private:
  Plate read(std::int32_t frame) const {
    return ReadPlate(FrameFileName(a_.input, frame), PlateReadingOf(a_, plan_));
  }
  const RenderArguments& a_;
  const RenderPlan& plan_;
  std::optional<Plate> fixed_;
};

// One frame rendered on the whole plate and written: untouched pixels keep their stored
// values, the other parts, channels and attributes pass through.
void RenderPlate(ModuleSession& session, Plate plate, std::int32_t frame, const std::string& output,
                 const PlateWriting& writing, std::vector<std::string>& warnings,
                 const ModuleSession::ProgressHook& progress) {
  const PixelFormat format = plate.renderDepth();
  {
    // The layer and the effect's output: the only frame-sized buffers besides the plate.
    minihost::World layer(format, plate.width(), plate.height());
    LayerInto(plate, format, layer.view());
    minihost::World result = session.renderWorld(layer, frame, 1, warnings, progress);
    StoreChanges(plate, format, layer.view(), result.view());
  }
  WritePlate(output, plate, writing);
}

// At 1/N resolution the plate's other channels cannot pass through: the layer alone, as
// the host renders a proxy.
void RenderDownsampled(ModuleSession& session, const Plate& plate, const RenderPlan& plan,
                       std::int32_t frame, std::int32_t downsample, const std::string& output,
                       std::vector<std::string>& warnings,
                       const ModuleSession::ProgressHook& progress) {
  const PixelFormat format = plan.reading.depth.value_or(plate.renderDepth());
  Image layer = Image::Unset(format, plate.width(), plate.height());
  LayerInto(plate, format, ImageView{layer.data(), layer.width(), layer.height(), layer.width()});
  const Image small = Downsample(layer, downsample);
  layer = Image();
  WriteImage(output, session.render(small, frame, downsample, warnings, progress),
             plate.layer.storage);
}

std::string FailureSummary(std::vector<std::int32_t> failed, std::int64_t total) {
  std::sort(failed.begin(), failed.end());
  std::string text = "boxwander: " + std::to_string(failed.size()) + " of " +
                     CountText(total, "frame") + " failed:";
  for (std::size_t i = 0; i < failed.size(); ++i)
    text += (i ? ", " : " ") + std::to_string(failed[i]);
  return text;
}

// The warning for a frame whose mask has nothing to walk along; empty when it has.
std::string DegenerateWarning(const AnimatedMask& mask, std::int32_t frame) {
  const char* reason = shapes::DegenerateReason(mask.at(frame));
  if (reason == nullptr)
    return "";
  if (mask.animated()) {
    return "boxwander: warning: frame " + std::to_string(frame) + ": the mask path " + reason +
           "; nothing is drawn along it";
  }
  return std::string("boxwander: warning: the mask path ") + reason + "; nothing is drawn along it";
}

// Refuses, before any frame renders, a mask too long to walk on any frame of the run.
void CheckWalkableOnEveryFrame(const AnimatedMask& mask, const RenderArguments& a,
                               FrameRange frames) {
  for (std::int32_t frame = frames.first;; ++frame) {
    try {
      CheckWalkable(mask.at(frame), a.downsample);
    } catch (const CliError& e) {
      throw CliError(std::string("--path: ") +
                     (mask.animated() ? "frame " + std::to_string(frame) + ": " : "") + e.what());
    }
    if (!mask.animated() || frame == frames.last)
      return;
  }
}

// The layer the tool chose and a depth that clips what the render holds, told once by the
// process the user started.
void TellAboutPlate(const RenderArguments& a, const RenderPlan& plan) {
  const PlateHeader plate =
      ReadPlateHeader(FrameFileName(a.input, plan.frames.first), PlateReadingOf(a, plan));
  if (!plate.layerChoice.empty())
    std::fprintf(stderr, "boxwander: note: %s\n", plate.layerChoice.c_str());
  const bool floatIn = plate.stored == FileDepth::kHalf || plate.stored == FileDepth::kFloat;
  if (floatIn && plan.depth && RenderDepthOf(*plan.depth) != PixelFormat::kFloat) {
    std::fprintf(stderr,
                 "boxwander: warning: --depth %s clips values above 1.0 and below 0.0 of the "
                 "float picture; --depth half or 32 keeps them\n",
                 a.depth.c_str());
  }
}

int RenderHere(const RenderArguments& a, const RenderPlan& plan) {
  if (a.worker) {
    // A worker whose parent is gone (even killed outright) stops too.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1)
      return 1;
  }
  const AnimatedMask mask = LoadMask(a, plan);
  CheckWalkableOnEveryFrame(mask, a, plan.frames);
  Inputs inputs(a, plan);
  TellMaskPlacement(a, plan.frames, mask);
  ModuleSession session(FindModule(a.module), plan.controls, mask,
                        static_cast<std::uint32_t>(a.fps));
  // A worker reports to its parent, which shows the progress of all of them.
  ProgressBar bar(plan.frames.count(),
                  a.worker || plan.frames.count() <= 1 ? ProgressStyle::kNone : plan.progress);
  WorkerReporter reporter;
  std::set<std::string> warned;
  std::vector<std::string> warnings;
  std::vector<std::int32_t> failed;
  std::int64_t finished = 0;  // frames written or failed
  const auto warn = [&](const std::string& line) {
    if (!line.empty() && warned.insert(line).second)
      bar.message(line);
  };
  const auto progress = [&](std::int32_t count, std::int32_t total) {
    if (a.worker) {
      reporter.progress(count, total);
    } else {
      bar.update(finished, total > 0 ? static_cast<double>(count) / total : 0.0);
    }
  };
  bar.update(0);
  for (std::int32_t frame = plan.frames.first;; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    std::string reason;
    try {
      Plate plate = inputs.at(frame);
      const std::int32_t width = plate.width();
      const std::int32_t height = plate.height();
      warn(DegenerateWarning(mask, frame));
      const std::string output = FrameFileName(a.output, frame);
      if (a.downsample > 1) {
        RenderDownsampled(session, plate, plan, frame, a.downsample, output, warnings, progress);
      } else {
        RenderPlate(session, std::move(plate), frame, output, {a.compression}, warnings, progress);
      }
      for (const std::string& w : warnings)
        warn("boxwander: warning: host: " + w);
      warnings.clear();
      if (!a.rectsJson.empty()) {
        const PlacedChain chain =
            session.chain(frame, (width + a.downsample - 1) / a.downsample,
                          (height + a.downsample - 1) / a.downsample, a.downsample);
        WriteWholeFile(FrameFileName(a.rectsJson, frame), ChainJson(chain, frame));
      }
    } catch (const CliError& e) {
      reason = e.what();
    } catch (const std::bad_alloc&) {
      reason = "out of memory";
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++finished;
    if (!reason.empty()) {
      const std::string line = "frame " + std::to_string(frame) + ": " + reason;
      if (!a.keepGoing)
        throw CliError(line);
      bar.message("boxwander: " + line);
      failed.push_back(frame);
      if (a.worker)
        reporter.frameFailed(frame, seconds);
    } else if (a.worker) {
      reporter.frameDone(frame, seconds);
    }
    bar.frameDone(frame, seconds, finished, !reason.empty());
    bar.update(finished);
    if (frame == plan.frames.last)
      break;
  }
  bar.finish();
  if (failed.empty())
    return 0;
  // A worker's parent lists the failures of all of them.
  if (!a.worker)
    bar.message(FailureSummary(failed, plan.frames.count()));
  return 1;
}

}  // namespace

std::vector<std::string> WorkerArguments(const RenderArguments& a, FrameRange range) {
  std::vector<std::string> args = {"boxwander", "render", a.input, "--output=" + a.output,
                                   "--path=" + a.path};
  // "--name=value" keeps values that start with '-' from reading as options.
  const std::pair<const char*, const std::string*> texts[] = {
      {"module", &a.module}, {"rects-json", &a.rectsJson},
      {"depth", &a.depth},   {"compression", &a.compression},
      {"layer", &a.layer},   {"mask-transform", &a.maskTransform},
  };
  for (const auto& [name, value] : texts) {
    if (!value->empty())
      args.push_back(std::string("--") + name + "=" + *value);
  }
  for (const Control& control : kControls) {
    const std::string& text = a.controls[control];
    if (control.kind == ControlKind::kSwitch) {
      if (text == "true")
        args.push_back(std::string("--") + control.option);
    } else if (!text.empty()) {
      args.push_back(std::string("--") + control.option + "=" + text);
    }
  }
  if (a.keepGoing)
    args.push_back("--keep-going");
  args.push_back("--fps=" + std::to_string(a.fps));
  args.push_back("--downsample=" + std::to_string(a.downsample));
  args.push_back("--max-pixels=" + std::to_string(a.maxPixels));
  args.push_back("--frames=" + std::to_string(range.first) + "-" + std::to_string(range.last));
  args.push_back("--jobs=1");
  args.push_back("--worker");
  return args;
}

int RunRender(const RenderArguments& a) {
  // Until workers start, a stop has only this process's own temporaries to remove; a
  // worker's parent tells of the stop itself.
  ExitOnStopSignals(!a.worker);
  return RunReportingErrors([&] {
    const RenderPlan plan = Plan(a);
    if (!a.worker) {
      for (const std::string& line : UnusedControlWarnings(plan.controls))
        std::fprintf(stderr, "boxwander: warning: %s\n", line.c_str());
    }
    // Before any frame is rendered: a format that cannot be written fails every frame.
    CheckImageFormat(FrameFileName(a.output, plan.frames.first));
    // The parent checks the whole sequence for its workers.
    if (HasFrameNumber(a.input) && !a.worker)
      CheckInputSequence(a.input, plan.frames, plan.reading);
    if (!a.worker) {
      CheckRunFiles({plan.frames, a.input, a.path, FindModule(a.module), a.output, a.rectsJson});
      TellAboutPlate(a, plan);
    }
    if (plan.jobs <= 1 || a.worker)
      return RenderHere(a, plan);
    // What every worker would refuse is refused here once, in one line: mask, image,
    // module and its setup.
    ReadPlate(FrameFileName(a.input, plan.frames.first), PlateReadingOf(a, plan));
    {
      AnimatedMask mask = LoadMask(a, plan);
      CheckWalkableOnEveryFrame(mask, a, plan.frames);
      TellMaskPlacement(a, plan.frames, mask);
      const ModuleSession trial(FindModule(a.module), plan.controls, std::move(mask),
                                static_cast<std::uint32_t>(a.fps));
    }
    // Contiguous ranges, one per worker: the effect does not declare itself thread-safe,
    // so frames run side by side in separate processes.
    std::vector<std::vector<std::string>> lists;
    const std::int64_t count = plan.frames.count();
    std::int64_t first = plan.frames.first;
    for (std::int32_t j = 0; j < plan.jobs; ++j) {
      const std::int64_t size = count / plan.jobs + (j < count % plan.jobs ? 1 : 0);
      lists.push_back(WorkerArguments(
          a, {static_cast<std::int32_t>(first), static_cast<std::int32_t>(first + size - 1)}));
      first += size;
    }
    ProgressBar bar(count, plan.progress);
    bar.setWorkers(plan.jobs);
    // A worker that fails has said why on stderr.
    const WorkersOutcome outcome = RunWorkers(lists, count, bar, a.keepGoing);
    if (outcome.stopSignal != 0) {
      bar.message("boxwander: stopped by " + SignalName(outcome.stopSignal));
      return 128 + outcome.stopSignal;
    }
    if (!outcome.failedFrames.empty())
      bar.message(FailureSummary(outcome.failedFrames, count));
    return outcome.ok ? 0 : 1;
  });
}

}  // namespace boxwander::cli
