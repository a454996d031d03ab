#include "cli/preview/preview_state.h"

#include "cli/common/cli_error.h"
#include "cli/common/json_error.h"
#include "cli/common/number_text.h"
#include "cli/paths/mask_json.h"
#include "cli/preview/control_bindings.h"

namespace boxwander::cli::preview {
namespace {

void ApplyJson(const Control& control, const nlohmann::json& value, AnimatedControls& c) {
  const std::string option = std::string("--") + control.option;
  switch (control.kind) {
    case ControlKind::kFixed:
    case ControlKind::kInteger:
    case ControlKind::kFloat:
      if (!value.is_number()) {
        throw CliError(option + ": expected a number");
      }
      ApplyText(control, ShortestText(value.get<double>()), c);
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

std::int32_t CheckDownsample(std::int64_t factor) {
  if (factor != 1 && factor != 2 && factor != 4) {
    throw CliError("downsample: expected 1, 2 or 4, found " + std::to_string(factor));
  }
  return static_cast<std::int32_t>(factor);
}

nlohmann::json ParseBody(std::string_view text) {
  nlohmann::json body;
  try {
    body = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw CliError("request: " + JsonErrorText(e));
  }
  if (!body.is_object()) {
    throw CliError("request: expected a JSON object");
  }
  return body;
}

PreviewState ParseState(const nlohmann::json& body, const AnimatedControls& declared) {
  PreviewState state;
  state.controls = declared;
  if (const auto controls = body.find("controls"); controls != body.end()) {
    if (!controls->is_object()) {
      throw CliError("controls: expected an object");
    }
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
  state.mask = ParseMaskJson(mask->dump());
  if (const auto factor = body.find("downsample"); factor != body.end()) {
    if (!factor->is_number_integer()) {
      throw CliError("downsample: expected 1, 2 or 4");
    }
    state.downsample = CheckDownsample(factor->get<std::int64_t>());
  }
  return state;
}

nlohmann::json StateJson(const PreviewState& state) {
  nlohmann::json controls = nlohmann::json::object();
  for (const Control& c : kControls) {
    const Setting& setting = state.controls[c].value();
    switch (c.kind) {
      case ControlKind::kFixed:
      case ControlKind::kInteger:
      case ControlKind::kFloat:
        controls[c.option] = std::get<Track>(setting).at(0);
        break;
      case ControlKind::kSwitch:
        controls[c.option] = std::get<std::int32_t>(setting) != 0;
        break;
      case ControlKind::kChoice:
      case ControlKind::kColor:
        controls[c.option] = SettingText(c, setting);
        break;
    }
  }
  return {{"controls", controls},
          {"mask", nlohmann::json::parse(WriteMaskJson(state.mask))},
          {"downsample", state.downsample}};
}

}  // namespace boxwander::cli::preview
