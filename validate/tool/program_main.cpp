/*
 * Builds the standalone validator's command line and front end, then hands off to RunValidate. The
 * program name and the child command both come from the executable's own path, so each check
 * reruns this same binary. The default module is looked for in the executable's directory under a
 * file name that differs by platform.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "validate/tool/child_process.h"
#include "validate/tool/report_file.h"
#include "validate/tool/validate_main.h"

namespace boxwander::validate {
namespace {

#ifdef _WIN32
constexpr const char* kModuleFile = "Boxwander.aex";
#else
constexpr const char* kModuleFile = "libboxwander.so";
#endif

}  // namespace

int ValidateProgramMain(int argc, char** argv, const std::vector<Check>& checks) {
  const std::filesystem::path self(SelfPath());
  const std::string name = self.stem().string();
  CLI::App app{
      "Runs an effect module through the host's lifecycle orders, failing host "
      "operations, every control at its limits, odd buffers and threads, and "
      "reports what it does wrong.",
      name};
  ValidateArguments arguments;
  AddValidateOptions(app, arguments);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    // Exit status 2 is the same code RunValidate uses for a command line that cannot run.
    return 2;
  }
  FrontEnd frontEnd;
  frontEnd.program = name;
  frontEnd.childCommand = {self.string()};
  // The lambda holds a reference to the local self, which stays valid because RunValidate finishes
  // before this function returns.
  frontEnd.defaultModule = [&self] { return (self.parent_path() / kModuleFile).string(); };
  frontEnd.writeFile = WriteReportFile;
  return RunValidate(arguments, frontEnd, checks);
}

}  // namespace boxwander::validate
