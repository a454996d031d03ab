/*
 * Prints what an effect module declares: its property list, each property decoded by key, then
 * every parameter's type, range and default after setup. A name ending in .svg is listed as an SVG
 * file instead, without loading any module. A file that cannot be opened as a module is reported
 * with a hint about what info reads. CliError gives the cannot-run status; any other exception
 * prints its message and gives the failed status.
 */
#include "cli/info_command.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/common/cli_error.h"
#include "cli/common/exit_status.h"
#include "cli/module_session.h"
#include "cli/paths/path_source.h"

namespace boxwander::cli {
namespace {

using minihost::FourCC;
using minihost::FourCCText;

std::string Real(double v) {
  char text[32];
  // %g drops trailing zeros: 1.5 prints as "1.5", 2.0 as "2".
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string Fixed(PF_Fixed v) {
  // 16.16 fixed point: 98304 / 65536 gives "1.5".
  return Real(v / 65536.0);
}

std::string Decimals(int precision) {
  return std::to_string(precision) + (precision == 1 ? " decimal" : " decimals");
}

// A property's value, by what its key holds.
std::string Decode(const minihost::PropertyList& list, const minihost::Property& p) {
  const std::uint32_t key = p.key;
  if (key == FourCC("kind")) {
    const auto v = list.word32(key);
    // A property whose value cannot be read shows "?" instead of failing the listing.
    return v ? FourCCText(*v) : "?";
  }
  if (key == FourCC("name") || key == FourCC("catg") || key == FourCC("eMNA")) {
    const auto v = list.pascalString(key);
    return v ? "\"" + *v + "\"" : "?";
  }
  if (key == FourCC("wx86")) {
    const auto v = list.cString(key);
    return v ? "entry " + *v : "?";
  }
  if (key == FourCC("ePVR") || key == FourCC("eSVR")) {
    // Two 16-bit words at byte offsets 0 and 2, joined as "a.b".
    const auto a = list.word16(key, 0);
    const auto b = list.word16(key, 2);
    return a && b ? std::to_string(*a) + "." + std::to_string(*b) : "?";
  }
  if (key == FourCC("eVER")) {
    const auto v = list.word32(key);
    if (!v)
      return "?";
    // Splits the word by bit fields: three bits from bit 19, four from 15, four from 11, two from
    // 9 for the stage, and nine low bits for the build.
    return minihost::HexText(*v) + " (version " + std::to_string(*v >> 19 & 7) + "." +
           std::to_string(*v >> 15 & 15) + "." + std::to_string(*v >> 11 & 15) + ", stage " +
           std::to_string(*v >> 9 & 3) + ", build " + std::to_string(*v & 511) + ")";
  }
  if (key == FourCC("eINF")) {
    const auto v = list.word16(key);
    return v ? std::to_string(*v) : "?";
  }
  // Any other four-byte value is shown as one hexadecimal word.
  if (p.data.size() == 4) {
    const auto v = list.word32(key);
    return v ? minihost::HexText(*v) : "?";
  }
  // Longer or shorter values are dumped as spaced hexadecimal bytes, for example "0A 1B 2C".
  std::string bytes;
  for (const std::uint8_t b : p.data) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    bytes += (bytes.empty() ? "" : " ") + std::string(text);
  }
  return bytes;
}

std::string Describe(const minihost::ParamStore& params, PF_ParamIndex i) {
  const PF_ParamDef& d = params.def(i);
  switch (d.param_type) {
    case PF_Param_SLIDER:
      return "integer slider, valid " + std::to_string(d.u.sd.valid_min) + ".." +
             std::to_string(d.u.sd.valid_max) + ", slider " + std::to_string(d.u.sd.slider_min) +
             ".." + std::to_string(d.u.sd.slider_max) + ", default " +
             std::to_string(d.u.sd.dephault);
    case PF_Param_FIX_SLIDER:
      return "fixed slider, valid " + Fixed(d.u.fd.valid_min) + ".." + Fixed(d.u.fd.valid_max) +
             ", slider " + Fixed(d.u.fd.slider_min) + ".." + Fixed(d.u.fd.slider_max) +
             ", default " + Fixed(d.u.fd.dephault) + ", " + Decimals(d.u.fd.precision) +
             (d.u.fd.display_flags & PF_ValueDisplayFlag_PERCENT ? ", percent" : "");
    case PF_Param_FLOAT_SLIDER:
      return "float slider, valid " + Real(d.u.fs_d.valid_min) + ".." + Real(d.u.fs_d.valid_max) +
             ", slider " + Real(d.u.fs_d.slider_min) + ".." + Real(d.u.fs_d.slider_max) +
             ", default " + Real(d.u.fs_d.dephault) + ", " + Decimals(d.u.fs_d.precision);
    case PF_Param_POPUP:
      return "popup \"" + params.text(i) + "\", default " + std::to_string(d.u.pd.dephault);
    case PF_Param_CHECKBOX:
      return std::string("checkbox, default ") + (d.u.bd.dephault ? "on" : "off");
    case PF_Param_COLOR: {
      const PF_Pixel c = d.u.cd.dephault;
      return "colour, default alpha " + std::to_string(c.alpha) + " red " + std::to_string(c.red) +
             " green " + std::to_string(c.green) + " blue " + std::to_string(c.blue);
    }
    case PF_Param_PATH:
      // A default of 0 is labelled as no mask.
      return "mask path, default " + std::to_string(d.u.path_d.dephault) +
             (d.u.path_d.dephault == 0 ? " (none)" : "");
    default:
      return "type " + std::to_string(d.param_type);
  }
}

bool IsSvgFile(const std::string& name) {
  // Names shorter than four characters give an empty tail and never match.
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  // Lowercased so that ".SVG" also matches.
  for (char& c : tail)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".svg";
}

}  // namespace

int RunInfo(const std::string& module) {
  try {
    if (IsSvgFile(module)) {
      std::fputs(ListSvgFile(module).c_str(), stdout);
      return 0;
    }
    const std::string path = FindModule(module);
    std::unique_ptr<minihost::Host> host;
    try {
      host = OpenModule(path);
    } catch (const CliError& e) {
      // A picture or any other file given by mistake: say what info reads.
      if (module.empty())
        throw;
      throw CliError(std::string(e.what()) +
                     "; info reads an effect module (libboxwander.so) or an SVG file (.svg)");
    }
    const minihost::PropertyList& list = host->propertyList();
    std::printf("Module %s\n", path.c_str());
    std::printf("Property list (resource version %u, list version %u):\n",
                static_cast<unsigned>(list.resourceVersion),
                static_cast<unsigned>(list.listVersion));
    for (const minihost::Property& p : list.properties) {
      std::printf("  %s %s  %s\n", FourCCText(p.vendor).c_str(), FourCCText(p.key).c_str(),
                  Decode(list, p).c_str());
    }
    try {
      // Parameters exist only after setup, so the listing must wait for it.
      host->setup();
    } catch (const minihost::CommandFailed& e) {
      throw CliError(path + ": " + e.what());
    }
    const auto& params = host->params();
    std::printf("Parameters (%d, the input layer not counted):\n", params.count());
    // Indices start at 1: index 0 is the input layer, which is not listed.
    for (PF_ParamIndex i = 1; i <= params.count(); ++i) {
      const char* name = params.def(i).name;
      // strnlen stops at the array's size, so a name filling the whole field is still printed
      // within bounds.
      const std::string shown(name, strnlen(name, sizeof params.def(i).name));
      std::printf("  %2d  %-16s %s\n", i, shown.c_str(), Describe(params, i).c_str());
    }
    host->shutdown();
    return 0;
  } catch (const CliError& e) {
    // The file named cannot be read as a module or an SVG file.
    std::fprintf(stderr, "boxwander: %s\n", e.what());
    return kExitCannotRun;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "boxwander: %s\n", e.what());
  }
  // Reached only after a non-CliError exception.
  return kExitFailed;
}

}  // namespace boxwander::cli
