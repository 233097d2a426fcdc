#pragma once
// The seam to the instruction describer: the BHAV decoder asks it for the English line of one
// instruction. The describer installs itself; until it does, every line is empty.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct BhavInstructionContext {
    std::string packagePath;
    std::span<const std::uint8_t> record; // operands at operandOffset, 16 of them
    std::uint16_t opcode = 0;
    std::uint8_t nodeVersion = 0;
    std::uint32_t operandOffset = 0;
    std::uint32_t semiGlobalGroup = 0;
    std::uint32_t group = 0;
    std::uint32_t instance = 0;
};

using BhavDescriber = std::function<std::string(const BhavInstructionContext&)>;

void SetBhavDescriber(BhavDescriber describer);
std::string DescribeBhavInstruction(const BhavInstructionContext& context);
