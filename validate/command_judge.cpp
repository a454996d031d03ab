/*
 * Describes a command's answer, or the answer expected of it, as one report phrase, and compares
 * the two, reporting a finding on any mismatch.
 */
#include "validate/command_judge.h"

#include <cstdio>

namespace boxwander::validate {
namespace {

std::string Describe(PF_Err err, const std::string& message, bool shown) {
  std::string text = "code " + std::to_string(err);
  if (!message.empty()) {
    // An empty message is mentioned only when it was shown anyway, as in "code 0, an empty message
    // shown".
    text += ", message \"" + message + "\"" + (shown ? " shown" : " not shown");
  } else if (shown) {
    text += ", an empty message shown";
  }
  return text;
}

std::string Hex(PF_OutFlags flags) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(flags));
  return text;
}

}  // namespace

std::string DescribeAnswer(const minihost::CommandResult& result) {
  return Describe(result.err, result.message, result.displaysError());
}

std::string DescribeAnswer(const ExpectedAnswer& answer) {
  return Describe(answer.err, answer.message, answer.shown) +
         (answer.outFlags ? ", out_flags " + Hex(*answer.outFlags) : "");
}

bool JudgeAnswer(CheckContext& ctx, const std::string& where, const minihost::CommandResult& result,
                 const ExpectedAnswer& expected) {
  // Out flags are compared only when the expectation fixes them; the actual flags are then
  // appended to the finding so both sides show them.
  if (result.err == expected.err && result.message == expected.message &&
      result.displaysError() == expected.shown &&
      (!expected.outFlags || result.outFlags == *expected.outFlags)) {
    return true;
  }
  ctx.fail(where, DescribeAnswer(expected),
           "the module answered " + DescribeAnswer(result) +
               (expected.outFlags ? ", out_flags " + Hex(result.outFlags) : ""));
  return false;
}

}  // namespace boxwander::validate
