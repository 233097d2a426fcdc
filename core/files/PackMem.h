#pragma once
// An owned block of bytes in which parts of files are read, built and written. Each block has
// an identity of its own, which copies do not take over, so that assigning a block to
// itself can be recognised.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class PackMem {
public:
    PackMem();
    PackMem(const PackMem& other);
    PackMem& operator=(const PackMem& other);
    PackMem(PackMem&&) noexcept;
    PackMem& operator=(PackMem&&) noexcept;
    ~PackMem() = default;

    // size bytes at offset of the file; empty when the path is empty, size is 0, the file
    // is shorter, or it cannot be opened (that is reported in a plain box).
    static PackMem ReadRegion(const std::string& path, std::uint64_t offset, std::uint32_t size);
    static PackMem CopyConstruct(std::span<const std::uint8_t> bytes);

    bool IsValid() const { return !m_data.empty(); }
    bool HasSize(std::uint64_t n) const { return m_data.size() >= n; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_data.size()); }
    std::span<const std::uint8_t> GetData() const { return m_data; }
    std::int32_t GetIdentity() const { return m_identity; }

    void Free();
    void Attach(std::vector<std::uint8_t> block);
    std::vector<std::uint8_t> Detach();
    bool SetData(std::span<const std::uint8_t> bytes);
    // Replaces the block with size bytes at offset of the file; false when the file cannot
    // be opened or is shorter.
    bool ReadFile(const std::string& path, std::uint64_t offset, std::uint32_t size);
    // out becomes a copy of size bytes from offset; false (out untouched) when they are not
    // all here.
    bool Slice(std::uint32_t size, PackMem& out, std::uint32_t offset) const;
    void Append(const PackMem& source);
    void AppendFrom(const PackMem& source) { Append(source); }
    void AppendAndFree(PackMem& source);
    void Assign(const PackMem& source);
    void CopyTo(PackMem& destination) const { destination.Assign(*this); }

private:
    std::vector<std::uint8_t> m_data;
    std::int32_t m_identity;
};
