#pragma once
// RefPack, the game's LZ77-style compression, as stored in packages: a 9-byte header (the
// block's own length as a 32-bit little-endian value, 0x10 0xFB, the unpacked size as 24
// bits big-endian) and then control codes, each followed by its literal bytes. The program
// only decompresses.
//
// Decoding never reads or writes outside its buffers: every malformed stream (a code or its
// literals past the end of the input, a literal run or copy past the stated size, a copy
// from before the start of the output, input left over or output short at the end) fails.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/format/ItemBytes.h"

inline constexpr std::size_t kRefPackHeaderSize = 9;

// The detection rule: at least 10 bytes, the first 32-bit value equal to the length, then
// 0x10 0xFB.
bool IsRefPackCompressed(std::span<const std::uint8_t> block);
// The same rule read from the first bytes of a block of blockSize bytes (at least 6 of them
// when the block is 10 bytes or more).
bool IsRefPackHead(std::span<const std::uint8_t> head, std::uint64_t blockSize);
// The unpacked size stated in a block's header (the block must hold the header).
std::uint32_t RefPackUnpackedSize(std::span<const std::uint8_t> block);

// Decodes the whole block (header included) into output, which must have exactly the
// unpacked size. True when the codes fill output exactly and use up the input exactly.
bool DecodeRefPack(std::span<const std::uint8_t> block, std::span<std::uint8_t> output);

// The first bytes a block decodes to, as many as output holds or the header states, whichever
// is fewer, without decoding the rest (enough to read a name): their count, none when the codes
// before them are malformed. What follows them is not looked at, so a block that gives its
// first bytes may still fail to decode whole.
std::optional<std::size_t> DecodeRefPackPrefix(std::span<const std::uint8_t> block, std::span<std::uint8_t> output);

// The decoded bytes, allocated once at the expected size; none when the stream is malformed.
std::optional<std::vector<std::uint8_t>> DecompressRefPack(std::span<const std::uint8_t> block,
                                                           std::uint32_t expectedSize);

// The same into an item's block, made at the expected size without zeroing it first (the
// decode writes every byte); false, with the block emptied, when the stream is malformed.
bool DecompressRefPackInto(std::span<const std::uint8_t> block, std::uint32_t expectedSize, ItemBytes& output);
// How many blocks DecompressRefPackInto has been asked to decode in this process: what a
// command costs in decoding can be counted without timing it.
std::uint64_t RefPackBlocksDecoded();

// The decoding step of reading an item's bytes. outSize becomes the unpacked size of a
// compressed block, else the block's size. With unpack on, a compressed block is replaced
// by its decoded bytes; when decoding fails the block is emptied and the result is false.
// An empty block gives false and size 0; anything else leaves the block and gives true.
bool UnpackBlock(std::vector<std::uint8_t>& block, bool unpack, std::uint32_t& outSize);
