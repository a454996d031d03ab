#include "cli/output_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "cli/common/cli_error.h"
#include "cli/controls/frame_name.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;

// Why a file could not be made in `folder`, or empty when it could. The nearest existing
// folder up the tree decides: whatever is missing below it is made by the writer.
std::string FolderProblem(const fs::path& folder) {
  fs::path at = folder.empty() ? fs::path(".") : folder;
  std::error_code error;
  while (!fs::exists(at, error)) {
    // Missing, or a file standing where a folder would be: the folder above decides.
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory)
      return "cannot reach " + at.string() + ": " + error.message();
    const fs::path up = at.parent_path();
    if (up.empty() ? at == "." : up == at)
      return at.string() + " does not exist";
    at = up.empty() ? fs::path(".") : up;
  }
  if (!fs::is_directory(at, error))
    return at.string() + " is not a folder";
  // access() asks the kernel with this process's rights: a read-only mount refuses root too.
  if (::access(at.c_str(), W_OK | X_OK) != 0)
    return "cannot write in " + at.string() + ": " + std::strerror(errno);
  return "";
}

}  // namespace

void CheckOutputsWritable(const std::string& option, const std::string& pattern,
                          const FrameList& frames) {
  std::set<fs::path> checked;
  for (const std::int32_t f : frames) {
    const std::string name = FrameFileName(pattern, f);
    const fs::path folder = fs::path(name).parent_path();
    if (checked.insert(folder).second) {
      if (const std::string problem = FolderProblem(folder); !problem.empty())
        throw CliError(option + " " + name + ": " + problem);
    }
    if (!HasFrameNumber(pattern))
      return;
  }
}

}  // namespace boxwander::cli
