// What the preview server does when a render or a client will not finish: renders are
// stopped through the host, stop signals end it within a second, and slow or oversized
// requests are cut off, over real sockets on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cli/io/image_io.h"
#include "tests/cli/preview/preview_process.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using test::PreviewProcess;

// A mask thousands of times longer than the picture is wide, wholly inside it: the walk
// has to visit every unit of it, so its render takes a long while however masks are
// served. Few vertices, so that the request itself is read at once.
constexpr std::int32_t kWidth = 8000;
constexpr std::int32_t kHeight = 200;
json LongMask() {
  json v = json::array();
  for (int i = 0; i < 8000; ++i) {
    v.push_back({i % 2 == 0 ? 2 : kWidth - 3, 2 + i * (kHeight - 4) / 8000});
  }
  return {{"mask", {{"v", v}, {"c", false}}}};
}

json ShortMask() {
  return {{"mask", {{"v", {{10, 10}, {300, 200}}}, {"c", false}}}};
}

// A raw connection to the server, for clients that misbehave.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // False once the server no longer takes what is sent.
  bool send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // What the server answers until it closes, or until `wait` passes.
  std::string answer(milliseconds wait) {
    std::string text;
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0)
        continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  bool closed() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

class PreviewStops : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("boxwander-stops-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Image picture(PixelFormat::k8, kWidth, kHeight);
    for (std::int64_t i = 0; i < picture.pixelCount(); ++i) {
      const auto v = static_cast<std::uint8_t>(i * 7 % 251);
      picture.pixels<Pixel8>()[i] = {255, v, static_cast<std::uint8_t>(255 - v), 90};
    }
    WriteImage(path("in.png"), picture);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<PreviewProcess> start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), path("in.png"));
    auto server = std::make_unique<PreviewProcess>(BOXWANDER_TOOL, args, path("err.txt"));
    EXPECT_GT(server->port(), 0) << test::ReadFile(path("err.txt"));
    return server;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A render posted on a client of its own; the answer comes later.
  static std::future<httplib::Result> renderLater(int port, const json& state) {
    return std::async(std::launch::async, [port, body = state.dump()] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60);
      return client.Post("/api/render", body, "application/json");
    });
  }
  static httplib::Result render(int port, const json& state) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    return client.Post("/api/render", state.dump(), "application/json");
  }
  // The page, with a client that gives up long before any render deadline would pass.
  static httplib::Result page(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    return client.Get("/");
  }

  fs::path dir_;
};

// The render under way when a newer one comes, or past its deadline, is stopped through
// the host and answered with why; nothing waits for it meanwhile.
TEST_F(PreviewStops, RendersAreStoppedWhenSupersededOrPastTheDeadline) {
  const auto server = start({"--render-deadline", "0.3"});
  const int port = server->port();
  {
    SCOPED_TRACE("past the deadline");
    const auto res = render(port, LongMask());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409);
    const json body = json::parse(res->body);
    EXPECT_EQ(body["stopped"], "deadline");
    EXPECT_EQ(body["error"], "render stopped: it took longer than 0.3 s");
  }
  // (A mask reaching far beyond the picture is no longer slow: the host serves only the
  // steps that can land in it.)
  const auto longer = start({"--render-deadline", "60"});
  {
    SCOPED_TRACE("superseded");
    auto first = renderLater(longer->port(), LongMask());
    std::this_thread::sleep_for(milliseconds(300));
    // While it runs the page is served at once.
    const auto home = page(longer->port());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    // Until it came after the slow one: in a slow build the slow request may still be read
    // when this one is answered; then it either stops this one, or starts after it and is
    // stopped by the next.
    auto second = render(longer->port(), ShortMask());
    for (int k = 0;
         k < 50 && second &&
         (second->status == 409 || first.wait_for(milliseconds(200)) != std::future_status::ready);
         ++k) {
      second = render(longer->port(), ShortMask());
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200) << second->body;
    EXPECT_EQ(second->get_header_value("Content-Type"), "image/png");
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto stopped = first.get();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, 409);
    EXPECT_EQ(json::parse(stopped->body)["stopped"], "superseded") << stopped->body;
  }
  // The host's books balanced after every stopped render: no finding was reported.
  EXPECT_EQ(test::ReadFile(path("err.txt")).find("warning"), std::string::npos)
      << test::ReadFile(path("err.txt"));
}

// SIGINT and SIGTERM end the server within a second while a render that would take far
// longer is under way, with 128 plus the signal and one line.
TEST_F(PreviewStops, StopSignalsEndTheServerWithinASecondDuringALongRender) {
  const struct {
    int signal;
    int status;
    const char* line;
  } cases[] = {
      {SIGINT, 130, "boxwander: stopped by SIGINT\n"},
      {SIGTERM, 143, "boxwander: stopped by SIGTERM\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto server = start({"--render-deadline", "60"});
    auto rendering = renderLater(server->port(), LongMask());
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(server->stop(c.signal), c.status);
    EXPECT_LT(server->stopTook(), milliseconds(1000));
    EXPECT_EQ(test::ReadFile(path("err.txt")), c.line);
    rendering.wait();
  }
}

// Sixteen clients that trickle their headers a byte every half second hold no one else
// up and are cut off at the request deadline; a head too large is refused with 431.
TEST_F(PreviewStops, SlowAndOversizedRequestsAreCutOff) {
  const auto server = start();
  const int port = server->port();
  const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nX-Slow: " + std::string(60, 'a') + "\r\n\r\n";
  std::atomic<int> cutOff{0};
  std::vector<std::thread> slow;
  for (int k = 0; k < 16; ++k) {
    slow.emplace_back([&] {
      RawClient client(port);
      ASSERT_TRUE(client.connected());
      const auto start = Clock::now();
      for (const char c : head) {
        if (!client.send(std::string(1, c)))
          break;
        if (!client.answer(milliseconds(500)).empty() || client.closed())
          break;
      }
      client.answer(milliseconds(2000));
      // Cut off at the deadline, long before the whole head could have come.
      if (client.closed() && Clock::now() - start < std::chrono::seconds(10))
        ++cutOff;
    });
  }
  std::this_thread::sleep_for(milliseconds(1000));
  const auto home = page(port);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  for (std::thread& t : slow)
    t.join();
  EXPECT_EQ(cutOff, 16);

  const struct {
    int headers;
    int bytes;
    bool refused;
  } heads[] = {
      {90, 10, false},
      {150, 10, true},
      {20, 4000, true},
      {5000, 8000, true},
  };
  for (const auto& h : heads) {
    SCOPED_TRACE(std::to_string(h.headers) + " headers of " + std::to_string(h.bytes));
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    bool tookAll =
        client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n");
    for (int k = 0; k < h.headers && tookAll; ++k) {
      tookAll = client.send("X-H" + std::to_string(k) + ": " + std::string(h.bytes, 'b') + "\r\n");
    }
    tookAll = tookAll && client.send("Connection: close\r\n\r\n");
    const std::string answer = client.answer(milliseconds(3000));
    if (h.refused) {
      // Refused with its status, or cut off before it was all sent.
      EXPECT_TRUE(answer.rfind("HTTP/1.1 431 ", 0) == 0 || !tookAll) << answer.substr(0, 80);
    } else {
      EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer.substr(0, 80);
    }
  }
  // A body that trickles is cut off at the same deadline.
  RawClient body(port);
  ASSERT_TRUE(body.send("POST /api/mask HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{"));
  const auto start = Clock::now();
  std::string answer;
  while (answer.empty() && !body.closed() && Clock::now() - start < std::chrono::seconds(10)) {
    body.send(" ");
    answer = body.answer(milliseconds(500));
  }
  EXPECT_EQ(answer.rfind("HTTP/1.1 408 ", 0), 0u) << answer;
  EXPECT_EQ(server->stop(), 130);
}

}  // namespace
}  // namespace boxwander::cli
