#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace boxwander::validate {

// What `validate` is asked to do; both front ends (the tool's command and the program of its
// own) take the same options through AddValidateOptions.
struct ValidateArguments {
  std::string module;  // empty: the module beside the program
  int level = 5;
  double timeFactor = 1;  // every check's time limit is multiplied by it
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string only;  // a regular expression on the ids; empty: all
  std::string json;  // the report's file; empty: none
  bool inProcess = false;
  bool list = false;
  bool handBack = false;  // a child run by the runner: results as lines for it, no report
};

inline constexpr int kDefaultLevel = 5;

void AddValidateOptions(CLI::App& app, ValidateArguments& arguments);

}  // namespace boxwander::validate
