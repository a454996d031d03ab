/*
 * Runs the demo command. It either writes the controls page, after loading the module once so that
 * a bad module is caught first, or writes the demo picture, renders it through RunRender as a
 * 48-frame animation with Time keyframed from 0 to 100 %, and builds a four-across contact sheet
 * from eight of the rendered frames read back from disk.
 */
#include "cli/demo_command.h"

#include <cstdio>
#include <filesystem>

#include "cli/common/cli_error.h"
#include "cli/common/exit_status.h"
#include "cli/contact_sheet.h"
#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "cli/controls_page.h"
#include "cli/demo_picture.h"
#include "cli/demo_scene.h"
#include "cli/io/image_io.h"
#include "cli/module_session.h"
#include "cli/render_command.h"

namespace boxwander::cli {
namespace {

constexpr std::int32_t kFrames = 48;

}  // namespace

int RunDemo(const DemoArguments& d) {
  if (!d.controlsDir.empty()) {
    try {
      // A module that cannot be loaded is refused before any picture is made.
      OpenModule(FindModule(d.module));
    } catch (const CliError& e) {
      std::fprintf(stderr, "boxwander: %s\n", e.what());
      // A module that cannot be opened is reported as cannot-run; a failure while making the page
      // gives the failed status.
      return kExitCannotRun;
    }
    try {
      WriteControlsPage(d.controlsDir, d.module);
    } catch (const CliError& e) {
      std::fprintf(stderr, "boxwander: %s\n", e.what());
      return kExitFailed;
    }
    if (!d.quiet)
      std::printf("wrote %s/controls.md and its pictures\n", d.controlsDir.c_str());
    return 0;
  }
  // An empty output folder means the current folder.
  const std::string dir = d.outDir.empty() ? "." : d.outDir;
  RenderArguments a;
  a.input = dir + "/demo-input.png";
  // Each frame's file name is made from this pattern by FrameFileName; the contact sheet reads
  // frames back through the same pattern.
  a.output = dir + "/demo.####.png";
  a.path = kDemoPath;
  a.module = d.module;
  a.frames = "0-" + std::to_string(kFrames - 1);
  a.controls = DemoControls();
  // Keyframes: Time 0 at frame 0 to 100 at frame 47, so the last frame is empty again.
  a.controls[ControlOf(&ControlValues::time_fixed)] = "0@0,100@" + std::to_string(kFrames - 1);
  a.jobs = d.jobs;
  a.quiet = d.quiet;
  try {
    WriteImage(a.input, DemoPicture());
  } catch (const CliError& e) {
    // Nothing rendered: the output folder cannot be used.
    std::fprintf(stderr, "boxwander: %s\n", e.what());
    return kExitCannotRun;
  }
  // Any render failure returns RunRender's own status, and no contact sheet is made.
  if (const int status = RunRender(a); status != 0) {
    return status;
  }
  try {
    std::vector<Image> frames;
    for (std::int32_t k = 0; k < 8; ++k) {
      // Frames 3, 9, ... 45: the chain growing, standing and going again.
      frames.push_back(ReadImage(FrameFileName(a.output, 3 + 6 * k), PixelFormat::k8));
    }
    const std::string sheet = dir + "/contact-sheet.png";
    // Eight frames four across: two rows.
    WriteImage(sheet, ContactSheet(frames, 4));
    if (!d.quiet) {
      std::printf("wrote %d frames as %s and the contact sheet %s\n", kFrames, a.output.c_str(),
                  sheet.c_str());
    }
  } catch (const CliError& e) {
    std::fprintf(stderr, "boxwander: %s\n", e.what());
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace boxwander::cli
