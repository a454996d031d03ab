// Every control at its limits, its default and values between, alone and together, in every
// depth and downsampling: the render succeeds, repeats itself, and keeps its numbers sane.
#include <random>

#include "validate/check.h"
#include "validate/check_host.h"
#include "validate/control_sweep.h"
#include "validate/pixel_judges.h"

namespace boxwander::validate {
namespace {

using minihost::Frame;

// Which settings lists the sweep builds: each control on its own, all controls at once, or both
// lists joined.
enum class Settings { kAlone, kTogether, kBoth };

// The sweep a check runs at its level: the settings asked for, in the depths given.
void SweepAtLevel(CheckContext& ctx, Settings which, std::vector<PixelFormat> depths,
                  const std::function<void(const SweepRender&)>& judge) {
  // The generator is seeded from the context, so a rerun with the same seed sweeps the same
  // settings; the sample count and the downsamplings grow with the level.
  WithReadyHost(ctx, [&](Host& host) {
    std::mt19937_64 random(ctx.seed());
    const int samples = SweepSamples(ctx.level());
    SweepPlan plan{{}, std::move(depths), SweepDownsamplings(ctx.level())};
    if (which != Settings::kTogether) {
      plan.settings = EachControlAlone(host.params(), kMaskId, samples, random);
    }
    if (which != Settings::kAlone) {
      for (ControlSetting& s : ControlsTogether(host.params(), kMaskId, samples, samples, random)) {
        plan.settings.push_back(std::move(s));
      }
    }
    // Counts the renders the sweep actually made, so the note can be set against settings times
    // depths times downsamplings.
    int renders = 0;
    Sweep(host, plan, [&](const SweepRender& r) {
      ++renders;
      judge(r);
    });
    ctx.note(std::to_string(renders) + " settings rendered (" +
             std::to_string(plan.settings.size()) + " settings x " +
             std::to_string(plan.depths.size()) + " depths x " +
             std::to_string(plan.downsamplings.size()) + " downsamplings)");
  });
}

// The depth list the success and repeat checks use.
const std::vector<PixelFormat> kEveryDepth(std::begin(kAllDepths), std::end(kAllDepths));

void RendersSucceed(CheckContext& ctx, Settings which) {
  Findings findings(ctx);
  SweepAtLevel(ctx, which, kEveryDepth, [&](const SweepRender& r) {
    const Frame f = r.render();
    if (f.err != PF_Err_NONE) {
      findings.fail(r.where, "the render to succeed (0)", "it returned " + std::to_string(f.err));
    }
  });
}

void Deterministic(CheckContext& ctx) {
  Findings findings(ctx);
  SweepAtLevel(ctx, Settings::kBoth, kEveryDepth, [&](const SweepRender& r) {
    // Exit codes are compared first; pictures are compared only when both renders agree on the
    // code.
    const Frame first = r.render();
    const Frame second = r.render();
    if (first.err != second.err) {
      findings.fail(
          r.where, "the same result twice",
          "it returned " + std::to_string(first.err) + ", then " + std::to_string(second.err));
    } else if (const auto diff = minihost::FirstDifference(first.output, second.output)) {
      findings.fail(r.where, "the same picture twice", "the second differs: " + *diff);
    }
  });
}

void FloatFinite(CheckContext& ctx) {
  Findings findings(ctx);
  // Only the float depth can hold NaN or infinity, so only it is swept.
  SweepAtLevel(ctx, Settings::kBoth, {PixelFormat::kFloat}, [&](const SweepRender& r) {
    const Frame f = r.render();
    if (const auto bad = FirstNonFinite(f.output, r.input)) {
      findings.fail(r.where, "finite output for a finite input", *bad);
    }
  });
}

void AlphaInRange(CheckContext& ctx) {
  Findings findings(ctx);
  // 8-bit is left out because its alpha cannot leave its range.
  SweepAtLevel(
      ctx, Settings::kBoth, {PixelFormat::k16, PixelFormat::kFloat}, [&](const SweepRender& r) {
        const Frame f = r.render();
        if (const auto bad = FirstAlphaOutOfRange(f.output)) {
          findings.fail(
              r.where,
              r.format == PixelFormat::k16 ? "alpha within 0 to 32768" : "alpha within 0 to 1",
              *bad);
        }
      });
}

}  // namespace

// Each entry gives an id, a description, two numbers and the check; the first two checks differ
// only in which settings they sweep.
std::vector<Check> ParameterChecks() {
  return {
      {"params-each-at-limits",
       "Each control alone at its minimum, maximum, default and values between renders "
       "successfully in every depth and downsampling.",
       2, 60, [](CheckContext& ctx) { RendersSucceed(ctx, Settings::kAlone); }},
      {"params-together-at-limits",
       "All controls at once at their minimum, maximum, default, values between and random "
       "mixes render successfully in every depth and downsampling.",
       2, 60, [](CheckContext& ctx) { RendersSucceed(ctx, Settings::kTogether); }},
      {"params-deterministic",
       "Every swept setting rendered twice gives the same result and the same picture.", 2, 60,
       Deterministic},
      {"params-float-finite",
       "Every swept setting renders a finite float picture from a finite input.", 2, 60,
       FloatFinite},
      {"params-alpha-in-range",
       "Every swept setting keeps alpha in range: at most 32768 in 16-bit, 0 to 1 in float.", 2, 60,
       AlphaInRange},
  };
}

}  // namespace boxwander::validate
