#pragma once
// Every package writer the program lists, run as its own command, against each change another
// program (a second editor, a script) can make to the package between the writer's reading of
// it and its write. Each run ends asked or refused with the file byte-identical to what the
// other program left, or written with the other program's change kept; the files are read
// back with the tests' own index walk, never with the program's reader.
//
// The cases of the writers live in two files: the editor's commands and the label writers in
// WriteOverChangeTests.cpp, the tools' in WriteOverChangeToolCases.cpp. A writer of the list
// without a case fails the table.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/writing/PackageWriters.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"

class PackFile;

namespace writeover {

using Bytes = std::vector<std::uint8_t>;
// type, group, instance
using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// One run of a writer's case.
struct Run {
    // A folder of the run's own; the package the case reads lies in it.
    std::string folder;
    // The package, written from the case's original before the case runs.
    std::string path;
    testsupport::ScriptedInteraction& port;
    // Another program's change, made to the file as it is when this is called. The case calls
    // it once, after its command has read the package and before it writes: directly between
    // two steps of the command, or from a dialog the command opens meanwhile
    // (ScriptedInteraction::AnswerFileThen), or from PackageRewriter's fault hook for a
    // command that writes straight after it reads (ChangeWhileWriting).
    std::function<void()> theyChange;
    // Once the command is done, for a case whose package holds rows: every row stands for what
    // the file now holds (key, place, size, bytes), and every item of the file has a row but
    // those the command writes without one (Make Label's labels).
    std::function<void(const PackFile& package, const std::vector<Key>& withoutARow)> expectRowsShowTheFile;
};

struct WriterCase {
    // The package as it is before the command reads it.
    testsupport::PackageBuilder original;
    // The item the command writes over, removes, copies or appends: another program's change
    // is made to it (or, when the file does not hold it, made to hold it).
    Key target;
    // Runs the command; returns the file its write lands in (the package read, unless the
    // command writes another file).
    std::function<std::string(Run& run)> run;
    // The file the command writes is a copy of the package as it then is (Save As, Backup):
    // the other program's change must be in it.
    bool copiesThePackage = false;
};

// The tools' cases, by the writer the program lists.
std::map<PackageWriter, WriterCase> ToolCases();

// For a command that writes as soon as it has read: the other program's change is made when
// the command's write begins (before its first byte), once; the check at the commit then meets
// it. Held for the command's run.
class ChangeWhileWriting {
public:
    explicit ChangeWhileWriting(std::function<void()> change);
    ~ChangeWhileWriting();
    ChangeWhileWriting(const ChangeWhileWriting&) = delete;
    ChangeWhileWriting& operator=(const ChangeWhileWriting&) = delete;
};

} // namespace writeover
