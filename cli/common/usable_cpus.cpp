#include "cli/common/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace boxwander::cli {
namespace {

std::int32_t AffinityCpus() {
  // A set sized for the machine: the fixed cpu_set_t holds only 1024 CPUs.
  const int possible = std::max(1024, static_cast<int>(std::thread::hardware_concurrency()) * 2);
  const std::size_t bytes = CPU_ALLOC_SIZE(possible);
  struct Free {
    void operator()(cpu_set_t* set) const noexcept { CPU_FREE(set); }
  };
  const std::unique_ptr<cpu_set_t, Free> set(CPU_ALLOC(possible));
  if (set && ::sched_getaffinity(0, bytes, set.get()) == 0)
    return CPU_COUNT_S(bytes, set.get());
  return static_cast<std::int32_t>(std::thread::hardware_concurrency());
}

// The CPUs' worth of time cpu.max grants this process's group and every group above it
// (the least of them), rounded up; 0 when none sets a quota.
std::int32_t QuotaCpus() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(membership, line)) {
    if (line.rfind("0::", 0) == 0)
      group = line.substr(3);
  }
  if (group.empty())
    return 0;
  std::int32_t least = 0;
  for (;;) {
    std::ifstream max("/sys/fs/cgroup" + (group == "/" ? std::string() : group) + "/cpu.max");
    std::string quota;
    long long period = 0;
    long long micros = 0;
    if (max >> quota >> period && period > 0 &&
        std::from_chars(quota.data(), quota.data() + quota.size(), micros).ec == std::errc() &&
        micros > 0) {
      const auto cpus = static_cast<std::int32_t>(std::max(1LL, (micros + period - 1) / period));
      least = least == 0 ? cpus : std::min(least, cpus);
    }
    if (group.empty() || group == "/")
      return least;
    group.resize(group.rfind('/'));
  }
}

}  // namespace

std::int32_t UsableCpus() {
  std::int32_t cpus = AffinityCpus();
  if (const std::int32_t quota = QuotaCpus(); quota > 0)
    cpus = std::min(cpus, quota);
  return std::max(1, cpus);
}

}  // namespace boxwander::cli
