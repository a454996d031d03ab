/*
 * Drives one effect module through its entry point and keeps the books on what it does. For each
 * command, run builds fresh in-data and a parameter array and marks the command as active for the
 * callbacks. It then calls the entry, and afterCommand reads the out-data back to adopt global and
 * sequence handles and advance the lifecycle. renderOn sends smart pre-render, then smart render,
 * around a HostFrame that the callbacks reach through state_.frame, and then calls the pre-render
 * data's release routine. render and renderInPlace check that the input was not written. shutdown
 * sets down whatever was set up.
 */
#include "minihost/host.h"

#include <cmath>
#include <cstring>

#include "common/truncate.h"
#include "minihost/callbacks.h"
#include "minihost/host_frame.h"

namespace boxwander::minihost {
namespace {

// Shares the World's pixel pointer rather than copying pixels, so the World must outlive the
// effect world; the extent hint covers the whole world and the deep flag is set only for 16-bit
// worlds.
PF_EffectWorld EffectWorldOf(World& w, bool writable) {
  PF_EffectWorld e{};
  e.world_flags = (w.format() == PixelFormat::k16 ? PF_WorldFlag_DEEP : 0) |
                  (writable ? PF_WorldFlag_WRITEABLE : 0);
  e.data = w.data();
  e.rowbytes = w.rowBytes();
  e.width = w.width();
  e.height = w.height();
  e.extent_hint = {0, 0, w.width(), w.height()};
  e.pix_aspect_ratio = {1, 1};
  return e;
}

// Bits per channel: a pixel is four channels.
std::int16_t BitDepthOf(PixelFormat f) {
  // A format of 8 bytes per pixel gives 8 / 4 * 8 = 16.
  return static_cast<std::int16_t>(BytesPerPixel(f) / 4 * 8);
}

// Marks the command under way for the callbacks, and clears it however the call ends.
class ActiveCommand {
 public:
  ActiveCommand(CommandState& state, PF_Cmd cmd, PF_OutData* out) : state_(state) {
    state_.cmd = cmd;
    state_.out = out;
  }
  // -1 and null mean no command is under way; this runs however the enclosing block ends.
  ~ActiveCommand() {
    state_.cmd = -1;
    state_.out = nullptr;
  }
  ActiveCommand(const ActiveCommand&) = delete;
  ActiveCommand& operator=(const ActiveCommand&) = delete;

 private:
  CommandState& state_;
};

}  // namespace

// Turns a rational downsampling into a factor that callers can divide by: {1, 2} gives 0.5, while
// a zero denominator or a non-positive ratio such as {-1, 2} gives 1.
double ScaleOf(const PF_RationalScale& s) noexcept {
  const double scale = s.den == 0 ? 0.0 : static_cast<double>(s.num) / static_cast<double>(s.den);
  return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

// module_ is declared before entry_ and so is built first, which lets this initializer read its
// entry symbol.
Host::Host(const std::string& modulePath)
    : module_(std::make_unique<ModuleFile>(modulePath)),
      entry_(reinterpret_cast<PF_EntryPointFunc>(module_->entry())) {}

Host::~Host() {
  try {
    shutdown();
  } catch (...) {
    // A destructor cannot report; shutdown() called directly would have.
  }
}

// utils_ is reset for every command, so whatever the module wrote into its table does not reach
// the next command. num_params counts the layer too, hence the +1.
PF_InData Host::makeInData() {
  utils_ = callbacks::Utils();
  PF_InData in{};
  in.inter = callbacks::Interact();
  in.utils = &utils_;
  in.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
  in.num_params = params_.count() + 1;
  const HostTime t = state_.frame != nullptr ? state_.frame->time : time_;
  in.current_time = t.value;
  in.time_step = t.step;
  in.time_scale = t.scale;
  // Ten seconds at the time scale: a scale of 30 gives 300.
  in.total_time = TruncateToInt32(static_cast<double>(t.scale) * 10.0);
  in.downsample_x = {1, 1};
  in.downsample_y = {1, 1};
  if (state_.frame != nullptr) {
    in.downsample_x = state_.frame->downsampleX;
    in.downsample_y = state_.frame->downsampleY;
    // The layer at full resolution.
    in.width =
        TruncateToInt32(state_.frame->input.width() / ScaleOf(state_.frame->downsampleX) + 0.5);
    in.height =
        TruncateToInt32(state_.frame->input.height() / ScaleOf(state_.frame->downsampleY) + 0.5);
  }
  in.global_data = globalData_;
  in.sequence_data = sequenceData_;
  in.pica_basicP = basicSuite_ ? callbacks::BasicSuite() : nullptr;
  return in;
}

// Entry 0 is the layer, whose world is filled only during a frame. With no parameters yet, the
// array is empty and run passes null.
std::vector<PF_ParamDef> Host::paramArray() const {
  std::vector<PF_ParamDef> defs;
  if (params_.count() == 0) {
    return defs;
  }
  const HostTime t = state_.frame != nullptr ? state_.frame->time : time_;
  defs.resize(static_cast<std::size_t>(params_.count()) + 1);
  defs[0].param_type = PF_Param_LAYER;
  if (state_.frame != nullptr) {
    defs[0].u.ld = state_.frame->inputWorld;
  }
  for (PF_ParamIndex i = 1; i <= params_.count(); ++i) {
    defs[static_cast<std::size_t>(i)] = params_.defAt(i, t);
  }
  return defs;
}

CommandResult Host::run(PF_Cmd cmd, void* extra, const CommandStart& start) {
  if (shutDown_) {
    throw std::logic_error("command " + std::to_string(cmd) + " after shutdown");
  }
  PF_InData in = makeInData();
  PF_OutData out = start.outData;
  PF_EffectWorld output{};
  if (start.output != nullptr) {
    output = EffectWorldOf(*start.output, true);
  }
  std::vector<PF_ParamDef> defs = paramArray();
  // The pointers are taken only once defs has its final size, since a later resize would move the
  // elements they point to.
  std::vector<PF_ParamDef*> pointers;
  for (PF_ParamDef& d : defs) {
    pointers.push_back(&d);
  }
  CommandResult result;
  result.cmd = cmd;
  // What the module did before this command (a release routine, say) is not its.
  params_.takeCheckouts();
  ledger_.takeSuiteCalls();
  {
    // Both guards close before afterCommand, so the command counts as under way only while the
    // entry runs.
    callbacks::Scope scope(*this);
    ActiveCommand active(state_, cmd, &out);
    try {
      result.err = entry_(cmd, &in, &out, pointers.empty() ? nullptr : pointers.data(),
                          start.output != nullptr ? &output : nullptr, extra);
    } catch (...) {
      ledger_.misbehaviour("an exception left " + module_->entryName() + " in command " +
                           std::to_string(cmd));
      result.err = PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
  }
  afterCommand(cmd, out, result);
  // The take before the entry cleared earlier records, so these hold only this command's work.
  result.paramCheckouts = params_.takeCheckouts();
  result.suiteCalls = ledger_.takeSuiteCalls();
  return result;
}

// Drops the host's hold on a different previous block, refuses a handle that is not live (recorded
// as misbehaviour), and holds the new one.
void Host::adoptSequenceData(PF_Handle handle, const char* when) {
  if (sequenceData_ != nullptr && sequenceData_ != handle) {
    // The effect should have disposed of the old block; if not, the audit shows it.
    handles_.unhold(sequenceData_);
  }
  if (handle != nullptr && !handles_.live(handle)) {
    ledger_.misbehaviour(std::string("sequence_data after ") + when +
                         " is not a live handle of this host");
    handle = nullptr;
  }
  sequenceData_ = handle;
  if (handle != nullptr) {
    handles_.hold(handle, "sequence data");
  }
}

void Host::afterCommand(PF_Cmd cmd, const PF_OutData& out, CommandResult& r) {
  // memchr searches only within the fixed array, so an unterminated message is read to its full
  // size and no further.
  const void* end = std::memchr(out.return_msg, '\0', sizeof out.return_msg);
  if (end == nullptr) {
    ledger_.misbehaviour("return_msg not terminated within its " +
                         std::to_string(sizeof out.return_msg) + " bytes");
  }
  r.message.assign(out.return_msg, end != nullptr
                                       ? static_cast<const char*>(end) - out.return_msg
                                       : static_cast<std::ptrdiff_t>(sizeof out.return_msg));
  r.outFlags = out.out_flags;
  r.outFlags2 = out.out_flags2;
  r.myVersion = out.my_version;
  r.numParams = out.num_params;
  r.globalData = out.global_data;
  r.sequenceData = out.sequence_data;

  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      // A null global_data keeps any earlier block; a handle that is not live is never adopted.
      if (out.global_data != nullptr) {
        if (!handles_.live(out.global_data)) {
          ledger_.misbehaviour("global_data is not a live handle of this host");
        } else {
          if (globalData_ != nullptr && globalData_ != out.global_data) {
            handles_.unhold(globalData_);
          }
          globalData_ = out.global_data;
          handles_.hold(globalData_, "global data");
        }
      }
      // A failed global setup leaves kLoaded, so shutdown then sends no global setdown.
      if (r.err == PF_Err_NONE) {
        lifecycle_ = Lifecycle::kGlobalSetUp;
      }
      break;
    case PF_Cmd_PARAMS_SETUP:
      if (r.err == PF_Err_NONE) {
        // The count includes the layer: after adding 3 parameters, num_params must be 4.
        if (out.num_params != params_.count() + 1) {
          ledger_.misbehaviour("num_params " + std::to_string(out.num_params) + " after adding " +
                               std::to_string(params_.count()) + " parameters");
        }
        lifecycle_ = Lifecycle::kParamsSetUp;
      }
      break;
    case PF_Cmd_SEQUENCE_SETUP:
    case PF_Cmd_SEQUENCE_RESETUP:
      // Adopted even on failure, so a returned block is still tracked; the lifecycle advances only
      // with success and a block in hand.
      adoptSequenceData(out.sequence_data, "sequence setup");
      if (r.err == PF_Err_NONE && sequenceData_ != nullptr) {
        lifecycle_ = Lifecycle::kSequenceSetUp;
      }
      break;
    case PF_Cmd_SEQUENCE_SETDOWN:
      adoptSequenceData(nullptr, "sequence setdown");
      // Only kSequenceSetUp steps back, so an early or repeated setdown leaves an earlier stage as
      // it is.
      if (lifecycle_ == Lifecycle::kSequenceSetUp) {
        lifecycle_ = Lifecycle::kParamsSetUp;
      }
      break;
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI:
      if (out.sequence_data != nullptr) {
        adoptSequenceData(out.sequence_data, "a UI update");
      }
      break;
    default:
      break;
  }
}

CommandResult Host::about() {
  return run(PF_Cmd_ABOUT, nullptr);
}
CommandResult Host::globalSetup() {
  return run(PF_Cmd_GLOBAL_SETUP, nullptr);
}
CommandResult Host::paramsSetup() {
  // Emptied first so that the count check in afterCommand compares only against this setup's
  // parameters.
  params_.clear();
  return run(PF_Cmd_PARAMS_SETUP, nullptr);
}
CommandResult Host::sequenceSetup() {
  return run(PF_Cmd_SEQUENCE_SETUP, nullptr);
}
CommandResult Host::sequenceResetup() {
  return run(PF_Cmd_SEQUENCE_RESETUP, nullptr);
}
CommandResult Host::sequenceSetdown() {
  return run(PF_Cmd_SEQUENCE_SETDOWN, nullptr);
}
CommandResult Host::updateParamsUI() {
  return run(PF_Cmd_UPDATE_PARAMS_UI, nullptr);
}
CommandResult Host::userChangedParam() {
  return run(PF_Cmd_USER_CHANGED_PARAM, nullptr);
}
CommandResult Host::completelyGeneral(const char* text) {
  return run(PF_Cmd_COMPLETELY_GENERAL, const_cast<char*>(text));
}
CommandResult Host::globalSetdown() {
  return run(PF_Cmd_GLOBAL_SETDOWN, nullptr);
}
CommandResult Host::command(PF_Cmd cmd, void* extra) {
  return run(cmd, extra);
}
CommandResult Host::command(PF_Cmd cmd, void* extra, const CommandStart& start) {
  return run(cmd, extra, start);
}

// check throws, so each step runs only when the one before it succeeded.
void Host::setup() {
  const auto check = [](const CommandResult& r, const char* what) {
    if (r.err != PF_Err_NONE) {
      throw CommandFailed(r, std::string(what) + " failed with code " + std::to_string(r.err) +
                                 (r.message.empty() ? "" : ": " + r.message));
    }
  };
  check(globalSetup(), "global setup");
  check(paramsSetup(), "parameter setup");
  check(sequenceSetup(), "sequence setup");
  check(updateParamsUI(), "UI update");
}

// IDs count up from 1, and each call overwrites the recorded name.
AEGP_PluginID Host::registerPlugin(const char* name) {
  registeredName_ = name;
  return nextPluginId_++;
}

// inRelease lets the callbacks tell this call apart from a command. Returns true only for a live
// handle of this host with a routine that left it no longer live; a handle still alive is unheld
// so that only the audit reports it.
bool Host::releasePreRenderData(void* data, PF_DeletePreRenderDataFunc release) {
  const auto handle = static_cast<PF_Handle>(data);
  const bool isHandle = handles_.live(handle);
  if (release == nullptr) {
    ledger_.misbehaviour("pre-render data handed over without a release routine");
  } else {
    PF_InData in = makeInData();
    callbacks::Scope scope(*this);
    state_.inRelease = true;
    try {
      release(data, &in);
    } catch (...) {
      ledger_.misbehaviour("an exception left the pre-render data's release routine");
    }
    state_.inRelease = false;
  }
  if (isHandle && handles_.live(handle)) {
    handles_.unhold(handle);  // not freed by its release routine: the audit shows it
    return false;
  }
  return release != nullptr && isHandle;
}

Frame Host::render(const World& input, const RenderOptions& options) {
  World copy(input);
  Frame f = renderOn(copy, options);
  // The audit is taken again so that it includes this misbehaviour.
  if (const auto diff = FirstDifference(copy, input)) {
    f.inputWritten = "the input layer was written: " + *diff;
    ledger_.misbehaviour(*f.inputWritten);
    f.audit = audit();
  }
  return f;
}

Frame Host::renderInPlace(World& input, const RenderOptions& options) {
  const std::uint64_t before = PixelDigest(input);
  Frame f = renderOn(input, options);
  // A digest shows only that the input changed, not where, hence the plainer message.
  if (PixelDigest(input) != before) {
    f.inputWritten = "the input layer was written";
    ledger_.misbehaviour(*f.inputWritten);
    f.audit = audit();
  }
  return f;
}

Frame Host::renderOn(World& input, const RenderOptions& options) {
  // Checked before any command, so a mismatch throws with nothing sent to the module.
  if (options.output && options.output->format() != input.format()) {
    throw std::invalid_argument("the output world must have the input's depth");
  }
  Frame f;
  // Not a conditional expression: with a const operand it yields a const world, which is
  // copied rather than moved in, a second frame buffer for a moment.
  if (options.output) {
    f.output = *options.output;
  } else {
    f.output = World(input.format(), input.width(), input.height(), options.outputPadding);
  }
  HostFrame ctx(input, f.output);
  ctx.inputWorld = EffectWorldOf(ctx.input, false);
  ctx.inputWorld.rowbytes = options.inputRowBytes.value_or(ctx.inputWorld.rowbytes);
  ctx.outputWorld = EffectWorldOf(f.output, true);
  ctx.reportedFormat = options.reportedFormat.value_or(FormatCodeOf(input.format()));
  ctx.time = options.time;
  ctx.downsampleX = options.downsampleX;
  ctx.downsampleY = options.downsampleY;
  ctx.onProgress = options.onProgress;
  ctx.interrupt = options.interrupt;
  // frameScope is declared after ctx, so it clears state_.frame before ctx is destroyed, even when
  // run throws.
  struct FrameScope {
    HostFrame*& slot;
    ~FrameScope() { slot = nullptr; }
  } frameScope{state_.frame};
  state_.frame = &ctx;

  PF_PreRenderInput preIn{};
  preIn.output_request.rect =
      options.request.value_or(PF_LRect{0, 0, input.width(), input.height()});
  // All four channels.
  preIn.output_request.channel_mask = 0xF;
  preIn.bitdepth = BitDepthOf(input.format());
  PF_PreRenderOutput preOut{};
  PF_PreRenderCallbacks preCallbacks = callbacks::PreRender();
  PF_PreRenderExtra preExtra{&preIn, &preOut, &preCallbacks};
  f.preRender = run(PF_Cmd_SMART_PRE_RENDER, &preExtra);
  f.resultRect = preOut.result_rect;
  f.maxResultRect = preOut.max_result_rect;
  f.layerRequest = ctx.layerRequest;
  void* data = preOut.pre_render_data;
  // Data that is not a live handle is still passed on, but it is not booked.
  if (data != nullptr && handles_.live(static_cast<PF_Handle>(data))) {
    handles_.hold(static_cast<PF_Handle>(data), "pre-render data");
  }

  if (f.preRender.err == PF_Err_NONE || options.renderAfterFailedPreRender) {
    PF_SmartRenderInput renderIn{};
    renderIn.output_request = preIn.output_request;
    renderIn.bitdepth = preIn.bitdepth;
    renderIn.pre_render_data = data;
    PF_SmartRenderCallbacks renderCallbacks = callbacks::SmartRender();
    PF_SmartRenderExtra renderExtra{&renderIn, &renderCallbacks};
    if (options.beforeRender) {
      options.beforeRender();
    }
    f.render = run(PF_Cmd_SMART_RENDER, &renderExtra);
    if (options.afterRender) {
      options.afterRender();
    }
  }
  // Runs whenever pre-render left data, whether or not the render was sent.
  if (data != nullptr) {
    f.preRenderDataReleased = releasePreRenderData(data, preOut.delete_pre_render_data_func);
  }

  if (const auto damage = ctx.input.damage()) {
    ledger_.misbehaviour("input world: " + *damage);
    f.inputWritten = f.inputWritten.value_or("input world: " + *damage);
  }
  if (const auto damage = f.output.damage()) {
    ledger_.misbehaviour("output world: " + *damage);
  }
  f.progress = std::move(ctx.progress);
  f.interrupted = ctx.interrupted;
  // When the pre-render succeeded, the render always ran, so f.render is present here.
  f.err = f.preRender.err != PF_Err_NONE ? f.preRender.err : f.render->err;
  f.audit = audit();
  return f;
}

Audit Host::audit() const {
  Audit a;
  ledger_.auditInto(a);
  handles_.auditInto(a);
  if (params_.outstandingCheckouts() != 0) {
    a.findings.push_back(std::to_string(params_.outstandingCheckouts()) +
                         " parameter checkouts never checked in");
  }
  return a;
}

// Sets down in reverse order, ignoring the results. shutDown_ is set only afterwards so that run
// accepts these commands; a second call just returns a fresh audit.
Audit Host::shutdown() {
  if (shutDown_) {
    return audit();
  }
  if (sequenceData_ != nullptr) {
    sequenceSetdown();
  }
  if (lifecycle_ != Lifecycle::kLoaded) {
    globalSetdown();
  }
  // The host owns the global block: it goes with the module.
  if (globalData_ != nullptr && handles_.live(globalData_)) {
    handles_.dispose(globalData_);
  }
  globalData_ = nullptr;
  shutDown_ = true;
  lifecycle_ = Lifecycle::kShutDown;
  return audit();
}

}  // namespace boxwander::minihost
