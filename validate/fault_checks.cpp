// Every host operation a command calls, failed in turn: the command must answer as the
// failure tables say (the first error, the message it shows) and hold nothing afterwards.
// Each failure runs on a fresh host; what a command calls is counted on a host of its own
// whose books are not judged, so a leak in a successful command is not reported here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "validate/check.h"
#include "validate/check_host.h"
#include "validate/command_judge.h"
#include "validate/drawing_host.h"
#include "validate/failure_tables.h"
#include "validate/guarded.h"
#include "validate/sampled_calls.h"

namespace boxwander::validate {
namespace {

using minihost::Audit;
using minihost::CommandResult;
using minihost::Frame;
using minihost::HostOp;
using minihost::kHostOpCount;
using minihost::RenderOptions;

// One sending of the command: its answer (none when a frame's pre-render failed before the
// render could be sent) and the books afterwards.
struct Sent {
  std::optional<CommandResult> result;
  Audit audit;
};

// Sends the command (a frame in the given depth); before() runs just before it and after()
// just after it, to count calls or to arm and disarm a fault for this command alone.
using Send = std::function<Sent(Host&, PixelFormat, const std::function<void()>& before,
                                const std::function<void()>& after)>;

struct Command {
  const char* id;
  const char* name;
  int level;
  // A fresh host brought to just before the command.
  std::function<std::unique_ptr<Host>(const std::string& modulePath)> prepare;
  Send send;
  FailureTable table;
  bool frame = false;  // a smart command: its failures are tried in every depth at high levels
};

// A setup or UI command. The host owns the sequence block it handed in: if the command
// failed before disposing of it, the host disposes of it before judging the books.
Send SimpleCommand(CommandResult (Host::*command)()) {
  return [command](Host& host, PixelFormat, const std::function<void()>& before,
                   const std::function<void()>& after) {
    const PF_Handle handedIn = host.sequenceData();
    before();
    Sent sent{(host.*command)(), {}};
    after();
    if (handedIn != nullptr && handedIn != host.sequenceData() && host.handles().live(handedIn)) {
      host.handles().dispose(handedIn);
    }
    sent.audit = host.audit();
    return sent;
  };
}

Sent SendPreRender(Host& host, PixelFormat format, const std::function<void()>& before,
                   const std::function<void()>& after) {
  bool ended = false;
  RenderOptions options;
  options.beforeRender = [&] {
    ended = true;
    after();
  };
  before();
  const Frame f = host.render(TestPicture(format, kSmallWidth, kSmallHeight, 0), options);
  if (!ended) {
    after();
  }
  return {f.preRender, f.audit};
}

Sent SendRender(Host& host, PixelFormat format, const std::function<void()>& before,
                const std::function<void()>& after) {
  RenderOptions options;
  options.beforeRender = before;
  options.afterRender = after;
  const Frame f = host.render(TestPicture(format, kSmallWidth, kSmallHeight, 0), options);
  return {f.render, f.audit};
}

std::unique_ptr<Host> Loaded(const std::string& path) {
  return std::make_unique<Host>(path);
}
std::unique_ptr<Host> GlobalSetUp(const std::string& path) {
  auto host = Loaded(path);
  host->globalSetup();
  return host;
}
std::unique_ptr<Host> ParamsSetUp(const std::string& path) {
  auto host = GlobalSetUp(path);
  host->paramsSetup();
  return host;
}
// Set up, with a change of Edge Mode since the last UI update: the next one takes a new
// snapshot, so every call of the UI update is made.
std::unique_ptr<Host> Changed(const std::string& path) {
  auto host = ReadyHost(path);
  host->params().set(ToInt(ParamIndex::EdgeMode), 2);
  return host;
}
// Holding a parameter snapshot, which resetup must give up.
std::unique_ptr<Host> WithSnapshot(const std::string& path) {
  auto host = Changed(path);
  host->userChangedParam();
  return host;
}
std::unique_ptr<Host> Drawing(const std::string& path) {
  return DrawingHost(path);
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"faults-about", "about", 3, Loaded, SimpleCommand(&Host::about), SuiteOnlyTable},
      {"faults-global-setup", "global setup", 3, Loaded, SimpleCommand(&Host::globalSetup),
       GlobalSetupTable},
      {"faults-params-setup", "parameter setup", 3, GlobalSetUp, SimpleCommand(&Host::paramsSetup),
       ParamsSetupTable},
      {"faults-sequence-setup", "sequence setup", 3, ParamsSetUp,
       SimpleCommand(&Host::sequenceSetup), SequenceSetupTable},
      {"faults-sequence-resetup", "sequence resetup", 3, WithSnapshot,
       SimpleCommand(&Host::sequenceResetup), SequenceSetupTable},
      {"faults-sequence-setdown", "sequence setdown", 3, WithSnapshot,
       SimpleCommand(&Host::sequenceSetdown), SuiteOnlyTable},
      {"faults-update-params-ui", "UI update", 3, Changed, SimpleCommand(&Host::updateParamsUI),
       UpdateParamsUiTable},
      {"faults-user-changed-param", "user changed parameter", 3, Changed,
       SimpleCommand(&Host::userChangedParam), UpdateParamsUiTable},
      {"faults-completely-general", "completely general", 3, Loaded,
       [](Host& host, PixelFormat, const std::function<void()>& before,
          const std::function<void()>& after) {
         before();
         Sent sent{host.completelyGeneral("text"), {}};
         after();
         sent.audit = host.audit();
         return sent;
       },
       SuiteOnlyTable},
      {"faults-smart-pre-render", "smart pre-render", 3, Drawing, SendPreRender,
       SmartPreRenderTable, true},
      {"faults-smart-render", "smart render", 3, Drawing, SendRender, SmartRenderTable, true},
  };
  return commands;
}

// What the command calls when nothing fails: how often each operation, and which suite
// each AcquireSuite asks for, in order.
struct Calls {
  CommandResult answer;
  std::array<std::int64_t, kHostOpCount> count{};
  std::vector<minihost::SuiteCall> acquired;
};

std::optional<Calls> CountCalls(CheckContext& ctx, const Command& command, PixelFormat format,
                                const std::string& name) {
  const auto host = command.prepare(ctx.modulePath());
  std::array<std::int64_t, kHostOpCount> start{};
  Calls calls;
  const auto snapshot = [&](std::array<std::int64_t, kHostOpCount>& into) {
    for (std::size_t i = 0; i < kHostOpCount; ++i) {
      into[i] = host->faults().calls(static_cast<HostOp>(i));
    }
  };
  const Sent sent = command.send(
      *host, format, [&] { snapshot(start); },
      [&] {
        snapshot(calls.count);
        for (std::size_t i = 0; i < kHostOpCount; ++i) {
          calls.count[i] -= start[i];
        }
      });
  if (!sent.result || sent.result->err != PF_Err_NONE) {
    ctx.fail(name + " with nothing failing", "code 0",
             sent.result ? "the module answered " + DescribeAnswer(*sent.result)
                         : std::string("the frame's pre-render failed"));
    return std::nullopt;
  }
  calls.answer = *sent.result;
  for (const minihost::SuiteCall& call : sent.result->suiteCalls) {
    if (call.acquire) {
      calls.acquired.push_back(call);
    }
  }
  return calls;
}

// A frame's failures in 8-bit, and from kEveryDepthLevel up in every depth.
constexpr int kEveryDepthLevel = 6;

std::vector<PixelFormat> Depths(const Command& command, int level) {
  if (command.frame && level >= kEveryDepthLevel) {
    return {PixelFormat::k8, PixelFormat::k16, PixelFormat::kFloat};
  }
  return {PixelFormat::k8};
}

// One failure on a fresh host: arm() makes it, just before the command.
void TryFailure(CheckContext& ctx, const Command& command, PixelFormat format,
                const std::string& where, const Expected& expected, const Calls& calls,
                const std::function<void(Host&)>& arm, const std::function<bool(Host&)>& happened) {
  const auto host = command.prepare(ctx.modulePath());
  bool made = false;
  const Sent sent = command.send(
      *host, format, [&] { arm(*host); },
      [&] {
        made = happened(*host);
        host->faults().clear();
      });
  if (!made) {
    ctx.fail(where, "the call to be made as on a host where nothing fails",
             "the module did not make it this time");
    return;
  }
  if (!sent.result) {
    ctx.fail(where, "the command to be sent", "the frame's pre-render failed before it");
    return;
  }
  JudgeAnswer(ctx, where, *sent.result,
              expected.shrugged ? ExpectedAnswer::As(calls.answer) : expected.answer);
  const CommandResult& usual = calls.answer;
  if (expected.declaresAsUsual &&
      (sent.result->myVersion != usual.myVersion || sent.result->outFlags != usual.outFlags ||
       sent.result->outFlags2 != usual.outFlags2)) {
    ctx.fail(where, "the version and flags declared as when nothing fails",
             "my_version, out_flags or out_flags2 differ");
  }
  if (!expected.shrugged && !sent.audit.balanced()) {
    ctx.fail(where, "balanced books afterwards", sent.audit.report());
  }
}

// From this level up, a suite's first acquisition is also answered 0 without a pointer, as
// a broken host might, besides being refused.
constexpr int kWithheldSuiteLevel = 4;

void RunFaultsIn(CheckContext& ctx, const Command& command, PixelFormat format) {
  const std::string name =
      command.frame ? std::string(command.name) + " (" + DepthName(format) + ")" : command.name;
  const std::optional<Calls> calls = CountCalls(ctx, command, format, name);
  if (!calls) {
    return;
  }
  std::string covered;
  for (std::size_t i = 0; i < kHostOpCount; ++i) {
    const auto op = static_cast<HostOp>(i);
    const std::int64_t made = calls->count[i];
    const std::vector<std::int64_t> sampled = SampledCalls(made, ctx.level(), ctx.seed() + i);
    if (!sampled.empty()) {
      covered += std::string(covered.empty() ? "" : ", ") + minihost::HostOpName(op) + " " +
                 std::to_string(sampled.size()) + " of " + std::to_string(made);
    }
    for (const std::int64_t nth : sampled) {
      const minihost::SuiteCall* suite =
          op == HostOp::kAcquireSuite && nth <= static_cast<std::int64_t>(calls->acquired.size())
              ? &calls->acquired[static_cast<std::size_t>(nth - 1)]
              : nullptr;
      const std::string suiteName = suite != nullptr ? suite->name : std::string();
      const std::string where = name + ", call " + std::to_string(nth) + " of " +
                                std::to_string(made) + " of " + minihost::HostOpName(op) +
                                (suite != nullptr ? " (" + suiteName + ")" : "") + " failing";
      const std::optional<Expected> expected = command.table(op, nth, suiteName);
      if (!expected) {
        ctx.note(where + ": the failure tables say nothing of it; not judged");
        continue;
      }
      TryFailure(
          ctx, command, format, where, *expected, *calls,
          [&](Host& h) { h.faults().failAt(op, nth, kFailingHostCode); },
          [&](Host& h) { return h.faults().fired(op) != 0; });

      const bool firstOfItsSuite =
          suite != nullptr && std::find_if(calls->acquired.begin(), calls->acquired.end(),
                                           [&](const minihost::SuiteCall& c) {
                                             return c.name == suite->name &&
                                                    c.version == suite->version;
                                           }) == calls->acquired.begin() + (nth - 1);
      if (firstOfItsSuite && ctx.level() >= kWithheldSuiteLevel) {
        std::int64_t asked = 0;
        TryFailure(
            ctx, command, format,
            name + ", " + suiteName + " " + std::to_string(suite->version) +
                " answered without a pointer",
            *expected, *calls,
            [&](Host& h) {
              asked = h.faults().calls(HostOp::kAcquireSuite);
              h.faults().withholdSuite(suite->name, suite->version);
            },
            [&](Host& h) { return h.faults().calls(HostOp::kAcquireSuite) > asked; });
      }
    }
  }
  ctx.note(name + ", calls failed: " + (covered.empty() ? "none made" : covered));
}

void RunFaults(CheckContext& ctx, const Command& command) {
  for (const PixelFormat format : Depths(command, ctx.level())) {
    RunFaultsIn(ctx, command, format);
  }
}

}  // namespace

std::vector<Check> FaultChecks() {
  std::vector<Check> checks;
  for (const Command& command : Commands()) {
    checks.push_back(
        {command.id,
         std::string("Every host operation ") + command.name +
             " calls, failed in turn, makes it answer as its failure table says and hold "
             "nothing afterwards.",
         command.level, 60, Guarded([&command](CheckContext& ctx) { RunFaults(ctx, command); })});
  }
  return checks;
}

}  // namespace boxwander::validate
