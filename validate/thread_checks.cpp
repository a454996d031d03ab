// The compositing host calls the entry from its own threads: instances rendering at once,
// and an instance rendered from a thread other than the one that set it up, give the same
// pictures as one thread does.
#include <exception>
#include <latch>
#include <optional>
#include <thread>

#include "validate/check.h"
#include "validate/check_host.h"

namespace boxwander::validate {
namespace {

using minihost::Frame;

// Large enough that the instances' renders overlap in time.
constexpr std::int32_t kWidth = 321;
constexpr std::int32_t kHeight = 181;

// One frame an instance renders: its depth and the controls that make it its own.
struct PlannedFrame {
  std::string name;
  PixelFormat format;
  ControlValues controls;
};

PlannedFrame Planned(int instance, int frame) {
  ControlValues c = DrawingControls();
  c.seed = instance * 7 + frame;
  c.time_fixed = (1 + (14 + 11 * frame + 7 * instance) % 99) << 16;
  c.max_width = 8 + 3 * instance;
  c.mode = 1 + (instance + frame) % 3;
  const PixelFormat format = kAllDepths[(instance + frame) % 3];
  return {"instance " + std::to_string(instance + 1) + ", frame " + std::to_string(frame + 1) +
              ", " + DepthName(format),
          format, c};
}

// What a render gave, kept to compare: the result and the picture.
struct Rendered {
  PF_Err err = PF_Err_NONE;
  World output;
};

Rendered RenderPlanned(Host& host, const PlannedFrame& planned) {
  host.paths().set(kMaskId, TestPath(kWidth, kHeight));
  SetControls(host, planned.controls);
  const Frame f = host.render(TestPicture(planned.format, kWidth, kHeight, 0));
  return {f.err, f.output};
}

void Compare(Findings& findings, const std::string& where, const Rendered& one,
             const Rendered& other) {
  if (one.err != other.err) {
    findings.fail(where, "result " + std::to_string(one.err) + " as on one thread",
                  "it returned " + std::to_string(other.err));
  } else if (const auto diff = minihost::FirstDifference(one.output, other.output)) {
    findings.fail(where, "the picture one thread renders", "it differs: " + *diff);
  }
}

// Runs body on a thread of its own; what it throws comes back as text, never out of the
// thread.
std::optional<std::string> OnOwnThread(const std::function<void()>& body) {
  std::optional<std::string> error;
  std::thread t([&] {
    try {
      body();
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "an exception of unknown type";
    }
  });
  t.join();
  return error;
}

// Every host loads the same module file, which the system loads once: the instances share
// whatever global state the module keeps, as they do in the compositing host.
void InstancesInParallel(CheckContext& ctx) {
  const int instances = ctx.level() < 7 ? 4 : 8;
  const int frames = ctx.level() < 7 ? 3 : 6;
  Findings findings(ctx);
  // One thread renders every frame; its host keeps the module loaded meanwhile.
  WithReadyHost(ctx, [&](Host& alone) {
    std::vector<std::vector<Rendered>> expected(static_cast<std::size_t>(instances));
    for (int i = 0; i < instances; ++i) {
      for (int k = 0; k < frames; ++k) {
        expected[static_cast<std::size_t>(i)].push_back(RenderPlanned(alone, Planned(i, k)));
      }
    }
    std::vector<std::vector<Rendered>> got(static_cast<std::size_t>(instances));
    std::vector<std::optional<std::string>> errors(static_cast<std::size_t>(instances));
    std::latch start(instances);
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i) {
      threads.emplace_back([&, i] {
        const auto slot = static_cast<std::size_t>(i);
        bool arrived = false;
        try {
          // Each thread loads and sets up its own instance, then all render at once.
          const std::unique_ptr<Host> host = ReadyHost(ctx.modulePath());
          arrived = true;
          start.arrive_and_wait();
          for (int k = 0; k < frames; ++k) {
            got[slot].push_back(RenderPlanned(*host, Planned(i, k)));
          }
        } catch (const std::exception& e) {
          errors[slot] = e.what();
        } catch (...) {
          errors[slot] = "an exception of unknown type";
        }
        if (!arrived) {
          start.count_down();  // the others must not wait for an instance that never came
        }
      });
    }
    for (std::thread& t : threads) {
      t.join();
    }
    for (std::size_t i = 0; i < errors.size(); ++i) {
      if (errors[i]) {
        findings.fail("instance " + std::to_string(i + 1), "its frames rendered", *errors[i]);
        continue;
      }
      for (std::size_t k = 0; k < got[i].size(); ++k) {
        Compare(findings, Planned(static_cast<int>(i), static_cast<int>(k)).name, expected[i][k],
                got[i][k]);
      }
    }
    ctx.note(std::to_string(instances) + " instances on their own threads, " +
             std::to_string(frames) + " frames each");
  });
}

void OtherThread(CheckContext& ctx) {
  Findings findings(ctx);
  WithReadyHost(ctx, [&](Host& here) {
    for (int k = 0; k < 3; ++k) {
      const PlannedFrame planned = Planned(1, k);
      const Rendered expected = RenderPlanned(here, planned);
      // Set up on this thread, rendered on two others in turn.
      const std::unique_ptr<Host> moved = ReadyHost(ctx.modulePath());
      for (const char* which : {"a second thread", "a third thread"}) {
        Rendered got;
        if (const auto error = OnOwnThread([&] { got = RenderPlanned(*moved, planned); })) {
          findings.fail(planned.name + ", on " + which, "the frame rendered", *error);
        } else {
          Compare(findings, planned.name + ", rendered on " + which, expected, got);
        }
      }
    }
  });
}

}  // namespace

std::vector<Check> ThreadChecks() {
  return {
      {"threads-instances-parallel",
       "Several instances, each set up on its own thread, rendering different frames at once "
       "give the same results and pictures as one thread rendering them in turn.",
       3, 60, InstancesInParallel},
      {"threads-other-thread",
       "An instance set up on one thread and rendered on others gives the same result and "
       "picture as on the thread that set it up.",
       3, 30, OtherThread},
  };
}

}  // namespace boxwander::validate
