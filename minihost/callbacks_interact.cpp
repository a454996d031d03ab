/*
 * Serves the interaction callbacks a module calls on the mini host: checking parameters out and
 * in, adding them during setup, and reporting progress. Each callback finds its host through
 * Resolve and describes itself in a HostCall: its operation name, the commands it belongs to, the
 * fault it can be made to fail with, and whether a due interrupt may answer it. It hands Serve a
 * check of its arguments and the work on the host's parameter store or on the frame under way.
 * Interact gathers them into the table given to the module.
 */
#include "minihost/callbacks.h"
#include "minihost/host_call.h"
#include "minihost/host_frame.h"

namespace boxwander::minihost::callbacks {
namespace {

PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, int32_t what_time,
                     int32_t time_step, uint32_t time_scale, PF_ParamDef* param) {
  const HostCall call{.op = "checkout_param", .fault = HostOp::kCheckoutParam};
  return Serve(
      Resolve(effect_ref, call.op), call,
      [&](Host& host) -> const char* {
        // Parameters cannot be read while they are still being declared, that is during
        // PF_Cmd_PARAMS_SETUP or while the store holds none.
        if (host.commandState().cmd == PF_Cmd_PARAMS_SETUP || host.params().count() == 0) {
          return "before parameter setup is over";
        }
        return param == nullptr ? "without a definition to fill" : nullptr;
      },
      [&](Host& host) -> PF_Err {
        const PF_Err err =
            host.params().checkout(index, {what_time, time_step, time_scale}, *param);
        const HostFrame* frame = host.commandState().frame;
        // Index 0 is the input layer. On success its layer is replaced by the frame's input world,
        // so the module reads the pixels of this render; outside a frame the store's answer
        // stands.
        if (err == PF_Err_NONE && index == 0 && frame != nullptr) {
          param->u.ld = frame->inputWorld;
        }
        return err;
      });
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  const HostCall call{.op = "checkin_param"};
  return Serve(
      Resolve(effect_ref, call.op), call,
      [&](Host&) { return param == nullptr ? "without a definition" : nullptr; },
      [&](Host& host) -> PF_Err {
        // The check-in takes no index; the definition is only tested for null.
        host.params().checkin();
        return PF_Err_NONE;
      });
}

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
  const HostCall call{
      .op = "add_param", .commands = {PF_Cmd_PARAMS_SETUP}, .fault = HostOp::kAddParam};
  return Serve(
      Resolve(effect_ref, call.op), call,
      [&](Host&) { return def == nullptr ? "without a definition" : nullptr; },
      [&](Host& host) { return host.params().add(index, *def); });
}

PF_Err Progress(PF_ProgPtr effect_ref, int32_t count, int32_t total) {
  // Recorded and shown before an armed fault decides the answer; a due interrupt answers
  // first.
  const HostCall call{.op = "progress",
                      .commands = {PF_Cmd_SMART_RENDER, PF_Cmd_RENDER},
                      .fault = HostOp::kProgress,
                      .faultAfterWork = true,
                      .interruptible = true};
  return Serve(Resolve(effect_ref, call.op), call, [&](Host& host) -> PF_Err {
    if (HostFrame* frame = host.commandState().frame) {
      // Outside a frame the call is still answered with success, but nothing is kept or shown.
      frame->progress.push_back({count, total});
      if (frame->onProgress) {
        frame->onProgress(count, total);
      }
    }
    return PF_Err_NONE;
  });
}

}  // namespace

PF_InteractCallbacks Interact() noexcept {
  // Value-initialised, so every member not set below is null.
  PF_InteractCallbacks cb{};
  cb.checkout_param = &CheckoutParam;
  cb.checkin_param = &CheckinParam;
  cb.add_param = &AddParam;
  cb.progress = &Progress;
  return cb;
}

}  // namespace boxwander::minihost::callbacks
