#include "validate/command_judge.h"

namespace boxwander::validate {
namespace {

std::string Describe(PF_Err err, const std::string& message, bool shown) {
  std::string text = "code " + std::to_string(err);
  if (!message.empty()) {
    text += ", message \"" + message + "\"" + (shown ? " shown" : " not shown");
  } else if (shown) {
    text += ", an empty message shown";
  }
  return text;
}

}  // namespace

std::string DescribeAnswer(const minihost::CommandResult& result) {
  return Describe(result.err, result.message, result.displaysError());
}

std::string DescribeAnswer(const ExpectedAnswer& answer) {
  return Describe(answer.err, answer.message, answer.shown);
}

bool JudgeAnswer(CheckContext& ctx, const std::string& where, const minihost::CommandResult& result,
                 const ExpectedAnswer& expected) {
  if (result.err == expected.err && result.message == expected.message &&
      result.displaysError() == expected.shown) {
    return true;
  }
  ctx.fail(where, DescribeAnswer(expected), "the module answered " + DescribeAnswer(result));
  return false;
}

}  // namespace boxwander::validate
