#pragma once
// Runs a callback on every item of one type of a package file, each loaded, decompressed and
// named, on a package of its own (the text dump's worker uses it). An item that cannot be
// loaded is passed over: the items after it are still visited.

#include <cstdint>
#include <functional>
#include <string>

class PackItem;

class PackScanner {
public:
    using ItemCallback = std::function<void(PackItem& item, PackScanner& scanner, std::uint32_t user)>;
    using FinishCallback = std::function<void(PackScanner& scanner, std::uint32_t user)>;

    void SetCallbacks(ItemCallback onItem, FinishCallback onFinish, std::uint32_t user);

    // Scans the package at path: UWM_TASK_PROGRESS 0, the item callback for each item of the
    // type (in index order), 100, then the finish callback. Nothing at all, not even progress,
    // for a file that does not open as a package. The callbacks are forgotten afterwards.
    void Run(std::uint32_t type, const std::string& path);

    // From an item callback: no item after this one is loaded, and the run goes to its end.
    void Stop() { m_stop = true; }

    // Items of the type that could not be loaded during the last run.
    int SkippedCount() const { return m_skipped; }

private:
    ItemCallback m_onItem;
    FinishCallback m_onFinish;
    std::uint32_t m_user = 0;
    int m_skipped = 0;
    bool m_stop = false;
};
