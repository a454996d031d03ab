// The failure tables of the commands, as the fault checks apply them to one failing call.
#include "validate/failure_tables.h"

namespace boxwander::validate {
namespace {

using minihost::HostOp;

Expected Fails(PF_Err err, const char* message = nullptr) {
  return {ExpectedAnswer::Of(err, message), false};
}
Expected Handled() {
  return {ExpectedAnswer::Of(PF_Err_NONE), false};
}
// The answer is the one the command gives when nothing fails.
Expected Shrugged() {
  return {{}, true};
}

// The tables name one allocation or lock per command: its first.
std::optional<Expected> FirstOnly(std::int64_t nth, Expected expected) {
  return nth == 1 ? std::optional<Expected>(expected) : std::nullopt;
}

// The UI update's out flags are fixed on every path: exactly the error and refresh flags
// after a host error, the refresh flag alone otherwise, and nothing when a suite is refused.
Expected WithOutFlags(Expected e, PF_OutFlags flags) {
  e.answer = e.answer.withOutFlags(flags);
  return e;
}

}  // namespace

std::optional<Expected> SuiteOnlyTable(HostOp op, std::int64_t, const std::string&) {
  switch (op) {
    case HostOp::kAcquireSuite:
      return Fails(PF_Err_BAD_CALLBACK_PARAM);
    case HostOp::kReleaseSuite:
      return Shrugged();
    default:
      return std::nullopt;
  }
}

std::optional<Expected> GlobalSetupTable(HostOp op, std::int64_t nth, const std::string& suite) {
  const auto declared = [](Expected e) {
    e.declaresAsUsual = true;
    return e;
  };
  switch (op) {
    case HostOp::kNewHandle:
      return FirstOnly(nth, declared(Fails(PF_Err_INTERNAL_STRUCT_DAMAGED)));
    case HostOp::kLockHandle:
      // No block handed over, and none left behind.
      return FirstOnly(nth, declared(Handled()));
    case HostOp::kRegisterWithAEGP:
      return declared(Fails(kFailingHostCode));
    default:
      return SuiteOnlyTable(op, nth, suite);
  }
}

std::optional<Expected> ParamsSetupTable(HostOp op, std::int64_t nth, const std::string& suite) {
  return op == HostOp::kAddParam ? Fails(kFailingHostCode) : SuiteOnlyTable(op, nth, suite);
}

std::optional<Expected> SequenceSetupTable(HostOp op, std::int64_t nth, const std::string& suite) {
  switch (op) {
    case HostOp::kNewHandle:
      return FirstOnly(nth, Fails(PF_Err_OUT_OF_MEMORY));
    case HostOp::kLockHandle:
      return FirstOnly(nth, Handled());
    default:
      return SuiteOnlyTable(op, nth, suite);
  }
}

std::optional<Expected> UpdateParamsUiTable(HostOp op, std::int64_t nth, const std::string& suite) {
  switch (op) {
    case HostOp::kAcquireSuite:
      return WithOutFlags(Fails(PF_Err_BAD_CALLBACK_PARAM), 0);
    case HostOp::kHasParamChanged:
    case HostOp::kGetCurrentState:
    case HostOp::kUpdateParamUI:
      return WithOutFlags(Fails(kFailingHostCode, "ERROR"),
                          PF_OutFlag_DISPLAY_ERROR_MESSAGE | PF_OutFlag_REFRESH_UI);
    case HostOp::kNewHandle:  // no new snapshot; the old one stays
      return FirstOnly(nth, WithOutFlags(Handled(), PF_OutFlag_REFRESH_UI));
    default:
      return SuiteOnlyTable(op, nth, suite);
  }
}

std::optional<Expected> SmartPreRenderTable(HostOp op, std::int64_t nth, const std::string& suite) {
  switch (op) {
    case HostOp::kNewHandle:
    case HostOp::kLockHandle:
      return FirstOnly(nth, Fails(PF_Err_OUT_OF_MEMORY));
    case HostOp::kCheckoutParam:
    case HostOp::kCheckoutLayer:
      return Fails(kFailingHostCode);
    default:
      return SuiteOnlyTable(op, nth, suite);
  }
}

std::optional<Expected> SmartRenderTable(HostOp op, std::int64_t nth, const std::string& suite) {
  switch (op) {
    case HostOp::kAcquireSuite:
      // The two suites taken one by one show why; the suite cache's fail silently.
      if (suite == "PF World Suite" || suite == "AEGP Mask Suite") {
        return Fails(PF_Err_BAD_CALLBACK_PARAM, "Couldn't load suite.");
      }
      return Fails(PF_Err_BAD_CALLBACK_PARAM);
    case HostOp::kLockHandle:  // of the pre-render record
      return FirstOnly(nth, Fails(PF_Err_BAD_CALLBACK_PARAM));
    case HostOp::kCheckoutLayerPixels:
    case HostOp::kCheckoutOutput:
    case HostOp::kGetPixelFormat:
      return Fails(PF_Err_BAD_CALLBACK_PARAM);
    case HostOp::kCopy:
    case HostOp::kCheckoutPath:
    case HostOp::kPathNumSegments:
    case HostOp::kPathPrepareSegLength:
    case HostOp::kPathGetSegLength:
    case HostOp::kPathEval:
    case HostOp::kPathCleanup:
    case HostOp::kProgress:
      return Fails(kFailingHostCode);
    case HostOp::kNewHandle:  // the CoverageMap
      return FirstOnly(nth, Fails(PF_Err_INTERNAL_STRUCT_DAMAGED, "Memory Error!"));
    case HostOp::kFill:
    case HostOp::kCheckinPath:
      return Shrugged();  // their answers are never looked at
    default:
      return SuiteOnlyTable(op, nth, suite);
  }
}

}  // namespace boxwander::validate
