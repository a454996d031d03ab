/*
 * Generates the controls reference page, a Markdown file with one contact-sheet picture per
 * control, each picture rendered through the effect module. WriteControlsPage walks the control
 * table in order and finds the written Entry for each control. It renders the demo scene once per
 * listed value, and once per Time column for an entry with times, through a single TileRenderer.
 * It refuses a strip in which two values render alike, then writes the sheet and adds the section.
 * Introduction and PathSection open the page, and the whole text reaches disk only at the end.
 */
#include "cli/controls_page.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/common/whole_file.h"
#include "cli/contact_sheet.h"
#include "cli/demo_picture.h"
#include "cli/demo_scene.h"
#include "cli/io/image_io.h"
#include "cli/module_session.h"
#include "cli/paths/animated_mask.h"

namespace boxwander::cli {
namespace {

// Another control set for one strip only, where the control shown needs it to be seen.
struct Also {
  // The control to set, matched against each table control's field.
  ControlField field;
  // Option text, parsed like a command-line value before the shown control's own value is set.
  const char* value;
};

// What the page says of one control and the values its strip shows.
struct Entry {
  // Matched against Control::field to find the table control this entry describes.
  ControlField field;
  const char* unit;  // in words, for the page: "layer pixels"; empty to use the table's
  // Option texts, one strip tile (or one row, with times) each; their order is the order on the
  // sheet and in the caption.
  std::vector<const char*> values;
  const char* text;  // Markdown, one paragraph
  // Applied to every tile of this strip only; each value starts again from a fresh copy of the
  // scene.
  std::vector<Also> also = {};
  // Option texts for Time; empty means a single column at the scene's own Time.
  std::vector<const char*> times = {};  // when given: one row per value, one column per Time
};

// Page order comes from kControls, not from this list. Every table control needs an entry here, or
// WriteControlsPage throws when it reaches that control.
std::vector<Entry> Entries() {
  return {
      {.field = &ControlValues::mode,
       .unit = "",
       .values = {"continuous", "discrete1", "discrete2"},
       .text =
           "How Time measures the chain while it grows and goes. **continuous** and **discrete1** "
           "measure by width: at Time 25 % half of the chain's total width is shown, so wide "
           "rectangles take longer to appear than narrow ones. **continuous** draws the "
           "rectangle at the boundary in part, growing out of the point of the path where it "
           "was placed (and, while the chain goes, shrinking toward the next rectangle), so the "
           "chain flows; **discrete1** draws it whole, so rectangles pop in one by one. "
           "**discrete2** counts rectangles instead of width: each one takes the same time, "
           "whatever its size. At Time 0, 50 and 100 % the three modes are the same (nothing, "
           "the whole chain, nothing): on a still at the default Time of 50 % they look alike, "
           "and differ only while Time moves. The option takes the word in any case, or the "
           "name as the host shows it (`--mode \"Discrete 1\"`).",
       .times = {"10", "30", "60", "80"}},
      {.field = &ControlValues::time_fixed,
       .unit = "",
       .values = {"15", "35", "65", "85"},
       .text = "Animates the chain in two halves. From 0 to 50 % the rectangles appear one after "
               "another in the order they were placed along the path; at 50 % the whole chain "
               "stands; from 50 to 100 % they disappear again in the same order, the first "
               "placed going first. At exactly 0 and 100 % nothing is drawn (with On Original "
               "the layer shows unchanged). Keyframe it to animate, for example "
               "`--time 0@0,100@47` over 48 frames; Mode decides how the rectangle at the "
               "boundary appears."},
      {.field = &ControlValues::max_width,
       .unit = "layer pixels",
       .values = {"16", "36", "64", "110"},
       .text = "The width of the widest rectangles, in layer pixels (at a reduced preview "
               "resolution it is scaled with the picture). Each rectangle's width falls at "
               "random between Min Width and about Max Width; its height follows from W/H, so "
               "with W/H below 0 the rectangles stand taller than Max Width. The path is covered "
               "either way: wider rectangles, fewer of them. The host's slider goes to 500; "
               "larger values up to 5000 are typed."},
      {.field = &ControlValues::min_width_fixed,
       .unit = "",
       .values = {"0", "20", "60", "100"},
       .text = "The narrowest width, as a percentage of Max Width: widths fall at random "
               "between the two. At 100 % every rectangle is as wide as Max Width; at 0 % the "
               "narrowest are a few pixels wide, so sizes vary the most."},
      {.field = &ControlValues::wh,
       .unit = "",
       .values = {"-1", "-0.3", "0.3", "1"},
       .text = "The rectangles' shape: width over height, as a power of ten. 0 is square; "
               "positive values make them wide (0.3 twice as wide as tall, 1 ten times); "
               "negative values make them tall (-0.3 twice as tall as wide, -1 ten times). The "
               "width comes from Max Width and Min Width, so W/H sets the height. The pictures "
               "have W/H Variance 0 so that every rectangle shows the value itself. Write a "
               "negative value as `--wh=-0.5`.",
       .also = {{&ControlValues::wh_variance_fixed, "0"}}},
      {.field = &ControlValues::wh_variance_fixed,
       .unit = "",
       .values = {"0", "40", "70", "100"},
       .text = "Varies each rectangle's shape at random around W/H. The amount is a percentage "
               "of a power of ten: at 40 % each rectangle's width over height is W/H's times a "
               "random factor between 10^-0.4 and 10^0.4 (about 0.4 to 2.5); at 100 %, between "
               "a tenth and ten times. At 0 % every rectangle has exactly the shape W/H gives. "
               "Which rectangle gets which shape follows from Seed."},
      {.field = &ControlValues::edge_thickness,
       .unit = "layer pixels",
       .values = {"1", "3", "6", "10"},
       .text = "The width of the edge band, drawn inside each rectangle along its four sides, "
               "in layer pixels (scaled with a reduced preview resolution, never below 1). A "
               "band as wide as half the rectangle fills it. What the band looks like is set "
               "by Edge Mode; with the declared Edge Brightness of 1 it is as bright as the "
               "inside and cannot be seen. The host's slider goes to 10; values up to 100 are "
               "typed."},
      {.field = &ControlValues::edge_mode,
       .unit = "",
       .values = {"brightness", "color"},
       .text = "What colours the edge band. **brightness**: each rectangle's own colour, made "
               "darker or brighter by Edge Brightness, so every band keeps its rectangle's hue. "
               "**color**: one flat Edge Color for every band. The host greys out the control "
               "the mode does not use. The pictures show Edge Color at its declared white."},
      {.field = &ControlValues::edge_brightness,
       .unit = "",
       .values = {"0", "0.5", "1.5", "2"},
       .text = "In Edge Mode brightness, how bright the band is: the rectangle's brightness "
               "(its HSV value) times 2^B - 1. At 1 the band is exactly the inside's colour and "
               "cannot be seen; below 1 it is darker (0.5 about 0.4 times, 0 black), above 1 "
               "brighter (1.5 about 1.8 times, 2 three times), up to full brightness in the "
               "rectangle's hue. The host's slider goes to 2; values up to 10 are typed."},
      {.field = &ControlValues::edge_color,
       .unit = "",
       .values = {"#ffffffff", "#ff101010", "#ffff6020", "#ff2040ff"},
       .text = "The band's colour in Edge Mode color (the pictures set that mode). The option "
               "takes `#RRGGBB`; `#AARRGGBB`, with alpha **first**, unlike CSS's `#RRGGBBAA`; "
               "or `r,g,b[,a]` with alpha last, each 0 to 255. Its alpha is not used: the band "
               "is as opaque as its rectangle.",
       .also = {{&ControlValues::edge_mode, "color"}}},
      {.field = &ControlValues::invert,
       .unit = "",
       .values = {"false", "true"},
       .text = "Exchanges the two colours: the band takes the rectangle's colour and the "
               "inside takes the band's (from Edge Brightness or Edge Color)."},
      {.field = &ControlValues::seed,
       .unit = "",
       .values = {"0", "7", "99", "4242"},
       .text = "Starts the random numbers that choose each rectangle's width and, with W/H "
               "Variance, its shape. The same seed gives the same chain every time, on every "
               "machine; another seed, another chain along the same path. The host's slider "
               "goes to 100; values up to 50000 are typed."},
      {.field = &ControlValues::on_original,
       .unit = "",
       .values = {"false", "true"},
       .text = "On: the chain is drawn over the layer itself. Off (the declared default): over "
               "transparent black, so the output holds only the chain, for compositing over "
               "something else; here the transparent part shows the page's dark ground."},
  };
}

// A switch's value as the page says it.
const char* OnOff(std::string_view value) {
  // Anything but the exact text "true" reads as off.
  return value == "true" ? "on" : "off";
}

std::string UnitOf(const Control& c, const Entry& e) {
  // An empty entry unit defers to the table's unit.
  return e.unit[0] != '\0' ? e.unit : c.unit;
}

// "16, 36, 64 and 110 layer pixels", "off and on", "`brightness` and `color`" (in Markdown;
// plain for a picture's alternative text).
std::string ValueList(const Control& c, const std::string& unit,
                      const std::vector<const char*>& values, bool markdown) {
  // Example: {"16","36","64","110"} with unit "layer pixels" gives "" + "16", ", 36", ", 64", then
  // " and 110" at the last index, plus the unit: "16, 36, 64 and 110 layer pixels".
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string v = values[i];
    // A single value gets no separator; two values get only " and ".
    list += i == 0 ? "" : i + 1 == values.size() ? " and " : ", ";
    if (c.kind == ControlKind::kSwitch)
      list += OnOff(v);
    else if (!IsSlider(c.kind) && markdown)
      list += "`" + v + "`";
    else
      list += v;
  }
  // Only sliders carry the unit; choices and switches are words and take none.
  return IsSlider(c.kind) && !unit.empty() ? list + " " + unit : list;
}

// Builds the line under a control's heading: option, accepted range by kind, and the declared
// default.
std::string RangeLine(const Control& c, const Entry& e) {
  std::string range;
  switch (c.kind) {
    case ControlKind::kFixed:
    case ControlKind::kInteger:
    case ControlKind::kFloat: {
      const std::string unit = UnitOf(c, e);
      range = RangeText(c) + (unit.empty() ? "" : " " + unit) +
              (c.kind == ControlKind::kInteger ? ", whole numbers" : "");
      break;
    }
    case ControlKind::kChoice: {
      // The table's words are separated by '|'. Each bar becomes a closing and an opening
      // backtick, so "a|b" becomes "`a`, `b`".
      std::string words = c.words;
      for (std::size_t bar = words.find('|'); bar != std::string::npos; bar = words.find('|'))
        words.replace(bar, 1, "`, `");
      range = "`" + words + "`, in any case";
      break;
    }
    case ControlKind::kColor:
      range = "`#RRGGBB`, `#AARRGGBB` (alpha first) or `r,g,b[,a]`";
      break;
    case ControlKind::kSwitch:
      range = "a flag: on when given";
      break;
  }
  // A switch's default is shown as on or off; every other kind shows its default text in
  // backticks.
  return "`--" + std::string(c.option) + "` · " + range + " · declared default " +
         (c.kind == ControlKind::kSwitch ? std::string(OnOff(c.defaultValue))
                                         : "`" + std::string(c.defaultValue) + "`");
}

// For 8-bit pictures, which the scene's are.
bool SamePixels(const Image& a, const Image& b) {
  // Sizes are compared first, so memcmp reads the same byte count from both images: four bytes per
  // pixel.
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.pixelCount()) * 4) == 0;
}

// Holds the demo picture and the scene's mask, loaded once, so each of the page's many tiles only
// parses controls and runs the module.
class TileRenderer {
 public:
  explicit TileRenderer(std::string modulePath)
      : modulePath_(std::move(modulePath)),
        picture_(DemoPicture()),
        mask_(LoadAnimatedMask(kDemoPath, FrameList{})) {}

  // The scene with these controls, along the scene's mask or the path data given.
  Image render(const ControlTexts& texts, const char* path = nullptr) const {
    // Empty texts stay unset, so the module's declared value applies to them.
    AnimatedControls controls;
    for (const Control& c : kControls) {
      if (!texts[c].empty())
        controls[c] = ParseSetting(c, texts[c]);
    }
    ModuleSession session(modulePath_, controls,
                          path == nullptr ? mask_ : LoadAnimatedMask(path, FrameList{}), 24);
    std::vector<std::string> warnings;
    Image out = session.render(picture_, 0, 1, warnings);
    // Any host warning fails the page, reporting only the first one.
    if (!warnings.empty())
      throw CliError("host: " + warnings.front());
    return out;
  }

 private:
  std::string modulePath_;
  Image picture_;
  AnimatedMask mask_;
};

// The command that renders the scene as the pictures show it.
std::string SceneCommand(const ControlTexts& scene) {
  // The first continuation line holds only --path; the options start on the next line.
  std::string line = "boxwander render demo-input.png -o chain.png \\\n    --path \"" +
                     std::string(kDemoPath) + "\"";
  line += " \\\n   ";
  // Columns already on the current line: the three spaces of the continuation indent plus the
  // space that starts each word.
  std::size_t width = 4;
  for (const Control& c : kControls) {
    if (scene[c].empty())
      continue;
    const std::string word = c.kind == ControlKind::kSwitch
                                 ? std::string(" --") + c.option
                                 : std::string(" --") + c.option + " " + scene[c];
    // Wraps before a word that would pass 84 columns, but never on a fresh line, so a word longer
    // than that still gets placed.
    if (width > 4 && width + word.size() > 84) {
      line += " \\\n   ";
      width = 4;
    }
    line += word;
    width += word.size();
  }
  return line;
}

// Opens the page with the scene command and each control's declared default, as the host starts
// from it.
std::string Introduction(const ControlTexts& scene) {
  std::string declared;
  for (const Control& c : kControls) {
    // A switch's default is written as on or off, a slider's as its number and unit (with a space
    // only when the unit is not empty), and any other kind's in backticks.
    declared += std::string(declared.empty() ? "" : ", ") + c.name + " " +
                (c.kind == ControlKind::kSwitch ? std::string(OnOff(c.defaultValue))
                 : IsSlider(c.kind) ? std::string(c.defaultValue) + (c.unit[0] ? " " : "") + c.unit
                                    : "`" + std::string(c.defaultValue) + "`");
  }
  return "# Boxwander's controls\n\n"
         "<!-- Made by `boxwander demo --controls docs`; edit cli/controls_page.cpp, not this "
         "file. -->\n\n"
         "What each of the effect's fourteen controls does, with pictures the tool renders "
         "through the effect module. Every picture is the built-in scene: the demo's picture "
         "(320 x 180) and its wave-shaped mask, with every control at the scene's values "
         "except the one shown. `boxwander demo` writes the picture as `demo-input.png`; "
         "this command renders the scene itself:\n\n```sh\n" +
         SceneCommand(scene) +
         "\n```\n\n"
         "A fresh instance in the host starts from the module's declared values, which stored "
         "projects rely on and which are quieter: " +
         declared +
         ". At those values the edge band cannot be seen (Edge Brightness 1 leaves it the "
         "inside's colour) and the chain stands on transparent black.\n\n"
         "Sliders take keyframes (`--time 0@0,100@47`: linear between frames, held outside "
         "them); `boxwander render --help` gives each option with its range, grouped as "
         "here.\n";
}

// The mask, which the host supplies and the tool takes as --path: three shapes.
std::string PathSection(const TileRenderer& renderer, const ControlTexts& scene,
                        const std::string& pictures) {
  // The scene's own path first, then a closed and an open shape, all at the scene's control
  // values.
  const char* const paths[] = {kDemoPath, "M 90 90 A 70 70 0 1 1 230 90 A 70 70 0 1 1 90 90 Z",
                               "M 20 160 L 300 20"};
  std::vector<Image> tiles;
  for (const char* path : paths)
    tiles.push_back(renderer.render(scene, path));
  // Three tiles across, one row.
  WriteImage(pictures + "/path.png", ContactSheet(tiles, 3));
  return "\n## Mask\n\n### Path\n\n"
         "`--path` · SVG path data, `@FILE.svg[#ID:N]` or `@FILE.json` · declared default: no "
         "mask\n\n"
         "The mask the chain walks along: in the host, one of the layer's masks; on the command "
         "line, `--path` with SVG path data, a shape an SVG file draws, or the host's JSON mask "
         "form, each of which can move over time (see Mask paths in the README). The chain "
         "starts at the path's first vertex and follows its direction; a closed path runs on "
         "back to its start. Without a mask nothing is drawn: the output is the layer (On "
         "Original) or transparent black.\n\n"
         "![Path: the scene's wave, a circle and a straight line](controls/path.png)\n\n"
         "*Left to right: the scene's wave (open, ending in a loop), a circle (closed), a "
         "straight line.*\n";
}

}  // namespace

// Steps must stay in this order: folder, renderer, introduction and path section, then one section
// per control.
void WriteControlsPage(const std::string& dir, const std::string& modulePath) {
  namespace fs = std::filesystem;
  const std::string pictures = (fs::path(dir) / "controls").string();
  std::error_code error;
  // create_directories reports no error for a folder that already exists, so the page can be made
  // again in the same place.
  fs::create_directories(pictures, error);
  if (error)
    throw CliError(pictures + ": cannot create the folder: " + error.message());

  const ControlTexts scene = DemoControls();
  const TileRenderer renderer(FindModule(modulePath));
  const std::vector<Entry> entries = Entries();
  std::string page = Introduction(scene) + PathSection(renderer, scene, pictures);
  // Starts empty so that the first control always opens a group heading.
  const char* group = "";
  for (const Control& c : kControls) {
    const Entry* entry = nullptr;
    // Linear search; if two entries name one field, the last one wins.
    for (const Entry& e : entries) {
      if (e.field == c.field)
        entry = &e;
    }
    if (entry == nullptr)
      throw CliError(std::string("controls page: nothing is written about ") + c.name);
    // A heading is added whenever the group text changes. Controls of one group must be adjacent
    // in kControls, or the heading appears twice.
    if (std::strcmp(group, c.group) != 0) {
      group = c.group;
      page += std::string("\n## ") + group + "\n";
    }

    // One row of tiles per value; Mode's rows run over Time.
    const std::vector<const char*> columns =
        entry->times.empty() ? std::vector<const char*>{nullptr} : entry->times;
    const Control& time = ControlOf(&ControlValues::time_fixed);
    std::vector<std::vector<Image>> rows;
    for (const char* value : entry->values) {
      // A fresh copy per value keeps the previous value's Also settings and Time from carrying
      // over.
      ControlTexts texts = scene;
      for (const Also& also : entry->also) {
        for (const Control& other : kControls) {
          if (other.field == also.field)
            texts[other] = also.value;
        }
      }
      // Set after the Also settings, so the shown control's value wins if an Also names the same
      // control.
      texts[c] = value;
      rows.emplace_back();
      for (const char* t : columns) {
        if (t != nullptr)
          texts[time] = t;
        rows.back().push_back(renderer.render(texts));
      }
    }
    // A strip whose values all look alike would teach nothing.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        bool same = true;
        for (std::size_t k = 0; k < columns.size(); ++k)
          same = same && SamePixels(rows[i][k], rows[j][k]);
        if (same) {
          throw CliError(std::string("controls page: ") + c.name + " " + entry->values[i] +
                         " and " + entry->values[j] + " give the same pictures");
        }
      }
    }
    std::vector<Image> tiles;
    for (auto& row : rows) {
      for (Image& tile : row)
        tiles.push_back(std::move(tile));
    }
    // Without times each row holds one tile, so all values go across one row (four values, four
    // across). With times, one Time per column and one value per row: three modes by four Times is
    // a 4-across sheet of three rows.
    const auto across =
        static_cast<std::int32_t>(entry->times.empty() ? rows.size() : columns.size());
    // The file is named after the option, so the page's image link and the file agree.
    const std::string file = std::string(c.option) + ".png";
    WriteImage(pictures + "/" + file, ContactSheet(tiles, across));

    const std::string values = ValueList(c, UnitOf(c, *entry), entry->values, true);
    // For example "Left to right: 16, 36, 64 and 110 layer pixels." or "Rows: ...; left to right:
    // Time 10, 30, 60 and 80" with Time's unit appended.
    const std::string caption = entry->times.empty()
                                    ? "Left to right: " + values + "."
                                    : "Rows: " + values + "; left to right: Time " +
                                          ValueList(time, time.unit, entry->times, true) + ".";
    // The "in the pictures" value is the scene's text, or the declared default when the scene
    // leaves the control unset. The alternative text uses the plain list, without backticks.
    page += std::string("\n### ") + c.name + "\n\n" + RangeLine(c, *entry) + " · in the pictures " +
            (c.kind == ControlKind::kSwitch
                 ? std::string(OnOff(scene[c]))
                 : "`" + (scene[c].empty() ? c.defaultValue : scene[c]) + "`") +
            "\n\n" + entry->text + "\n\n![" + c.name + " at " +
            ValueList(c, UnitOf(c, *entry), entry->values, false) + "](controls/" + file +
            ")\n\n*" + caption + "*\n";
  }
  // Written only after every strip has rendered, been checked and been saved.
  WriteWholeFile((fs::path(dir) / "controls.md").string(), page);
}

}  // namespace boxwander::cli
