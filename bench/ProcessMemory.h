#pragma once
// The process's resident memory as Linux reports it, in kilobytes: now, and the peak so far
// (which never goes down). -1 when unknown.

#include <cstdint>
#include <fstream>
#include <string>

namespace benchsupport {

inline std::int64_t StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

inline std::int64_t PeakResidentKilobytes()
{
    return StatusKilobytes("VmHWM");
}

inline std::int64_t ResidentKilobytes()
{
    return StatusKilobytes("VmRSS");
}

// Lowers the peak to the resident size now, so that what a step then reaches is its own and
// not what building its input reached before it. False where the system does not allow it.
inline bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace benchsupport
