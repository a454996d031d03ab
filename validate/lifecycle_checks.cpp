// The orders in which the host sends its commands, legal and merely possible: each command
// must answer 0 and every frame must come out as it would on a fresh instance. The books
// are judged by render-books-balance alone.
#include <optional>
#include <string>
#include <vector>

#include "minihost/world.h"
#include "validate/check.h"
#include "validate/command_judge.h"
#include "validate/drawing_host.h"
#include "validate/guarded.h"

namespace boxwander::validate {
namespace {

using minihost::CommandResult;
using minihost::Frame;
using minihost::HostOp;
using minihost::HostTime;
using minihost::RenderOptions;

// The code each injected failure answers in RenderAfterFailedFrame; the failed frame's answer is
// only compared with zero, so this value matters only in making the call fail.
constexpr PF_Err kHostCode = 77;

// Every check here renders this one small picture, so a frame can be compared pixel for pixel with
// a reference rendered from the same input; only render-books-balance asks for a depth other than
// 8-bit.
World SmallInput(PixelFormat format = PixelFormat::k8) {
  return TestPicture(format, kSmallWidth, kSmallHeight, 0);
}

// Reports a finding at where when the answer is not 0, and returns whether it was, so callers can
// skip follow-up comparisons (num_params, the about text) that mean nothing after an error.
bool Succeeds(CheckContext& ctx, const std::string& where, const CommandResult& r) {
  if (r.err == PF_Err_NONE) {
    return true;
  }
  ctx.fail(where, "code 0", "the module answered " + DescribeAnswer(r));
  return false;
}

// A frame whose pre-render failed has no render answer, so the description falls back to the
// pre-render's; nullopt tells SamePicture to stay silent, since the failure is already reported
// here.
std::optional<World> Rendered(CheckContext& ctx, const std::string& where, Host& host,
                              const World& input, const RenderOptions& options = {}) {
  Frame f = host.render(input, options);
  if (f.err != PF_Err_NONE) {
    ctx.fail(where, "the frame to render (code 0)",
             "the module answered " + DescribeAnswer(f.render ? *f.render : f.preRender));
    return std::nullopt;
  }
  return std::move(f.output);
}

// The frame a fresh, fully set-up instance renders of this input with the drawing scene.
std::optional<World> Reference(CheckContext& ctx, const World& input,
                               const ControlValues& controls = DrawingControls()) {
  // A separate host, so nothing this instance keeps can reach the host under test; controls set
  // after DrawingHost replace the drawing controls, which lets Instances give each reference its
  // own seed and edge mode.
  const auto host = DrawingHost(ctx.modulePath());
  SetControls(*host, controls);
  return Rendered(ctx, "a fresh instance", *host, input);
}

void SamePicture(CheckContext& ctx, const std::string& where, const std::optional<World>& got,
                 const std::optional<World>& reference) {
  if (!got || !reference) {
    return;  // the failed render is already reported
  }
  // FirstDifference yields a description of the first mismatch, or nothing when the two pictures
  // are identical.
  if (const auto diff = minihost::FirstDifference(*got, *reference)) {
    ctx.fail(where, "the picture a fresh instance renders", "it differs: " + *diff);
  }
}

// Sends the commands in the host's own order on one host, checking after each setup that a block
// was handed over and comparing frames 0 and 1 with a fresh instance's picture.
void LegalOrder(CheckContext& ctx) {
  Host host(ctx.modulePath());
  Succeeds(ctx, "global setup", host.globalSetup());
  if (host.globalData() == nullptr) {
    ctx.fail("global setup", "a global block handed to the host", "none was");
  }
  const CommandResult params = host.paramsSetup();
  // num_params counts the layer input as well, so a host holding 5 parameters expects 6; the count
  // is compared only when parameter setup answered 0.
  if (Succeeds(ctx, "parameter setup", params) && params.numParams != host.params().count() + 1) {
    ctx.fail("parameter setup",
             "num_params " + std::to_string(host.params().count() + 1) + " (the parameters " +
                 "added and the layer)",
             "it set " + std::to_string(params.numParams));
  }
  Succeeds(ctx, "sequence setup", host.sequenceSetup());
  if (host.sequenceData() == nullptr) {
    ctx.fail("sequence setup", "a sequence block handed to the host", "none was");
  }
  Succeeds(ctx, "UI update", host.updateParamsUI());
  // The mask and drawing controls are set only after the UI update, so frame 0 renders with the
  // same settings as the reference.
  UseDrawingScene(host);
  const World input = SmallInput();
  const auto reference = Reference(ctx, input);
  SamePicture(ctx, "frame 0", Rendered(ctx, "frame 0", host, input), reference);
  // Edge Mode goes to 2 and then back to 1, so each of the two UI updates that follow sees a
  // change; frame 1 is compared with the reference rendered from the drawing controls.
  host.params().set(ToInt(ParamIndex::EdgeMode), 2);
  Succeeds(ctx, "user changed parameter", host.userChangedParam());
  Succeeds(ctx, "UI update after a change", host.updateParamsUI());
  host.params().set(ToInt(ParamIndex::EdgeMode), 1);
  Succeeds(ctx, "UI update after a change back", host.updateParamsUI());
  RenderOptions later;
  // Frame 1 sits at a later time but must still equal the reference rendered at the default time.
  later.time = HostTime::Frame(1);
  SamePicture(ctx, "frame 1", Rendered(ctx, "frame 1", host, input, later), reference);
  Succeeds(ctx, "sequence setdown", host.sequenceSetdown());
}

// Instances of one module, each a host of its own, set up and used interleaved: each keeps
// its own sequence block and renders what it would alone.
void Instances(CheckContext& ctx) {
  constexpr int kCount = 3;
  std::vector<std::unique_ptr<Host>> hosts;
  for (int i = 0; i < kCount; ++i) {
    hosts.push_back(std::make_unique<Host>(ctx.modulePath()));
  }
  // Sends one command to instances 1 to 3 in turn before the next command starts, so every setup
  // step is interleaved across the three hosts.
  const auto each = [&](const char* what, CommandResult (Host::*command)()) {
    for (int i = 0; i < kCount; ++i) {
      Succeeds(ctx, std::string(what) + " of instance " + std::to_string(i + 1),
               ((*hosts[static_cast<std::size_t>(i)]).*command)());
    }
  };
  each("global setup", &Host::globalSetup);
  each("parameter setup", &Host::paramsSetup);
  each("sequence setup", &Host::sequenceSetup);
  each("UI update", &Host::updateParamsUI);

  const World input = SmallInput();
  std::vector<ControlValues> controls;
  std::vector<std::optional<World>> references;
  for (int i = 0; i < kCount; ++i) {
    // The settings differ per instance (seeds 7, 8, 9; edge modes 1, 2, 1), so a block or state
    // shared between instances would show up as a wrong picture in at least one of them.
    ControlValues c = DrawingControls();
    c.seed = 7 + i;
    c.edge_mode = 1 + i % 2;
    controls.push_back(c);
    references.push_back(Reference(ctx, input, c));
    Host& h = *hosts[static_cast<std::size_t>(i)];
    UseDrawingScene(h);
    SetControls(h, c);
  }
  // Sends each instance still holding a sequence block a UI update and then a frame; instances
  // that were set down are skipped, because they have nothing to render with.
  const auto renderAll = [&](const std::string& when) {
    for (int i = 0; i < kCount; ++i) {
      if (hosts[static_cast<std::size_t>(i)]->sequenceData() == nullptr) {
        continue;  // set down
      }
      const std::string where = "instance " + std::to_string(i + 1) + " " + when;
      Succeeds(ctx, where + ": UI update", hosts[static_cast<std::size_t>(i)]->updateParamsUI());
      SamePicture(ctx, where, Rendered(ctx, where, *hosts[static_cast<std::size_t>(i)], input),
                  references[static_cast<std::size_t>(i)]);
    }
  };
  renderAll("after the others were set up");
  // Instance 2 loses its block while instance 3 is set up again; the renders that follow show
  // whether either change reached the other instances.
  Succeeds(ctx, "sequence setdown of instance 2", hosts[1]->sequenceSetdown());
  Succeeds(ctx, "sequence resetup of instance 3", hosts[2]->sequenceResetup());
  renderAll("after instance 2 was set down and instance 3 set up again");
  Succeeds(ctx, "sequence setup of instance 2 again", hosts[1]->sequenceSetup());
  renderAll("after instance 2 was set up again");
}

// Renders once, then has the module take a parameter snapshot at Edge Mode 2, and sets Edge Mode
// back to 1 without telling it, so the parameters match those of the first frame again.
void Resetup(CheckContext& ctx) {
  const auto host = DrawingHost(ctx.modulePath());
  const World input = SmallInput();
  const auto before = Rendered(ctx, "before resetup", *host, input);
  host->params().set(ToInt(ParamIndex::EdgeMode), 2);
  Succeeds(ctx, "user changed parameter", host->userChangedParam());
  host->params().set(ToInt(ParamIndex::EdgeMode), 1);
  // The second round resets up the block the first round handed out, and each round must leave a
  // sequence block with the host.
  for (int round = 1; round <= 2; ++round) {
    const std::string where = "resetup " + std::to_string(round);
    Succeeds(ctx, where, host->sequenceResetup());
    if (host->sequenceData() == nullptr) {
      ctx.fail(where, "a fresh sequence block handed to the host", "none was");
    }
  }
  Succeeds(ctx, "UI update after resetup", host->updateParamsUI());
  SamePicture(ctx, "frame after resetup", Rendered(ctx, "after resetup", *host, input), before);
}

// Sends each command more than once with nothing changed in between: about must show the same
// text, and parameter setup must give the same num_params.
void RepeatedCommands(CheckContext& ctx) {
  Host host(ctx.modulePath());
  const CommandResult about = host.about();
  Succeeds(ctx, "about", about);
  const CommandResult aboutAgain = host.about();
  if (Succeeds(ctx, "about again", aboutAgain) && aboutAgain.message != about.message) {
    ctx.fail("about again", "the same text \"" + about.message + "\"",
             "it showed \"" + aboutAgain.message + "\"");
  }
  Succeeds(ctx, "global setup", host.globalSetup());
  const CommandResult params = host.paramsSetup();
  Succeeds(ctx, "parameter setup", params);
  const CommandResult paramsAgain = host.paramsSetup();
  if (Succeeds(ctx, "parameter setup again", paramsAgain) &&
      paramsAgain.numParams != params.numParams) {
    ctx.fail("parameter setup again", "num_params " + std::to_string(params.numParams),
             "it set " + std::to_string(paramsAgain.numParams));
  }
  Succeeds(ctx, "sequence setup", host.sequenceSetup());
  for (int i = 1; i <= 3; ++i) {
    Succeeds(ctx, "UI update " + std::to_string(i), host.updateParamsUI());
  }
  for (int i = 1; i <= 2; ++i) {
    Succeeds(ctx, "user changed parameter " + std::to_string(i), host.userChangedParam());
    Succeeds(ctx, "completely general " + std::to_string(i), host.completelyGeneral("again"));
  }
  UseDrawingScene(host);
  const World input = SmallInput();
  // The first frame is the reference for the later ones, so this check demands only consistency
  // within one host, not agreement with a fresh instance.
  const auto first = Rendered(ctx, "frame 0", host, input);
  SamePicture(ctx, "frame 0 again", Rendered(ctx, "frame 0 again", host, input), first);
  // After a setdown and a new setup, the same input must still render as the first frame did.
  Succeeds(ctx, "sequence setdown", host.sequenceSetdown());
  Succeeds(ctx, "sequence setup after setdown", host.sequenceSetup());
  Succeeds(ctx, "UI update after a new setup", host.updateParamsUI());
  SamePicture(ctx, "frame 0 after a new setup",
              Rendered(ctx, "frame 0 after a new setup", host, input), first);
}

// Skips the UI update entirely before the first frame; the reference comes from a fully readied
// host, so any state the module builds only in the UI update would show as a difference.
void RenderBeforeUiUpdate(CheckContext& ctx) {
  Host host(ctx.modulePath());
  Succeeds(ctx, "global setup", host.globalSetup());
  Succeeds(ctx, "parameter setup", host.paramsSetup());
  Succeeds(ctx, "sequence setup", host.sequenceSetup());
  UseDrawingScene(host);
  const World input = SmallInput();
  const auto reference = Reference(ctx, input);
  SamePicture(ctx, "a frame before any UI update",
              Rendered(ctx, "a frame before any UI update", host, input), reference);
  Succeeds(ctx, "the first UI update after a frame", host.updateParamsUI());
  SamePicture(ctx, "a frame after the first UI update",
              Rendered(ctx, "a frame after the first UI update", host, input), reference);
}

// The scoped host is destroyed before the second begins; its setdown comes straight after global
// setup, with no parameter or sequence setup before it.
void SetdownAfterSetup(CheckContext& ctx) {
  {
    Host host(ctx.modulePath());
    Succeeds(ctx, "global setup", host.globalSetup());
    Succeeds(ctx, "sequence setdown right after global setup (no block)", host.sequenceSetdown());
  }
  Host host(ctx.modulePath());
  Succeeds(ctx, "global setup", host.globalSetup());
  Succeeds(ctx, "parameter setup", host.paramsSetup());
  Succeeds(ctx, "sequence setup", host.sequenceSetup());
  Succeeds(ctx, "sequence setdown right after sequence setup", host.sequenceSetdown());
  // The second setdown finds no sequence block, because the first one already took it away.
  Succeeds(ctx, "sequence setdown again (no block)", host.sequenceSetdown());
  Succeeds(ctx, "sequence setup after setdown", host.sequenceSetup());
  UseDrawingScene(host);
  const World input = SmallInput();
  SamePicture(ctx, "a frame after setdown and a new setup",
              Rendered(ctx, "a frame after setdown and a new setup", host, input),
              Reference(ctx, input));
}

// A frame that failed leaves nothing behind that changes the next one; a smart render sent
// after a failed pre-render, with whatever record that left, is survived (its answer is not
// judged: the record is unfilled).
void RenderAfterFailedFrame(CheckContext& ctx) {
  // nth picks which call of op fails; inRender arms the fault at render time instead of before the
  // pre-render.
  struct Failure {
    const char* what;
    HostOp op;
    std::int64_t nth;
    bool inRender;
  };
  const Failure failures[] = {
      {"the pre-render's record allocation", HostOp::kNewHandle, 1, false},
      {"a parameter checkout in pre-render", HostOp::kCheckoutParam, 5, false},
      {"the layer checkout in pre-render", HostOp::kCheckoutLayer, 1, false},
      {"the path checkout in render", HostOp::kCheckoutPath, 1, true},
  };
  const World input = SmallInput();
  const auto reference = Reference(ctx, input);
  for (const Failure& failure : failures) {
    const auto host = DrawingHost(ctx.modulePath());
    RenderOptions options;
    if (failure.inRender) {
      // Armed only once the render starts, so the pre-render succeeds and only the render's path
      // checkout fails.
      options.beforeRender = [&] { host->faults().failAt(failure.op, failure.nth, kHostCode); };
    } else {
      // Armed before the pre-render; the render is still sent after the failed pre-render, and
      // clearing the faults just before it lets the render's own calls succeed.
      host->faults().failAt(failure.op, failure.nth, kHostCode);
      options.renderAfterFailedPreRender = true;
      options.beforeRender = [&] { host->faults().clear(); };
    }
    const Frame failed = host->render(input, options);
    // Disarms any fault that never fired, so the next frame runs with no failure armed.
    host->faults().clear();
    // A failure the module absorbs is only noted; what is judged is the frame after it.
    if (failed.err == PF_Err_NONE) {
      ctx.note(std::string("a failure of ") + failure.what +
               " did not fail the frame; the frame after it was rendered all the same");
    }
    const std::string where = std::string("the frame after a failure of ") + failure.what;
    RenderOptions next;
    next.time = HostTime::Frame(1);
    SamePicture(ctx, where, Rendered(ctx, where, *host, input, next), reference);
  }
}

// After successful frames of every kind, and after setdown, the module holds nothing.
void RenderBooksBalance(CheckContext& ctx) {
  // One host serves every scene, so anything a frame leaves held shows up in the audit of that
  // frame or a later one.
  const auto host = DrawingHost(ctx.modulePath());
  struct Scene {
    const char* what;
    PixelFormat format;
    std::optional<ControlValues> controls;
  };
  ControlValues nothingToDraw = DrawingControls();
  // Time 0 % gives the frame nothing to draw; path 0 with on_original 0 renders without a mask.
  nothingToDraw.time_fixed = 0;
  ControlValues noMask = DrawingControls();
  noMask.path_id = 0;
  noMask.on_original = 0;
  const Scene scenes[] = {
      {"8-bit frame", PixelFormat::k8, std::nullopt},
      {"16-bit frame", PixelFormat::k16, std::nullopt},
      {"32-bit float frame", PixelFormat::kFloat, std::nullopt},
      {"frame at Time 0 %", PixelFormat::k8, nothingToDraw},
      {"frame without a mask", PixelFormat::k8, noMask},
  };
  for (const Scene& scene : scenes) {
    // Scenes with no controls of their own are reset to the drawing controls, so settings from an
    // earlier scene do not carry over.
    SetControls(*host, scene.controls.value_or(DrawingControls()));
    const Frame f = host->render(SmallInput(scene.format));
    // A failed frame's books are left to the fault checks; here only successful frames are judged.
    if (f.err != PF_Err_NONE) {
      ctx.note(std::string(scene.what) + " failed (" +
               DescribeAnswer(f.render ? *f.render : f.preRender) +
               "); its books are not judged here");
      continue;
    }
    if (!f.audit.balanced()) {
      ctx.fail(std::string("after a successful ") + scene.what,
               "balanced books (nothing held but the host's own blocks)", f.audit.report());
    }
  }
  // Shutdown sends the setdowns and returns the books afterwards, which must hold nothing but the
  // host's own blocks.
  const minihost::Audit last = host->shutdown();
  if (!last.balanced()) {
    ctx.fail("after sequence setdown and global setdown", "balanced books", last.report());
  }
}

}  // namespace

// Every lifecycle check runs at level 2 and is Guarded, so a module that fails to load or set up
// becomes a finding instead of ending the run.
std::vector<Check> LifecycleChecks() {
  return {
      {"lifecycle-legal-order",
       "Global, parameter and sequence setup, UI updates, a changed parameter, frames and "
       "setdown in the host's order each answer 0, and the frames are those of a fresh "
       "instance.",
       2, 30, Guarded(LegalOrder)},
      {"lifecycle-instances",
       "Three instances set up, rendered, set down and set up again interleaved each keep "
       "their own sequence data and render what they would alone.",
       2, 30, Guarded(Instances)},
      {"lifecycle-resetup",
       "Sequence resetup, twice, after a parameter snapshot answers 0 with a fresh block, and "
       "the instance renders as before.",
       2, 30, Guarded(Resetup)},
      {"lifecycle-repeated-commands",
       "About, parameter setup, UI updates, changed parameters, the completely-general command "
       "and a frame, each sent again, answer as the first time.",
       2, 30, Guarded(RepeatedCommands)},
      {"lifecycle-render-before-ui-update",
       "A frame rendered before any UI update comes out as on a fully set-up instance.", 2, 30,
       Guarded(RenderBeforeUiUpdate)},
      {"lifecycle-setdown-after-setup",
       "Sequence setdown right after setup, and with no block at all, answers 0, and a new "
       "sequence setup renders as a fresh instance.",
       2, 30, Guarded(SetdownAfterSetup)},
      {"lifecycle-render-after-failed-frame",
       "A smart render sent after a failed pre-render is survived, and after a failed frame the "
       "next one renders as on a fresh instance.",
       2, 30, Guarded(RenderAfterFailedFrame)},
      {"render-books-balance",
       "After successful frames in the three depths, with and without anything to draw, and "
       "after setdown, the module holds no handle, lock, suite, path or checkout.",
       2, 30, Guarded(RenderBooksBalance)},
  };
}

}  // namespace boxwander::validate
