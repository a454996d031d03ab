// The controls page the tool writes: every control the module declares has its section, and
// every picture the page shows is there.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli/io/image_io.h"
#include "minihost/host.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo subcommand with --controls writes controls.md and its pictures into dir_. Stderr is
// shown if it fails.
TEST_F(Tool, ControlsPageHasEveryDeclaredControlAndItsPictures) {
  ASSERT_EQ(run({"demo", "--controls", dir_.string(), "-q"}).status, 0)
      << ReadText(path("stderr.txt"));
  const std::string page = ReadText(path("controls.md"));

  // Sections by heading, and the pictures each shows.
  std::map<std::string, std::vector<std::string>> sections;
  std::string current;
  std::istringstream lines(page);
  // Matches a Markdown image "![alt](file)" and captures the file name.
  const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("### ")) {
      current = line.substr(4);
      EXPECT_FALSE(sections.contains(current)) << current << " has two sections";
      // Creates the entry even with no pictures, so a heading without any is caught below as an
      // empty section rather than a missing one.
      sections[current];
    }
    for (auto m = std::sregex_iterator(line.begin(), line.end(), picture);
         m != std::sregex_iterator(); ++m) {
      ASSERT_FALSE(current.empty()) << "a picture before the first control: " << line;
      sections[current].push_back((*m)[1]);
    }
  }

  minihost::Host host(BOXWANDER_MODULE_PATH);
  ASSERT_EQ(host.globalSetup().err, PF_Err_NONE);
  ASSERT_EQ(host.paramsSetup().err, PF_Err_NONE);
  std::set<std::string> declared;
  // Parameter indices are taken from 1 through count().
  for (PF_ParamIndex i = 1; i <= host.params().count(); ++i) {
    const std::string name = host.params().def(i).name;
    declared.insert(name);
    SCOPED_TRACE(name);
    ASSERT_TRUE(sections.contains(name)) << "the page has no section for it";
    ASSERT_FALSE(sections[name].empty()) << "its section shows no picture";
    for (const std::string& file : sections[name]) {
      SCOPED_TRACE(file);
      const Image strip = ReadImage((dir_ / file).string(), PixelFormat::k8);
      // Each picture must decode as an image wider than it is tall.
      EXPECT_GT(strip.width(), strip.height());
    }
  }
  host.shutdown();
  // This is the reverse check: every section on the page must name a control the module declares.
  for (const auto& [name, files] : sections)
    EXPECT_TRUE(declared.contains(name)) << name << " is not a control the module declares";
}

}  // namespace
}  // namespace boxwander::cli
