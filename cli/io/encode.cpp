#include "cli/io/encode.h"

#include <sys/mman.h>
#include <unistd.h>

#include <OpenImageIO/filesystem.h>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/common/cli_error.h"
#include "cli/io/library_messages.h"

namespace boxwander::cli {
namespace {

// libjpeg's limit. Beyond it the library prints and ends the process instead of
// returning an error, so the size is refused before the encoder sees it.
constexpr std::int64_t kMaxJpegSide = 65500;

// Where an encoder without a proxy for its bytes writes: a file in memory, which no full
// disk or planted link can affect; its bytes are then copied out.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& shown) {
    fd_ = ::memfd_create("boxwander-encode", MFD_CLOEXEC);
    if (fd_ < 0)
      throw CliError(shown + ": " + std::generic_category().message(errno));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }
  void copyTo(std::vector<unsigned char>& bytes, const std::string& shown) const {
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::max<off_t>(size, 0)));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        throw CliError(shown + ": " + std::generic_category().message(n < 0 ? errno : EIO));
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::vector<unsigned char> EncodeToMemory(const std::string& name, const std::string& shown,
                                          std::int64_t width, std::int64_t height,
                                          const EncodeWriter& write, std::size_t parts) {
  const QuietStderr quiet;
  std::vector<unsigned char> bytes;
  OIIO::Filesystem::IOVecOutput proxy(bytes);
  auto out = OIIO::ImageOutput::create(name);
  if (!out) {
    throw CliError(shown + ": " + FirstLine(OIIO::geterror()));
  }
  if (std::string(out->format_name()) == "jpeg" &&
      (width > kMaxJpegSide || height > kMaxJpegSide)) {
    throw CliError(shown + ": JPEG holds at most " + std::to_string(kMaxJpegSide) +
                   " pixels across and down");
  }
  std::optional<MemoryFile> memory;
  std::string opened = name;
  if (out->supports("ioproxy") && parts == 1) {
    out->set_ioproxy(&proxy);
  } else {
    memory.emplace(shown);
    opened = memory->name();
  }
  try {
    write(*out, opened);
    out.reset();
    if (memory)
      memory->copyTo(bytes, shown);
  } catch (const std::bad_alloc&) {
    throw CliError(shown + ": out of memory");
  }
  return bytes;
}

}  // namespace boxwander::cli
