// The preview server as a user starts it, talked to over real HTTP on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "cli/io/image_io.h"
#include "cli/module_session.h"
#include "cli/paths/mask_json.h"
#include "cli/paths/path_source.h"
#include "tests/cli/image_difference.h"
#include "tests/cli/preview/canvas_rgba.h"
#include "tests/cli/preview/preview_process.h"
#include "tests/cli/preview/state_args.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::PreviewProcess;

// A pixel of Picture in each depth, from its 8-bit value: 16-bit with low bits of its own.
template <class P>
P InDepth(const Pixel8& p) {
  // The 8-bit pixel needs no conversion, so the picture written at this depth holds exactly the
  // values Picture computes.
  if constexpr (std::is_same_v<P, Pixel8>) {
    return p;
  } else if constexpr (std::is_same_v<P, Pixel16>) {
    // Each 8-bit channel times 128, with small offsets in the colour channels so the low bits
    // differ from a plain scaling: red 200 becomes 25605. Alpha gets no offset, so a clear pixel
    // stays exactly 0.
    return {static_cast<std::uint16_t>(p.alpha * 128), static_cast<std::uint16_t>(p.red * 128 + 5),
            static_cast<std::uint16_t>(p.green * 128 + 3),
            static_cast<std::uint16_t>(p.blue * 128 + 1)};
  } else {
    // Float channels are the 8-bit values over 255, so 0 maps to 0.0 and 255 to 1.0.
    return {p.alpha / 255.0f, p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f};
  }
}

// Colour bands with a few clear pixels, so that rectangles take varied colours.
Image Picture(PixelFormat format, std::int32_t width, std::int32_t height) {
  // The image is allocated in the requested depth, and the loop below fills it through the pixel
  // type that matches that depth.
  Image image(format, width, height);
  // The lambda is instantiated for a pixel type P, so the same fill loop writes any depth through
  // pixels<P>().
  VisitFormat(format, [&]<class P>(PixelTag<P>) {
    for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
      // Row-major position: with width 120, flat index 250 is x 10, y 2.
      const auto x = static_cast<std::uint32_t>(i % width);
      const auto y = static_cast<std::uint32_t>(i / width);
      // Clear wherever 7x + 3y is a multiple of 23. Both (0,0) and (2,3), where 14 + 9 = 23, are
      // clear, which gives a sparse diagonal pattern of transparent pixels.
      const std::uint8_t alpha = (x * 7 + y * 3) % 23 == 0 ? 0 : 255;
      // Red ramps across the width and green down the height, so for width 120, x 119 gives
      // 119*255/120 = 252. Blue repeats every 256/3 steps along each diagonal.
      image.pixels<P>()[i] = InDepth<P>({alpha, static_cast<std::uint8_t>(x * 255 / width),
                                         static_cast<std::uint8_t>(y * 255 / height),
                                         static_cast<std::uint8_t>((x + y) * 3 % 256)});
    }
  });
  return image;
}

// One preview process is shared by every test of the suite. Tests talk to the same server, and the
// server keeps per-page frame records between requests.
class PreviewServer : public ::testing::Test {
 protected:
  // The directory name carries the process id, so runs at the same time do not share files.
  // Anything left from an earlier run with the same id is removed first.
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("boxwander-preview-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    // DescribesTheParametersTheModuleDeclares expects the input to be 120 by 72, so these sizes
    // are pinned by that test.
    WriteImage(path("in.png"), Picture(PixelFormat::k8, 120, 72));
    // The server is started with just the input picture, so every control starts at its declared
    // default.
    server_ = new PreviewProcess(BOXWANDER_TOOL, {path("in.png")}, path("server-err.txt"));
  }
  // The server is deleted first; its destructor stops the process before the directory holding its
  // stderr file is removed.
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(*dir_);
    delete dir_;
  }
  // A port of 0 means readPort never saw the listening line within its deadline. The server's
  // stderr is printed to show why.
  void SetUp() override {
    ASSERT_GT(server_->port(), 0) << test::ReadFile(path("server-err.txt"));
    // A fresh client per test, bound to the shared server's port.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    // Sixty seconds, so that full-resolution renders are not cut off by the client.
    client_->set_read_timeout(60);
  }
  static std::string path(const std::string& name) { return (*dir_ / name).string(); }

  // Bodies go out as serialised JSON with an application/json type.
  // BadRequestsAreRefusedWithAMessage shows that other types are refused with 415.
  httplib::Result post(const char* route, const json& body) {
    return client_->Post(route, body.dump(), "application/json");
  }
  // The picture of a state, decoded.
  Image renderOf(const json& state) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    const auto res = post("/api/render", state);
    EXPECT_TRUE(res);
    if (!res)
      return {};
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // The PNG is written to disk and read back with ReadImage, so served and tool pictures are
    // decoded the same way before they are compared.
    std::ofstream(path("served.png"), std::ios::binary) << res->body;
    return ReadImage(path("served.png"));
  }
  // The tool's render with the arguments given.
  Image toolRender(std::vector<std::string> args) {
    // The built tool becomes argv[0]. The arguments must already name tool.png as the output,
    // which is the file read back below.
    args.insert(args.begin(), BOXWANDER_TOOL);
    // A non-zero exit fails the expectation and prints the tool's stderr, but the stale or missing
    // tool.png is still read.
    EXPECT_EQ(test::RunTool(args, path("err.txt")), 0) << test::ReadFile(path("err.txt"));
    return ReadImage(path("tool.png"));
  }

  static fs::path* dir_;
  static PreviewProcess* server_;
  std::unique_ptr<httplib::Client> client_;
};
// Null until SetUpTestSuite creates them; TearDownTestSuite frees both.
fs::path* PreviewServer::dir_ = nullptr;
PreviewProcess* PreviewServer::server_ = nullptr;

// Each state is checked three ways against the render command: the served PNG, the canvas frame
// bytes, and the output of the command the page offers to copy.
TEST_F(PreviewServer, RendersWhatTheRenderCommandAndItsCopiedCommandRender) {
  const json cases[] = {
      {{"controls", {{"time", 40}, {"max-width", 12}, {"seed", 3}, {"on-original", true}}},
       {"mask",
        {{"v", {{5, 60}, {60, 10}, {115, 50}}},
         {"o", {{20, -30}, {10, 0}, {0, 0}}},
         {"i", {{0, 0}, {-10, 0}, {-5, -20}}},
         {"c", false}}},
       {"downsample", 1}},
      {{"controls",
        {{"time", 63.3},
         {"wh", -0.35},
         {"wh-variance", 40},
         {"mode", "discrete1"},
         {"edge-mode", "color"},
         {"edge-color", "#ff2040a0"},
         {"edge-thickness", 3},
         {"invert", true},
         {"max-width", 20}}},
       {"mask", {{"v", {{10, 10}, {110, 15}, {60, 65}}}, {"c", true}}},
       {"downsample", 2}},
      // Handles that absolute path data would not give back to the last bit: the copied
      // command reads the mask from the file the page saves.
      {{"controls", {{"time", 25.5}, {"max-width", 9}, {"min-width", 33}, {"on-original", true}}},
       {"mask",
        {{"v", {{3.1, 70.7}, {117.3, 2.9}}},
         {"o", {{40.7, 0.3}, {0, 0}}},
         {"i", {{0, 0}, {-0.1, 50.9}}},
         {"c", false}}},
       {"downsample", 4}},
  };
  // The cases cover an open mask with handles, a closed mask with colour edges at half resolution,
  // and handles with fractional values at quarter resolution.
  for (const json& state : cases) {
    SCOPED_TRACE(state.dump());
    const Image served = renderOf(state);
    // The input is read back from disk so it is decoded the same way as the rendered pictures.
    const Image input = ReadImage(path("in.png"));
    // RenderArgs turns the page state into render arguments. It writes the mask to state-mask.json
    // when the arguments need a file.
    const Image tool = toolRender(
        test::RenderArgs(state, path("in.png"), path("tool.png"), path("state-mask.json")));
    // FirstDifference returns an empty string when the two pictures match.
    EXPECT_EQ(FirstDifference(served, tool), "");
    // The page's canvas pixels: the same values, as red, green, blue, alpha rows.
    const auto frame = post("/api/frame", state);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->status, 200) << frame->body;
    // The frame body is the same picture as raw 8-bit red, green, blue, alpha bytes, so it is
    // compared with the tool's picture converted the same way.
    EXPECT_TRUE(frame->body == test::CanvasRgba(tool));
    // The body carries no dimensions, so X-Width is what lets the page split the bytes into rows.
    EXPECT_EQ(frame->get_header_value("X-Width"), std::to_string(tool.width()));
    // The check that the effect changed the picture is made only at full resolution.
    if (state["downsample"] == 1) {
      EXPECT_NE(FirstDifference(served, input), "");  // something was drawn
    }

    const auto res = post("/api/command", state);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const json answer = json::parse(res->body);
    std::string command = answer["command"];
    // rfind with position 0 is a prefix test: the command must begin with the program name and the
    // render subcommand.
    ASSERT_EQ(command.rfind("boxwander render ", 0), 0u) << command;
    // The program name is swapped for the built tool's path, so the shell runs this build rather
    // than whatever is on PATH.
    command.replace(0, std::strlen("boxwander"), BOXWANDER_TOOL);
    // Only the third case, with time 25.5, carries handles whose exact values the copied command
    // cannot spell out inline, so only it needs the mask file.
    EXPECT_EQ(answer["needsMaskFile"], state["controls"]["time"] == 25.5) << command;
    // Earlier outputs are removed so that a command which writes nothing cannot pass by finding a
    // stale file.
    fs::remove(path("preview.png"));
    fs::remove(path("mask.json"));
    if (answer["needsMaskFile"]) {
      // The mask is saved as mask.json in the working directory, where the copied command refers
      // to it by a relative name.
      std::ofstream(path("mask.json")) << state["mask"].dump();
    }
    // The line runs through /bin/sh in the test directory, so its quoting is read as a user's
    // shell would read it, and preview.png lands next to mask.json.
    ASSERT_EQ(test::RunTool({"/bin/sh", "-c", command}, path("err.txt"), dir_->string()), 0)
        << command << "\n"
        << test::ReadFile(path("err.txt"));
    EXPECT_EQ(FirstDifference(served, ReadImage(path("preview.png"))), "") << command;
  }
}

// Reads four bytes least significant first: bytes 01 00 00 00 give 1. string::at throws on a patch
// that is too short, rather than reading past its end.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(k)));
  return v;
}

// Copies a patch's runs into `pixels`, as the page does; false when it does not fit them.
bool ApplyPatch(const std::string& patch, std::string& pixels) {
  const std::size_t runs = Get32(patch, 0);
  // The payload starts after the header: 4 + 8 * runs bytes, so with 2 runs it starts at byte 20.
  std::size_t at = 4 + 8 * runs;
  for (std::size_t k = 0; k < runs; ++k) {
    const std::size_t first = Get32(patch, 4 + 8 * k);
    const std::uint32_t count = Get32(patch, 8 + 8 * k);
    const std::size_t n = count & 0x7FFFFFFFu;
    const bool fill = (count & 0x80000000u) != 0;
    // Both the target range and the payload range are checked before anything is copied, so a
    // malformed patch returns false instead of throwing. Both values are below 2^32 before the
    // multiply, so size_t cannot overflow.
    if (4 * (first + n) > pixels.size() || at + (fill ? 4 : 4 * n) > patch.size())
      return false;
    for (std::size_t i = 0; i < n; ++i)
      pixels.replace(4 * (first + i), 4, patch, fill ? at : at + 4 * i, 4);
    at += fill ? 4 : 4 * n;
  }
  // Trailing payload bytes count as a failure, just as missing ones do.
  return at == patch.size();
}

// A page that names the frame it shows gets only the pixels that changed since, and the
// whole frame whenever the server cannot know what it shows.
TEST_F(PreviewServer, SendsAPageThePixelsThatChangedSinceTheFrameItShows) {
  // The session hands out a page identifier, which later frame requests name as their base.
  const auto session = client_->Get("/api/session");
  ASSERT_TRUE(session);
  const std::string page = json::parse(session->body)["page"];
  ASSERT_FALSE(page.empty());
  json state = {{"controls", {{"time", 40}, {"max-width", 12}, {"seed", 3}, {"on-original", true}}},
                {"mask", {{"v", {{5, 60}, {60, 10}, {115, 50}}}, {"c", false}}},
                {"downsample", 1}};
  // shown mirrors the page's canvas buffer; frame is the number of the frame the page last
  // received.
  std::string shown;
  // 0 is never returned as a frame number here, because each X-Frame must exceed the one before
  // it. The first based request therefore names a frame the server cannot have sent, and expects
  // the whole frame.
  std::uint64_t frame = 0;
  struct Step {
    const char* what;
    const char* control;
    double value;
    std::int32_t downsample;
    bool patch;
  };
  // A patch is expected whenever the resolution holds. A new downsample changes the frame size, so
  // a whole frame is sent. Unchanged controls still give a patch, with no runs.
  const Step steps[] = {
      {"the first frame", "time", 40, 1, false},
      {"Time moves", "time", 41, 1, true},
      {"Max Width changes", "max-width", 10, 1, true},
      {"nothing changes", "max-width", 10, 1, true},
      {"another resolution", "max-width", 10, 2, false},
      {"Time moves back", "time", 40, 2, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    state["controls"][step.control] = step.value;
    state["downsample"] = step.downsample;
    // The request without a base is the reference. The based request after it still names the
    // previous frame and expects a patch, so this request must not change the page's record.
    const auto whole = post("/api/frame", state);  // no base: the whole frame
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200) << whole->body;
    json request = state;
    request["base"] = {{"page", page}, {"frame", frame}};
    const auto res = post("/api/frame", request);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("X-Frame-Kind"), step.patch ? "patch" : "full");
    if (res->get_header_value("X-Frame-Kind") == "patch") {
      EXPECT_EQ(res->get_header_value("X-Base-Frame"), std::to_string(frame));
      // Every patch in these steps changes few enough pixels to be smaller than the whole frame.
      EXPECT_LT(res->body.size(), whole->body.size());
      ASSERT_TRUE(ApplyPatch(res->body, shown));
    } else {
      shown = res->body;
    }
    // Applying the patch, or taking the full body, must leave exactly the bytes of the reference
    // frame.
    EXPECT_TRUE(shown == whole->body);
    // Frame numbers only grow; the next based request names this one.
    const std::uint64_t next = std::stoull(res->get_header_value("X-Frame"));
    EXPECT_GT(next, frame);
    frame = next;
  }
  // Naming a frame the page no longer shows, or a page the server does not know, brings the
  // whole frame.
  for (const json& base :
       {json{{"page", page}, {"frame", frame - 1}}, json{{"page", "another"}, {"frame", frame}}}) {
    json request = state;
    request["base"] = base;
    const auto res = post("/api/frame", request);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("X-Frame-Kind"), "full") << base.dump();
    // The state is unchanged since the last step, so the full body equals what the page already
    // shows.
    EXPECT_TRUE(res->body == shown);
  }
}

TEST_F(PreviewServer, BadRequestsAreRefusedWithAMessage) {
  const json mask = {{"v", {{5, 5}, {100, 60}}}};
  struct Case {
    const char* what;
    const char* route;
    std::string body;
    const char* type;
    httplib::Headers headers;
    int status;
    const char* message;
  };
  // Builds a request body around the given controls, with a small open mask, so each case differs
  // only in what it tests.
  const auto state = [&mask](const json& controls) {
    return json{{"controls", controls}, {"mask", mask}}.dump();
  };
  // Each case names a route, body, content type and extra headers, the status expected, and a
  // substring the error message must contain.
  const Case cases[] = {
      {"out of range",
       "/api/render",
       state({{"time", 140}}),
       "application/json",
       {},
       400,
       "--time: 140 is out of range 0..100"},
      {"not whole",
       "/api/render",
       state({{"max-width", 2.5}}),
       "application/json",
       {},
       400,
       "--max-width: 2.5 is not a whole number"},
      {"unknown control",
       "/api/render",
       state({{"depth", 8}}),
       "application/json",
       {},
       400,
       "unknown control 'depth'"},
      {"wrong kind",
       "/api/render",
       state({{"invert", "yes"}}),
       "application/json",
       {},
       400,
       "--invert: expected true or false"},
      {"bad popup",
       "/api/ui",
       state({{"edge-mode", "glow"}}),
       "application/json",
       {},
       400,
       "--edge-mode: expected brightness or color"},
      {"bad colour",
       "/api/command",
       state({{"edge-color", "#12"}}),
       "application/json",
       {},
       400,
       "--edge-color"},
      {"no mask",
       "/api/render",
       R"({"controls":{}})",
       "application/json",
       {},
       400,
       "mask: missing"},
      {"empty mask",
       "/api/chain",
       R"({"mask":{"v":[]}})",
       "application/json",
       {},
       400,
       "holds no vertex"},
      {"bad downsample",
       "/api/render",
       R"({"mask":{"v":[[1,2]]},"downsample":3})",
       "application/json",
       {},
       400,
       "downsample: expected 1, 2 or 4"},
      {"bad base",
       "/api/frame",
       json{{"mask", mask}, {"base", {{"page", "p"}, {"frame", -1}}}}.dump(),
       "application/json",
       {},
       400,
       "base: expected"},
      {"base without a page",
       "/api/frame",
       json{{"mask", mask}, {"base", {{"frame", 1}}}}.dump(),
       "application/json",
       {},
       400,
       "base: expected"},
      {"mask too long to walk",
       "/api/render",
       R"({"mask":{"v":[[9e15,5],[-9e15,5]],"c":false}})",
       "application/json",
       {},
       400,
       "the mask path is too long to walk: piece 1"},
      {"mask too long to walk, its chain",
       "/api/chain",
       R"({"mask":{"v":[[9e15,5],[-9e15,5]],"c":false}})",
       "application/json",
       {},
       400,
       "the mask path is too long to walk: piece 1"},
      {"not JSON",
       "/api/render",
       "{\"mask\":",
       "application/json",
       {},
       400,
       "request: not valid JSON: the text ends after byte 8; expected"},
      {"number too large",
       "/api/render",
       R"({"mask":{"v":[[1e999,0]]}})",
       "application/json",
       {},
       400,
       "request: the number 1e999 is out of range"},
      {"mask text not JSON",
       "/api/mask",
       R"({"text":"{\"v\":[[1,2]"})",
       "application/json",
       {},
       400,
       "mask JSON: not valid JSON: the text ends after byte 11; expected ']'"},
      {"not an object",
       "/api/render",
       "[1,2]",
       "application/json",
       {},
       400,
       "expected a JSON object"},
      {"bad path data",
       "/api/mask",
       R"({"text":"M 10 10 L 20 x"})",
       "application/json",
       {},
       400,
       "path data, offset 13"},
      {"a file name",
       "/api/mask",
       R"({"text":"@/etc/passwd"})",
       "application/json",
       {},
       400,
       "path data"},
      {"form post", "/api/render", state({}), "text/plain", {}, 415, "Content-Type"},
      {"too large",
       "/api/render",
       std::string(std::size_t{1} << 21, ' '),
       "application/json",
       {},
       413,
       "too large"},
      {"other site",
       "/api/render",
       state({}),
       "application/json",
       {{"Origin", "http://example.com"}},
       403,
       "other sites"},
      {"other host",
       "/api/render",
       state({}),
       "application/json",
       {{"Host", "example.com"}},
       403,
       "wrong Host"},
      {"no such route",
       "/api/render/../../etc/passwd",
       state({}),
       "application/json",
       {},
       404,
       "no such page"},
  };
  // Every refusal must still be a JSON object with an "error" text, whatever status it carries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The headers of a case are sent with the request, so Origin and Host can be set to foreign
    // values.
    const auto res = client_->Post(c.route, c.headers, c.body, c.type);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    // With exceptions turned off, json::parse returns a discarded value on bad text, so a non-JSON
    // body fails is_object instead of throwing.
    const json body = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    // value() gives an empty string when "error" is missing, and then no case's message can be
    // found in it.
    EXPECT_NE(body.value("error", "").find(c.message), std::string::npos) << res->body;
    // In the tool's words, never the JSON library's codes.
    EXPECT_EQ(res->body.find("json.exception"), std::string::npos) << res->body;
  }
  // Nothing is served from the file system, whatever the path.
  for (const char* route : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/in.png"}) {
    // GET requests for file paths, plain or percent-encoded, and for the input picture's own name
    // must all give 404.
    const auto res = client_->Get(route);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << route;
  }
}

// Maps each parameter type to the type string the session JSON uses for it. Types not listed map
// to "other".
const char* TypeName(PF_ParamType type) {
  switch (type) {
    case PF_Param_SLIDER:
      return "slider";
    case PF_Param_FIX_SLIDER:
      return "fixed";
    case PF_Param_FLOAT_SLIDER:
      return "float";
    case PF_Param_POPUP:
      return "popup";
    case PF_Param_CHECKBOX:
      return "checkbox";
    case PF_Param_COLOR:
      return "color";
    case PF_Param_PATH:
      return "path";
    default:
      return "other";
  }
}

// The description against the parameters the module declares to a host of our own, and
// the enabled flags against what the module's UI update sets for the same values.
// A mask two billion pixels long is served near the picture only: it renders at once, as
// the same line clipped by hand.
TEST_F(PreviewServer, AFarMaskRendersAsItsClippedTwin) {
  // Time 50 drawn on the original, with an open mask through the given vertices.
  const auto state = [](const json& v) {
    return json{{"controls", {{"time", 50}, {"on-original", true}}},
                {"mask", {{"v", v}, {"c", false}}}};
  };
  // 2048 / 2e9 is 1.024e-06 exactly: the same unit direction to the last bit.
  const Image far = renderOf(state({{0, 0}, {2e9, 1}}));
  // (2048, 1.024e-06) lies on the same line from the origin, so the two masks agree wherever they
  // cross the picture.
  const Image near = renderOf(state({{0, 0}, {2048, 1.024e-06}}));
  // Something was drawn, so the far mask was not simply dropped.
  EXPECT_NE(FirstDifference(far, ReadImage(path("in.png"))), "");
  EXPECT_EQ(FirstDifference(far, near), "");
}

TEST_F(PreviewServer, DescribesTheParametersTheModuleDeclares) {
  const auto res = client_->Get("/api/session");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const json session = json::parse(res->body);
  // These match the 120 by 72 picture written in SetUpTestSuite.
  EXPECT_EQ(session["input"]["width"], 120);
  EXPECT_EQ(session["input"]["height"], 72);

  // The module is loaded into the test's own host, and setup makes it declare its parameters.
  // Those declarations are the reference for the served description.
  auto host = OpenModule(FindModule(BOXWANDER_MODULE));
  host->setup();
  // Parameters in the host are numbered from 1 and the JSON array from 0, so index i is compared
  // with element i - 1.
  const auto check = [&host](const json& params) {
    const auto& store = host->params();
    ASSERT_EQ(params.size(), static_cast<std::size_t>(store.count()));
    for (PF_ParamIndex i = 1; i <= store.count(); ++i) {
      const PF_ParamDef& d = store.def(i);
      const json& p = params[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE(d.name);
      EXPECT_EQ(p["name"], std::string(d.name));
      EXPECT_EQ(p["type"], TypeName(d.param_type));
      EXPECT_EQ(p["enabled"], (d.ui_flags & PF_PUI_DISABLED) == 0);
      switch (d.param_type) {
        case PF_Param_SLIDER:
          EXPECT_EQ(p["validMin"], d.u.sd.valid_min);
          EXPECT_EQ(p["validMax"], d.u.sd.valid_max);
          EXPECT_EQ(p["sliderMax"], d.u.sd.slider_max);
          EXPECT_EQ(p["default"], d.u.sd.dephault);
          break;
        case PF_Param_FIX_SLIDER:
          // Fixed sliders hold 16.16 fixed-point values, so dividing by 65536 gives the served
          // number: 98304 becomes 1.5.
          EXPECT_EQ(p["validMax"], d.u.fd.valid_max / 65536.0);
          EXPECT_EQ(p["default"], d.u.fd.dephault / 65536.0);
          EXPECT_EQ(p["precision"], d.u.fd.precision);
          EXPECT_EQ(p["percent"], (d.u.fd.display_flags & PF_ValueDisplayFlag_PERCENT) != 0);
          break;
        case PF_Param_FLOAT_SLIDER:
          EXPECT_EQ(p["validMin"], d.u.fs_d.valid_min);
          EXPECT_EQ(p["sliderMax"], d.u.fs_d.slider_max);
          EXPECT_EQ(p["default"], d.u.fs_d.dephault);
          EXPECT_EQ(p["precision"], d.u.fs_d.precision);
          break;
        case PF_Param_POPUP: {
          std::string choices;
          for (const auto& c : p["choices"])
            choices += (choices.empty() ? "" : "|") + c.get<std::string>();
          // The popup's choice names, joined with '|', must reproduce the module's choice text.
          EXPECT_EQ(choices, store.text(i));
          // words holds the option word for each choice, in the same order as choices.
          EXPECT_EQ(p["words"].size(), p["choices"].size());
          EXPECT_EQ(p["default"], d.u.pd.dephault);
          break;
        }
        case PF_Param_CHECKBOX:
          EXPECT_EQ(p["default"], d.u.bd.dephault != 0);
          break;
        case PF_Param_COLOR: {
          char text[16];
          const PF_Pixel c = d.u.cd.dephault;
          // The default colour is written as #aarrggbb in lowercase hex, alpha first: the same
          // form the render test passes as edge-color.
          std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.alpha, c.red, c.green, c.blue);
          EXPECT_EQ(p["default"], text);
          break;
        }
        default:
          break;
      }
      // Every control but the mask is bound to an option of the tool and says what it does.
      EXPECT_EQ(p.contains("option"), d.param_type != PF_Param_PATH);
      EXPECT_EQ(p.contains("meaning"), d.param_type != PF_Param_PATH);
    }
  };
  check(session["params"]);

  // Edge Mode "color": the module's UI update disables Edge Brightness, enables Edge Color.
  for (PF_ParamIndex i = 1; i <= host->params().count(); ++i) {
    if (std::string(host->params().def(i).name) == "Edge Mode")
      host->params().set(i, std::int32_t{2});
  }
  // Running the module's UI update sets the host's disabled flags, so the check below compares
  // /api/ui's enabled flags with the module's own result.
  ASSERT_EQ(host->updateParamsUI().err, PF_Err_NONE);
  const auto ui =
      post("/api/ui", {{"controls", {{"edge-mode", "color"}}}, {"mask", {{"v", {{1, 1}}}}}});
  ASSERT_TRUE(ui);
  ASSERT_EQ(ui->status, 200) << ui->body;
  const json params = json::parse(ui->body)["params"];
  check(params);
  for (const auto& p : params) {
    if (p["name"] == "Edge Brightness") {
      EXPECT_FALSE(p["enabled"]);
    }
    if (p["name"] == "Edge Color") {
      EXPECT_TRUE(p["enabled"]);
    }
  }
  host->shutdown();
}

// Started without controls, the page shows every control at its declared value, and the
// copied command for that state gives none of them.
TEST_F(PreviewServer, StartsAtTheDeclaredValuesWhichTheCopiedCommandLeavesOut) {
  const auto res = client_->Get("/api/session");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const json session = json::parse(res->body);
  const json& controls = session["state"]["controls"];
  std::size_t bound = 0;
  // Only parameters bound to an option are counted; the mask has no option.
  for (const auto& p : session["params"]) {
    if (!p.contains("option"))
      continue;
    ++bound;
    SCOPED_TRACE(p["name"].dump());
    const json& value = controls.at(p["option"].get<std::string>());
    if (p["type"] == "popup") {
      // Popup defaults are 1-based indices, so a default of 1 corresponds to words[0].
      EXPECT_EQ(value, p["words"][p["default"].get<std::size_t>() - 1]);
    } else {
      EXPECT_EQ(value, p["default"]);
    }
  }
  // The controls hold exactly one entry per bound option, and nothing more.
  EXPECT_EQ(controls.size(), bound);

  const auto command = post("/api/command", session["state"]);
  ASSERT_TRUE(command);
  ASSERT_EQ(command->status, 200) << command->body;
  const std::string line = json::parse(command->body)["command"];
  // Every control is at its default, so no option may appear in the command.
  for (const auto& item : controls.items()) {
    EXPECT_EQ(line.find("--" + item.key()), std::string::npos) << line;
  }
}

TEST_F(PreviewServer, LoadsMasksAsTheToolReadsThem) {
  std::ofstream(path("m.svg"))
      << R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M 1 2 Q 40 0 60 30 Z"/></svg>)";
  // The three mask forms are SVG-style path data, mask JSON and an SVG file. The page gets each
  // form's text; the tool gets the matching argument.
  const std::string texts[] = {
      "M 20 150 C 80 20 140 20 160 90 S 240 160 300 30",
      R"({"v":[[2,3],[37,5],[20,22]],"o":[[0,0],[0,9],[0,0]],"c":true})",
      test::ReadFile(path("m.svg")),
  };
  // JSON and SVG reach the tool as @file arguments; path data is passed as it stands.
  const std::string arguments[] = {texts[0], "@" + path("m.json"), "@" + path("m.svg")};
  std::ofstream(path("m.json")) << texts[1];
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    SCOPED_TRACE(texts[k]);
    const auto res = post("/api/mask", {{"text", texts[k]}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const json mask = json::parse(res->body)["mask"];
    // The page's parsed mask must equal what the tool loads from the corresponding argument.
    EXPECT_EQ(ParseMaskJson(mask.dump()), LoadMaskShape(arguments[k]));
  }
}

TEST(PreviewCommand, StopsCleanlyOnInterruptAndRefusesBadStarts) {
  const fs::path dir = fs::temp_directory_path() / ("boxwander-stop-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string input = (dir / "in.png").string();
  const std::string err = (dir / "err.txt").string();
  // A 16-bit input, so that the session reports depth 16.
  WriteImage(input, Picture(PixelFormat::k16, 40, 30));
  {
    // Command-line controls become the page's starting state, as the session checks below.
    PreviewProcess server(BOXWANDER_TOOL, {input, "--time", "30", "--downsample", "2"}, err);
    ASSERT_GT(server.port(), 0) << test::ReadFile(err);
    httplib::Client client("127.0.0.1", server.port());
    const auto res = client.Get("/api/session");
    ASSERT_TRUE(res);
    const json session = json::parse(res->body);
    EXPECT_EQ(session["input"]["depth"], "16");
    EXPECT_EQ(session["state"]["controls"]["time"], 30);
    EXPECT_EQ(session["state"]["downsample"], 2);
    // Exit status 130 is 128 plus SIGINT's number 2.
    EXPECT_EQ(server.stop(), 130);
    // On interrupt, stderr holds exactly this one line.
    EXPECT_EQ(test::ReadFile(err), "boxwander: stopped by SIGINT\n");
  }
  // Refused before serving, in one line.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{input, "--time", "0@0,200@10"}, "--time: 200 is out of range"},
      {{input, "--frames", "4-2"}, "--frames: 4-2 runs backwards"},
      {{input, "--frames", "1-9x2"}, "--frames: the preview moves through one range A-B"},
      {{(dir / "in.####.png").string(), "--frames", "0-1"}, "input sequence: "},
      {{input, "--max-width", "1"}, "--max-width: 1 is out of range"},
      {{input, "--path", "M 1"}, "--path: path data"},
      {{input, "--downsample", "3"}, "--downsample: expected 1, 2 or 4"},
      {{(dir / "missing.png").string()}, "missing.png"},
  };
  for (const auto& b : bad) {
    std::vector<std::string> args = {BOXWANDER_TOOL, "preview"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    EXPECT_EQ(test::RunTool(args, err), 2);
    const std::string text = test::ReadFile(err);
    EXPECT_NE(text.find(b.message), std::string::npos) << text;
    // The first newline must be the last character, so the message is exactly one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  }
  fs::remove_all(dir);
}

// A shot as the render command takes it: an image sequence over a frame range, keyframed
// controls, a mask from an SVG file's pick or a file per frame. The page moves through the
// frames; its command repeats the shot, naming the mask as given while it is unchanged.
TEST(PreviewCommand, TakesAShotAsTheRenderCommandTakesIt) {
  const fs::path dir = fs::temp_directory_path() / ("boxwander-shot-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
  // Frames 5 to 7 each get a red block of 600 pixels starting at pixel 900 * f, so each frame's
  // input differs: frame 5 starts at row 37, column 60.
  for (int f = 5; f <= 7; ++f) {
    Image picture = Picture(PixelFormat::k8, 120, 72);
    for (std::int64_t i = f * 900; i < f * 900 + 600; ++i)
      picture.pixels<Pixel8>()[i] = {255, 250, 10, 10};
    // Names like in.0005.png, matching the four-digit in.####.png pattern.
    WriteImage(at("in.000" + std::to_string(f) + ".png"), picture);
    // One mask file per frame, with the middle vertex's y at 5 * f: 25, 30 and 35.
    std::ofstream(at("m." + std::to_string(f) + ".json"))
        << R"({"v": [[5, 60], [60, )" << 5 * f << R"(], [115, 50]], "c": false})";
  }
  // Two paths in one file; the #wave suffix picks the one with that id.
  std::ofstream(at("m.svg")) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="72">
    <path id="first" d="M 0 0 L 10 10"/><path id="wave" d="M 5 60 C 30 0 80 0 115 50"/></svg>)";
  const std::string err = at("err.txt");
  {
    PreviewProcess server(BOXWANDER_TOOL,
                          {at("in.####.png"), "--frames", "5-7", "--path", "@" + at("m.svg#wave"),
                           "--time", "20@5,80@7", "--max-width", "9", "--on-original"},
                          err);
    ASSERT_GT(server.port(), 0) << test::ReadFile(err);
    httplib::Client client("127.0.0.1", server.port());
    const auto post = [&client](const char* route, const json& body) {
      return client.Post(route, body.dump(), "application/json");
    };
    const auto session = client.Get("/api/session");
    ASSERT_TRUE(session);
    json state = json::parse(session->body)["state"];
    EXPECT_EQ(json::parse(session->body)["frames"], json::parse(R"({"first": 5, "last": 7})"));
    EXPECT_EQ(state["frame"], 5);
    // Keyframed time is served as [frame, value] pairs, taken from 20@5,80@7.
    EXPECT_EQ(state["controls"]["time"], json::parse("[[5, 20], [7, 80]]"));

    const auto command = [&](const json& s) {
      const auto res = post("/api/command", s);
      EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
      return res ? json::parse(res->body) : json();
    };
    // With the mask untouched, the command repeats the shot's own arguments and names the SVG
    // pick, so no mask file is needed.
    json answer = command(state);
    for (const std::string& part :
         {"render " + at("in.####.png") + " -o preview.####.png", "--path @" + at("m.svg#wave"),
          std::string("--frames 5-7"), std::string("--time 20@5,80@7"),
          std::string("--max-width 9")}) {
      EXPECT_NE(answer["command"].get<std::string>().find(part), std::string::npos)
          << part << " in " << answer["command"];
    }
    EXPECT_FALSE(answer["needsMaskFile"].get<bool>());
    // Changed on the page, the mask is written out as it now stands.
    json moved = state;
    // Moving a vertex makes the mask the page's own, so the command spells it out as path data
    // instead.
    moved["mask"]["v"][1] = {60, 20};
    answer = command(moved);
    EXPECT_NE(answer["command"].get<std::string>().find("--path 'M 5 60 C 30 0"), std::string::npos)
        << answer["command"];

    // Each frame of the page is the render command's frame.
    for (int f = 5; f <= 7; ++f) {
      state["frame"] = f;
      // Each frame is compared through 8-bit RGBA bytes, the same conversion the canvas uses.
      const auto res = post("/api/render", state);
      ASSERT_TRUE(res);
      ASSERT_EQ(res->status, 200) << res->body;
      std::ofstream(at("served.png"), std::ios::binary) << res->body;
      std::vector<std::string> args =
          test::RenderArgs(state, at("in.####.png"), at("tool.png"), at("state-mask.json"));
      args.insert(args.begin(), BOXWANDER_TOOL);
      ASSERT_EQ(test::RunTool(args, err), 0) << test::ReadFile(err);
      EXPECT_EQ(test::CanvasRgba(ReadImage(at("served.png"))),
                test::CanvasRgba(ReadImage(at("tool.png"))))
          << "frame " << f;
    }
    // Frame 9 lies outside the 5-7 range, so the input picture request is refused.
    const auto outside = client.Get("/api/input.png?frame=9");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 400);
    EXPECT_NE(outside->body.find("frame: expected a whole frame of 5-7"), std::string::npos);
  }
  {
    // A file per frame: the page holds each frame's mask as a keyframe there.
    PreviewProcess server(BOXWANDER_TOOL,
                          {at("in.####.png"), "--frames", "5-7", "--path", "@" + at("m.#.json")},
                          err);
    ASSERT_GT(server.port(), 0) << test::ReadFile(err);
    httplib::Client client("127.0.0.1", server.port());
    const auto session = client.Get("/api/session");
    ASSERT_TRUE(session);
    const json state = json::parse(session->body)["state"];
    ASSERT_EQ(state["mask"]["keyframes"].size(), 3u);
    EXPECT_EQ(state["mask"]["keyframes"][2]["frame"], 7);
    // Frame 7's file has its middle vertex at y 35.
    EXPECT_EQ(state["mask"]["keyframes"][2]["v"][1], json::parse("[60, 35]"));
    const auto res = client.Post("/api/command", state.dump(), "application/json");
    ASSERT_TRUE(res);
    // The masks are unchanged, so the command names the per-frame file pattern as given.
    EXPECT_NE(res->body.find("--path @" + at("m.#.json")), std::string::npos) << res->body;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace boxwander::cli
