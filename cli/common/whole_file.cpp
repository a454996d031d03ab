#include "cli/common/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "cli/common/cli_error.h"
#include "cli/common/stop_signals.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;

// The process's umask, read without changing it (umask(2) can only be read by setting it,
// which would race with threads creating files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "Umask:") {
      std::string value;
      status >> value;
      return static_cast<mode_t>(std::stoul(value, nullptr, 8));
    }
    status.ignore(4096, '\n');
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

[[noreturn]] void Fail(const std::string& path, int error) {
  throw CliError(path + ": " + std::generic_category().message(error));
}

// The temporary file: created and registered for the stop handler with stop signals held
// off, so that a stop never leaves one unregistered; removed unless renamed into place.
class Temporary {
 public:
  Temporary(const std::string& path, const fs::path& folder, const std::string& name) {
    // A long name is cut so that the temporary's own stays within the system's limit.
    name_ = (folder / ("." + name.substr(0, 200) + ".partial-XXXXXX")).string();
    sigset_t stops;
    sigset_t saved;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stops, &saved);
    // mkostemp creates with O_EXCL: a name that exists, a link included, is never opened.
    fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    const int error = errno;
    if (fd_ >= 0)
      pending_.emplace(name_);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (fd_ < 0)
      Fail(path, error);
  }
  ~Temporary() {
    if (fd_ >= 0)
      ::close(fd_);
    if (!renamed_)
      ::unlink(name_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int fd() const noexcept { return fd_; }
  const std::string& name() const noexcept { return name_; }
  // Closes the descriptor; the result of close(2), errno set as it left it.
  int close() noexcept {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void renamed() noexcept { renamed_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
  std::optional<PendingFile> pending_;
};

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  const fs::path target(path);
  std::error_code error;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
    if (error) {
      throw CliError(path + ": cannot create the directory: " + error.message());
    }
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  Temporary temporary(path, folder, target.filename().string());
  // mkostemp gives 0600; the finished file gets what creating it directly would give.
  static const mode_t kMode = 0666 & ~CurrentUmask();
  if (::fchmod(temporary.fd(), kMode) != 0)
    Fail(path, errno);
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(temporary.fd(), next, std::min(left, std::size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      Fail(path, errno);
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  // On disk before the name points at it: a crash leaves the old file or the new one. (EINVAL:
  // a file system that has nothing to sync.)
  if (::fsync(temporary.fd()) != 0 && errno != EINVAL)
    Fail(path, errno);
  if (temporary.close() != 0)
    Fail(path, errno);
  if (::rename(temporary.name().c_str(), path.c_str()) != 0)
    Fail(path, errno);
  temporary.renamed();
}

}  // namespace boxwander::cli
