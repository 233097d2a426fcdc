#pragma once
// Closing the gaps in the instance numbers of one group's behaviour trees: the highest trees
// move down into the free numbers, and every call of a moved tree made by a tree of the same
// group is retargeted to its new number. Works on a package whose items are loaded (and
// unpacked); the caller writes the result.

#include <cstdint>
#include <functional>
#include <string>

class PackFile;

class BhavInstanceSorter {
public:
    using LogLine = std::function<void(const std::string& line)>;

    // progress: UWM_TASK_PROGRESS to the main frame for each of the two passes.
    BhavInstanceSorter(PackFile& package, std::uint32_t group, LogLine log, bool progress = true)
        : m_package(package), m_group(group), m_log(std::move(log)), m_progress(progress)
    {
    }

    // Collects the group's trees (the count and range logged), then renumbers and retargets.
    // The number of trees moved. The package's rows may be those WholePackageRows loaded:
    // a package whose trees cannot all be read then, or whose callers retargeted would take
    // its rows past what they may hold decoded, is left as it was: 0, and Refusal says why.
    int Sort();
    const std::string& Refusal() const { return m_refusal; }
    static constexpr const char* kUnreadable = "Not every item of the package can be read, so it is not sorted.";

    int Found() const { return m_found; }
    // How many trees' instructions the last Sort read: trees that name one stored range are
    // read once.
    int TreesScanned() const { return m_scanned; }
    std::uint32_t Lowest() const { return m_lowest; }
    std::uint32_t Highest() const { return m_highest; }

    // Whether an opcode of this number calls a tree: below 0x100 are primitives, and an
    // opcode has 16 bits.
    static bool IsCallable(std::uint32_t instance) { return instance >= 0x100 && instance <= 0xFFFF; }

private:
    PackFile& m_package;
    std::uint32_t m_group;
    LogLine m_log;
    bool m_progress;
    std::string m_refusal;
    int m_found = 0;
    int m_scanned = 0;
    std::uint32_t m_lowest = 0, m_highest = 0;
};
