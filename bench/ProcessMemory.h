#pragma once
// The process's resident memory as Linux reports it, in kilobytes: now, and the peak so far
// (which never goes down). -1 when unknown. And the processor time it has used.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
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

// User and system time of every thread, in seconds.
inline double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// One run of a step: how far the resident size rose above what it was when the step began,
// and how long the step took.
struct PeakRun {
    double growthMB = 0;
    double seconds = 0;
};

// Runs step once with the peak measured from a fresh start; none when the peak cannot be
// reset (the step is then not run).
template <typename Step>
std::optional<PeakRun> RunMeasured(const Step& step)
{
    if (!ResetPeakResident())
        return std::nullopt;
    const std::int64_t before = ResidentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    step();
    PeakRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.growthMB = static_cast<double>(PeakResidentKilobytes() - before) / 1024.0;
    return run;
}

} // namespace benchsupport
