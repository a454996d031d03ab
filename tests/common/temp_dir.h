#pragma once

// A test with a folder of its own for the files it writes (POSIX: named by the process).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace boxwander::test {

// The folder is made empty before each test and removed after it:
// <temp>/boxwander-<suite>-<process>-<test>, so that tests run side by side never meet.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("boxwander-") + test->test_suite_name() + "-" +
                       std::to_string(::getpid()) + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

}  // namespace boxwander::test
