/*
 * Writes a report file whole or not at all by way of a temporary file beside it. Thin wrappers
 * hide the differences between the Windows CRT and POSIX file calls. The temporary is created
 * exclusively, written in full, synced and closed, and only then renamed over the target; any
 * failure removes it and throws.
 */
#include "validate/tool/report_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace boxwander::validate {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
int OpenNew(const fs::path& p) {
  return _wopen(p.c_str(), kCreate, 0666);
}
int WriteSome(int fd, const char* data, std::size_t n) {
  // _write takes an unsigned count, so each call writes at most 2^30 bytes, and the loop in
  // WriteReportFile writes the rest.
  return _write(fd, data, static_cast<unsigned>(n < (1u << 30) ? n : (1u << 30)));
}
int Close(int fd) {
  return _close(fd);
}
int Sync(int fd) {
  return _commit(fd);
}
#else
constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
int OpenNew(const fs::path& p) {
  return open(p.c_str(), kCreate, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t n) {
  return write(fd, data, n);
}
int Close(int fd) {
  return close(fd);
}
int Sync(int fd) {
  return fsync(fd);
}
#endif

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(path + ": " + reason);
}

}  // namespace

void WriteReportFile(const std::string& path, std::string_view bytes) {
  const fs::path target(path);
  std::error_code error;
  // A failure here is not reported; the open below then fails with its own error.
  if (target.has_parent_path())
    fs::create_directories(target.parent_path(), error);
  std::random_device entropy;
  fs::path temporary;
  int fd = -1;
  // Up to 16 random names are tried; only a name collision (EEXIST) leads to a retry, and any
  // other open error fails at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = target;
    temporary += ".tmp-" + std::to_string(entropy()) + std::to_string(entropy());
    fd = OpenNew(temporary);
    if (fd < 0 && errno != EEXIST)
      Fail(path, std::strerror(errno));
  }
  if (fd < 0)
    Fail(path, std::strerror(errno));
  std::size_t done = 0;
  int failure = 0;
  while (done < bytes.size() && failure == 0) {
    // errno is cleared so that a write of nothing that sets no error becomes EIO rather than a
    // stale value.
    errno = 0;
    const auto n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      failure = errno != 0 ? errno : EIO;
  }
  if (failure == 0 && Sync(fd) != 0)
    failure = errno;
  // Close runs even after a failure so the descriptor is released; its error counts only when
  // nothing failed earlier.
  if (Close(fd) != 0 && failure == 0)
    failure = errno;
  std::string reason = failure != 0 ? std::strerror(failure) : "";
  if (failure == 0) {
    fs::rename(temporary, target, error);
    if (!error)
      return;
    reason = error.message();
  }
  fs::remove(temporary, error);
  Fail(path, reason);
}

}  // namespace boxwander::validate
