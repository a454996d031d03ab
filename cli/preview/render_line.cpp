/*
 * Builds the shell text of a boxwander render command that reproduces a preview state. Options are
 * appended in a fixed order, and only those that differ from what the render command would assume
 * anyway are written: controls equal to the declared values, 24 fps, downsample 1 and an empty
 * depth or module are left out.
 */
#include "cli/preview/render_line.h"

#include "cli/paths/mask_json.h"
#include "cli/paths/path_data_writer.h"
#include "cli/preview/control_bindings.h"

namespace boxwander::cli::preview {

std::string ShellQuote(const std::string& argument) {
  // Bare only when the argument is non-empty and every character is in the plain set; a leading #
  // is quoted as well because a shell would read it as a comment.
  const bool bare = !argument.empty() && argument.find_first_not_of(
                                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "0123456789@%+=:,./_-#") == std::string::npos;
  if (bare && argument.front() != '#') {
    return argument;
  }
  std::string quoted = "'";
  for (const char c : argument) {
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

RenderLine RenderCommandLine(const PreviewState& state, const CommandContext& context,
                             const std::string& output, const AnimatedControls& declared) {
  RenderLine line;
  std::string& t = line.text;
  t = "boxwander render " + ShellQuote(context.input) + " -o " + ShellQuote(output);
  // Comparing the serialised JSON reuses the user's --path text only while the mask is exactly
  // what that path gave.
  if (!context.path.empty() && WriteMaskTrackJson(state.mask) == context.pathMask) {
    t += " --path " + ShellQuote(context.path);
  } else {
    // Animated masks, and shapes ExactPathData cannot write exactly, fall back to @mask.json,
    // which the caller must save when needsMaskFile is set.
    const auto data =
        state.mask.animated() ? std::nullopt : ExactPathData(state.mask.keys().front().shape);
    line.needsMaskFile = !data;
    t += " --path " + ShellQuote(data ? *data : std::string("@") + kMaskFile);
  }
  // A single frame 0 is left out; any other frame list is written.
  if (context.frames.count() > 1 || context.frames.first() != 0) {
    t += " --frames " + context.frames.text();
  }
  for (const Control& c : kControls) {
    const std::string value = TextOf(c, state.controls);
    if (value == TextOf(c, declared)) {
      continue;
    }
    if (c.kind == ControlKind::kSwitch) {
      t += std::string(" --") + c.option;
    } else if (value.front() == '-') {
      t += " " + ShellQuote(std::string("--") + c.option + "=" + value);
    } else {
      t += std::string(" --") + c.option + " " + ShellQuote(value);
    }
  }
  if (context.fps != 24) {
    t += " --fps " + std::to_string(context.fps);
  }
  if (state.downsample != 1) {
    t += " --downsample " + std::to_string(state.downsample);
  }
  if (!context.depth.empty()) {
    t += " --depth " + ShellQuote(context.depth);
  }
  if (!context.module.empty()) {
    t += " --module " + ShellQuote(context.module);
  }
  return line;
}

std::string CommandOutput(const CommandContext& context) {
  return context.frames.count() > 1 ? "preview.####.png" : "preview.png";
}

}  // namespace boxwander::cli::preview
