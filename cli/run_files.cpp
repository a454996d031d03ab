#include "cli/run_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "cli/common/cli_error.h"
#include "cli/paths/path_source.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;

enum class Kind { kInputPicture, kMask, kModule, kOutputPicture, kChainJson };

struct Role {
  Kind kind;
  std::int32_t frame;
  bool perFrame;  // the name takes the frame number

  std::string text() const {
    static constexpr const char* kNames[] = {"the input picture", "the mask file", "the module",
                                             "the output picture", "the chain JSON"};
    std::string name = kNames[static_cast<int>(kind)];
    return perFrame ? name + " of frame " + std::to_string(frame) : name;
  }
};

// The path with links resolved as far as it exists; as written (made absolute) otherwise.
std::string ResolvedPath(const std::string& name) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
  if (error)
    path = fs::absolute(name, error).lexically_normal();
  return path.string();
}

class Files {
 public:
  explicit Files(bool singleFrame) : singleFrame_(singleFrame) {}

  // A file of the run, known from now on under its path and (when it exists) its inode.
  void add(const std::string& name, Role role) {
    const Key key = keyOf(name);
    byPath_.emplace(key.path, role);
    if (key.inode)
      byInode_.emplace(*key.inode, role);
  }

  // An output: refused when it is a file already known, else known from now on.
  void addOutput(const std::string& option, const std::string& name, Role role) {
    const Key key = keyOf(name);
    std::optional<Role> other;
    if (const auto at = byPath_.find(key.path); at != byPath_.end()) {
      other = at->second;
    } else if (key.inode) {
      if (const auto same = byInode_.find(*key.inode); same != byInode_.end())
        other = same->second;
    }
    if (other && !(singleFrame_ && role.kind == Kind::kOutputPicture &&
                   other->kind == Kind::kInputPicture)) {
      throw CliError(option + " " + name + " is also " + other->text());
    }
    add(name, role);
  }

 private:
  struct Key {
    std::string path;
    std::optional<std::pair<dev_t, ino_t>> inode;
  };
  static Key keyOf(const std::string& name) {
    Key key{ResolvedPath(name), std::nullopt};
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0)
      key.inode = std::pair{status.st_dev, status.st_ino};
    return key;
  }

  bool singleFrame_;
  std::map<std::string, Role> byPath_;
  std::map<std::pair<dev_t, ino_t>, Role> byInode_;
};

}  // namespace

void CheckRunFiles(const RunFiles& run) {
  Files files(run.frames.count() == 1);
  // Each name of a pattern over the range: one per frame, or one for all.
  const auto eachFrame = [&](const std::string& pattern, Kind kind, auto add) {
    const bool perFrame = HasFrameNumber(pattern);
    for (const std::int32_t frame : run.frames) {
      add(FrameFileName(pattern, frame), Role{kind, frame, perFrame});
      if (!perFrame)
        break;
    }
  };
  const auto input = [&](const std::string& name, Role role) { files.add(name, role); };
  eachFrame(run.input, Kind::kInputPicture, input);
  if (!run.mask.empty() && run.mask.front() == '@')
    eachFrame(SplitSvgPick(run.mask.substr(1)).first, Kind::kMask, input);
  files.add(run.module, Role{Kind::kModule, run.frames.first(), false});
  eachFrame(run.output, Kind::kOutputPicture, [&](const std::string& name, Role role) {
    files.addOutput("-o/--output", name, role);
  });
  if (!run.rectsJson.empty()) {
    eachFrame(run.rectsJson, Kind::kChainJson, [&](const std::string& name, Role role) {
      files.addOutput("--rects-json", name, role);
    });
  }
}

}  // namespace boxwander::cli
