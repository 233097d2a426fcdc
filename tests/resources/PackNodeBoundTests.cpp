// What the decoders read of a resource, and what they write back: an honest resource of each
// type reads every record and stores byte for byte, and its pieces are its own slices; one of
// more records than its header counts or any real resource holds reads no more than that
// bound, and writes the rest back as the bytes it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/package/PackItem.h"
#include "resources/Decoders.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCLST.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "resources/PackNodeTTAB.h"
#include "resources/PackNodeXML.h"
#include "tests/resources/DecoderTestSupport.h"

namespace {

using namespace decodertest;

Bytes HonestBcon()
{
    Bytes b = NameField("Tuning - Wages");
    Put16(b, 3);
    return Put16(Put16(Put16(b, 0x0001), 0xFFFF), 0x0120);
}

Bytes HonestObjf()
{
    Bytes b = NameField("Functions");
    b.resize(76, 0);
    Put32(b, 3);
    for (const int tree : {0x1000, 0x1001, 0x0000, 0x2003, 0x1002, 0x1004})
        Put16(b, static_cast<std::uint16_t>(tree));
    return b;
}

Bytes HonestCpf()
{
    Bytes b;
    Put32(b, cpf::kSignature);
    Put16(b, 2);
    Put32(b, 3);
    Put32(Put32(b, cpf::kTypeString), 4);
    PutText(b, "name");
    Put32(b, 5);
    PutText(b, "Bella");
    Put32(Put32(b, cpf::kTypeBool), 3);
    PutText(b, "old");
    Put8(b, 1);
    Put32(Put32(b, cpf::kTypeDword), 4);
    PutText(b, "guid");
    return Put32(b, 0x0ABCDEF1);
}

Bytes HonestClst()
{
    Bytes b;
    for (const std::uint32_t v : {0x42484156u, 0x7FD46CD0u, 0x100u, 0u, 2048u, 0x53545223u, 0x7F000001u, 0x81u, 0u, 90u})
        Put32(b, v);
    return b;
}

Bytes HonestCats()
{
    Bytes b = NameField("Catalogue");
    PutText(b, "A chair to sit on.");
    return Put8(b, 0);
}

Bytes HonestNref()
{
    Bytes b;
    return PutText(b, "Chair - Dining");
}

Bytes HonestXml()
{
    const std::string text = "<?xml version=\"1.0\"?>\r\n<cGenePool>\r\n"
                             "  <AnyUint32 type=\"0xEB61E4F7\" key=\"2\">3</AnyUint32>\r\n</cGenePool>\r\n";
    return Bytes(text.begin(), text.end());
}

struct Honest {
    const char* what;
    std::uint32_t type;
    std::function<std::unique_ptr<PackNode>()> make;
    Bytes bytes;
    std::vector<int> records; // per list, from list 0; lists past it hold none
    std::uint32_t headerSize;
};

std::vector<Honest> HonestResources()
{
    const Bytes str = MakeStr(0xFFFD, {{1, "Hello", "greeting"}, {1, "Bye"}, {3, "Salut"}});
    const Bytes ctss = MakeStr(0xFFFE, {{0, "A sofa"}, {0, "Sit on it", "tip"}});
    const std::vector<int> strRecords = {0, 2, 0, 1};
    return {
        {"BCON", 0x42434F4E, [] { return std::make_unique<PackNodeBCON>(); }, HonestBcon(), {3}, 66},
        {"OBJf", 0x4F424A66, [] { return std::make_unique<PackNodeOBJf>(); }, HonestObjf(), {3}, 80},
        {"CPF", 0xEBCF3E27, [] { return std::make_unique<PackNodeCPF>(); }, HonestCpf(), {3}, 10},
        {"CLST", 0xE86B1EEF, [] { return std::make_unique<PackNodeCLST>(); }, HonestClst(), {2}, 0},
        {"STR#", 0x53545223, [] { return std::make_unique<PackNodeSTR>(); }, str, strRecords, 68},
        {"CTSS", 0x43545353, [] { return std::make_unique<PackNodeSTR>(); }, ctss, {2}, 67},
        {"CATS", 0x43415453, [] { return std::make_unique<PackNodeCATS>(); }, HonestCats(), {1}, 64},
        {"NREF", 0x4E524546, [] { return std::make_unique<PackNodeNREF>(); }, HonestNref(), {1}, 0},
        {"XML", 0xEBFEE33F, [] { return std::make_unique<PackNodeXML>(); }, HonestXml(), {1}, 0},
    };
}

// Every record read, and stored as it was: the store rebuilds the same bytes.
TEST(DecoderBounds, AnHonestResourceOfEachTypeReadsEveryRecordAndStoresByteForByte)
{
    for (const Honest& c : HonestResources()) {
        auto item = ItemWith(c.type, c.bytes);
        const auto node = c.make();
        node->LoadNode(item.get());
        ASSERT_TRUE(node->HasContent()) << c.what;
        for (int list = 0; list < node->GetListCount(); ++list) {
            const int expected = list < static_cast<int>(c.records.size()) ? c.records[static_cast<std::size_t>(list)] : 0;
            EXPECT_EQ(node->GetRecordCount(list), expected) << c.what << " list " << list;
        }
        EXPECT_TRUE(node->GetUnparsedTail().empty()) << c.what;
        EXPECT_EQ(node->RebuildNodeBytes(), c.bytes) << c.what;
        ASSERT_TRUE(node->StoreNode(true, false)) << c.what;
        EXPECT_EQ(Stored(*item), c.bytes) << c.what;
        EXPECT_EQ(node->GetPieceSize(PackNode::PIECE_HEADER), c.headerSize) << c.what;
        const auto body = node->GetPieceData(PackNode::PIECE_BODY);
        EXPECT_EQ(Bytes(body.begin(), body.end()), Bytes(c.bytes.begin() + c.headerSize, c.bytes.end())) << c.what;
    }
}

// A resource of n records of one kind after its header, and how a new record is appended
// through the decoder's own setter.
struct Bounded {
    const char* what;
    std::uint32_t type;
    std::function<std::unique_ptr<PackNode>()> make;
    std::uint32_t bound;
    std::size_t headerSize;
    int list; // where the records go
    std::function<Bytes(std::uint32_t n)> bytes;
    std::function<bool(PackNode&, int n)> append;
};

Bytes Repeated(Bytes head, const Bytes& record, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
        PutBytes(head, record);
    return head;
}

std::vector<Bounded> BoundedResources()
{
    Bytes bconHead = NameField("Tuning");
    Put16(bconHead, 0x7FFF);
    Bytes strHead = NameField("Strings");
    Put16(Put16(strHead, 0xFFFD), 0xFFFF);
    Bytes ctssHead = NameField("Catalogue");
    Put8(Put16(ctssHead, 0xFFFE), 0);
    Bytes objfHead = NameField("Functions");
    objfHead.resize(76, 0);
    Bytes cpfHead;
    Put32(Put16(Put32(cpfHead, cpf::kSignature), 2), 0xFFFFFFFF);
    Bytes cpfBool;
    Put8(Put32(Put32(cpfBool, cpf::kTypeBool), 0), 1);
    Bytes trcnHead = NameField("Labels");
    Put32(Put32(Put32(trcnHead, trcn::kMagic), 0), 0);
    Bytes clstEntry;
    for (const std::uint32_t v : {0x42484156u, 0x7F000001u, 0x1001u, 0u, 64u})
        Put32(clstEntry, v);
    return {
        {"BCON", 0x42434F4E, [] { return std::make_unique<PackNodeBCON>(); }, 0x7FFF, 66, 0,
         [=](std::uint32_t n) { return Repeated(bconHead, {1, 0}, n); },
         [](PackNode& node, int n) { return dynamic_cast<PackNodeBCON&>(node).SetConstant(n, 5); }},
        {"STR#", 0x53545223, [] { return std::make_unique<PackNodeSTR>(); }, 0xFFFF, 68, 1,
         [=](std::uint32_t n) { return Repeated(strHead, {1, 0, 0}, n); },
         [](PackNode& node, int n) {
             auto& str = dynamic_cast<PackNodeSTR&>(node);
             return str.SetString(1, n, "new", "") || str.PadLanguage1(n);
         }},
        {"CTSS", 0x43545353, [] { return std::make_unique<PackNodeSTR>(); }, 0xFFFF, 67, 0,
         [=](std::uint32_t n) { return Repeated(ctssHead, {0, 0, 0}, n); },
         [](PackNode& node, int n) { return dynamic_cast<PackNodeSTR&>(node).SetString(0, n, "new", ""); }},
        {"OBJf", 0x4F424A66, [] { return std::make_unique<PackNodeOBJf>(); }, 0xFFFF, 80, 0,
         [=](std::uint32_t n) {
             Bytes head = objfHead;
             return Repeated(Put32(head, n), {0, 0x10, 1, 0x10}, n);
         },
         [](PackNode& node, int n) { return dynamic_cast<PackNodeOBJf&>(node).SetEntry(n, 1, 2); }},
        {"CPF", 0xEBCF3E27, [] { return std::make_unique<PackNodeCPF>(); }, 4096, 10, 0,
         [=](std::uint32_t n) { return Repeated(cpfHead, cpfBool, n); },
         [=](PackNode& node, int) { return node.AddRecord(0, PackNode::MakeRecord(cpfBool)) >= 0; }},
        {"TRCN", 0x5452434E, [] { return std::make_unique<PackNodeTRCN>(); }, 0xFFFF, 80, 0,
         [=](std::uint32_t n) {
             Bytes head = trcnHead;
             return Repeated(Put32(head, n), Bytes(trcn::kFixedRecordSize, 0), n);
         },
         [](PackNode& node, int n) { return dynamic_cast<PackNodeTRCN&>(node).SetLabel(n, TrcnLabel{}); }},
        {"CLST", 0xE86B1EEF, [] { return std::make_unique<PackNodeCLST>(); }, 0xFFFF, 0, 0,
         [=](std::uint32_t n) { return Repeated({}, clstEntry, n); },
         [](PackNode& node, int n) { return dynamic_cast<PackNodeCLST&>(node).SetEntry(n, 1, 2, 3, 0, 4); }},
    };
}

// As many records as the bound are all read, and the list takes one more as before.
TEST(DecoderBounds, AResourceOfAsManyRecordsAsTheBoundIsReadWholeAndGrows)
{
    for (const Bounded& c : BoundedResources()) {
        const Bytes data = c.bytes(c.bound);
        auto item = ItemWith(c.type, data);
        const auto node = c.make();
        node->LoadNode(item.get());
        EXPECT_EQ(node->GetRecordCount(c.list), static_cast<int>(c.bound)) << c.what;
        EXPECT_FALSE(node->IsCut()) << c.what;
        EXPECT_TRUE(node->GetUnparsedTail().empty()) << c.what;
        EXPECT_TRUE(c.append(*node, static_cast<int>(c.bound))) << c.what;
        EXPECT_EQ(node->GetRecordCount(c.list), static_cast<int>(c.bound) + 1) << c.what;
    }
}

// Past the bound nothing is read: the records after it stay in the tail, a store writes them
// back unchanged (also after a shown record is edited), and nothing is appended before them.
TEST(DecoderBounds, RecordsPastTheBoundAreKeptAsBytesAndWrittenBackUnchanged)
{
    for (const Bounded& c : BoundedResources()) {
        const Bytes data = c.bytes(c.bound + 3);
        auto item = ItemWith(c.type, data);
        const auto node = c.make();
        node->LoadNode(item.get());
        item->SetDirty(false);
        EXPECT_EQ(node->GetRecordCount(c.list), static_cast<int>(c.bound)) << c.what;
        EXPECT_TRUE(node->IsCut()) << c.what;
        const std::size_t parsed = data.size() - 3 * (data.size() - c.headerSize) / (c.bound + 3);
        const auto tail = node->GetUnparsedTail();
        EXPECT_EQ(Bytes(tail.begin(), tail.end()), Bytes(data.begin() + static_cast<std::ptrdiff_t>(parsed), data.end()))
            << c.what;
        EXPECT_EQ(node->RebuildNodeBytes(), data) << c.what;

        EXPECT_FALSE(c.append(*node, static_cast<int>(c.bound))) << c.what;
        EXPECT_EQ(node->GetRecordCount(c.list), static_cast<int>(c.bound)) << c.what;
        EXPECT_FALSE(item->IsDirty()) << c.what;
        EXPECT_EQ(node->RebuildNodeBytes(), data) << c.what;

        // The first record edited in place: only its bytes change.
        const auto first = node->GetRecordData(c.list, 0);
        Bytes edited(first.begin(), first.end());
        edited.back() ^= 0x01;
        ASSERT_TRUE(node->SetRecord(c.list, 0, PackNode::MakeRecord(edited))) << c.what;
        ASSERT_TRUE(node->StoreNode(true, false)) << c.what;
        Bytes expected = data;
        std::copy(edited.begin(), edited.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.headerSize));
        EXPECT_EQ(Stored(*item), expected) << c.what;
    }
}

// Split saves the pieces as the item holds them, and reads no record for it.
TEST(DecoderBounds, LoadingThePiecesReadsNoRecord)
{
    for (const Bounded& c : BoundedResources()) {
        const Bytes data = c.bytes(c.bound + 3);
        auto item = ItemWith(c.type, data);
        const auto node = c.make();
        node->LoadPieces(item.get());
        EXPECT_EQ(node->GetItem(), item.get()) << c.what;
        for (int list = 0; list < std::max(1, node->GetListCount()); ++list)
            EXPECT_EQ(node->GetRecordCount(list), 0) << c.what;
        Bytes pieces;
        for (const int piece : {PackNode::PIECE_HEADER, PackNode::PIECE_BODY, PackNode::PIECE_FOOTER}) {
            const auto bytes = node->GetPieceData(piece);
            pieces.insert(pieces.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(pieces, data) << c.what;
        EXPECT_EQ(node->GetPieceSize(PackNode::PIECE_HEADER), c.headerSize) << c.what;
    }
}

// The elements an XML decoder reads from its one record, and whether it says some were left out.
struct Elements {
    std::size_t count;
    bool cut;
};

Elements ElementsRead(const PackNode& node)
{
    const auto elements = dynamic_cast<const PackNodeXML&>(node).ReadElements();
    return elements ? Elements{elements->children.size(), elements->cut} : Elements{0, false};
}

// One resource of each decoded kind that decodes to far more records than any real one: the
// kind's type, its bytes, the most records its decoder may read, and whether the load is cut.
// A text kept whole as one record holds its bomb in its elements instead: for it, the most
// elements read and how they are counted.
struct Bomb {
    std::uint32_t type;
    Bytes bytes;
    std::size_t mostRecords;
    bool cut;
    std::size_t mostElements = 0;
    Elements (*elements)(const PackNode&) = nullptr;
};

Bytes BhavOfCountedInstructions(std::uint16_t counted, std::uint32_t held)
{
    Bytes b = NameField("Tree");
    Put16(Put16(b, 0x8007), counted);
    Put32(Put32(b, 0), 0);
    return Repeated(b, Bytes(23, 0), held);
}

Bytes TtabOfInteractions(std::uint32_t n)
{
    Bytes b = NameField("Table");
    Put32(Put32(Put32(b, 0xFFFFFFFF), ttab::kFormatGroupedTables), 0);
    Put16(b, 0);
    Bytes interaction(46, 1);
    Put32(Put32(interaction, 0), 0);
    b = Repeated(b, interaction, n);
    Put32(b, 5);
    return PutText(b, "Table");
}

std::map<std::string, Bomb> Bombs()
{
    std::map<std::string, Bomb> bombs;
    // The counted kinds of the table above, three records past their bound.
    for (const Bounded& c : BoundedResources())
        bombs.emplace(c.what, Bomb{c.type, c.bytes(c.bound + 3), c.bound, true});
    const Bytes big(1 << 20, 'x');
    std::vector<std::string> locals(tprp::kMostTreeLabels + 3, "l");
    bombs.emplace("BHAV", Bomb{0x42484156, BhavOfCountedInstructions(1, 100000), 1, true});
    bombs.emplace("TPRP", Bomb{0x54505250, MakeTprp(1, 0x10000, [&] {
                                   std::vector<std::string> all{"p"};
                                   all.insert(all.end(), locals.begin(), locals.end());
                                   return all;
                               }()),
                               1 + tprp::kMostTreeLabels, true});
    bombs.emplace("TTAB", Bomb{ttab::kType, TtabOfInteractions(ttab::kMostInteractions + 3), ttab::kMostInteractions, true});
    Bytes named = NameField("Whole");
    bombs.emplace("OBJD", Bomb{0x4F424A44, PutBytes(named, big), 1, false});
    bombs.emplace("CATS", Bomb{0x43415453, named, 1, false});
    bombs.emplace("GLOB", Bomb{0x474C4F42, named, 1, false});
    bombs.emplace("NREF", Bomb{0x4E524546, big, 1, false});
    Bytes xml;
    PutText(xml, "<?xml version=\"1.0\"?>\r\n<cGenePool>\r\n");
    for (int i = 0; i < 10000; ++i)
        PutText(xml, "  <AnyUint32 type=\"0xEB61E4F7\" key=\"2\">3</AnyUint32>\r\n");
    PutText(xml, "</cGenePool>\r\n");
    bombs.emplace("XML", Bomb{0xEBFEE33F, xml, 1, false, 4096, ElementsRead});
    return bombs;
}

// "Changed" is set only where bytes differ, for every decoder the program has: a store of what
// the item holds, or of a record set to what it was, leaves the item as changed as it was; a
// record set to other bytes marks it.
TEST(DecoderBounds, EveryDecoderMarksTheItemChangedOnlyWhereItsBytesDiffer)
{
    const auto bombs = Bombs();
    for (const decoders::DecoderKind& kind : decoders::DecoderKinds()) {
        const auto found = bombs.find(kind.name);
        ASSERT_NE(found, bombs.end()) << kind.name;
        auto item = ItemWith(found->second.type, found->second.bytes);
        item->SetDirty(false);
        const auto node = kind.make();
        node->LoadNode(item.get());
        ASSERT_TRUE(node->HasContent()) << kind.name;
        ASSERT_TRUE(node->StoreNode(true, false)) << kind.name;
        EXPECT_FALSE(item->IsDirty()) << kind.name << ": stored as it was";
        if (!node->IsValidRecord(0, 0))
            continue;
        tagNODEDATASTRUCT record = node->GetFirstRecord();
        ASSERT_TRUE(node->SetRecord(0, 0, record)) << kind.name;
        ASSERT_TRUE(node->StoreNode(true, false)) << kind.name;
        EXPECT_FALSE(item->IsDirty()) << kind.name << ": a record set to what it was";
        if (record.data.empty())
            continue;
        record.data.front() ^= 0x01;
        ASSERT_TRUE(node->SetRecord(0, 0, record)) << kind.name;
        const bool differs = node->RebuildNodeBytes() != found->second.bytes;
        ASSERT_TRUE(node->StoreNode(true, false)) << kind.name;
        EXPECT_EQ(item->IsDirty(), differs) << kind.name << ": a record set to other bytes";
    }
}

// Every decoder the program has reads a resource of millions of records no further than its
// bound, and stores it byte for byte: a decoder added to the program's list without a bomb
// here fails this test until it has one.
TEST(DecoderBounds, EveryDecoderOfTheProgramReadsNoFurtherThanItsBound)
{
    const auto bombs = Bombs();
    for (const decoders::DecoderKind& kind : decoders::DecoderKinds()) {
        const auto found = bombs.find(kind.name);
        ASSERT_NE(found, bombs.end()) << kind.name << " has no resource of too many records to be checked with";
        const Bomb& bomb = found->second;
        auto item = ItemWith(bomb.type, bomb.bytes);
        const auto node = kind.make();
        node->LoadNode(item.get());
        ASSERT_TRUE(node->HasContent()) << kind.name;
        std::size_t records = 0;
        for (int list = 0; list < node->GetListCount(); ++list)
            records += static_cast<std::size_t>(node->GetRecordCount(list));
        EXPECT_GE(records, 1u) << kind.name;
        EXPECT_LE(records, bomb.mostRecords) << kind.name;
        EXPECT_LE(records, node->GetRecordBound()) << kind.name;
        EXPECT_EQ(node->IsCut(), bomb.cut) << kind.name;
        if (bomb.elements) {
            const Elements elements = bomb.elements(*node);
            EXPECT_GE(elements.count, 1u) << kind.name;
            EXPECT_LE(elements.count, bomb.mostElements) << kind.name;
            EXPECT_LE(elements.count, node->GetRecordBound()) << kind.name;
            EXPECT_TRUE(elements.cut) << kind.name << " leaves elements out without saying so";
        }
        EXPECT_EQ(node->RebuildNodeBytes(), bomb.bytes) << kind.name;
        item->SetDirty(false);
        ASSERT_TRUE(node->StoreNode(true, false)) << kind.name;
        EXPECT_EQ(Stored(*item), bomb.bytes) << kind.name;
        for (const std::uint32_t type : kind.types) {
            if (!kind.byData) {
                EXPECT_NE(decoders::NewDecoderFor(type), nullptr) << kind.name;
            }
        }
    }
}

} // namespace
