#pragma once

#include <cstdint>

namespace boxwander::cli {

// The CPUs this process may run on: those of its affinity mask (taskset, a scheduler's CPU
// set), fewer when its control group's CPU quota (cgroup v2 cpu.max) allows less time
// than that, rounded up; at least 1. Not the machine's cores: a farm task given 4 CPUs of
// a 64-core node must not start 64 workers.
std::int32_t UsableCpus();

}  // namespace boxwander::cli
