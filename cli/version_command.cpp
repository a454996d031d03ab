/*
 * Prints the tool's version, then opens the default module, runs its global setup and prints its
 * name, unpacked version word and path; any exception along that path becomes one error line on
 * standard error and the cannot-run status.
 */
#include "cli/version_command.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/common/cli_error.h"
#include "cli/common/exit_status.h"
#include "cli/module_session.h"
#include "minihost/property_list.h"

namespace boxwander::cli {
namespace {

// The host's packed version word: major, minor, bug fix, stage and build.
std::string VersionWordText(std::uint32_t v) {
  // Major is bits 19-21, minor 15-18, bug fix 11-14, build 0-8; the stage bits 9-10 are not shown,
  // so (1<<19)|(2<<15)|(3<<11)|5 prints "1.2.3 (build 5)".
  return std::to_string(v >> 19 & 7) + "." + std::to_string(v >> 15 & 15) + "." +
         std::to_string(v >> 11 & 15) + " (build " + std::to_string(v & 511) + ")";
}

std::string ModuleVersion() {
  const std::string path = FindModule("");
  const auto host = OpenModule(path);
  const auto name = host->propertyList().pascalString(minihost::FourCC("name"));
  const minihost::CommandResult global = host->globalSetup();
  if (global.err != PF_Err_NONE)
    throw CliError(path + ": global setup failed with code " + std::to_string(global.err));
  host->shutdown();
  return (name ? *name : std::string("the effect")) + " " + VersionWordText(global.myVersion) +
         ", " + path;
}

}  // namespace

int RunVersion() {
  std::printf("boxwander %s\n", BOXWANDER_TOOL_VERSION);
  // Flushed before the module is loaded, so the tool's line is already written even when loading
  // fails or prints output of its own.
  std::fflush(stdout);
  try {
    std::printf("module %s\n", ModuleVersion().c_str());
    return kExitDone;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "boxwander: the module cannot be loaded: %s\n", e.what());
  }
  // Reached only when loading or global setup threw.
  return kExitCannotRun;
}

}  // namespace boxwander::cli
