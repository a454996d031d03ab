/*
 * Turns the preview page's JSON request body into a PreviewState and back. ParseBody makes sure
 * the text is a JSON object. ParseState starts from the declared controls and overrides each
 * control the body names through ApplyJson, which rewrites JSON numbers and keyframe pairs into
 * the option text ApplyText parses, so page values pass the same checks as typed options.
 * StateJson writes the state in the shape ParseState reads, with unkeyed sliders as plain numbers.
 */
#include "cli/preview/preview_state.h"

#include "cli/common/cli_error.h"
#include "cli/common/json_error.h"
#include "cli/common/number_text.h"
#include "cli/paths/mask_json.h"
#include "cli/preview/control_bindings.h"

namespace boxwander::cli::preview {
namespace {

// [[frame, value], ...] as the option writes keyframes: VALUE@FRAME,...
std::string KeyframesText(const std::string& option, const nlohmann::json& keys) {
  // Every malformed shape gives the same message, so the page sees one form of error whatever part
  // of the keyframes was wrong.
  const auto fail = [&option] {
    throw CliError(option + ": expected a number or keyframes [[frame, value], ...]");
  };
  if (!keys.is_array() || keys.empty()) {
    fail();
  }
  std::string text;
  for (const nlohmann::json& key : keys) {
    // Each key must be a pair with an integer frame first, while the value may be any number; [[0,
    // 20], [12, 60]] becomes 20@0,60@12 with each value as ShortestText writes it.
    if (!key.is_array() || key.size() != 2 || !key[0].is_number_integer() || !key[1].is_number()) {
      fail();
    }
    // The comma goes before every pair but the first.
    text += (text.empty() ? "" : ",") + ShortestText(key[1].get<double>()) + "@" +
            std::to_string(key[0].get<std::int64_t>());
  }
  return text;
}

// A switch is stored directly as 0 or 1; every other kind goes through ApplyText as option text,
// so ranges and choices are checked there.
void ApplyJson(const Control& control, const nlohmann::json& value, AnimatedControls& c) {
  const std::string option = std::string("--") + control.option;
  switch (control.kind) {
    case ControlKind::kFixed:
    case ControlKind::kInteger:
    case ControlKind::kFloat:
      // A plain number sets a constant value; anything else must be keyframes.
      if (value.is_number()) {
        ApplyText(control, ShortestText(value.get<double>()), c);
        break;
      }
      ApplyText(control, KeyframesText(option, value), c);
      break;
    case ControlKind::kChoice:
    case ControlKind::kColor:
      if (!value.is_string()) {
        throw CliError(option + ": expected a text");
      }
      ApplyText(control, value.get<std::string>(), c);
      break;
    case ControlKind::kSwitch:
      if (!value.is_boolean()) {
        throw CliError(option + ": expected true or false");
      }
      c[control] = std::int32_t{value.get<bool>() ? 1 : 0};
      break;
  }
}

}  // namespace

// The narrowing cast cannot lose anything because only 1, 2 or 4 get past the check.
std::int32_t CheckDownsample(std::int64_t factor) {
  if (factor != 1 && factor != 2 && factor != 4) {
    throw CliError("downsample: expected 1, 2 or 4, found " + std::to_string(factor));
  }
  return static_cast<std::int32_t>(factor);
}

nlohmann::json ParseBody(std::string_view text) {
  nlohmann::json body;
  try {
    // JSON syntax errors are rethrown as CliError, so callers handle a single error type.
    body = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw CliError("request: " + JsonErrorText(e));
  }
  if (!body.is_object()) {
    throw CliError("request: expected a JSON object");
  }
  return body;
}

DisplayView ParseView(std::string_view text) {
  if (text == "srgb") {
    return DisplayView::kSrgb;
  }
  if (text == "raw") {
    return DisplayView::kRaw;
  }
  throw CliError("view: expected \"srgb\" or \"raw\"");
}

PreviewState ParseState(const nlohmann::json& body, const AnimatedControls& declared,
                        const FrameList& frames) {
  PreviewState state;
  // Controls the body leaves out take the declared value, not the value they had in an earlier
  // state.
  state.controls = declared;
  if (const auto controls = body.find("controls"); controls != body.end()) {
    if (!controls->is_object()) {
      throw CliError("controls: expected an object");
    }
    // An unknown key stops the whole parse, so no partly applied state is returned.
    for (const auto& item : controls->items()) {
      const Control* control = FindControl(item.key());
      if (control == nullptr) {
        throw CliError("controls: unknown control '" + item.key() + "'");
      }
      ApplyJson(*control, item.value(), state.controls);
    }
  }
  const auto mask = body.find("mask");
  if (mask == body.end()) {
    throw CliError("mask: missing");
  }
  // The mask is written back to text and handed to the parser a --path file uses, so both accept
  // the same forms.
  state.mask = ParseMaskTrackJson(mask->dump());
  // Without a frame key the first frame of the list is shown.
  state.frame = frames.first();
  if (const auto frame = body.find("frame"); frame != body.end()) {
    // The range is inclusive at both ends: with frames 1-24, 24 passes and 25 fails, and 12.0 is
    // refused because JSON floats are not integers here.
    if (!frame->is_number_integer() || frame->get<std::int64_t>() < frames.first() ||
        frame->get<std::int64_t>() > frames.last()) {
      throw CliError("frame: expected a whole frame of " + std::to_string(frames.first()) + "-" +
                     std::to_string(frames.last()));
    }
    state.frame = static_cast<std::int32_t>(frame->get<std::int64_t>());
  }
  if (const auto factor = body.find("downsample"); factor != body.end()) {
    if (!factor->is_number_integer()) {
      throw CliError("downsample: expected 1, 2 or 4");
    }
    state.downsample = CheckDownsample(factor->get<std::int64_t>());
  }
  if (const auto view = body.find("view"); view != body.end()) {
    if (!view->is_string()) {
      throw CliError("view: expected \"srgb\" or \"raw\"");
    }
    state.view = ParseView(view->get<std::string>());
  }
  return state;
}

// Every control in kControls is written, so the result lists all of them, not only those the page
// sent.
nlohmann::json StateJson(const PreviewState& state) {
  nlohmann::json controls = nlohmann::json::object();
  for (const Control& c : kControls) {
    const Setting& setting = state.controls[c].value();
    switch (c.kind) {
      case ControlKind::kFixed:
      case ControlKind::kInteger:
      case ControlKind::kFloat: {
        const Track& track = std::get<Track>(setting);
        // A slider without keyframes is written as its single value, sampled at frame 0.
        if (!Keyed(track)) {
          controls[c.option] = track.at(0);
          break;
        }
        nlohmann::json keys = nlohmann::json::array();
        for (const Keyframe& key : track.keys()) {
          keys.push_back({key.frame, key.value});
        }
        controls[c.option] = keys;
        break;
      }
      case ControlKind::kSwitch:
        controls[c.option] = std::get<std::int32_t>(setting) != 0;
        break;
      case ControlKind::kChoice:
      case ControlKind::kColor:
        controls[c.option] = SettingText(c, setting);
        break;
    }
  }
  // The mask text is parsed back so it nests as a JSON object rather than as a string.
  return {{"controls", controls},
          {"mask", nlohmann::json::parse(WriteMaskTrackJson(state.mask))},
          {"frame", state.frame},
          {"downsample", state.downsample},
          {"view", state.view == DisplayView::kRaw ? "raw" : "srgb"}};
}

}  // namespace boxwander::cli::preview
