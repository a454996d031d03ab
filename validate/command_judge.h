#pragma once

#include <optional>
#include <string>

#include "minihost/host.h"
#include "validate/check.h"

namespace boxwander::validate {

// "code 77, message \"ERROR\" shown": a command's answer as the report tells it.
std::string DescribeAnswer(const minihost::CommandResult& result);

// What a command must answer: its code, its message, whether it asks the host to show it
// (the display-error flag), and where the tables fix them, its out flags exactly.
struct ExpectedAnswer {
  PF_Err err = PF_Err_NONE;
  std::string message;
  bool shown = false;
  std::optional<PF_OutFlags> outFlags;

  // The code with a message shown, or (null) with no message at all.
  static ExpectedAnswer Of(PF_Err err, const char* shownMessage = nullptr) {
    return {err, shownMessage != nullptr ? shownMessage : "", shownMessage != nullptr, {}};
  }
  ExpectedAnswer withOutFlags(PF_OutFlags flags) const {
    ExpectedAnswer a = *this;
    a.outFlags = flags;
    return a;
  }
  // Just what the command answered.
  static ExpectedAnswer As(const minihost::CommandResult& result) {
    return {result.err, result.message, result.displaysError(), result.outFlags};
  }
};
std::string DescribeAnswer(const ExpectedAnswer& answer);

// Reports a finding under `where` unless the command answered as expected; true when it did.
bool JudgeAnswer(CheckContext& ctx, const std::string& where, const minihost::CommandResult& result,
                 const ExpectedAnswer& expected);

}  // namespace boxwander::validate
