// The tool's table of controls, which it needs before any module is loaded (the help and
// the checks while parsing), held against the parameters the module declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "cli/controls/controls.h"
#include "minihost/control_value.h"
#include "minihost/host.h"

namespace boxwander::cli {
namespace {

using minihost::Host;

// The declared parameter of that name, or null.
const PF_ParamDef* Declared(Host& host, const std::string& name) {
  const auto& params = host.params();
  // Parameters are searched by name over indices 1 through count inclusive; the first match wins.
  for (PF_ParamIndex i = 1; i <= params.count(); ++i) {
    if (params.def(i).name == name) {
      return &params.def(i);
    }
  }
  return nullptr;
}

// The option word for a popup entry: "Discrete 1" -> "discrete1".
std::string Word(const std::string& entry) {
  // Dropping spaces and lowering letters turns a host entry name into the word ParseSetting
  // accepts.
  std::string word;
  for (const char c : entry) {
    if (c != ' ') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return word;
}

class DeclaredControls : public testing::Test {
 protected:
  void SetUp() override {
    // The module declares its parameters only after global setup and then params setup, in that
    // order; an ASSERT here stops the test before it reads them.
    ASSERT_EQ(host_.globalSetup().err, PF_Err_NONE);
    ASSERT_EQ(host_.paramsSetup().err, PF_Err_NONE);
  }
  Host host_{BOXWANDER_MODULE_PATH};
};

TEST_F(DeclaredControls, NumericControlsHaveTheDeclaredTypeAndValidRange) {
  for (const Control& control : kControls) {
    if (!IsSlider(control.kind)) {
      continue;
    }
    SCOPED_TRACE(control.name);
    const PF_ParamDef* def = Declared(host_, control.name);
    ASSERT_NE(def, nullptr);
    double min = 0;
    double max = 0;
    std::int16_t display = PF_ValueDisplayFlag_NONE;
    // Fixed sliders store 16.16 values, hence the division by 65536. Integer sliders set no
    // display flag, so display stays NONE and a "%" unit on such a row fails the check below.
    switch (control.kind) {
      case ControlKind::kFixed:
        ASSERT_EQ(def->param_type, PF_Param_FIX_SLIDER);
        min = def->u.fd.valid_min / 65536.0;
        max = def->u.fd.valid_max / 65536.0;
        display = def->u.fd.display_flags;
        break;
      case ControlKind::kInteger:
        ASSERT_EQ(def->param_type, PF_Param_SLIDER);
        min = def->u.sd.valid_min;
        max = def->u.sd.valid_max;
        break;
      default:
        ASSERT_EQ(def->param_type, PF_Param_FLOAT_SLIDER);
        min = def->u.fs_d.valid_min;
        max = def->u.fs_d.valid_max;
        display = def->u.fs_d.display_flags;
        break;
    }
    EXPECT_EQ(control.min, min);
    EXPECT_EQ(control.max, max);
    EXPECT_EQ(std::string(control.unit) == "%", (display & PF_ValueDisplayFlag_PERCENT) != 0);
  }
}

TEST_F(DeclaredControls, ChoiceWordsNameTheDeclaredEntriesInOrder) {
  for (const Control& control : kControls) {
    if (control.kind != ControlKind::kChoice) {
      continue;
    }
    SCOPED_TRACE(control.name);
    const PF_ParamDef* def = Declared(host_, control.name);
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->param_type, PF_Param_POPUP);
    std::string entries = def->u.pd.namesptr;
    std::int32_t value = 0;
    // The loop runs while start <= size so the entry after the last bar is read. For "A|B|C" the
    // bars fall at 1 and 3, then find returns npos, which is clamped to 5, giving values 1, 2, 3.
    for (std::size_t start = 0; start <= entries.size();) {
      const std::size_t bar = std::min(entries.find('|', start), entries.size());
      ++value;
      EXPECT_EQ(
          std::get<std::int32_t>(ParseSetting(control, Word(entries.substr(start, bar - start)))),
          value);
      start = bar + 1;
    }
    // The number of entries read must equal the declared number of choices.
    EXPECT_EQ(value, def->u.pd.num_choices);
  }
}

// Every parameter but the mask's Path has its row, of the type its kind needs, and the
// row's default, read as its option reads it, is what the module declares.
TEST_F(DeclaredControls, EveryParameterHasARowWithTheDeclaredDefault) {
  // One more parameter than rows: the mask's Path has no row.
  ASSERT_EQ(host_.params().count(), static_cast<std::int32_t>(kControlCount) + 1);
  for (const Control& control : kControls) {
    SCOPED_TRACE(control.name);
    const PF_ParamDef* def = Declared(host_, control.name);
    ASSERT_NE(def, nullptr);
    AnimatedControls given;
    // The default text is parsed as a user's option would be, and HostValueOf then gives the value
    // in the host's representation.
    given[control] = ParseSetting(control, control.defaultValue);
    const minihost::ParamValue value = minihost::HostValueOf(given.at(0), control.field);
    const PF_ParamDefUnion& u = def->u;
    switch (control.kind) {
      case ControlKind::kFixed:
        ASSERT_EQ(def->param_type, PF_Param_FIX_SLIDER);
        EXPECT_EQ(std::get<std::int32_t>(value), u.fd.dephault);
        break;
      case ControlKind::kInteger:
        ASSERT_EQ(def->param_type, PF_Param_SLIDER);
        EXPECT_EQ(std::get<std::int32_t>(value), u.sd.dephault);
        break;
      case ControlKind::kFloat:
        ASSERT_EQ(def->param_type, PF_Param_FLOAT_SLIDER);
        // The declared float default is widened to double before the exact comparison.
        EXPECT_EQ(std::get<double>(value), static_cast<double>(u.fs_d.dephault));
        break;
      case ControlKind::kChoice:
        ASSERT_EQ(def->param_type, PF_Param_POPUP);
        EXPECT_EQ(std::get<std::int32_t>(value), u.pd.dephault);
        break;
      case ControlKind::kColor: {
        ASSERT_EQ(def->param_type, PF_Param_COLOR);
        const PF_Pixel color = std::get<PF_Pixel>(value);
        EXPECT_EQ((Pixel8{color.alpha, color.red, color.green, color.blue}),
                  (Pixel8{u.cd.dephault.alpha, u.cd.dephault.red, u.cd.dephault.green,
                          u.cd.dephault.blue}));
        break;
      }
      case ControlKind::kSwitch:
        ASSERT_EQ(def->param_type, PF_Param_CHECKBOX);
        EXPECT_EQ(std::get<std::int32_t>(value), u.bd.dephault);
        break;
    }
    // And back: the declared default reads as the row's text.
    EXPECT_EQ(SettingText(control, SettingOf(control, given.at(0))), control.defaultValue);
  }
}

}  // namespace
}  // namespace boxwander::cli
