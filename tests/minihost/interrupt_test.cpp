/*
 * Tests the host's Interrupt on a render. An interrupt requested before the frame, past its
 * deadline, requested from another thread partway through the path walk, or requested at the first
 * progress report must end the frame with PF_Interrupt_CANCEL, a balanced audit and the same live
 * handles as between frames. WatchedPath wraps the test path, counting evaluations and running a
 * hook at a chosen count, so the test can trigger the interrupt mid-walk and see how far the walk
 * got.
 */
#include "minihost/interrupt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "tests/common/forwarding_path.h"
#include "tests/common/module_host.h"

namespace boxwander::minihost {
namespace {

using test::kMaskId;

// The test path, counting the evaluations that reach it; at the `at`-th one it runs `hook`.
class WatchedPath final : public test::ForwardingPath {
 public:
  // path_ shares ownership of the path that the forwarding base was built from.
  explicit WatchedPath(std::shared_ptr<MaskPath> path)
      : ForwardingPath(*path), path_(std::move(path)) {}
  ErrorCode evaluateAt(std::int32_t segment, SegmentPrep prep, double t,
                       PathPoint& point) override {
    // The count is raised before the check, so at 1 fires on the first evaluation and the default
    // at of 0 never fires.
    if (++evaluations == at && hook) {
      hook();
    }
    // Forwarding comes after the hook, so the evaluation that fired it still reaches the path.
    return ForwardingPath::evaluateAt(segment, prep, t, point);
  }

  std::int64_t evaluations = 0;
  std::int64_t at = 0;
  std::function<void()> hook;

 private:
  std::shared_ptr<MaskPath> path_;
};

enum class When { kNever, kBefore, kPastDeadline, kFromAnotherThreadMidWalk, kAtFirstProgress };

// A due interrupt makes the module's next interruptible call answer PF_Interrupt_CANCEL;
// the module unwinds and gives back everything it held, and the host stays usable.
TEST(HostInterruptTest, TheNextInterruptibleCallAnswersCancelAndTheModuleReleasesAll) {
  constexpr std::int32_t kW = 96;
  constexpr std::int32_t kH = 64;
  constexpr std::int64_t kMidWalk = 40;
  const struct {
    When when;
    const char* name;
  } cases[] = {
      {When::kNever, "never"},
      {When::kBefore, "requested before the frame"},
      {When::kPastDeadline, "deadline passed"},
      {When::kFromAnotherThreadMidWalk, "requested from another thread during the walk"},
      {When::kAtFirstProgress, "requested at the first progress report"},
  };
  const auto host = test::ReadyHost();
  // The handles held between frames are the baseline every case must return to.
  const std::size_t heldBetweenFrames = host->handles().liveCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = std::make_shared<WatchedPath>(test::TestPath(kW, kH));
    host->paths().set(kMaskId, path);
    test::SetControls(*host, test::DrawingControls());
    Interrupt interrupt;
    RenderOptions options;
    options.interrupt = &interrupt;
    switch (c.when) {
      case When::kNever:
        // A deadline an hour away must not stop the frame.
        interrupt.setDeadline(Interrupt::Clock::now() + std::chrono::hours(1));
        break;
      case When::kBefore:
        interrupt.request();
        break;
      case When::kPastDeadline:
        interrupt.setDeadline(Interrupt::Clock::now() - std::chrono::milliseconds(1));
        break;
      case When::kFromAnotherThreadMidWalk:
        path->at = kMidWalk;
        // The thread is joined inside the hook, so the request is in place before the 40th
        // evaluation goes on.
        path->hook = [&interrupt] { std::thread([&interrupt] { interrupt.request(); }).join(); };
        break;
      case When::kAtFirstProgress:
        options.onProgress = [&interrupt](std::int32_t, std::int32_t) { interrupt.request(); };
        break;
    }
    const Frame f = host->render(test::TestPicture(PixelFormat::k8, kW, kH, 0), options);
    const bool stops = c.when != When::kNever;
    EXPECT_EQ(f.err, stops ? PF_Interrupt_CANCEL : PF_Err_NONE);
    EXPECT_EQ(f.interrupted, stops);
    EXPECT_TRUE(f.audit.balanced()) << f.audit.report();
    EXPECT_EQ(host->handles().liveCount(), heldBetweenFrames);
    switch (c.when) {
      case When::kBefore:
      case When::kPastDeadline:
        // No evaluation and no progress: the interrupt was answered before the walk began.
        EXPECT_EQ(path->evaluations, 0);
        EXPECT_TRUE(f.progress.empty());
        break;
      case When::kFromAnotherThreadMidWalk:
        // The evaluation after the request never reached the path.
        EXPECT_EQ(path->evaluations, kMidWalk);
        EXPECT_TRUE(f.progress.empty());
        break;
      case When::kAtFirstProgress:
        EXPECT_EQ(f.progress.size(), 1u);
        break;
      case When::kNever:
        // An uninterrupted walk passes 40 evaluations, which shows that the mid-walk case really
        // stopped partway.
        EXPECT_GT(path->evaluations, kMidWalk);
        EXPECT_GT(f.progress.size(), 1u);
        break;
    }
  }
}

}  // namespace
}  // namespace boxwander::minihost
