// The process's own sizes as /proc/self/status gives them, in KiB: VmRSS (resident), VmSize.
#pragma once

#include <fstream>
#include <string>

inline long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

inline long residentKiB() {
    return statusKiB("VmRSS");
}
