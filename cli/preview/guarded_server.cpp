#include "cli/preview/guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace boxwander::cli::preview {
namespace {

using Clock = std::chrono::steady_clock;

// How long a wait on a client goes before it looks whether the server is stopping.
constexpr std::chrono::milliseconds kSlice{100};

std::string Address(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
              sizeof text);
  }
  return text;
}

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

// One connection as httplib reads and writes it, with the request's deadline and the
// size of its head checked on every byte handed over. httplib reads the head a byte at a
// time, so the socket is read in blocks here.
class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(socket_t sock, const ConnectionLimits& limits, std::function<bool()> stopping)
      : sock_(sock), limits_(limits), stopping_(std::move(stopping)) {}

  // Waits for the next request on a kept-alive connection, at most `idle`.
  bool awaitRequest(std::chrono::seconds idle) const {
    return pos_ < end_ || wait(POLLIN, Clock::now() + idle);
  }
  void beginRequest() {
    readDeadline_ = Clock::now() + limits_.requestDeadline;
    answering_ = false;
    inHead_ = true;
    headBytes_ = 0;
    headLines_ = 0;
    lineLength_ = 0;
  }
  // The connection was refused here (too large a head, too slow a request).
  bool refused() const noexcept { return refused_; }

  bool is_readable() const override { return pos_ < end_ || wait(POLLIN, readDeadline_); }
  bool is_writable() const override { return wait(POLLOUT, writeDeadline()); }

  ssize_t read(char* ptr, size_t size) override {
    if (refused_) {
      return -1;
    }
    if (pos_ == end_) {
      if (!wait(POLLIN, readDeadline_)) {
        if (!stopping_() && Clock::now() >= readDeadline_) {
          refuse(408, "Request Timeout", "the request took too long to arrive");
        }
        return -1;
      }
      const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
      if (n <= 0) {
        return n;
      }
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t count = std::min(size, end_ - pos_);
    if (inHead_ && !countHead(count)) {
      refuse(431, "Request Header Fields Too Large",
             "too many or too large headers (at most " + std::to_string(limits_.maxHeaderLines) +
                 " lines, " + std::to_string(limits_.maxHeadBytes >> 10) + " KiB)");
      return -1;
    }
    std::memcpy(ptr, buffer_ + pos_, count);
    pos_ += count;
    return static_cast<ssize_t>(count);
  }

  // Everything or nothing: httplib does not always resume a partial write.
  ssize_t write(const char* ptr, size_t size) override {
    if (refused_) {
      return -1;
    }
    if (!answering_) {
      answering_ = true;
      answerDeadline_ = Clock::now() + limits_.answerDeadline;
    }
    std::size_t sent = 0;
    while (sent < size) {
      if (!wait(POLLOUT, answerDeadline_)) {
        return -1;
      }
      const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return -1;
      }
      sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    endpoint(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    endpoint(::getsockname, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // The address and port getpeername or getsockname gives for the socket.
  void endpoint(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (get(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      ip = Address(address);
      port = PortOf(address);
    }
  }

  Clock::time_point writeDeadline() const {
    return answering_ ? answerDeadline_ : Clock::now() + limits_.answerDeadline;
  }

  // Whether the socket is ready for `events` before `deadline`; false as well when the
  // server is stopping.
  bool wait(short events, Clock::time_point deadline) const {
    while (!stopping_()) {
      const auto now = Clock::now();
      if (now >= deadline) {
        return false;
      }
      // Rounded up, so that a wait never ends before the deadline it waits for.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      pollfd p{sock_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
      if (ready > 0) {
        return true;
      }
      if (ready < 0 && errno != EINTR) {
        return false;
      }
    }
    return false;
  }

  // Accounts for the next `count` bytes handed over while the head is read; false when
  // the head grows past its limits. The head ends at its first empty line.
  bool countHead(std::size_t count) {
    for (std::size_t i = 0; i < count && inHead_; ++i) {
      const char c = buffer_[pos_ + i];
      if (++headBytes_ > limits_.maxHeadBytes) {
        return false;
      }
      if (c == '\n') {
        if (lineLength_ == 0) {
          inHead_ = false;
        } else if (++headLines_ > limits_.maxHeaderLines + 1) {  // the request line too
          return false;
        }
        lineLength_ = 0;
      } else if (c != '\r') {
        ++lineLength_;
      }
    }
    return true;
  }

  // Answers at once and closes: what httplib would write after this is dropped.
  void refuse(int status, const char* reason, const std::string& message) {
    refused_ = true;
    const std::string body = "{\"error\":\"" + message + "\"}";
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    const ssize_t ignored =
        ::send(sock_, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    static_cast<void>(ignored);
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  std::function<bool()> stopping_;
  char buffer_[4096];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  Clock::time_point readDeadline_ = Clock::now();
  Clock::time_point answerDeadline_ = Clock::now();
  bool answering_ = false;
  bool inHead_ = true;
  bool refused_ = false;
  std::size_t headBytes_ = 0;
  std::size_t headLines_ = 0;
  std::size_t lineLength_ = 0;
};

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits) : limits_(limits) {
  new_task_queue = [threads = limits.threads] { return new httplib::ThreadPool(threads); };
}

bool GuardedServer::stopping() const noexcept {
  return svr_sock_ == INVALID_SOCKET;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  bool served = false;
  {
    GuardedStream stream(sock, limits_, [this] { return stopping(); });
    for (std::size_t left = limits_.maxRequests; left > 0 && !stopping(); --left) {
      if (!stream.awaitRequest(std::chrono::seconds(keep_alive_timeout_sec_))) {
        break;
      }
      stream.beginRequest();
      bool closed = false;
      served = process_request(stream, left == 1, closed, [](httplib::Request&) {});
      if (!served || closed || stream.refused()) {
        break;
      }
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace boxwander::cli::preview
