#pragma once

#include <chrono>
#include <cstddef>

#include "cli/preview/http_server.h"

namespace boxwander::cli::preview {

// What one connection may cost the server.
struct ConnectionLimits {
  // From the first byte of a request to the end of its body: a client that trickles its
  // request is cut off (408) when this has passed, wherever it is.
  std::chrono::milliseconds requestDeadline{3000};
  // From the first byte of an answer to its last: a client that reads slowly is dropped.
  std::chrono::milliseconds answerDeadline{15000};
  // The request line and header lines, and their bytes with line ends: beyond either
  // the request is refused with 431.
  std::size_t maxHeaderLines = 100;
  std::size_t maxHeadBytes = std::size_t{64} << 10;
  // Requests on one connection before it is closed.
  std::size_t maxRequests = 16;
  // Threads that serve connections: each slow client holds one for at most the request
  // deadline, so a handful of them cannot keep everyone else waiting.
  std::size_t threads = 48;
};

// An httplib server whose connections keep to ConnectionLimits, and which lets go of
// every connection soon after stop(): a wait for a slow client is never longer than a
// tenth of a second before the server notices it is stopping.
class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(const ConnectionLimits& limits = {});

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool stopping() const noexcept;

  ConnectionLimits limits_;
};

}  // namespace boxwander::cli::preview
