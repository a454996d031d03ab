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

#include "cli/common/cli_error.h"
#include "cli/common/exit_status.h"
#include "cli/common/number_text.h"
#include "cli/common/report_errors.h"
#include "cli/common/stop_signals.h"
#include "cli/common/usable_cpus.h"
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
#include "cli/paths/path_source.h"
#include "cli/paths/svg_transform.h"
#include "cli/progress_bar.h"
#include "cli/progress_mode.h"
#include "cli/rects_json.h"
#include "cli/render_checks.h"
#include "cli/workers.h"
#include "minihost/shapes/degenerate_shape.h"
#include "minihost/shapes/mask_shape.h"

namespace boxwander::cli {
namespace {

// Everything the arguments say, checked before any file is touched.
struct RenderPlan {
  AnimatedControls controls;
  FrameList frames;
  ReadOptions reading;
  std::optional<FileDepth> depth;
  std::int32_t jobs = 1;
  std::int32_t cpus = 1;  // those this process may run on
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
  plan.frames = ParseFrameList(a.frames);
  plan.progress = ChooseProgressStyle(a.progress, a.quiet);
  if (!a.depth.empty()) {
    plan.depth = ParseFileDepth(a.depth);
    plan.reading.depth = RenderDepthOf(*plan.depth);
  }
  plan.reading.maxPixels = a.maxPixels;
  plan.reading.layer = a.layer;
  if (a.output.empty())
    throw CliError("-o/--output: an output file is required");
  constexpr const char* kNeedsNumber =
      ": several frames need the frame number in the name (####, @@@@ or %04d)";
  if (plan.frames.count() > 1 && !HasFrameNumber(a.output))
    throw CliError(std::string("-o/--output") + kNeedsNumber);
  if (!a.rectsJson.empty() && plan.frames.count() > 1 && !HasFrameNumber(a.rectsJson))
    throw CliError(std::string("--rects-json") + kNeedsNumber);
  plan.cpus = UsableCpus();
  plan.jobs = a.jobs > 0 ? a.jobs : plan.cpus;
  plan.jobs = static_cast<std::int32_t>(std::min<std::int64_t>(plan.jobs, plan.frames.count()));
  return plan;
}

// The input of each frame, read once when it is one picture for all.
class Inputs {
 public:
  Inputs(const RenderArguments& a, const RenderPlan& plan) : a_(a), plan_(plan) {
    if (!HasFrameNumber(a.input))
      fixed_ = read(plan.frames.first());
  }
  // The frame's plate, which the caller may change: a copy of the one for all, but for
  // the last frame.
  Plate at(std::int32_t frame) {
    if (!fixed_)
      return read(frame);
    if (frame == plan_.frames.last())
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

// The layer the tool chose and a depth that clips what the render holds, told once by the
// process the user started.
void TellAboutPlate(const RenderArguments& a, const RenderPlan& plan, const PlateHeader& plate) {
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

int RenderHere(const RenderArguments& a, const RenderPlan& plan, const AnimatedMask& mask) {
  Inputs inputs(a, plan);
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
  for (const std::int32_t frame : plan.frames) {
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
        throw FrameFailed(line);
      bar.message("boxwander: " + line);
      failed.push_back(frame);
      if (a.worker)
        reporter.frameFailed(frame, seconds);
    } else if (a.worker) {
      reporter.frameDone(frame, seconds);
    }
    bar.frameDone(frame, seconds, finished, !reason.empty());
    bar.update(finished);
  }
  bar.finish();
  if (failed.empty())
    return kExitDone;
  // A worker's parent lists the failures of all of them.
  if (!a.worker)
    bar.message(FailureSummary(failed, plan.frames.count()));
  return kExitFailed;
}

// How the run is shared out, for --verbose.
std::string SplitText(const RenderArguments& a, const RenderPlan& plan) {
  const std::string frames = "rendering " + CountText(plan.frames.count(), "frame") + " in ";
  const std::string why =
      a.jobs > 0 ? "--jobs " + std::to_string(a.jobs) : CountText(plan.cpus, "usable CPU");
  if (plan.jobs <= 1)
    return frames + "this process (" + why + ")";
  return frames + CountText(plan.jobs, "worker process", "worker processes") + " (" + why + ")";
}

}  // namespace

std::vector<std::string> WorkerArguments(const RenderArguments& a, const FrameList& frames) {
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
  args.push_back("--frames=" + frames.text());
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
      if (a.verbose)
        std::fprintf(stderr, "boxwander: %s\n", SplitText(a, plan).c_str());
    }
    if (a.worker) {
      // A worker whose parent is gone (even killed outright) stops too.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() == 1)
        return 1;
      // Its parent checked the run; a worker needs only the mask.
      return RenderHere(a, plan,
                        LoadCheckedMask(a, plan.frames,
                                        ReadPlateHeader(FrameFileName(a.input, plan.frames.first()),
                                                        PlateReadingOf(a, plan))));
    }
    // What every worker would refuse is refused here once, in one line.
    const bool handsOut = plan.jobs > 1;
    const CheckedRun run = CheckRun(a, plan.frames, plan.reading, PlateReadingOf(a, plan),
                                    plan.controls, a.check || handsOut);
    TellAboutPlate(a, plan, run.plate);
    if (a.check) {
      std::printf("checked %s: inputs, masks and outputs are ready (%d x %d, %s)\n",
                  CountText(plan.frames.count(), "frame").c_str(), run.plate.width,
                  run.plate.height, DepthText(run.depth));
      return 0;
    }
    if (!handsOut)
      return RenderHere(a, plan, run.mask);
    // Contiguous ranges, one per worker: the effect does not declare itself thread-safe,
    // so frames run side by side in separate processes.
    std::vector<std::vector<std::string>> lists;
    const std::int64_t count = plan.frames.count();
    std::int64_t first = 0;
    for (std::int32_t j = 0; j < plan.jobs; ++j) {
      const std::int64_t size = count / plan.jobs + (j < count % plan.jobs ? 1 : 0);
      lists.push_back(WorkerArguments(a, plan.frames.slice(first, size)));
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
    return outcome.ok ? kExitDone : kExitFailed;
  });
}

}  // namespace boxwander::cli
