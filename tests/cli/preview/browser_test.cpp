// The preview page in headless Chromium, driven as a user drives it: sliders and a vertex
// dragged with the mouse; the picture the page shows must change and be the tool's render
// of the state the page reports.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "cli/demo_picture.h"
#include "cli/io/image_io.h"
#include "draw/pixel.h"
#include "tests/cli/preview/canvas_rgba.h"
#include "tests/cli/preview/preview_process.h"
#include "tests/cli/preview/state_args.h"
#include "tests/cli/preview/web_driver.h"
#include "tests/common/temp_dir.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Which(const char* name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/lib/chromium"}) {
    const fs::path p = fs::path(dir) / name;
    if (access(p.c_str(), X_OK) == 0)
      return p.string();
  }
  return "";
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int k = 0; k < size; ++k) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", digest[k]);
    hex += text;
  }
  return hex;
}

class Browser : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    chromium_ = Which("chromium");
    driver_ = Which("chromedriver");
    if (chromium_.empty() || driver_.empty()) {
      if (std::getenv("BOXWANDER_REQUIRE_BROWSER") != nullptr) {
        FAIL() << "chromium and chromium-driver are needed (scripts/install-deps.sh --test)";
      }
      GTEST_SKIP() << "no chromium or chromium-driver; scripts/install-deps.sh --test";
    }
    fs::create_directories(dir_ / "profile");
  }

  void waitSettled(test::WebDriver& page) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (page.script("return !!(window.boxwander && window.boxwander.settled());") == true)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    FAIL() << "the page did not settle: "
           << page.script("return document.getElementById('message').textContent;");
  }

  // The state the page reports and the pixels it shows, checked against the tool's
  // render of that state; `patched`: the last update came as a patch of the picture before.
  // Returns the pixels' digest.
  std::string shownAndChecked(test::WebDriver& page, json& state, bool patched = true,
                              const std::string& input = "in.png") {
    waitSettled(page);
    EXPECT_EQ(page.script("return window.boxwander.stats().patch;"), patched);
    state = json::parse(page.script("return window.boxwander.shownState();").get<std::string>());
    const std::string shown = page.script("return window.boxwander.shownDigest();");
    std::vector<std::string> args =
        test::RenderArgs(state, path(input), path("tool.png"), path("state-mask.json"));
    args.insert(args.begin(), BOXWANDER_TOOL);
    EXPECT_EQ(test::RunTool(args, path("err.txt")), 0) << test::ReadFile(path("err.txt"));
    EXPECT_EQ(shown, Sha256Hex(test::CanvasRgba(ReadImage(path("tool.png"))))) << state.dump();
    return shown;
  }

  // A mouse drag from an element's centre (or a point of the viewport) by dx, in steps.
  static json Drag(const json& origin, int x, int y, int dx, int dy, int steps, int msPerStep) {
    json a = json::array();
    a.push_back({{"type", "pointerMove"}, {"duration", 0}, {"origin", origin}, {"x", x}, {"y", y}});
    a.push_back({{"type", "pointerDown"}, {"button", 0}});
    for (int k = 0; k < steps; ++k) {
      a.push_back({{"type", "pointerMove"},
                   {"duration", msPerStep},
                   {"origin", "pointer"},
                   {"x", dx / steps},
                   {"y", dy / steps}});
    }
    a.push_back({{"type", "pointerUp"}, {"button", 0}});
    return a;
  }

  // Time from a change to the picture that shows it, over a slider drag of 30 steps.
  json timeDrag(test::WebDriver& page, const char* slider, int dx) {
    page.script("window.boxwander.resetStats();");
    page.mouse(Drag(page.element(slider), 0, 0, dx, 0, 30, 33));
    waitSettled(page);
    return page.script("return window.boxwander.stats();");
  }

  std::string chromium_;
  std::string driver_;
};

TEST_F(Browser, ThePictureFollowsSlidersTimeAndTheMask) {
  WriteImage(path("in.png"), DemoPicture(6));  // 1920 by 1080
  test::PreviewProcess server(
      BOXWANDER_TOOL,
      {path("in.png"), "--path", "M 190 820 C 480 120 900 120 1100 560 S 1500 1000 1760 380",
       "--max-width", "60", "--min-width", "20", "--wh-variance", "40", "--edge-thickness", "4",
       "--edge-brightness", "0.6", "--seed", "7", "--on-original"},
      path("server-err.txt"));
  ASSERT_GT(server.port(), 0) << test::ReadFile(path("server-err.txt"));
  test::WebDriver page(driver_, chromium_, path("profile"), path("driver.txt"), 1400, 900);
  page.go("http://127.0.0.1:" + std::to_string(server.port()) + "/");

  // The first picture comes as a patch of the input, which the page draws first.
  json state;
  std::string before = shownAndChecked(page, state);
  EXPECT_EQ(state["controls"]["max-width"], 60);

  // Max Width: a drag along its slider.
  page.mouse(Drag(page.element("input[name=max-width]"), 0, 0, 40, 0, 4, 50));
  std::string after = shownAndChecked(page, state);
  EXPECT_NE(state["controls"]["max-width"], 60);
  EXPECT_NE(before, after);

  // Time: the scrubber, from its middle leftwards.
  before = after;
  page.mouse(Drag(page.element("input[name=time]"), 0, 0, -20, 0, 4, 40));
  after = shownAndChecked(page, state);
  EXPECT_LT(state["controls"]["time"].get<double>(), 50.0);
  EXPECT_GT(state["controls"]["time"].get<double>(), 20.0);
  EXPECT_NE(before, after);

  // A vertex of the mask, dragged on the picture.
  before = after;
  const json mask = state["mask"];
  const json at = page.script("return window.boxwander.vertexOnScreen(1);");
  page.mouse(Drag("viewport", static_cast<int>(std::lround(at[0].get<double>())),
                  static_cast<int>(std::lround(at[1].get<double>())), 40, 60, 6, 40));
  after = shownAndChecked(page, state);
  EXPECT_NE(state["mask"]["v"][1], mask["v"][1]);
  EXPECT_EQ(state["mask"]["v"][0], mask["v"][0]);
  EXPECT_NE(before, after);

  // Time per update while dragging, at full resolution and at 1/2.
  const json full = timeDrag(page, "input[name=max-width]", 90);
  page.script(
      "const s = document.getElementById('downsample'); s.value = '2';"
      "s.dispatchEvent(new Event('change'));");
  waitSettled(page);
  const json half = timeDrag(page, "input[name=max-width]", -90);
  shownAndChecked(page, state);
  EXPECT_EQ(state["downsample"], 2);
  for (const auto& [name, s] : {std::pair{"1920x1080", full}, std::pair{"960x540 (1/2)", half}}) {
    std::printf(
        "preview %s: %d updates while dragging (%d whole), %.0f ms mean and %.0f ms at most "
        "from a change to its picture on screen; the last: render %.0f ms, pixels %.0f ms, "
        "answer %.0f ms, body %.0f ms (%.0f KiB), draw %.0f ms\n",
        name, s["updates"].get<int>(), s["full"].get<int>(), s["meanMs"].get<double>(),
        s["maxMs"].get<double>(), s["renderMs"].get<double>(), s["encodeMs"].get<double>(),
        s["answerMs"].get<double>(), s["bodyMs"].get<double>(), s["bytes"].get<double>() / 1024,
        s["drawMs"].get<double>());
    EXPECT_GT(s["updates"].get<int>(), 1);
  }
  RecordProperty("update_ms_full", std::to_string(full["meanMs"].get<double>()));
  RecordProperty("update_ms_half", std::to_string(half["meanMs"].get<double>()));

  // One update alone, at each resolution: a change of Max Width, its render, the patch of
  // the picture and its drawing; and the whole frame the change of resolution brings.
  for (const char* factor : {"1", "2"}) {
    page.script("const s = document.getElementById('downsample'); s.value = '" +
                std::string(factor) + "'; s.dispatchEvent(new Event('change'));");
    waitSettled(page);
    const json whole = page.script("return window.boxwander.stats();");
    double total = 0;
    double most = 0;
    json s;
    for (int k = 0; k < 6; ++k) {
      s = page.script("return window.boxwander.updateAlone('max-width', " +
                      std::to_string(k % 2 == 0 ? 52 : 64) + ");");
      EXPECT_TRUE(s["patch"].get<bool>());
      total += s["lastMs"].get<double>();
      most = std::max(most, s["lastMs"].get<double>());
    }
    const auto parts = [](const json& u) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "render %.0f ms, pixels %.0f ms, answer %.0f ms, body %.0f ms (%.0f KiB), "
                    "draw %.0f ms",
                    u["renderMs"].get<double>(), u["encodeMs"].get<double>(),
                    u["answerMs"].get<double>(), u["bodyMs"].get<double>(),
                    u["bytes"].get<double>() / 1024, u["drawMs"].get<double>());
      return std::string(text);
    };
    std::printf(
        "preview at 1/%s: %.0f ms mean and %.0f ms at most per update alone (6); the last: %s; "
        "the whole frame on the change of resolution: %.0f ms (%s)\n",
        factor, total / 6, most, parts(s).c_str(), whole["lastMs"].get<double>(),
        parts(whole).c_str());
  }
  shownAndChecked(page, state);
  EXPECT_EQ(state["controls"]["max-width"], 64);
  EXPECT_EQ(state["downsample"], 2);
  page.script(
      "const s = document.getElementById('downsample'); s.value = '1';"
      "s.dispatchEvent(new Event('change'));");
  shownAndChecked(page, state, false);

  // Full resolution with the chain's rectangles shown, for the screenshot: values typed
  // into the number fields.
  for (const auto& [field, value] : {std::pair{"max-width", "56"}, std::pair{"time", "42"}}) {
    const json box = page.element(std::string("input[name=") + field + "-value]");
    page.clear(box);
    page.type(box, value);
  }
  page.click(page.element("#show-rects"));
  waitSettled(page);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (page.script("return document.querySelectorAll('#overlay .rect').length;") == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(page.script("return document.querySelectorAll('#overlay .rect').length;"), 0);
  std::ofstream(BOXWANDER_SCREENSHOT, std::ios::binary) << page.screenshotPng();
  std::printf("screenshot: %s\n", BOXWANDER_SCREENSHOT);
}

// A shot as render takes it: an image sequence with a keyframed mask. The page scrubs its
// frames, keyframes a control and the mask, and copies the command; that command, run as it
// stands, renders every frame exactly as the page showed it.
TEST_F(Browser, AnimatesWhatTheRenderCommandAnimates) {
  constexpr int kFrames = 4;
  for (int f = 0; f < kFrames; ++f) {
    // Each frame its own picture: the demo's, with a band that moves down.
    Image picture = DemoPicture(2);
    for (std::int32_t y = 40 * f; y < 40 * f + 30; ++y) {
      for (std::int32_t x = 0; x < picture.width(); ++x) {
        picture.pixels<Pixel8>()[std::int64_t{y} * picture.width() + x] = {255, 40, 200, 90};
      }
    }
    WriteImage(path("in." + std::to_string(1000 + f) + ".png"), picture);
  }
  std::ofstream(path("move.json")) << R"({"keyframes": [
    {"frame": 1000, "v": [[40,300],[320,80],[600,260]], "o": [[80,-60],[0,0],[0,0]], "c": false},
    {"frame": 1003, "v": [[60,80],[300,300],[580,60]], "o": [[40,80],[0,0],[0,0]], "c": false}]})";
  test::PreviewProcess server(
      BOXWANDER_TOOL,
      {path("in.####.png"), "--frames", "1000-1003", "--path", "@" + path("move.json"),
       "--max-width", "40", "--edge-thickness", "3", "--time", "0@1000,100@1003", "--on-original"},
      path("server-err.txt"));
  ASSERT_GT(server.port(), 0) << test::ReadFile(path("server-err.txt"));
  test::WebDriver page(driver_, chromium_, path("profile"), path("driver.txt"), 1400, 900);
  page.go("http://127.0.0.1:" + std::to_string(server.port()) + "/");
  waitSettled(page);

  // The frame slider, moved as a user moves it.
  const auto scrub = [&](int frame) {
    page.script("const s = document.getElementById('frame'); s.value = '" + std::to_string(frame) +
                "'; s.dispatchEvent(new Event('input'));");
    waitSettled(page);
  };
  const auto typeValue = [&](const char* option, const char* value) {
    const json box = page.element(std::string("input[name=") + option + "-value]");
    page.clear(box);
    page.type(box, value);
    waitSettled(page);
  };
  // Max Width keyframed on the page: 20 at frame 1001, 70 at 1003.
  scrub(1001);
  page.click(page.element("button[name=max-width-key]"));
  typeValue("max-width", "20");
  scrub(1003);
  page.click(page.element("button[name=max-width-key]"));
  typeValue("max-width", "70");
  json state = json::parse(page.script("return window.boxwander.shownState();").get<std::string>());
  EXPECT_EQ(state["controls"]["max-width"], json::parse("[[1001, 20], [1003, 70]]"));
  EXPECT_EQ(state["controls"]["time"], json::parse("[[1000, 0], [1003, 100]]"));

  // While the mask is the file's, the command names the file.
  json answer = page.script("return window.boxwander.copyCommand();");
  std::string command = answer["command"];
  EXPECT_NE(command.find("--path @" + path("move.json")), std::string::npos) << command;
  EXPECT_FALSE(answer["needsMaskFile"].get<bool>());

  // The mask keyframed at frame 1002: a vertex dragged there.
  scrub(1002);
  const json at = page.script("return window.boxwander.vertexOnScreen(1);");
  page.mouse(Drag("viewport", static_cast<int>(std::lround(at[0].get<double>())),
                  static_cast<int>(std::lround(at[1].get<double>())), 30, -40, 4, 40));
  waitSettled(page);
  state = json::parse(page.script("return window.boxwander.shownState();").get<std::string>());
  ASSERT_EQ(state["mask"]["keyframes"].size(), 3u) << state["mask"].dump();
  EXPECT_EQ(state["mask"]["keyframes"][1]["frame"], 1002);

  // Every frame as the page shows it, each checked against the tool's render of its state.
  std::vector<std::string> shown;
  for (int f = 0; f < kFrames; ++f) {
    scrub(1000 + f);
    json frameState;
    shown.push_back(shownAndChecked(page, frameState, true, "in.####.png"));
    EXPECT_EQ(frameState["frame"], 1000 + f);
  }
  EXPECT_NE(shown[0], shown[1]);

  // The copied command, run as it stands beside the mask the page saves.
  answer = page.script("return window.boxwander.copyCommand();");
  command = answer["command"];
  EXPECT_TRUE(answer["needsMaskFile"].get<bool>());
  std::ofstream(path("mask.json")) << state["mask"].dump();
  for (const char* part : {"--frames 1000-1003", "--max-width 20@1001,70@1003",
                           "--time 0@1000,100@1003", "--path @mask.json", "-o preview.####.png"}) {
    EXPECT_NE(command.find(part), std::string::npos) << part << " in " << command;
  }
  ASSERT_EQ(command.rfind("boxwander render ", 0), 0u) << command;
  const std::string run = std::string(BOXWANDER_TOOL) + command.substr(std::strlen("boxwander"));
  EXPECT_EQ(
      test::Run({"/bin/sh", "-c", run + " --progress none"},
                {.outFile = "/dev/null", .errFile = path("cmd-err.txt"), .workDir = dir_.string()}),
      0)
      << test::ReadFile(path("cmd-err.txt"));
  for (int f = 0; f < kFrames; ++f) {
    const std::string file = path("preview." + std::to_string(1000 + f) + ".png");
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(shown[f], Sha256Hex(test::CanvasRgba(ReadImage(file)))) << "frame " << 1000 + f;
  }
}

// An update at 3840 x 2160, from a change on the page to its picture on screen, against the
// effect's own render of the same frame and the transfer of the pixels that changed. Shown
// as figures, not held to a time.
TEST_F(Browser, ReportsTheTimeOfAnUpdateAt4K) {
  WriteImage(path("in.png"), DemoPicture(12));
  test::PreviewProcess server(
      BOXWANDER_TOOL,
      {path("in.png"), "--path", "M 380 1640 C 960 240 1800 240 2200 1120 S 3000 2000 3520 760",
       "--max-width", "120", "--min-width", "20", "--wh-variance", "40", "--edge-thickness", "6",
       "--seed", "7", "--on-original"},
      path("server-err.txt"));
  ASSERT_GT(server.port(), 0) << test::ReadFile(path("server-err.txt"));
  test::WebDriver page(driver_, chromium_, path("profile"), path("driver.txt"), 1400, 900);
  page.go("http://127.0.0.1:" + std::to_string(server.port()) + "/");
  waitSettled(page);
  // The page drew the input first: the first picture came as a patch of it.
  json s = page.script("return window.boxwander.stats();");
  EXPECT_TRUE(s["patch"].get<bool>());
  EXPECT_EQ(s["full"], 0);
  std::printf("4K first update: %.0f ms, %.0f KiB\n", s["lastMs"].get<double>(),
              s["bytes"].get<double>() / 1024);

  constexpr int kUpdates = 8;
  double ratioSum = 0;
  double ratioMost = 0;
  for (int k = 0; k < kUpdates; ++k) {
    s = page.script("return window.boxwander.updateAlone('max-width', " +
                    std::to_string(k % 2 == 0 ? 104 : 136) + ");");
    EXPECT_TRUE(s["patch"].get<bool>());
    // Transfer: the answer's wait less the server's own work, and reading its body.
    const double transfer = s["answerMs"].get<double>() - s["renderMs"].get<double>() -
                            s["encodeMs"].get<double>() + s["bodyMs"].get<double>();
    const double yardstick = s["effectMs"].get<double>() + std::max(0.0, transfer);
    const double ratio = s["lastMs"].get<double>() / yardstick;
    ratioSum += ratio;
    ratioMost = std::max(ratioMost, ratio);
    std::printf(
        "4K update %d: %.0f ms on screen; effect %.0f ms, whole render %.0f ms, pixels and patch "
        "%.0f ms, transfer %.1f ms (%.0f KiB), draw %.0f ms; ratio to effect + transfer %.2f\n",
        k, s["lastMs"].get<double>(), s["effectMs"].get<double>(), s["renderMs"].get<double>(),
        s["encodeMs"].get<double>(), transfer, s["bytes"].get<double>() / 1024,
        s["drawMs"].get<double>(), ratio);
  }
  std::printf("4K: update / (effect + transfer): %.2f mean, %.2f at most over %d updates\n",
              ratioSum / kUpdates, ratioMost, kUpdates);
  RecordProperty("update_ratio_4k_mean", std::to_string(ratioSum / kUpdates));
  RecordProperty("update_ratio_4k_most", std::to_string(ratioMost));
  json state;
  shownAndChecked(page, state);
}

// A render the server stops (here: past its deadline) is told on the page, with why.
TEST_F(Browser, TheStatusSaysWhyARenderWasStopped) {
  // A mask hundreds of times longer than the picture, wholly inside it.
  WriteImage(path("in.png"), DemoPicture(4));
  json v = json::array();
  for (int i = 0; i < 4000; ++i) {
    v.push_back({i % 2 == 0 ? 2 : 1900, 2 + i / 4});
  }
  std::ofstream(path("long.json")) << json{{"v", v}, {"c", false}}.dump();
  test::PreviewProcess server(
      BOXWANDER_TOOL,
      {path("in.png"), "--path", "@" + path("long.json"), "--render-deadline", "0.2"},
      path("server-err.txt"));
  ASSERT_GT(server.port(), 0) << test::ReadFile(path("server-err.txt"));
  test::WebDriver page(driver_, chromium_, path("profile"), path("driver.txt"), 1400, 900);
  page.go("http://127.0.0.1:" + std::to_string(server.port()) + "/");
  // No picture comes, so the page never settles: its status is watched instead.
  const std::string said = "render stopped: it took longer than 0.2 s";
  json message;
  for (int k = 0; k < 600 && message != said; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    message = page.script("return document.getElementById('message').textContent;");
  }
  EXPECT_EQ(message, said);
  EXPECT_EQ(page.script("return document.getElementById('message').className;"), "error");
}

}  // namespace
}  // namespace boxwander::cli
