#pragma once
// A folder tree of generated packages for the batch tools' benchmarks: written once into a
// pristine tree, copied to a working tree the tool changes, and put back between runs.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/PackageBuilder.h"

namespace benchsupport {

class PackageTree {
public:
    // folders × perFolder packages, package k of folder f named by nameOf(f, k) and built by
    // make(f, k, changed), where changed says whether the tool is meant to rewrite it (every
    // other package, from the first).
    PackageTree(int folders, int perFolder, const std::function<std::string(int, int)>& nameOf,
                const std::function<testsupport::PackageBuilder(int, int, bool)>& make)
    {
        namespace fs = std::filesystem;
        m_pristine = m_dir.filePath("pristine").toStdString();
        m_work = m_dir.filePath("work").toStdString();
        for (int f = 0; f < folders && m_ok; ++f) {
            const std::string folder = "folder" + std::to_string(f);
            fs::create_directories(m_pristine + "/" + folder);
            for (int k = 0; k < perFolder && m_ok; ++k) {
                const bool changed = k % 2 == 0;
                const std::string name = folder + "/" + nameOf(f, k);
                m_ok = make(f, k, changed).WriteTo(m_pristine + "/" + name);
                if (changed) {
                    m_changed.push_back(name);
                    m_changedBytes += fs::file_size(m_pristine + "/" + name);
                }
            }
        }
        m_count = folders * perFolder;
    }

    bool Ok() const { return m_ok; }
    int Count() const { return m_count; }
    const std::string& Work() const { return m_work; }
    // The packages the tool rewrites, relative to the tree, and their bytes as generated.
    const std::vector<std::string>& Changed() const { return m_changed; }
    std::uint64_t ChangedBytes() const { return m_changedBytes; }

    // The working tree as generated: whole, or only the changed packages copied back (and
    // every file that is not a generated package removed).
    void Restore(bool whole)
    {
        namespace fs = std::filesystem;
        if (whole) {
            fs::remove_all(m_work);
            fs::copy(m_pristine, m_work, fs::copy_options::recursive);
            return;
        }
        std::vector<fs::path> extra;
        for (const auto& entry : fs::recursive_directory_iterator(m_work))
            if (entry.is_regular_file() && !fs::exists(m_pristine / fs::relative(entry.path(), m_work)))
                extra.push_back(entry.path());
        for (const auto& path : extra)
            fs::remove(path);
        for (const std::string& name : m_changed)
            fs::copy_file(m_pristine + "/" + name, m_work + "/" + name, fs::copy_options::overwrite_existing);
    }
    // Copies each changed package copies times over the working tree's copy: what a plain
    // copy of the bytes the tool writes costs; synced, each copy is made durable as the tools'
    // writes are.
    void CopyChanged(int copies, bool synced) const
    {
        namespace fs = std::filesystem;
        for (int c = 0; c < copies; ++c) {
            for (const std::string& name : m_changed) {
                const std::string target = m_work + "/" + name + (c ? ".copy" : "");
                fs::copy_file(m_pristine + "/" + name, target, fs::copy_options::overwrite_existing);
                if (synced) {
                    const int fd = ::open(target.c_str(), O_WRONLY);
                    if (fd >= 0) {
                        ::fsync(fd);
                        ::close(fd);
                    }
                }
            }
        }
    }

private:
    QTemporaryDir m_dir;
    std::string m_pristine, m_work;
    std::vector<std::string> m_changed;
    std::uint64_t m_changedBytes = 0;
    int m_count = 0;
    bool m_ok = true;
};

// Times run over the working tree, its changed packages put back before each run, as
// packages per second and the bytes the run writes (written times the changed bytes). A run
// that returns false marks the benchmark failed.
inline void TimeOverTree(benchmark::State& state, PackageTree& tree, int written,
                         const std::function<bool(const std::string& folder)>& run)
{
    if (!tree.Ok()) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    tree.Restore(true);
    for (auto _ : state) {
        state.PauseTiming();
        tree.Restore(false);
        state.ResumeTiming();
        if (!run(tree.Work()))
            state.SkipWithError("the run did not rewrite every package it should");
    }
    state.counters["packages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * tree.Count(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * written * static_cast<std::int64_t>(tree.ChangedBytes()));
}

// The baseline of TimeOverTree: each changed package copied written times, as it is (and
// synced, when asked).
inline void TimeCopyBaseline(benchmark::State& state, PackageTree& tree, int written, bool synced = false)
{
    if (!tree.Ok()) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    tree.Restore(true);
    for (auto _ : state)
        tree.CopyChanged(written, synced);
    state.SetBytesProcessed(state.iterations() * written * static_cast<std::int64_t>(tree.ChangedBytes()));
}

} // namespace benchsupport
