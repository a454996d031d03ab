// boxwander: renders the effect module through our own host, from the command line.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/common/exit_status.h"
#include "cli/controls/controls.h"
#include "cli/demo_command.h"
#include "cli/info_command.h"
#include "cli/preview/preview_command.h"
#include "cli/render_command.h"
#include "cli/validate_command.h"
#include "cli/version_command.h"
#include "minihost/frame_memory.h"

namespace {

using boxwander::cli::Control;
using boxwander::cli::ControlKind;
using boxwander::cli::ControlTexts;

// Shared by render and preview, so both --max-pixels options describe the same limit.
constexpr const char* kMaxPixelsHelp =
    "The most pixels an input picture may declare (default 900000000, 30000 x 30000); "
    "larger files are refused before reading";

// A control's help: what it does, then what the option takes and its default.
std::string ControlHelp(const Control& c, bool keyframes) {
  std::string help = c.meaning;
  switch (c.kind) {
    case ControlKind::kFixed:
    case ControlKind::kInteger:
    case ControlKind::kFloat:
      // c.unit is a C string, and a space goes before it only when it is not empty. A control
      // without a unit therefore runs its range text straight into ", default".
      help += ". " + boxwander::cli::RangeText(c) + (c.unit[0] != '\0' ? " " : "") + c.unit +
              ", default " + c.defaultValue;
      // Both callers pass true, so every numeric control's help also shows the keyframe syntax.
      if (keyframes) {
        help += "; VALUE or VALUE@FRAME[,VALUE@FRAME...]";
      }
      return help;
    case ControlKind::kChoice:
      return help + ". " + c.words + " (in any case), default " + c.defaultValue;
    case ControlKind::kColor:
      return help +
             ". #RRGGBB, #AARRGGBB (alpha first, unlike CSS) or r,g,b[,a] (alpha last), "
             "0..255 each; default " +
             c.defaultValue;
    // A switch is a flag that takes no value, so its help is its meaning alone.
    case ControlKind::kSwitch:
      break;
  }
  return help;
}

// The controls' options, all from the tool's table: a flag for a switch ("true" when
// given), else an option taking the text.
void AddControlOptions(CLI::App* command, ControlTexts& texts, bool keyframes,
                       const std::string& note) {
  for (const Control& c : boxwander::cli::kControls) {
    const std::string name = std::string("--") + c.option;
    // The option writes straight into this control's entry, and the flag callback captures that
    // reference. The entry must therefore stay alive and in place until parsing ends.
    std::string& text = texts[c];
    if (c.kind == ControlKind::kSwitch) {
      // A given switch is recorded as the text "true", in the same text form as every other
      // control's value.
      command
          ->add_flag_callback(
              name, [&text] { text = "true"; }, ControlHelp(c, keyframes) + note)
          ->group(c.group);
    } else {
      command->add_option(name, text, ControlHelp(c, keyframes) + note)->group(c.group);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  boxwander::minihost::KeepFrameMemory();
  CLI::App app{
      "Lays a chain of rectangles along a mask path, through the Boxwander effect module."};
  // With a positive count, CLI11 requires exactly that many subcommands, so exactly one is chosen.
  // This is what lets the dispatch at the end fall through to demo.
  app.require_subcommand(1);
  // --version raises CallForVersion, which the parse handler turns into RunVersion instead of
  // CLI11's own text. That is why the version string here is empty.
  app.set_version_flag("--version", "", "Print the tool's version and the module's, then exit");

  boxwander::cli::RenderArguments r;
  CLI::App* render = app.add_subcommand("render", "Render one frame or a list of frames.");
  // A required positional argument; leaving it out ends as a ParseError before RunRender runs.
  render
      ->add_option("input", r.input,
                   "Input image (PNG, TIFF, JPEG, EXR, ...); ####, @@@@ or %04d in the name "
                   "takes the frame number (an image sequence)")
      ->required();
  render
      ->add_option("-o,--output", r.output,
                   "Output image; ####, @@@@ or %04d in the name takes the frame number")
      ->required();
  render
      ->add_option("--path", r.path,
                   "Mask path: SVG path data, @FILE.svg[#ID:N] (a shape the file draws, its "
                   "subpath N; default the first) or @FILE.json "
                   "({\"v\":...,\"i\":...,\"o\":...,\"c\":...} or {\"keyframes\":[{\"frame\":N,"
                   "\"v\":...},...]}); ####, @@@@ or %04d in FILE takes the frame number")
      ->required();
  render->add_option("--mask-transform", r.maskTransform,
                     "Places the mask: an SVG transform list such as \"translate(40,30) "
                     "scale(2)\", in layer pixels, after the file's own placement");
  render->add_option("--frames", r.frames,
                     "Frames in the order they render: A, A-B, A-BxN (every Nth) and lists "
                     "of them, such as 1001-1100x2,1200 (default 0)");
  render
      ->add_option("--fps", r.fps,
                   "Frames per second of the time the host hands the module (its time scale); "
                   "frames and keyframes count frames, so the pictures are the same at any "
                   "rate (default 24)")
      ->check(CLI::Range(1, 1000));
  render->add_option("--downsample", r.downsample, "Render at 1/N resolution (1, 2, 4, ...)")
      ->check(CLI::Range(1, 256));
  render->add_option("--depth", r.depth,
                     "Sample type of the layer written: 8, 16, half or 32 (float); default: the "
                     "input file's");
  render->add_option("--compression", r.compression,
                     "Compression of the output, OpenImageIO's name with its quality (zip, piz, "
                     "dwaa:45, lzw, ...); default: the input file's");
  render->add_option("--layer", r.layer,
                     "The layer the effect draws on (NAME.R, NAME.G, NAME.B[, NAME.A]); default: "
                     "R, G, B, else the file's first layer");
  render->add_option("--module", r.module, "Effect module (default: beside this tool)");
  // The check rejects zero and negative values at parse time.
  render->add_option("--max-pixels", r.maxPixels, kMaxPixelsHelp)->check(CLI::PositiveNumber);
  render->add_option("--rects-json", r.rectsJson, "Write each frame's chain as JSON");
  render
      ->add_option("--jobs", r.jobs,
                   "Worker processes for several frames (default: the CPUs the tool may run on)")
      ->check(CLI::Range(1, 256));
  render->add_option("--progress", r.progress,
                     "auto (a bar on a terminal, else a line per frame), bar, lines or none");
  // -q sets its own field; the help says it stands for --progress none.
  render->add_flag("-q,--quiet", r.quiet, "No progress (--progress none)");
  render->add_flag("--keep-going", r.keepGoing,
                   "Render every frame that can be, then list those that failed");
  render->add_flag("--check", r.check,
                   "Render nothing: check every input, mask and output of the frames, then say "
                   "so in one line (exit 0), or name the first problem (1: a frame would fail, "
                   "2: the command line cannot run)");
  render->add_flag("-v,--verbose", r.verbose, "Say how the frames are shared among workers");
  // An empty group hides the option from help; only the tool's own worker processes pass it.
  render->add_flag("--worker", r.worker)->group("");  // set for the tool's own workers

  using namespace boxwander::cli;
  // Each control gets one option, in its table's group, after the fixed render options.
  AddControlOptions(render, r.controls, true, "");

  // It stays empty when no module is given; the help says the module beside the tool is used then.
  std::string infoModule;
  CLI::App* info = app.add_subcommand(
      "info", "Show the module's property list and parameters, or the shapes an SVG file draws.");
  info->add_option("module", infoModule,
                   "Effect module (default: beside this tool), or an .svg file to list");

  DemoArguments d;
  CLI::App* demo = app.add_subcommand("demo", "Render the built-in animation and contact sheet.");
  demo->add_option("--out", d.outDir, "Output folder (default out)");
  demo->add_option("--controls", d.controlsDir,
                   "Instead: write DIR/controls.md, every control with pictures in "
                   "DIR/controls/ (the repository's are made with --controls docs)");
  demo->add_option("--module", d.module, "Effect module (default: beside this tool)");
  demo->add_option("--jobs", d.jobs, "Worker processes (default: the CPUs the tool may run on)")
      ->check(CLI::Range(1, 256));
  demo->add_flag("-q,--quiet", d.quiet, "No progress bar");

  namespace pv = boxwander::cli::preview;
  pv::PreviewArguments p;
  CLI::App* preview = app.add_subcommand(
      "preview", "Serve a live page on 127.0.0.1 to shape the mask and tune the controls.");
  preview->add_option("input", p.input, "Input image; ####, @@@@ or %04d takes the frame number")
      ->required();
  // Preview takes only A-B or a single frame, unlike render's lists and steps.
  preview->add_option("--frames", p.frames, "Frames the page moves through: A-B or A (default 0)");
  preview->add_option("--path", p.path,
                      "Mask path to start from, as for render (default: a wave across)");
  preview->add_option("--mask-transform", p.maskTransform, "Places the start mask, as for render");
  // Port 0 is accepted; the help says it stands for a free port.
  preview->add_option("--port", p.port, "Port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(0, 65535));
  // No check is attached here, unlike render's --downsample.
  preview->add_option("--downsample", p.downsample, "Start at 1/N resolution: 1, 2 or 4");
  preview->add_option("--fps", p.fps, "Frame rate of the play button (default 24)")
      ->check(CLI::Range(1, 1000));
  preview
      ->add_option("--render-deadline", p.renderDeadline,
                   "Seconds a render may take before it is stopped (default 5)")
      ->check(CLI::Range(0.1, 3600.0));
  preview->add_option("--depth", p.depth, "8, 16 or 32 (float); default: the input file's");
  preview->add_option("--module", p.module, "Effect module (default: beside this tool)");
  // The same limit and help as render's --max-pixels.
  preview->add_option("--max-pixels", p.maxPixels, kMaxPixelsHelp)->check(CLI::PositiveNumber);
  AddControlOptions(preview, p.controls, true, "");

  boxwander::validate::ValidateArguments v;
  CLI::App* validate =
      app.add_subcommand("validate",
                         "Check the module as a host would: lifecycle, failing host operations, "
                         "controls at their limits, buffers, threads.");
  // Validate's options are added by its own module into the same arguments object v.
  boxwander::validate::AddValidateOptions(*validate, v);

  // CLI11 signals help and version as exceptions derived from ParseError. Those catches must come
  // before the ParseError one, or help would be printed as an error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help text and returns CLI11's exit code for it.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion&) {
    return RunVersion();
  } catch (const CLI::ParseError& e) {
    // One line, as every other error of the tool.
    std::fprintf(stderr, "boxwander: %s\n", e.what());
    // Every parse failure, such as an unknown option or an out-of-range value, exits with the
    // cannot-run status.
    return boxwander::cli::kExitCannotRun;
  }
  // A subcommand tests true when it was given on the command line. Since exactly one is required,
  // the checks are mutually exclusive.
  if (*render)
    return RunRender(r);
  if (*info)
    return RunInfo(infoModule);
  if (*preview)
    return pv::RunPreview(p);
  if (*validate)
    return RunValidateCommand(v);
  // Only demo can remain here.
  return RunDemo(d);
}
