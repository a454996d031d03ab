#include "cli/demo_scene.h"

namespace boxwander::cli {

ControlTexts DemoControls() {
  // By the values they set, so that the table alone names their options.
  ControlTexts c;
  c[ControlOf(&ControlValues::time_fixed)] = "50";
  c[ControlOf(&ControlValues::max_width)] = "36";
  c[ControlOf(&ControlValues::min_width_fixed)] = "20";
  c[ControlOf(&ControlValues::wh_variance_fixed)] = "40";
  c[ControlOf(&ControlValues::edge_thickness)] = "3";
  c[ControlOf(&ControlValues::edge_brightness)] = "0.3";
  c[ControlOf(&ControlValues::seed)] = "7";
  c[ControlOf(&ControlValues::on_original)] = "true";
  return c;
}

}  // namespace boxwander::cli
