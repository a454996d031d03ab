// The validator proves itself: each broken module (broken_module.cpp, the real effect with
// one fault) fails exactly the check meant to catch it, and the real module fails none.
// Beside that, each fault is shown through the host directly: the module misbehaves as
// intended, and only in that one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "minihost/world.h"
#include "tests/common/module_host.h"
#include "validate/check.h"

namespace boxwander::test {
namespace {

using minihost::Frame;
using minihost::HostOp;
using minihost::RenderOptions;

constexpr std::uint64_t kSeed = 20;
constexpr int kDefaultLevel = 5;
constexpr std::int32_t kW = 64;
constexpr std::int32_t kH = 48;

struct Broken {
  const char* name;
  const char* path;
  const char* check;  // the one check that must fail
};

void PrintTo(const Broken& broken, std::ostream* os) {
  *os << broken.name;
}

const Broken kLeakHandle{"LeakHandle", BROKEN_LeakHandle_PATH, "render-books-balance"};
const Broken kIgnoreFailedCheckout{"IgnoreFailedCheckout", BROKEN_IgnoreFailedCheckout_PATH,
                                   "faults-smart-render"};
const Broken kWriteOutsideRequest{"WriteOutsideRequest", BROKEN_WriteOutsideRequest_PATH,
                                  "buffers-outside-request-untouched"};
const Broken kErrorForUnknownSelector{"ErrorForUnknownSelector",
                                      BROKEN_ErrorForUnknownSelector_PATH, "load-unknown-selector"};

// ---- Every check, in this process, as the default run makes them ----

struct Findings {
  std::set<std::string> failed;  // ids
  std::string report;            // every failure line, for the test's message
};

Findings RunDefaultChecks(const std::string& module) {
  Findings findings;
  for (const validate::Check& check : validate::AllChecks()) {
    if (check.level > kDefaultLevel) {
      continue;
    }
    validate::CheckContext context(module, kSeed, kDefaultLevel);
    try {
      check.run(context);
    } catch (const std::exception& e) {
      context.fail("the check", "to finish", std::string("it threw: ") + e.what());
    }
    if (context.failed()) {
      findings.failed.insert(check.id);
      for (const std::string& line : context.failures()) {
        findings.report += check.id + ": " + line + "\n";
      }
    }
  }
  return findings;
}

bool RunsByDefault(const std::string& id) {
  for (const validate::Check& check : validate::AllChecks()) {
    if (check.id == id) {
      return check.level <= kDefaultLevel;
    }
  }
  return false;
}

TEST(ValidateChecks, RealModuleFailsNone) {
  const Findings findings = RunDefaultChecks(BOXWANDER_MODULE_PATH);
  EXPECT_TRUE(findings.failed.empty()) << findings.report;
}

class BrokenModuleChecks : public testing::TestWithParam<Broken> {};

TEST_P(BrokenModuleChecks, FailExactlyTheOneMeantForTheFault) {
  const Broken& broken = GetParam();
  ASSERT_TRUE(RunsByDefault(broken.check)) << broken.check << " is not among the default checks";
  const Findings findings = RunDefaultChecks(broken.path);
  EXPECT_EQ(findings.failed, std::set<std::string>{broken.check}) << findings.report;
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenModuleChecks,
                         testing::Values(kLeakHandle, kIgnoreFailedCheckout, kWriteOutsideRequest,
                                         kErrorForUnknownSelector),
                         [](const testing::TestParamInfo<Broken>& info) {
                           return info.param.name;
                         });

// ---- Each fault through the host ----

std::unique_ptr<Host> DrawingHost(const std::string& module) {
  auto host = validate::ReadyHost(module);
  SetControls(*host, DrawingControls());
  host->paths().set(kMaskId, TestPath(kW, kH));
  return host;
}

Frame Render(Host& host, PixelFormat format = PixelFormat::k8, const RenderOptions& options = {}) {
  return host.render(TestPicture(format, kW, kH, 0), options);
}

TEST(BrokenLeakHandle, LeaksAfterACleanRenderOnly) {
  auto real = DrawingHost(BOXWANDER_MODULE_PATH);
  auto broken = DrawingHost(kLeakHandle.path);
  const Frame realFrame = Render(*real);
  const Frame brokenFrame = Render(*broken);
  ASSERT_EQ(realFrame.err, PF_Err_NONE);
  ASSERT_EQ(brokenFrame.err, PF_Err_NONE);
  EXPECT_TRUE(realFrame.audit.balanced()) << realFrame.audit.report();
  EXPECT_FALSE(brokenFrame.audit.balanced());
  EXPECT_FALSE(broken->shutdown().balanced());
  EXPECT_EQ(FirstDifference(realFrame.output, brokenFrame.output), std::nullopt);
}

// Failures the effect answers with 0: the fault checks judge the books after them, so the
// leak must not show there.
TEST(BrokenLeakHandle, KeepsTheBooksAfterAFailureAnsweredWithZero) {
  const struct {
    HostOp op;
    std::int64_t nth;
  } cases[] = {{HostOp::kReleaseSuite, 1}, {HostOp::kReleaseSuite, 4}, {HostOp::kCheckinPath, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(minihost::HostOpName(c.op)) + " call " + std::to_string(c.nth));
    for (const char* module : {BOXWANDER_MODULE_PATH, kLeakHandle.path}) {
      auto host = DrawingHost(module);
      host->faults().failAt(c.op, c.nth, kErrInternalStructDamaged);
      const Frame f = Render(*host);
      ASSERT_EQ(host->faults().fired(c.op), 1) << module;
      EXPECT_EQ(f.err, PF_Err_NONE) << module;
      EXPECT_TRUE(f.audit.balanced()) << module << "\n" << f.audit.report();
    }
  }
}

// Its own allocation failing is answered as the effect answers a failed allocation in
// smart render.
TEST(BrokenLeakHandle, AnswersItsOwnFailedAllocationAsTheEffectDoes) {
  auto baseline = DrawingHost(kLeakHandle.path);
  const std::int64_t before = baseline->faults().calls(HostOp::kNewHandle);
  Render(*baseline);
  const std::int64_t calls = baseline->faults().calls(HostOp::kNewHandle) - before;

  auto host = DrawingHost(kLeakHandle.path);
  host->faults().failAt(HostOp::kNewHandle, calls, kErrNone);
  const Frame f = Render(*host);
  ASSERT_TRUE(f.render.has_value());
  EXPECT_EQ(f.err, PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(f.render->message, "Memory Error!");
  EXPECT_TRUE(f.render->displaysError());
  EXPECT_TRUE(f.audit.balanced()) << f.audit.report();
}

TEST(BrokenIgnoreFailedCheckout, AnswersZeroWhenAPixelCheckoutFails) {
  for (const HostOp op : {HostOp::kCheckoutLayerPixels, HostOp::kCheckoutOutput}) {
    SCOPED_TRACE(minihost::HostOpName(op));
    auto real = DrawingHost(BOXWANDER_MODULE_PATH);
    auto broken = DrawingHost(kIgnoreFailedCheckout.path);
    real->faults().failAt(op, 1, kErrOutOfMemory);
    broken->faults().failAt(op, 1, kErrOutOfMemory);
    const Frame realFrame = Render(*real);
    const Frame brokenFrame = Render(*broken);
    EXPECT_EQ(realFrame.err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(brokenFrame.err, PF_Err_NONE);
    EXPECT_TRUE(brokenFrame.audit.balanced()) << brokenFrame.audit.report();
  }
}

TEST(BrokenIgnoreFailedCheckout, RendersAsTheEffectWithoutFaults) {
  auto real = DrawingHost(BOXWANDER_MODULE_PATH);
  auto broken = DrawingHost(kIgnoreFailedCheckout.path);
  const Frame realFrame = Render(*real);
  const Frame brokenFrame = Render(*broken);
  EXPECT_EQ(brokenFrame.err, PF_Err_NONE);
  EXPECT_EQ(FirstDifference(realFrame.output, brokenFrame.output), std::nullopt);
  EXPECT_TRUE(brokenFrame.audit.balanced()) << brokenFrame.audit.report();
}

// How many pixels of two worlds of one depth and size differ.
std::int64_t DifferingPixels(const World& a, const World& b) {
  const std::int32_t bytes = BytesPerPixel(a.format());
  std::int64_t count = 0;
  for (std::int32_t y = 0; y < a.height(); ++y) {
    for (std::int32_t x = 0; x < a.width(); ++x) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * a.rowBytes() + x * bytes;
      count += std::memcmp(a.data() + at,
                           b.data() + static_cast<std::ptrdiff_t>(y) * b.rowBytes() + x * bytes,
                           bytes) != 0;
    }
  }
  return count;
}

// Output worlds the host may hand over: wider than the layer (the pixel lands beyond it),
// and as wide with a smaller request (beside the request, inside the layer).
TEST(BrokenWriteOutsideRequest, WritesOnePixelBesideTheRequest) {
  const struct {
    const char* name;
    std::int32_t outputWidth;
    std::optional<PF_LRect> request;
  } cases[] = {{"wider output", kW + 3, std::nullopt},
               {"smaller request", kW, PF_LRect{4, 5, kW - 6, kH - 7}}};
  for (const auto& c : cases) {
    for (const PixelFormat format : {PixelFormat::k8, PixelFormat::k16, PixelFormat::kFloat}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(BytesPerPixel(format)) +
                   " bytes per pixel");
      RenderOptions options;
      options.output = MarkedWorld(format, c.outputWidth, kH, 16);
      options.request = c.request;
      auto real = DrawingHost(BOXWANDER_MODULE_PATH);
      auto broken = DrawingHost(kWriteOutsideRequest.path);
      const Frame realFrame = Render(*real, format, options);
      const Frame brokenFrame = Render(*broken, format, options);
      ASSERT_EQ(realFrame.err, PF_Err_NONE);
      ASSERT_EQ(brokenFrame.err, PF_Err_NONE);
      EXPECT_EQ(DifferingPixels(realFrame.output, brokenFrame.output), 1);
      if (c.outputWidth > kW) {
        EXPECT_EQ(DifferingPixels(realFrame.output, *options.output), kW * kH);
        EXPECT_EQ(DifferingPixels(brokenFrame.output, *options.output), kW * kH + 1);
      }
      // A pixel, not the padding or the guards: the books stay balanced.
      EXPECT_TRUE(brokenFrame.audit.balanced()) << brokenFrame.audit.report();
    }
  }
}

TEST(BrokenErrorForUnknownSelector, AnswersOnlyUnknownSelectorsWithAnError) {
  const struct {
    PF_Cmd cmd;
    bool known;
  } cases[] = {{PF_Cmd_SEQUENCE_FLATTEN, true},
               {PF_Cmd_DO_DIALOG, true},
               {PF_Cmd_FRAME_SETUP, true},
               {PF_Cmd_EVENT, true},
               {2, false},
               {16, false},
               {25, false},
               {1000, false},
               {-1, false}};
  auto real = validate::ReadyHost(BOXWANDER_MODULE_PATH);
  auto broken = validate::ReadyHost(kErrorForUnknownSelector.path);
  for (const auto& c : cases) {
    SCOPED_TRACE("selector " + std::to_string(c.cmd));
    EXPECT_EQ(real->command(c.cmd).err, PF_Err_NONE);
    if (c.known) {
      EXPECT_EQ(broken->command(c.cmd).err, PF_Err_NONE);
    } else {
      EXPECT_NE(broken->command(c.cmd).err, PF_Err_NONE);
    }
  }
}

// One host failure at a time, at a few call numbers of each operation a frame calls: every
// broken module answers as the effect does and holds what it holds, but for the failures
// its own fault is about (a pixel checkout that the broken one ignores). The fault checks
// judge exactly this, so a broken module meant for another check must pass them.
TEST(BrokenModules, AnswerEveryHostFailureInAFrameAsTheEffectDoes) {
  auto baseline = DrawingHost(BOXWANDER_MODULE_PATH);
  std::array<std::int64_t, minihost::kHostOpCount> before{};
  for (std::size_t i = 0; i < minihost::kHostOpCount; ++i) {
    before[i] = baseline->faults().calls(static_cast<HostOp>(i));
  }
  Render(*baseline);
  for (std::size_t i = 0; i < minihost::kHostOpCount; ++i) {
    const auto op = static_cast<HostOp>(i);
    const std::int64_t calls = baseline->faults().calls(op) - before[i];
    for (const std::int64_t nth : std::set<std::int64_t>{1, 2, calls / 2, calls - 1, calls}) {
      if (nth < 1 || nth > calls) {
        continue;
      }
      auto real = DrawingHost(BOXWANDER_MODULE_PATH);
      real->faults().failAt(op, nth, kErrInternalStructDamaged);
      const Frame expected = Render(*real);
      for (const Broken& broken :
           {kLeakHandle, kIgnoreFailedCheckout, kWriteOutsideRequest, kErrorForUnknownSelector}) {
        if (broken.path == kIgnoreFailedCheckout.path &&
            (op == HostOp::kCheckoutLayerPixels || op == HostOp::kCheckoutOutput)) {
          continue;
        }
        SCOPED_TRACE(std::string(broken.name) + ", " + minihost::HostOpName(op) + " call " +
                     std::to_string(nth));
        auto host = DrawingHost(broken.path);
        host->faults().failAt(op, nth, kErrInternalStructDamaged);
        const Frame f = Render(*host);
        EXPECT_EQ(f.err, expected.err);
        const auto message = [](const Frame& frame) {
          return frame.render ? frame.render->message : frame.preRender.message;
        };
        EXPECT_EQ(message(f), message(expected));
        EXPECT_EQ(f.audit.balanced(), expected.audit.balanced()) << f.audit.report();
      }
    }
  }
}

// The thread checks render several instances at once: what a broken module keeps of the
// frame under way is its thread's own, so each thread's picture is the one-thread picture.
TEST(BrokenModules, RenderFromSeveralThreadsAsFromOne) {
  RenderOptions options;
  options.output = MarkedWorld(PixelFormat::k16, kW + 2, kH);
  for (const Broken& broken :
       {kLeakHandle, kIgnoreFailedCheckout, kWriteOutsideRequest, kErrorForUnknownSelector}) {
    SCOPED_TRACE(broken.name);
    const std::string path = broken.path;
    const World alone = Render(*DrawingHost(path), PixelFormat::k16, options).output;
    std::vector<World> outputs(3);
    {
      std::vector<std::jthread> threads;
      for (World& output : outputs) {
        threads.emplace_back([&output, &path, &options] {
          auto host = DrawingHost(path);
          for (int frame = 0; frame < 4; ++frame) {
            output = Render(*host, PixelFormat::k16, options).output;
          }
        });
      }
    }
    for (const World& output : outputs) {
      EXPECT_EQ(FirstDifference(output, alone), std::nullopt);
    }
  }
}

bool SameProperties(const minihost::PropertyList& a, const minihost::PropertyList& b) {
  const auto same = [](const minihost::Property& p, const minihost::Property& q) {
    return p.vendor == q.vendor && p.key == q.key && p.id == q.id && p.data == q.data;
  };
  return a.resourceVersion == b.resourceVersion && a.listVersion == b.listVersion &&
         std::equal(a.properties.begin(), a.properties.end(), b.properties.begin(),
                    b.properties.end(), same);
}

// Every broken module is the real effect otherwise: the same property list and the same
// picture.
TEST(BrokenModules, CarryTheEffectsPropertyListAndPicture) {
  auto real = DrawingHost(BOXWANDER_MODULE_PATH);
  const Frame realFrame = Render(*real);
  for (const Broken& broken :
       {kLeakHandle, kIgnoreFailedCheckout, kWriteOutsideRequest, kErrorForUnknownSelector}) {
    SCOPED_TRACE(broken.name);
    auto host = DrawingHost(broken.path);
    EXPECT_TRUE(SameProperties(host->propertyList(), real->propertyList()));
    const Frame f = Render(*host);
    ASSERT_EQ(f.err, PF_Err_NONE);
    EXPECT_EQ(FirstDifference(realFrame.output, f.output), std::nullopt);
  }
}

}  // namespace
}  // namespace boxwander::test
