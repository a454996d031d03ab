// Odd buffers as a host may hand them over: one pixel, odd widths, padded rows, an output
// wider than the input, a request smaller than the layer. The module writes nothing outside
// the request, leaves its input alone, and renders them all.
#include <random>

#include "validate/check.h"
#include "validate/check_host.h"
#include "validate/pixel_judges.h"

namespace boxwander::validate {
namespace {

using minihost::Frame;

// The layer the mask is drawn over, and the rectangle of it the host asks for (from its top
// left corner, as the host hands the effect the input under its request). The output world
// is the request, extraColumns wider and extraRows taller: what lies right of and below the
// request there is the host's. An output of another height than the input is refused by
// the module (mismatched buffers), so it only shows whether anything was written all the
// same.
struct BufferScene {
  std::string name;
  std::int32_t layerWidth, layerHeight;
  std::int32_t width, height;  // the request, and the input the host hands over
  // Row padding in whole pixels: a host's rows hold whole pixels.
  std::int32_t inputPadding, outputPadding, extraColumns;
  std::int32_t extraRows = 0;
};

std::int32_t Padding(std::mt19937_64& random) {
  return static_cast<std::int32_t>(random() % 5);
}

std::vector<BufferScene> Scenes(int level, std::mt19937_64& random) {
  std::vector<BufferScene> scenes = {
      {"1 x 1", 1, 1, 1, 1, 0, 1, 0},
      {"1 x 1, padded rows", 1, 1, 1, 1, 2, 3, 0},
      {"odd width 37 x 23", 37, 23, 37, 23, 0, 1, 0},
      {"one column 1 x 29", 1, 29, 1, 29, 0, 1, 0},
      {"one row 41 x 1", 41, 1, 41, 1, 0, 1, 0},
      {"padded rows 37 x 23", 37, 23, 37, 23, 3, 5, 0},
      {"output wider than the input 37 x 23", 37, 23, 37, 23, 1, 2, 6},
      {"request 31 x 19 of a 75 x 47 layer", 75, 47, 31, 19, 0, 1, 0},
      {"request 31 x 19 of a 75 x 47 layer, output wider", 75, 47, 31, 19, 3, 1, 3},
      {"output taller than the input 37 x 23", 37, 23, 37, 23, 0, 1, 0, 2},
      {"output wider and taller than the input 37 x 23", 37, 23, 37, 23, 1, 0, 2, 1},
  };
  // Seeded sizes at the thorough levels.
  for (int i = 0; i < 2 * (level - 4); ++i) {
    const auto w = static_cast<std::int32_t>(1 + random() % 64);
    const auto h = static_cast<std::int32_t>(1 + random() % 64);
    const auto cropped = static_cast<std::int32_t>(random() % 2);
    const std::int32_t width = cropped != 0 ? 1 + w / 2 : w;
    const std::int32_t height = cropped != 0 ? 1 + h / 2 : h;
    const auto extra = static_cast<std::int32_t>(random() % 4);
    scenes.push_back({"seeded " + std::to_string(width) + " x " + std::to_string(height) + " of " +
                          std::to_string(w) + " x " + std::to_string(h),
                      w, h, std::min(width, w), std::min(height, h), Padding(random),
                      Padding(random), extra});
  }
  return scenes;
}

// What one render of a scene handed back: the output world before and after, and the frame.
struct SceneRender {
  std::string where;
  const BufferScene& scene;
  const World& outputBefore;
  const Frame& frame;
};

// Renders every scene in every depth, On Original on and off. The clear of On Original off
// is the host's fill of the whole output world, so it runs only where the output is the
// request.
void RenderScenes(CheckContext& ctx, const std::function<void(const SceneRender&)>& judge) {
  WithReadyHost(ctx, [&](Host& host) {
    std::mt19937_64 random(ctx.seed());
    int renders = 0;
    for (const BufferScene& s : Scenes(ctx.level(), random)) {
      host.paths().set(kMaskId, TestPath(s.layerWidth, s.layerHeight));
      for (const PixelFormat format : kAllDepths) {
        const std::int32_t pixel = BytesPerPixel(format);
        const World input = TestPicture(format, s.width, s.height, s.inputPadding * pixel);
        const World before = MarkedWorld(format, s.width + s.extraColumns, s.height + s.extraRows,
                                         s.outputPadding * pixel);
        for (const std::int32_t onOriginal : {1, 0}) {
          if (onOriginal == 0 && (s.extraColumns != 0 || s.extraRows != 0)) {
            continue;
          }
          ControlValues controls = DrawingControls();
          controls.max_width = 6;  // small rectangles: a chain even on the small pictures
          controls.on_original = onOriginal;
          SetControls(host, controls);
          minihost::RenderOptions options;
          options.request = PF_LRect{0, 0, s.width, s.height};
          options.output = before;
          const Frame f = host.render(input, options);
          ++renders;
          judge({s.name + ", " + DepthName(format) +
                     (onOriginal != 0 ? ", On Original" : ", on transparent black"),
                 s, before, f});
        }
      }
    }
    ctx.note(std::to_string(renders) + " renders of odd buffers");
  });
}

void OutsideRequestUntouched(CheckContext& ctx) {
  Findings findings(ctx);
  RenderScenes(ctx, [&](const SceneRender& r) {
    const PF_LRect request{0, 0, r.scene.width, r.scene.height};
    if (const auto write = FirstWriteOutside(r.outputBefore, r.frame.output, request)) {
      findings.fail(r.where, "nothing written outside the output request", *write);
    }
  });
}

void InputUnchanged(CheckContext& ctx) {
  Findings findings(ctx);
  RenderScenes(ctx, [&](const SceneRender& r) {
    if (r.frame.inputWritten) {
      findings.fail(r.where, "the input left as the host handed it over", *r.frame.inputWritten);
    }
  });
}

void OddSizesRender(CheckContext& ctx) {
  Findings findings(ctx);
  RenderScenes(ctx, [&](const SceneRender& r) {
    if (r.scene.extraRows == 0 && r.frame.err != PF_Err_NONE) {
      findings.fail(r.where, "the render to succeed (0)",
                    "it returned " + std::to_string(r.frame.err));
    }
  });
}

}  // namespace

std::vector<Check> BufferChecks() {
  return {
      {"buffers-outside-request-untouched",
       "No byte of the output world outside the output request is written: not the pixels "
       "beside it, not the row padding, not the guard bytes around the buffer.",
       1, 30, OutsideRequestUntouched},
      {"buffers-input-unchanged",
       "The input world's pixels, padding and guard bytes are the same after the render as "
       "before.",
       1, 30, InputUnchanged},
      {"buffers-odd-sizes",
       "Renders of 1 x 1 pictures, odd widths, single rows and columns, padded rows, an output "
       "wider than the input and a request smaller than the layer succeed in every depth.",
       1, 30, OddSizesRender},
  };
}

}  // namespace boxwander::validate
