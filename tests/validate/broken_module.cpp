// A deliberately broken effect module, to prove that the validator catches each fault with
// exactly the check meant for it. It carries the real module's property list, loads the
// real module and forwards every command to it, and adds one fault, chosen when it is
// built (BROKEN_FAULT names a Fault):
//   kLeakHandle               after a clean smart render, allocates a handle and never
//                             disposes of it
//   kIgnoreFailedCheckout     a smart render whose pixel checkout failed answers 0
//   kWriteOutsideRequest      after a smart render, writes one pixel just outside the
//                             output request, inside the output world
//   kErrorForUnknownSelector  answers a selector the host interface does not define with
//                             an error
// Everything else is the real effect, so that every other check still passes.

#include <dlfcn.h>

#include <cstring>
#include <initializer_list>

#include "host/host_interface.h"

namespace {

enum class Fault {
  kLeakHandle,
  kIgnoreFailedCheckout,
  kWriteOutsideRequest,
  kErrorForUnknownSelector
};
constexpr Fault kFault = Fault::BROKEN_FAULT;

// The real module, loaded once for as long as this one is loaded.
class RealModule {
 public:
  RealModule() : library_(dlopen(BOXWANDER_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ != nullptr) {
      entry_ = reinterpret_cast<PF_EntryPointFunc>(dlsym(library_, "EntryPointFunc"));
    }
  }
  ~RealModule() {
    if (library_ != nullptr) {
      dlclose(library_);
    }
  }
  RealModule(const RealModule&) = delete;
  RealModule& operator=(const RealModule&) = delete;

  PF_EntryPointFunc entry() const noexcept { return entry_; }

 private:
  void* library_;
  PF_EntryPointFunc entry_ = nullptr;
};

PF_EntryPointFunc RealEntry() {
  static const RealModule real;
  return real.entry();
}

// What the host answered during the frame under way on this thread (from smart pre-render
// to the end of smart render). The host calls back on the thread that called the entry, and
// one frame runs at a time per thread, so a thread-local record needs no lock.
struct FrameTally {
  bool hostFailed = false;  // some host operation answered an error
  bool pixelCheckoutFailed = false;
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;
  // The host's own tables, which the wrappers below forward to.
  const SPBasicSuite* basic = nullptr;
  const PF_UtilCallbacks* utils = nullptr;
  const PF_SmartRenderCallbacks* renderCallbacks = nullptr;
  PF_PathQuerySuite1 pathQuery{};
  // What the real module is handed instead.
  SPBasicSuite basicWrap{};
  PF_UtilCallbacks utilsWrap{};
  PF_PathQuerySuite1 pathQueryWrap{};
  PF_SmartRenderCallbacks renderCallbacksWrap{};
};
thread_local FrameTally tally;

PF_Err Noted(PF_Err err) {
  if (err != PF_Err_NONE) {
    tally.hostFailed = true;
  }
  return err;
}

PF_Err BOXWANDER_CDECL CheckoutLayerPixels(PF_ProgPtr ref, int32_t id, PF_EffectWorld** pixels) {
  const PF_Err err = Noted(tally.renderCallbacks->checkout_layer_pixels(ref, id, pixels));
  if (err != PF_Err_NONE) {
    tally.pixelCheckoutFailed = true;
  } else if (pixels != nullptr) {
    tally.input = *pixels;
  }
  return err;
}

PF_Err BOXWANDER_CDECL CheckoutOutput(PF_ProgPtr ref, PF_EffectWorld** output) {
  const PF_Err err = Noted(tally.renderCallbacks->checkout_output(ref, output));
  if (err != PF_Err_NONE) {
    tally.pixelCheckoutFailed = true;
  } else if (output != nullptr) {
    tally.output = *output;
  }
  return err;
}

// The operations whose failure the real effect may answer with 0 (a suite given back, the
// path checked in, the clear): a leak after such a render would be reported by the fault
// checks as well, so the leak waits for a frame in which nothing failed.
PF_Err BOXWANDER_CDECL Fill(PF_ProgPtr ref, const PF_Pixel* color, const PF_LRect* rect,
                            PF_EffectWorld* world) {
  return Noted(tally.utils->fill(ref, color, rect, world));
}

PF_Err BOXWANDER_CDECL CheckinPath(PF_ProgPtr ref, PF_PathID id, PF_Boolean changed,
                                   PF_PathOutlinePtr path) {
  return Noted(tally.pathQuery.PF_CheckinPath(ref, id, changed, path));
}

SPErr BOXWANDER_CDECL ReleaseSuite(const char* name, int32_t version) {
  return Noted(tally.basic->ReleaseSuite(name, version));
}

SPErr BOXWANDER_CDECL AcquireSuite(const char* name, int32_t version, const void** suite) {
  const SPErr err = Noted(tally.basic->AcquireSuite(name, version, suite));
  if (err == 0 && suite != nullptr && *suite != nullptr &&
      std::strcmp(name, kPFPathQuerySuite) == 0 && version == kPFPathQuerySuiteVersion1) {
    tally.pathQuery = *static_cast<const PF_PathQuerySuite1*>(*suite);
    tally.pathQueryWrap = tally.pathQuery;
    tally.pathQueryWrap.PF_CheckinPath = &CheckinPath;
    *suite = &tally.pathQueryWrap;
  }
  return err;
}

// In-data whose basic suite and util callbacks note failures on their way back.
PF_InData Watched(const PF_InData& in) {
  PF_InData watched = in;
  if (in.pica_basicP != nullptr) {
    tally.basic = in.pica_basicP;
    tally.basicWrap = {&AcquireSuite, &ReleaseSuite};
    watched.pica_basicP = &tally.basicWrap;
  }
  if (in.utils != nullptr) {
    tally.utils = in.utils;
    tally.utilsWrap = *in.utils;
    tally.utilsWrap.fill = &Fill;
    watched.utils = &tally.utilsWrap;
  }
  return watched;
}

// The fault: a handle no one will dispose of. A correct module answers a failed allocation
// in smart render with 512 and "Memory Error!", and so does this one.
PF_Err LeakHandle(PF_InData* in, PF_OutData* out) {
  if (in->utils->host_new_handle(64) != nullptr) {
    return PF_Err_NONE;
  }
  std::strncpy(out->return_msg, "Memory Error!", sizeof(out->return_msg) - 1);
  out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  return PF_Err_INTERNAL_STRUCT_DAMAGED;
}

// Sets the pixel to opaque black, or to transparent black when it is opaque already, so
// that it changes and stays a valid pixel of its depth.
template <class Channel>
void Overwrite(void* pixel, Channel opaque) {
  Channel argb[4];
  std::memcpy(argb, pixel, sizeof(argb));
  const Channel alpha = argb[0] == opaque ? Channel{0} : opaque;
  const Channel written[4] = {alpha, 0, 0, 0};
  std::memcpy(pixel, written, sizeof(written));
}

bool Inside(int32_t x, int32_t y, int32_t width, int32_t height) {
  return x >= 0 && y >= 0 && x < width && y < height;
}

// The fault: one pixel beside the request, inside the output world. A pixel the effect
// never writes (outside its input too) is taken where there is one.
void WriteOutsideRequest(const PF_SmartRenderExtra& extra) {
  const PF_EffectWorld* out = tally.output;
  const PF_EffectWorld* in = tally.input;
  if (out == nullptr || in == nullptr || out->data == nullptr) {
    return;
  }
  const PF_LRect r = extra.input->output_request.rect;
  const int32_t beside[4][2] = {
      {r.right, r.top}, {r.left, r.bottom}, {r.left - 1, r.top}, {r.left, r.top - 1}};
  for (const bool outsideInput : {true, false}) {
    for (const auto& [x, y] : beside) {
      if (!Inside(x, y, out->width, out->height) ||
          (outsideInput && Inside(x, y, in->width, in->height))) {
        continue;
      }
      const int32_t bytes = extra.input->bitdepth / 8 * 4;
      auto* pixel = static_cast<char*>(out->data) + static_cast<int64_t>(y) * out->rowbytes +
                    static_cast<int64_t>(x) * bytes;
      if (extra.input->bitdepth == 8) {
        Overwrite<uint8_t>(pixel, 255);
      } else if (extra.input->bitdepth == 16) {
        Overwrite<uint16_t>(pixel, 32768);
      } else {
        Overwrite<float>(pixel, 1.0f);
      }
      return;
    }
  }
}

PF_Err SmartRender(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output,
                   PF_SmartRenderExtra* extra) {
  if (extra == nullptr || extra->cb == nullptr || extra->input == nullptr) {
    return RealEntry()(PF_Cmd_SMART_RENDER, in, out, params, output, extra);
  }
  tally.pixelCheckoutFailed = false;
  tally.input = tally.output = nullptr;
  tally.renderCallbacks = extra->cb;
  tally.renderCallbacksWrap = *extra->cb;
  tally.renderCallbacksWrap.checkout_layer_pixels = &CheckoutLayerPixels;
  tally.renderCallbacksWrap.checkout_output = &CheckoutOutput;
  PF_SmartRenderExtra watchedExtra{extra->input, &tally.renderCallbacksWrap};

  PF_InData watchedIn = kFault == Fault::kLeakHandle ? Watched(*in) : *in;
  PF_Err err = RealEntry()(PF_Cmd_SMART_RENDER, &watchedIn, out, params, output, &watchedExtra);
  if constexpr (kFault == Fault::kIgnoreFailedCheckout) {
    if (tally.pixelCheckoutFailed) {
      err = PF_Err_NONE;
    }
  }
  if constexpr (kFault == Fault::kLeakHandle) {
    if (err == PF_Err_NONE && !tally.hostFailed) {
      err = LeakHandle(in, out);
    }
  }
  if constexpr (kFault == Fault::kWriteOutsideRequest) {
    if (err == PF_Err_NONE) {
      WriteOutsideRequest(*extra);
    }
  }
  return err;
}

// The commands of the host interface; anything else is a selector the host does not define.
bool IsHostCommand(PF_Cmd cmd) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
    case PF_Cmd_GLOBAL_SETUP:
    case PF_Cmd_GLOBAL_SETDOWN:
    case PF_Cmd_PARAMS_SETUP:
    case PF_Cmd_SEQUENCE_SETUP:
    case PF_Cmd_SEQUENCE_RESETUP:
    case PF_Cmd_SEQUENCE_FLATTEN:
    case PF_Cmd_SEQUENCE_SETDOWN:
    case PF_Cmd_DO_DIALOG:
    case PF_Cmd_FRAME_SETUP:
    case PF_Cmd_RENDER:
    case PF_Cmd_FRAME_SETDOWN:
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI:
    case PF_Cmd_EVENT:
    case PF_Cmd_COMPLETELY_GENERAL:
    case PF_Cmd_SMART_PRE_RENDER:
    case PF_Cmd_SMART_RENDER:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" [[gnu::visibility("default")]] PF_Err BOXWANDER_CDECL
EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
               PF_LayerDef* output, void* extra) {
  const PF_EntryPointFunc real = RealEntry();
  if (real == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if constexpr (kFault == Fault::kErrorForUnknownSelector) {
    if (!IsHostCommand(cmd)) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
  }
  if (in == nullptr) {
    return real(cmd, in, out, params, output, extra);
  }
  if (cmd == PF_Cmd_SMART_PRE_RENDER) {
    tally.hostFailed = false;
    if constexpr (kFault == Fault::kLeakHandle) {
      PF_InData watched = Watched(*in);
      return real(cmd, &watched, out, params, output, extra);
    }
  }
  if (cmd == PF_Cmd_SMART_RENDER) {
    return SmartRender(in, out, params, output, static_cast<PF_SmartRenderExtra*>(extra));
  }
  return real(cmd, in, out, params, output, extra);
}
