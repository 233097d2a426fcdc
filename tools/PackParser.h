#pragma once
// The package text dump of the Tool frame's "Parser" tab: the chosen resource types of a
// package file as a plain text file, one block per resource (constants with their values,
// strings of the current language, OBJD fields, the group link of a GLOB, name references, and
// BHAV trees as numbered English instruction lines with their goto targets). The file appears
// only when it is complete; a failure is told, never reported as done.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class PackItem;
class PackScanner;

// What the Parser tab gives a dump.
struct ParserOptions {
    std::string packagePath;
    std::string textPath;
    bool bcon = false;
    bool bhav = false;
    bool ctss = false;
    bool glob = false;
    bool nref = false;
    bool ptbp = false;
    bool ttas = false;
    bool str = false;
    bool objd = false;
    bool dumpOperands = false;
};

class PackParser {
public:
    explicit PackParser(ParserOptions options) : m_options(std::move(options)) {}

    // The text collected since the last flush is dropped.
    void ClearText();
    void AppendText(std::string_view text);
    // The text collected for one type joins the file's text; the collected text is emptied.
    void FlushText();
    bool DumpOperands() const { return m_options.dumpOperands; }
    // Whether the text reached its budget: nothing more is added, and the dump ends.
    bool Stopped() const { return m_stopped; }

    // The most text a dump writes: ten times the package file's size, and never less than
    // 8 MiB. A few kilobytes of stored bytes may decode to megabytes of instructions, and
    // entries may each name much of one block: the text then stops at a line, with one that
    // says where and why, instead of growing with what the entries name.
    static constexpr std::uint64_t kTextPerPackageByte = 10;
    static constexpr std::uint64_t kLeastTextBudget = std::uint64_t{8} << 20;
    static std::uint64_t TextBudgetFor(std::uint64_t packageSize);

    // The whole dump; true when the text file was written whole ("Task completed." is shown).
    bool Run();

    // The most text the dump held in memory at once: a dump goes to a spool file on the disk
    // as it is built, so a package of any size is dumped in little memory.
    std::size_t MostTextHeld() const { return m_mostHeld; }

private:
    // Text collected is moved to the spool once it reaches this many characters.
    static constexpr std::size_t kSpillAt = 64 * 1024;
    bool Spill(bool whole);
    void Stop(std::string_view text);

    ParserOptions m_options;
    std::string m_text;
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, CloseFile> m_spool;
    std::uint64_t m_kept = 0; // the spool's flushed length: the file's text so far
    bool m_spoolFailed = false;
    std::size_t m_mostHeld = 0;
    // The text's length so far, flushed or not, and what it may reach (0: no budget).
    std::uint64_t m_length = 0;
    std::uint64_t m_budget = 0;
    bool m_stopped = false;
    // The heading of the entry being dumped, named where the text stops.
    std::string m_dumping;
};

// The "Scan" button without the external parser: the tool status pane is cleared and the dump
// runs on a worker. One dump at a time: false, and the user told, while one runs. When the
// dump ends, UWM_PARSER_TOOL_ENABLE is posted to the Parser tab.
bool StartParserThread(const ParserOptions& options);

// The "Scan" button with "Parse using disaSim2": the external parser library cannot be had on
// this system; its load failure is shown and nothing else happens.
void RunExternalParser(const ParserOptions& options);

// The dump lines of one resource, as the scan hands it over (exposed for the tests).
void DumpBconItem(PackItem& item, PackScanner& scanner, PackParser& parser);
void DumpBhavItem(PackItem& item, PackScanner& scanner, PackParser& parser);
void DumpGlobItem(PackItem& item, PackScanner& scanner, PackParser& parser);
void DumpNrefItem(PackItem& item, PackScanner& scanner, PackParser& parser);
void DumpObjdItem(PackItem& item, PackScanner& scanner, PackParser& parser);
void DumpStrItem(PackItem& item, PackScanner& scanner, PackParser& parser);
