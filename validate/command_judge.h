#pragma once

#include <string>

#include "minihost/host.h"
#include "validate/check.h"

namespace boxwander::validate {

// "code 77, message \"ERROR\" shown": a command's answer as the report tells it.
std::string DescribeAnswer(const minihost::CommandResult& result);

// What a command must answer: its code, its message, and whether it asks the host to show
// it (the display-error flag).
struct ExpectedAnswer {
  PF_Err err = PF_Err_NONE;
  std::string message;
  bool shown = false;

  // The code with a message shown, or (null) with no message at all.
  static ExpectedAnswer Of(PF_Err err, const char* shownMessage = nullptr) {
    return {err, shownMessage != nullptr ? shownMessage : "", shownMessage != nullptr};
  }
  // Just what the command answered.
  static ExpectedAnswer As(const minihost::CommandResult& result) {
    return {result.err, result.message, result.displaysError()};
  }
};
std::string DescribeAnswer(const ExpectedAnswer& answer);

// Reports a finding under `where` unless the command answered as expected; true when it did.
bool JudgeAnswer(CheckContext& ctx, const std::string& where, const minihost::CommandResult& result,
                 const ExpectedAnswer& expected);

}  // namespace boxwander::validate
