#pragma once
// Another program acting on the folder at the late points of the end of a write: just before the
// replace (the package turned into a link, a file made at a new output's name, their own version
// saved over the package), just after the exchange (their version saved over the file, their
// write into the new file, the file truncated), and as a refused exchange is undone (the refusal
// made by their handle on the package as it was, which the exchange has set aside). A run holds
// the hooks for one command; once it is done every version another program left must be whole
// in the folder, at its path or where a message says.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/PackageRewriter.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/TestBytes.h"

namespace writeend {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
// Each version another program left, with the path it put it at.
using Versions = std::vector<std::pair<std::string, Bytes>>;

struct Act {
    enum class At { BeforeTheReplace, AfterTheExchange, AtTheUndo };
    const char* name;
    At at;
    // Acts on the write's target when it fits (package: the package the command reads); false
    // leaves it alone.
    std::function<bool(const std::string& target, const std::string& package, Versions& theirs)> act;
    bool turnsIntoALink = false;
    bool madeAtANewName = false;
};

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool IsRegular(const std::string& path)
{
    return fs::is_regular_file(fs::symlink_status(path));
}

// Their own version saved as editors save: a whole file renamed over the target.
inline bool SaveTheirsOver(const std::string& target, Versions& theirs)
{
    if (!IsRegular(target))
        return false;
    Bytes version = testsupport::PackageBuilder()
                        .IndexMinorVersion(2)
                        .Add(0x42484156, 0x7F000001, 0x2000, Bytes(70, 0x77))
                        .Build();
    WriteFile(target + ".theirs", version);
    fs::rename(target + ".theirs", target);
    theirs.emplace_back(target, version);
    return true;
}

// Their write in place into whatever file stands at the target's name: its last four bytes.
inline bool WriteIntoFileAt(const std::string& target, Versions& theirs)
{
    if (!IsRegular(target))
        return false;
    Bytes now = testsupport::ReadAll(target);
    if (now.size() < 8)
        return false;
    for (std::size_t i = now.size() - 4; i < now.size(); ++i)
        now[i] ^= 0x5A;
    {
        std::fstream file(target, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(now.size() - 4));
        file.write(reinterpret_cast<const char*>(now.data() + now.size() - 4), 4);
    }
    theirs.emplace_back(target, now);
    return true;
}

inline std::vector<Act> Acts()
{
    using At = Act::At;
    return {
        {"the package moved aside and a link to it put in its place", At::BeforeTheReplace,
         [](const std::string& target, const std::string& package, Versions& theirs) {
             if (target != package || !IsRegular(target))
                 return false;
             fs::rename(target, target + ".moved");
             fs::create_symlink(target + ".moved", target);
             theirs.emplace_back(target + ".moved", testsupport::ReadAll(target + ".moved"));
             return true;
         },
         true},
        {"a file made at the name of a new output", At::BeforeTheReplace,
         [](const std::string& target, const std::string&, Versions& theirs) {
             if (fs::exists(fs::symlink_status(target)))
                 return false;
             const Bytes made{'t', 'h', 'e', 'i', 'r', 's'};
             WriteFile(target, made);
             theirs.emplace_back(target, made);
             return true;
         },
         false, true},
        {"their own version saved over the package", At::BeforeTheReplace,
         [](const std::string& target, const std::string& package, Versions& theirs) {
             return target == package && SaveTheirsOver(target, theirs);
         }},
        {"their own version saved over the file just after the exchange", At::AfterTheExchange,
         [](const std::string& target, const std::string&, Versions& theirs) { return SaveTheirsOver(target, theirs); }},
        {"their write into the new file just after the exchange", At::AfterTheExchange,
         [](const std::string& target, const std::string&, Versions& theirs) { return WriteIntoFileAt(target, theirs); }},
        {"the file truncated just after the exchange", At::AfterTheExchange,
         [](const std::string& target, const std::string&, Versions& theirs) {
             if (!IsRegular(target))
                 return false;
             fs::resize_file(target, fs::file_size(target) / 2);
             theirs.emplace_back(target, testsupport::ReadAll(target));
             return true;
         }},
        {"their own version saved over the file as a refused exchange is undone", At::AtTheUndo,
         [](const std::string& target, const std::string&, Versions& theirs) { return SaveTheirsOver(target, theirs); }},
        {"their write into the new file as a refused exchange is undone", At::AtTheUndo,
         [](const std::string& target, const std::string&, Versions& theirs) { return WriteIntoFileAt(target, theirs); }},
    };
}

// Where a version stands in the folder (its subfolders too, links not followed); empty when it
// is in no file there.
inline std::string FoundAt(const std::string& folder, const Bytes& version)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (IsRegular(entry.path().string()) && fs::file_size(entry.path()) == version.size() &&
            testsupport::ReadAll(entry.path().string()) == version)
            return entry.path().string();
    return {};
}

// The hooks of one command's run with one act; a later write of the same command (Restore writes
// twice) is canceled, so that what is looked at afterwards is what the write that met the act
// left.
class Run {
public:
    Run(Act act, std::string package) : m_act(std::move(act)), m_package(std::move(package))
    {
        // Another editor's handle on the package: through it they change the package as it was
        // once the new file is exchanged in, which the write's last check refuses.
        m_held = ::open(m_package.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(m_held, 0);
        PackageRewriter::SetReplaceHookForTests([this](const std::string& target) {
            if (m_acted)
                return false;
            TryAct(Act::At::BeforeTheReplace, target);
            return true;
        });
        PackageRewriter::SetEndHookForTests([this](PackageRewriter::EndPoint point, const std::string& target) {
            if (point == PackageRewriter::EndPoint::AtUndo) {
                TryAct(Act::At::AtTheUndo, target);
                return;
            }
            if (m_act.at == Act::At::AtTheUndo && !m_changedThroughHandle && target == m_package) {
                m_changedThroughHandle = true;
                for (const auto& e : testsupport::PackageView(m_package).entries) {
                    const std::uint8_t z = 0x5A;
                    EXPECT_EQ(::pwrite(m_held, &z, 1, e.offset + e.size - 1), 1);
                }
            }
            TryAct(Act::At::AfterTheExchange, target);
        });
    }
    ~Run()
    {
        PackageRewriter::SetReplaceHookForTests({});
        PackageRewriter::SetEndHookForTests({});
        if (m_held >= 0)
            ::close(m_held);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool Acted() const { return m_acted; }

    // Every version another program left is whole in the folder, at its path or where a message
    // says; no message says "Success" or names a temporary file, and none stays; a link they put
    // in the package's place stays a link; a write refused at its end says so.
    void ExpectTheirsWhole(const std::string& folder, const std::vector<std::string>& told) const
    {
        std::string all;
        for (const std::string& text : told)
            all += text + "\n";
        for (const auto& [path, version] : m_theirs) {
            const std::string found = FoundAt(folder, version);
            EXPECT_FALSE(found.empty()) << "their version at " << path << " is in no file of the folder";
            if (!found.empty() && found != path) {
                EXPECT_NE(all.find(found), std::string::npos)
                    << "their version is kept at " << found << " and no message says so:\n" << all;
            }
        }
        EXPECT_EQ(all.find("Success"), std::string::npos) << all;
        EXPECT_EQ(all.find(".morvek-"), std::string::npos) << all;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".morvek-"), std::string::npos)
                << "a temporary file stayed: " << entry.path();
        if (m_act.turnsIntoALink) {
            EXPECT_TRUE(fs::is_symlink(m_package)) << "their link is gone";
        }
        if (m_act.turnsIntoALink || m_act.at == Act::At::AtTheUndo) {
            EXPECT_FALSE(told.empty()) << "the write was refused without a word";
        }
    }

private:
    void TryAct(Act::At at, const std::string& target)
    {
        if (!m_acted && m_act.at == at)
            m_acted = m_act.act(target, m_package, m_theirs);
    }

    Act m_act;
    std::string m_package;
    int m_held = -1;
    bool m_acted = false, m_changedThroughHandle = false;
    Versions m_theirs;
};

} // namespace writeend
