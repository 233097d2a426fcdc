// What the decoders read of a resource, and what they write back: an honest resource of each
// type reads every record and stores byte for byte, and its pieces are its own slices.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/PackItem.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCLST.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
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
    for (const std::uint16_t tree : {0x1000, 0x1001, 0x0000, 0x2003, 0x1002, 0x1004})
        Put16(b, tree);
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

} // namespace
