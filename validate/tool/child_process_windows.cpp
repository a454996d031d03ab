/*
 * Starts a child on Windows by widening each UTF-8 argument and quoting it into one command line.
 * The child gets an inheritable pipe write end as stdout and stderr and NUL as stdin. The parent
 * then waits on the process in 10 ms steps, draining the pipe between waits, and terminates the
 * child once the limit is reached. Every normal end, crashes included, is reported as kExited with
 * the exit code; kSignalled is never set here.
 */
#include <windows.h>

#include <cstdio>

#include "validate/tool/child_process.h"

namespace boxwander::validate {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty())
    return {};
  // Two calls: the first, with no buffer, returns the length needed in UTF-16 units, and the
  // second fills a string of exactly that length.
  const int n = MultiByteToWideChar(
      CP_UTF8, 0, text.data(), SaturateToInt32(static_cast<std::int64_t>(text.size())), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(),
                      SaturateToInt32(static_cast<std::int64_t>(text.size())), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty())
    return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                    SaturateToInt32(static_cast<std::int64_t>(wide.size())),
                                    nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                      SaturateToInt32(static_cast<std::int64_t>(wide.size())), text.data(), n,
                      nullptr, nullptr);
  return text;
}

// One argument as the C runtime splits a command line again: quoted when it holds a space,
// a tab or a quote, backslashes doubled only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  // An argument with none of those characters is appended bare; an empty one still gets quoted, so
  // it survives as "" instead of vanishing.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled plus one to escape that quote; elsewhere they stay as
    // they are. Example: a\"b becomes "a\\\"b" inside the outer quotes.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& args, double timeLimitSeconds) {
  ChildRun run;
  // A crash must end the child, not wait on a dialog nobody answers: the child inherits
  // this error mode.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // bInheritHandle TRUE makes both pipe ends and the NUL handle inheritable by default.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    run.code = static_cast<long>(GetLastError());
    return run;
  }
  // Only the write end is meant for the child, so the read end is made non-inheritable.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // When opening NUL fails, this is INVALID_HANDLE_VALUE; it is still passed as stdin, and the
  // close below checks for it.
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

  std::wstring line;
  for (const std::string& a : args) {
    if (!line.empty())
      line += L' ';
    AppendQuoted(line, Wide(a));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const std::wstring program = Wide(args.at(0));
  // Handle inheritance must be TRUE for the child to receive the standard handles;
  // CREATE_NO_WINDOW keeps a console child from opening a window.
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // Read at once, before the CloseHandle calls below can overwrite the last error.
  const DWORD startError = GetLastError();
  // The parent's copy of the write end is closed, so the child holds the only one.
  CloseHandle(writeEnd);
  if (nothing != INVALID_HANDLE_VALUE)
    CloseHandle(nothing);
  if (!started) {
    CloseHandle(readEnd);
    run.code = static_cast<long>(startError);
    return run;
  }
  // Only the process handle is needed for waiting and the exit code.
  CloseHandle(process.hThread);

  // The pipe is drained while we wait, so a child that writes much never blocks on it; only
  // what is there is read, so a grandchild that keeps the pipe open cannot hold us.
  const auto drain = [&run, readEnd] {
    char buffer[4096];
    DWORD available = 0;
    DWORD n = 0;
    // PeekNamedPipe reports what is buffered before ReadFile is called, so ReadFile never blocks;
    // the loop stops when the pipe is empty or broken.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
      run.output.append(buffer, n);
  };
  // LimitMilliseconds rounds up, so 0.0015 s becomes 2 ms.
  const ULONGLONG limit = static_cast<ULONGLONG>(LimitMilliseconds(timeLimitSeconds));
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    drain();
    // A second drain after the exit picks up output written just before the process ended.
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
      drain();
      DWORD status = 0;
      GetExitCodeProcess(process.hProcess, &status);
      run.end = ChildRun::End::kExited;
      run.code = static_cast<long>(status);
      break;
    }
    // Unsigned tick arithmetic measures the time since start.
    if (GetTickCount64() - start >= limit) {
      TerminateProcess(process.hProcess, 1);
      // TerminateProcess only starts the termination, so this waits until the process has really
      // ended before its handle is closed.
      WaitForSingleObject(process.hProcess, INFINITE);
      run.end = ChildRun::End::kTimedOut;
      break;
    }
  }
  CloseHandle(readEnd);
  CloseHandle(process.hProcess);
  return run;
}

std::string DescribeEnd(const ChildRun& run) {
  char text[64];
  switch (run.end) {
    case ChildRun::End::kExited:
      // Exception codes (0xC0000005, an access violation) read best in hexadecimal.
      if (static_cast<unsigned long>(run.code) >= 0xC0000000ul) {
        std::snprintf(text, sizeof text, "ended by exception 0x%08lX",
                      static_cast<unsigned long>(run.code));
        return text;
      }
      return "exited with status " + std::to_string(run.code);
    case ChildRun::End::kSignalled:
      return "was killed by signal " + std::to_string(run.code);
    case ChildRun::End::kTimedOut:
      return "was killed at its time limit";
    case ChildRun::End::kNotStarted:
      break;
  }
  return "could not be started: system error " + std::to_string(run.code);
}

std::string SelfPath() {
  // GetModuleFileNameW returns the full buffer size when the path was cut short, so a smaller
  // count means it fit; otherwise the buffer doubles, 260 to 520, and the call is tried again.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(
        nullptr, path.data(),
        static_cast<DWORD>(SaturateToInt32(static_cast<std::int64_t>(path.size()))));
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace boxwander::validate
