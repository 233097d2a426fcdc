#pragma once
// The checked file through which packages are opened, written and copied. Its operations
// run in the guarded block: a failure is shown where it happens and the caller sees false.
//
// Readers open it read-only, which changes nothing on the file. Writers open it read-write;
// a package the user made read-only is made writable for them, as the program always did.

#include <QFile>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PackMem;

class CFilePack {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    CFilePack() = default;
    ~CFilePack() { CloseIfOpen(); }
    CFilePack(const CFilePack&) = delete;
    CFilePack& operator=(const CFilePack&) = delete;

    void CloseIfOpen();
    void SetPath(std::string path) { m_path = std::move(path); }
    std::string GetPath() const { return m_path; }

    // A file is open, still at the stored path, and that path names an existing file.
    // Otherwise the stored path is forgotten and every later operation fails quietly.
    bool IsValid();
    std::uint64_t GetSize();
    std::uint64_t GetEndPosition();

    // Opens the file (Create makes a missing one and empties an existing one); the position
    // is then at the end of the file.
    bool OpenFile(const std::string& path, Mode mode);
    bool OpenFile(const std::string& path, bool create) { return OpenFile(path, create ? Mode::Create : Mode::ReadWrite); }

    // size bytes at offset; none when they are not all there.
    std::optional<std::vector<std::uint8_t>> ReadAt(std::uint64_t offset, std::uint32_t size) const;
    // Fills the span from offset; false when the bytes are not all there.
    bool ReadInto(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    bool IsOpen() const { return m_file.isOpen(); }
    // The system's handle of the open file, -1 when none is open.
    int Handle() const { return m_file.isOpen() ? m_file.handle() : -1; }

    // Copies the file at the stored path to the target, replacing it as a whole.
    bool CopyTo(const std::string& target);
    bool WriteData(std::span<const std::uint8_t> data);
    // Writes the block (an empty one is skipped) and frees it, whether or not the write worked.
    bool WriteMem(PackMem& block);
    // Writes the blocks in order and stops at the first that fails; the ones after it are
    // neither written nor freed.
    bool WriteMemList(std::initializer_list<PackMem*> blocks);

private:
    QFile m_file;
    std::string m_path;
};
