// How long the commands a user waits for take: global setup and parameter setup when the
// effect is applied, and one frame at HD. Slow is worth a warning, never a failure: the
// machine the validator runs on may be slow itself.
#include <chrono>
#include <cstdio>

#include "validate/check.h"
#include "validate/check_host.h"

namespace boxwander::validate {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSetupLimitSeconds = 1.0;
constexpr double kHdRenderLimitSeconds = 5.0;
constexpr std::int32_t kHdWidth = 1920;
constexpr std::int32_t kHdHeight = 1080;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

// Notes the time taken, warns beyond the limit, and notes a command that failed (which
// other checks judge).
void Judge(CheckContext& ctx, const std::string& what, double seconds, double limit, PF_Err err) {
  ctx.note(what + " took " + Seconds(seconds));
  if (seconds > limit) {
    ctx.warn(what + " took " + Seconds(seconds) + ", beyond the " + Seconds(limit) +
             " a user should wait");
  }
  if (err != PF_Err_NONE) {
    ctx.note(what + " returned " + std::to_string(err));
  }
}

// The module loaded but not yet set up; a module that cannot be loaded skips the check.
void WithLoadedModule(CheckContext& ctx, const std::function<void(Host&)>& body) {
  try {
    Host host(ctx.modulePath());
    body(host);
  } catch (const std::exception& e) {
    ctx.skip(std::string("the module could not be loaded: ") + e.what());
  }
}

void GlobalSetupTime(CheckContext& ctx) {
  WithLoadedModule(ctx, [&](Host& host) {
    const Clock::time_point start = Clock::now();
    const PF_Err err = host.globalSetup().err;
    Judge(ctx, "global setup", SecondsSince(start), kSetupLimitSeconds, err);
  });
}

void ParamsSetupTime(CheckContext& ctx) {
  WithLoadedModule(ctx, [&](Host& host) {
    if (const PF_Err err = host.globalSetup().err; err != PF_Err_NONE) {
      ctx.skip("global setup returned " + std::to_string(err));
      return;
    }
    const Clock::time_point start = Clock::now();
    const PF_Err err = host.paramsSetup().err;
    Judge(ctx, "parameter setup", SecondsSince(start), kSetupLimitSeconds, err);
  });
}

void HdRenderTime(CheckContext& ctx) {
  WithReadyHost(ctx, [&](Host& host) {
    host.paths().set(kMaskId, TestPath(kHdWidth, kHdHeight));
    SetControls(host, DrawingControls());
    // One 8-bit frame by default; the thorough levels time every depth.
    const std::size_t depths = ctx.level() < 7 ? 1 : std::size(kAllDepths);
    for (std::size_t d = 0; d < depths; ++d) {
      const World input = TestPicture(kAllDepths[d], kHdWidth, kHdHeight, 0);
      const Clock::time_point start = Clock::now();
      const PF_Err err = host.render(input).err;
      Judge(ctx, std::string("HD render, ") + DepthName(kAllDepths[d]), SecondsSince(start),
            kHdRenderLimitSeconds, err);
    }
  });
}

}  // namespace

std::vector<Check> TimeChecks() {
  return {
      {"time-global-setup", "Global setup takes at most a second (a warning, not a failure).", 2,
       30, GlobalSetupTime},
      {"time-params-setup", "Parameter setup takes at most a second (a warning, not a failure).", 2,
       30, ParamsSetupTime},
      {"time-hd-render",
       "One 1920 x 1080 frame renders within five seconds (a warning, not a failure).", 2, 30,
       HdRenderTime},
  };
}

}  // namespace boxwander::validate
