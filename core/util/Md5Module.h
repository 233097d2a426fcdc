#pragma once
// The MD5 module kept under MODID_MD5 (RFC 1321, through Qt's hash).

#include <array>
#include <cstdint>
#include <span>

#include "platform/HandleRegistry.h"

class Md5Module final : public platform::Module {
public:
    static constexpr const char* kFileName = "W32MD5.dll";
    std::array<std::uint8_t, 16> GetMD5(std::span<const std::uint8_t> data) const;
};
