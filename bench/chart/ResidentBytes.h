// The memory the process holds in RAM now, read from the kernel: what a benchmark's figures of
// memory are differences of.
#pragma once

#include <cstddef>
#include <fstream>
#include <unistd.h>

inline std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
