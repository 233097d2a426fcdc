// The instruction list's commands (Move, Del of a selection, Sort) renumber a tree in one pass;
// the reference here is the earlier way, one move at a time with every target renumbered at
// each move. On trees built here in every format (random targets, exits, targets past the end,
// trees longer than their targets can count, headers counting other than their records) both
// leave the same bytes wherever the reference completes; where it refuses a move, the command
// refuses once, with the same message, and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/package/PackItem.h"
#include "res/StringIds.h"
#include "platform/UserInteraction.h"
#include "resources/PackNodeBHAV.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::ScriptedInteraction;

// ---- The reference: one move at a time ----

int FirstExit(const PackNodeBHAV& node)
{
    return node.IsByteTargetFormat() ? 0xFD : bhav::kTargetError;
}

// A jump that a move would renumber onto an exit: the instruction (at its place then), which
// of its targets, and the number the target would get.
struct ExitJump {
    int instruction;
    bool onTrue;
    unsigned becomes;
};
using RefuseJump = std::function<void(const PackNodeBHAV&, const ExitJump&)>;

void RefuseMovedJump(const PackNodeBHAV& node, const ExitJump& jump)
{
    platform::ShowMessageBox(CUtil::FormatText("The instructions were not moved: a tree of format %04X cannot jump to "
                                               "instruction %X, as its targets from %X on are exits. The tree was left "
                                               "unchanged.",
                                               unsigned{node.GetFormat()}, jump.becomes, unsigned(FirstExit(node))),
                             platform::MB_ICONERROR);
}

bool ReferenceMove(PackNodeBHAV& node, int from, int to, const RefuseJump& refuse = RefuseMovedJump)
{
    if (!node.HasContent())
        return false;
    const int n = node.GetInstructionCount();
    if (from < 0 || from >= n) {
        platform::ShowMessageBox(CUtil::LoadString(IDS_VALUE_OUT_OF_RANGE), platform::MB_ICONERROR);
        return false;
    }
    if (to < 0 || to >= n)
        to = n - 1;
    if (!node.IsValidRecord(0, from) || !node.IsValidRecord(0, to))
        return false;
    const int firstExit = FirstExit(node);
    auto renumber = [&](std::uint16_t t) -> std::uint16_t {
        const int target = t;
        if (target >= firstExit)
            return t;
        if (target == from)
            return static_cast<std::uint16_t>(to);
        if (from < target && target <= to)
            return static_cast<std::uint16_t>(target - 1);
        if (to <= target && target < from)
            return static_cast<std::uint16_t>(target + 1);
        return t;
    };
    for (int k = 0; k < n && node.IsValidRecord(0, k); ++k)
        for (const bool onTrue : {true, false}) {
            const std::uint16_t t = onTrue ? node.GetTrueTarget(k) : node.GetFalseTarget(k);
            if (t < firstExit && renumber(t) >= firstExit) {
                refuse(node, ExitJump{k, onTrue, unsigned{renumber(t)}});
                return false;
            }
        }
    for (int k = 0; k < n && node.IsValidRecord(0, k); ++k) {
        const std::uint16_t t = node.GetTrueTarget(k);
        const std::uint16_t f = node.GetFalseTarget(k);
        node.SetGotoTarget(k, renumber(t), true);
        node.SetGotoTarget(k, renumber(f), false);
    }
    return node.MoveRecord(from, to);
}

// originals: the place each instruction had before the first deletion, by its place now; the
// refusal names the jumping instruction by that place.
bool ReferenceDelete(PackNodeBHAV& node, int i, const std::vector<int>& originals)
{
    if (!node.IsValidRecord(0, i))
        return false;
    const int n = node.GetInstructionCount();
    const RefuseJump refuse = [&](const PackNodeBHAV& tree, const ExitJump& jump) {
        platform::ShowMessageBox(
            CUtil::FormatText("The instructions were not deleted: the %s target of instruction %X would become %X, "
                              "and a tree of format %04X cannot jump there, as its targets from %X on are exits. The "
                              "tree was left unchanged.",
                              jump.onTrue ? "true" : "false",
                              unsigned(originals[static_cast<std::size_t>(jump.instruction)]), jump.becomes,
                              unsigned{tree.GetFormat()}, unsigned(FirstExit(tree))),
            platform::MB_ICONERROR);
    };
    if (i != n - 1 && !ReferenceMove(node, i, n - 1, refuse))
        return false;
    if (!node.DeleteRecord(0, n - 1))
        return false;
    node.AdjustInstructionCount(false);
    return true;
}

// "Del" as the editor ran it: the chosen places in order, each at its place after the
// deletions before it, until one fails.
int ReferenceDeleteAll(PackNodeBHAV& node, const std::vector<int>& places)
{
    std::vector<int> originals(static_cast<std::size_t>(node.GetRecordCount(0)));
    std::iota(originals.begin(), originals.end(), 0);
    int deleted = 0;
    for (const int at : places) {
        if (!ReferenceDelete(node, at - deleted, originals))
            break;
        originals.erase(originals.begin() + (at - deleted));
        ++deleted;
    }
    return deleted;
}

// The exits are not taken for instructions, however long the tree: reading one as a forward
// jump made Sort try (and mostly refuse, one box each) a move of a stranger instruction.
void ReferenceSort(PackNodeBHAV& node)
{
    const int n = node.GetInstructionCount();
    if (!node.HasContent() || n < 3)
        return;
    const int firstExit = FirstExit(node);
    for (int i = 0; i < n && node.IsValidRecord(0, i); ++i) {
        const int t = node.GetTrueTarget(i);
        const int f = node.GetFalseTarget(i);
        if (i + 1 < t && t < n && t < firstExit)
            ReferenceMove(node, t, i + 1);
        else if (i + 1 < f && f < n && f < firstExit)
            ReferenceMove(node, f, i + 1);
    }
}

// ---- Trees built here ----

std::uint32_t RecordSize(std::uint16_t format)
{
    if (format <= 0x8002)
        return 12;
    if (format <= 0x8004)
        return 20;
    if (format <= 0x8006)
        return 21;
    return 23;
}

bool ByteTargets(std::uint16_t format)
{
    return format <= 0x8006;
}

// What a target of the tree may be.
struct TreeShape {
    std::uint16_t format = 0x8007;
    int records = 10;
    int count = 10;          // the header's count
    int forwardPercent = 50; // targets drawn anywhere; the rest go to the next instruction or exit
};

// Raw targets: in the byte formats any byte (FD to FF are the exits), in the word formats any
// index below the count and a little past it, or an exit word.
std::uint16_t RandomTarget(std::mt19937& random, const TreeShape& shape, int at)
{
    const bool bytes = ByteTargets(shape.format);
    const auto roll = static_cast<unsigned>(random() % 100);
    if (roll < 10)
        return bytes ? static_cast<std::uint16_t>(0xFD + random() % 3)
                     : static_cast<std::uint16_t>(0xFFFC + random() % 4);
    if (roll < 15)
        return static_cast<std::uint16_t>(std::min<unsigned>(bytes ? 0xFF : 0xFFFF,
                                                             static_cast<unsigned>(shape.count) + random() % 4));
    if (roll < 15 + static_cast<unsigned>(shape.forwardPercent)) {
        const unsigned limit = bytes ? std::min(0x100, shape.records + 2) : static_cast<unsigned>(shape.records + 2);
        return static_cast<std::uint16_t>(random() % limit);
    }
    return static_cast<std::uint16_t>(bytes ? std::min(at + 1, 0xFF) : at + 1);
}

Bytes BuildTree(std::mt19937& random, const TreeShape& shape)
{
    const std::uint16_t format = shape.format;
    Bytes b(format == 0x8009 ? 77 : 76, 0);
    const std::string name = "list commands";
    std::copy(name.begin(), name.end(), b.begin());
    b[64] = static_cast<std::uint8_t>(format);
    b[65] = static_cast<std::uint8_t>(format >> 8);
    b[66] = static_cast<std::uint8_t>(shape.count);
    b[67] = static_cast<std::uint8_t>(shape.count >> 8);
    const std::uint32_t size = RecordSize(format);
    b.reserve(b.size() + size * static_cast<std::size_t>(shape.records) + 5);
    for (int i = 0; i < shape.records; ++i) {
        Bytes r(size);
        for (auto& byte : r)
            byte = static_cast<std::uint8_t>(random());
        const std::uint16_t t = RandomTarget(random, shape, i);
        const std::uint16_t f = RandomTarget(random, shape, i);
        if (ByteTargets(format)) {
            r[2] = static_cast<std::uint8_t>(t);
            r[3] = static_cast<std::uint8_t>(f);
        } else {
            r[2] = static_cast<std::uint8_t>(t);
            r[3] = static_cast<std::uint8_t>(t >> 8);
            r[4] = static_cast<std::uint8_t>(f);
            r[5] = static_cast<std::uint8_t>(f >> 8);
        }
        b.insert(b.end(), r.begin(), r.end());
    }
    // A tail shorter than an instruction, kept through every command.
    for (int i = 0; i < 3; ++i)
        b.push_back(static_cast<std::uint8_t>(0xA0 + i));
    return b;
}

std::unique_ptr<PackItem> ItemWith(const Bytes& bytes)
{
    return decodertest::ItemWith(0x42484156, bytes);
}

// The same tree twice, one for the reference and one for the command, and how each ended.
struct Pair {
    explicit Pair(const Bytes& bytes) : tree(bytes), referenceItem(ItemWith(bytes)), commandItem(ItemWith(bytes))
    {
        reference.LoadNode(referenceItem.get());
        command.LoadNode(commandItem.get());
    }
    // Runs the reference, then the command, and compares what each left.
    template <typename RunReference, typename RunCommand>
    void Compare(RunReference runReference, RunCommand runCommand)
    {
        std::vector<testsupport::ShownBox> referenceBoxes;
        {
            ScriptedInteraction port;
            referenceResult = runReference(reference);
            referenceBoxes = port.Boxes();
        }
        ScriptedInteraction port;
        commandResult = runCommand(command);
        const auto boxes = port.Boxes();
        if (referenceBoxes.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes.front().text;
            EXPECT_EQ(commandResult, referenceResult);
            EXPECT_EQ(command.RebuildNodeBytes(), reference.RebuildNodeBytes());
            EXPECT_EQ(commandItem->IsDirty(), referenceItem->IsDirty());
            return;
        }
        ++refusals;
        ASSERT_EQ(boxes.size(), 1u) << "one message for the whole command";
        EXPECT_EQ(boxes[0].text, referenceBoxes[0].text);
        EXPECT_EQ(command.RebuildNodeBytes(), tree) << "a refused command changes nothing";
        EXPECT_FALSE(commandItem->IsDirty());
    }

    Bytes tree;
    std::unique_ptr<PackItem> referenceItem;
    std::unique_ptr<PackItem> commandItem;
    PackNodeBHAV reference;
    PackNodeBHAV command;
    int referenceResult = 0;
    int commandResult = 0;
    int refusals = 0;
};

// Sort tells whether it changed the tree: exactly when the reference left other bytes.
void CompareSort(Pair& pair)
{
    pair.Compare(
        [](PackNodeBHAV& node) {
            const Bytes before = node.RebuildNodeBytes();
            ReferenceSort(node);
            return int{node.RebuildNodeBytes() != before};
        },
        [](PackNodeBHAV& node) { return int{node.SortInstructions()}; });
    EXPECT_EQ(pair.refusals, 0);
}

std::vector<std::uint16_t> AllFormats()
{
    std::vector<std::uint16_t> formats;
    for (std::uint16_t format = 0x8000; format <= 0x8009; ++format)
        formats.push_back(format);
    return formats;
}

// Trees of every format: short ones, byte-format ones around the exits' numbers, and headers
// that count fewer or more instructions than the records.
std::vector<TreeShape> Shapes(std::mt19937& random)
{
    std::vector<TreeShape> shapes;
    for (const std::uint16_t format : AllFormats()) {
        for (const int records : {1, 2, 3, 7, 40}) {
            shapes.push_back({format, records, records, 50});
            shapes.push_back({format, records, records, 90});
        }
        shapes.push_back({format, 20, 23, 50}); // the header counts more than the records
        shapes.push_back({format, 20, 17, 50}); // and fewer
        if (ByteTargets(format))
            for (const int records : {252, 253, 254, 256, 300})
                shapes.push_back({format, records, records, static_cast<int>(random() % 2 ? 5 : 60)});
    }
    return shapes;
}

// The chosen rows of a "Del": ascending places, all but one instruction at most.
std::vector<int> Chosen(std::mt19937& random, int count, int percent)
{
    std::vector<int> places;
    for (int i = 0; i < count && static_cast<int>(places.size()) + 1 < count; ++i)
        if (static_cast<int>(random() % 100) < percent)
            places.push_back(i);
    return places;
}

TEST(BhavListCommands, MoveLeavesWhatMovingOneAtATimeLeavesOrRefusesAlike)
{
    std::mt19937 random(41);
    int refusals = 0;
    for (const TreeShape& shape : Shapes(random))
        for (int run = 0; run < 6; ++run) {
            SCOPED_TRACE(CUtil::FormatText("format %04X, %d records, count %d, run %d", unsigned{shape.format},
                                           shape.records, shape.count, run));
            Pair pair(BuildTree(random, shape));
            const int limit = std::min(shape.records, shape.count);
            const int from = static_cast<int>(random() % static_cast<unsigned>(limit));
            // Now and then a destination past the end, which is taken as the last.
            const int to = static_cast<int>(random() % static_cast<unsigned>(shape.count + 2));
            pair.Compare([&](PackNodeBHAV& node) { return int{ReferenceMove(node, from, to)}; },
                         [&](PackNodeBHAV& node) { return int{node.MoveInstruction(from, to)}; });
            refusals += pair.refusals;
        }
    EXPECT_GT(refusals, 0) << "the trees should include moves that are refused";
}


TEST(BhavListCommands, DelOfASelectionLeavesWhatDeletingOneAtATimeLeavesOrRefusesAlike)
{
    std::mt19937 random(42);
    int refusals = 0;
    for (const TreeShape& shape : Shapes(random))
        for (const int percent : {5, 30, 100}) {
            SCOPED_TRACE(CUtil::FormatText("format %04X, %d records, count %d, %d%% chosen", unsigned{shape.format},
                                           shape.records, shape.count, percent));
            Pair pair(BuildTree(random, shape));
            const std::vector<int> places = Chosen(random, std::min(shape.records, shape.count), percent);
            pair.Compare([&](PackNodeBHAV& node) { return ReferenceDeleteAll(node, places); },
                         [&](PackNodeBHAV& node) { return node.DeleteInstructions(places); });
            refusals += pair.refusals;
        }
    EXPECT_GT(refusals, 0) << "the trees should include deletions that are refused";
}

TEST(BhavListCommands, SortLeavesWhatMovingOneAtATimeLeavesAndNeverRefuses)
{
    std::mt19937 random(43);
    int changed = 0;
    int unchanged = 0;
    for (const TreeShape& shape : Shapes(random))
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(CUtil::FormatText("format %04X, %d records, count %d, run %d", unsigned{shape.format},
                                           shape.records, shape.count, run));
            Pair pair(BuildTree(random, shape));
            CompareSort(pair);
            if (std::min(shape.records, shape.count) >= 3)
                (pair.commandResult != 0 ? changed : unchanged) += 1;
        }
    EXPECT_GT(changed, 0);
    EXPECT_GT(unchanged, 0) << "the trees of three or more should include some already in order";
}

// Word-format trees whose count reaches the exits' numbers (65,533 to 65,535 instructions):
// most targets fall through to the next instruction, a few jump back or to the last
// instructions, so that the reference has few moves to make and stays quick enough to run here.
TEST(BhavListCommands, TreesAsLongAsAWordFormatAllowsMatchTheReference)
{
    std::mt19937 random(44);
    for (const std::uint16_t format : {std::uint16_t{0x8007}, std::uint16_t{0x8009}})
        for (const int count : {0xFFFC, 0xFFFE, 0xFFFF}) {
            SCOPED_TRACE(CUtil::FormatText("format %04X, %d instructions", unsigned{format}, count));
            const TreeShape shape{format, count, count, 0};
            Bytes tree = BuildTree(random, shape);
            const std::size_t header = format == 0x8009 ? 77 : 76;
            for (int j = 0; j < 40; ++j) {
                const auto from = static_cast<int>(random() % static_cast<unsigned>(count));
                const auto at = header + 23 * static_cast<std::size_t>(from);
                const auto target = static_cast<std::uint16_t>(
                    j % 4 == 0 ? count - 1 - static_cast<int>(random() % 6)
                               : static_cast<int>(random() % static_cast<unsigned>(std::min(from + 1, 0xFFFC))));
                tree[at + 2 + 2 * (j % 2)] = static_cast<std::uint8_t>(target);
                tree[at + 3 + 2 * (j % 2)] = static_cast<std::uint8_t>(target >> 8);
            }
            // And one jump back to the first instruction.
            const std::size_t middle = header + 23 * static_cast<std::size_t>(count / 2);
            tree[middle + 4] = 0;
            tree[middle + 5] = 0;
            int refusals = 0;
            {
                Pair pair(tree);
                CompareSort(pair);
            }
            for (const std::vector<int>& places : {std::vector<int>{0}, std::vector<int>{5, 0xFFF0, count - 1}}) {
                Pair pair(tree);
                pair.Compare([&](PackNodeBHAV& node) { return ReferenceDeleteAll(node, places); },
                             [&](PackNodeBHAV& node) { return node.DeleteInstructions(places); });
                refusals += pair.refusals;
            }
            for (const auto& [from, to] : {std::pair{0, count - 1}, std::pair{count - 1, 0}, std::pair{0xFFFB, 0xFFFC}}) {
                Pair pair(tree);
                pair.Compare([&](PackNodeBHAV& node) { return int{ReferenceMove(node, from, to)}; },
                             [&](PackNodeBHAV& node) { return int{node.MoveInstruction(from, to)}; });
                refusals += pair.refusals;
            }
            // Moving instruction 0 to the end turns the jumps to it into exits from 65,533 on.
            EXPECT_EQ(refusals > 0, count > 0xFFFC);
        }
}

} // namespace
