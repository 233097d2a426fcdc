/*
 * Checks how a PackNode cuts an item's bytes into header, records and footer and joins them again,
 * using a small decoder whose records are three bytes long. Most tests build an item in memory,
 * load it, change or read records by list and index, and then look at the item's bytes, its dirty
 * mark and the messages posted to a registered list window. The file tests queue their dialog
 * answers on a scripted port before the call that asks for them. Extraction writes on launched
 * threads, so those tests join the threads before they look at the folder or the message boxes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/package/PackItem.h"
#include "core/package/PackResource.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNode.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::ScriptedInteraction;

// A decoder of the simplest shape: a 4-byte header, a 2-byte footer and 3-byte records, or
// no header or footer at all.
class TripletNode : public PackNode {
public:
    explicit TripletNode(std::uint32_t header = 4, std::uint32_t footer = 2) : m_header(header), m_footer(footer)
    {
        // With the default sizes these nine bytes split into a 4-byte header, one record {1, 2, 3}
        // and the footer {9, 9}; the template test relies on that single record.
        static const std::uint8_t kTemplate[] = {'T', 'M', 'P', 'L', 1, 2, 3, 9, 9};
        SetTemplate(kTemplate, 0x54524950);
    }
    std::uint32_t GetHeaderSize() const override { return m_header; }
    std::uint32_t GetFooterSize() const override { return m_footer; }
    // Takes one record per call and moves offset past it. Returning false ends the parse, and the
    // bytes not taken stay with the node: a body of 5 bytes gives one record and a tail of 2.
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        // The subtraction is unsigned, so offset must not pass the end of body. It grows by 3 only
        // after three bytes were seen to remain, which keeps that true from one call to the next.
        if (body.size() - offset < 3)
            return false;
        AddParsedRecord(0, MakeRecord(body.subspan(offset, 3)));
        offset += 3;
        return true;
    }
    // Accepts whatever it is given and counts the calls, so that a test can see that one load
    // checks its data once, even when the data is shorter than the header.
    bool CheckData(std::span<const std::uint8_t>) override
    {
        ++checked;
        return true;
    }
    int checked = 0;

private:
    std::uint32_t m_header;
    std::uint32_t m_footer;
};

// The default type is the one TripletNode registers with its template. The caller owns the item
// and must keep it alive while the node is in use, because StoreNode later writes to the loaded
// item without being handed it again.
std::unique_ptr<PackItem> ItemWith(const Bytes& bytes, std::uint32_t type = 0x54524950)
{
    auto item = std::make_unique<PackItem>();
    tagBASICITEMSTRUCT entry;
    entry.type = type;
    item->SetFromEntry(entry);
    item->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    return item;
}

TEST(PackNode, SplitsDataIntoHeaderRecordsAndFooterAndRebuildsIt)
{
    // The fields header and footer are the sizes the decoder asks for, while headerBytes and
    // footerBytes are what the load really cuts. They differ when the data is too short: a 4-byte
    // header asked of 3 bytes gives 0.
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t header, footer;
        std::size_t headerBytes, records, footerBytes;
        bool content;
        Bytes rebuilt;
    };
    const Bytes exact = {1, 2, 3, 4, 8, 9};
    const Bytes full = {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 8, 9};
    const Bytes tail = {1, 2, 3, 4, 10, 11, 12, 13, 14, 8, 9};
    // In the tail case 11 bytes less 4 and 2 leave a body of 5: one record, then two bytes that
    // fit no record but come back before the footer. Without a header, 7 bytes give two records
    // and one spare byte, which is rebuilt as well.
    const Case cases[] = {
        {"header and footer only", exact, 4, 2, 4, 0, 2, true, exact},
        {"two records", full, 4, 2, 4, 2, 2, true, full},
        {"a tail shorter than a record is kept", tail, 4, 2, 4, 1, 2, true, tail},
        {"shorter than the header: a footer but no header, so nothing rebuilt", {1, 2, 3}, 4, 2, 0, 0, 2, false, {}},
        {"no header: records alone, never a footer", {10, 11, 12, 13, 14, 15, 16}, 0, 0, 0, 2, 0, true,
         {10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& c : cases) {
        TripletNode node(c.header, c.footer);
        auto item = ItemWith(c.data);
        node.LoadNode(item.get());
        EXPECT_EQ(node.checked, 1) << c.name;
        EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_HEADER), c.headerBytes) << c.name;
        EXPECT_EQ(node.GetRecordCount(0), static_cast<int>(c.records)) << c.name;
        EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_FOOTER), c.footerBytes) << c.name;
        EXPECT_EQ(node.HasContent(), c.content) << c.name;
        EXPECT_EQ(node.RebuildNodeBytes(), c.rebuilt) << c.name;
    }
}

TEST(PackNode, EveryLoadStartsEmpty)
{
    TripletNode node;
    auto full = ItemWith({1, 2, 3, 4, 10, 11, 12, 8, 9});
    node.LoadNode(full.get());
    ASSERT_TRUE(node.HasContent());
    PackItem empty;
    node.LoadNode(&empty);
    EXPECT_FALSE(node.HasContent()) << "the previous item's records must not stay";
    EXPECT_EQ(node.GetRecordCount(0), 0);
    // The node now belongs to the empty item. A store that went through here would write the first
    // item's bytes into the second.
    EXPECT_FALSE(node.StoreNode(true, false)) << "nothing to store into the new item";
    EXPECT_FALSE(empty.HasData());
}

TEST(PackNode, RecordsAreRefusedOutsideTheirLists)
{
    TripletNode node;
    auto item = ItemWith({1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 8, 9});
    node.LoadNode(item.get());
    // The body holds 6 bytes, so records 0 and 1 exist: index -1 lies just before the list and
    // index 2 just past it. List 1 received no record from the parser.
    EXPECT_TRUE(node.GetRecordData(0, -1).empty());
    EXPECT_TRUE(node.GetRecordData(0, 2).empty());
    EXPECT_TRUE(node.GetRecordData(1, 0).empty());
    EXPECT_FALSE(node.SetRecord(0, -1, PackNode::MakeRecord(Bytes{1})));
    EXPECT_FALSE(node.DeleteRecord(0, -5));
    EXPECT_FALSE(node.MoveRecord(-1, 0));
    EXPECT_EQ(node.AddRecord(3, PackNode::MakeRecord(Bytes{1})), -1);
    EXPECT_EQ(node.GetRecordCount(-1), 0);
    EXPECT_FALSE(item->IsDirty()) << "refused changes mark nothing";
}

// The second argument is the record's index after the move, not the gap it is put into. Moving A
// from 0 to 2 in ABC takes it out, leaving BC, and puts it back at 2, giving BCA; inserting before
// the old index 2 would give BAC.
TEST(PackNode, MoveRecordPutsTheRecordAtItsNewPlace)
{
    const Bytes abc = {1, 2, 3, 4, 'A', 'A', 'A', 'B', 'B', 'B', 'C', 'C', 'C', 8, 9};
    auto order = [](const PackNode& node) {
        std::string text;
        for (int i = 0; i < node.GetRecordCount(0); ++i)
            text += static_cast<char>(node.GetRecordData(0, i)[0]);
        return text;
    };
    TripletNode node;
    auto item = ItemWith(abc);
    node.LoadNode(item.get());
    EXPECT_TRUE(node.MoveRecord(2, 0));
    EXPECT_EQ(order(node), "CAB");
    // The move changed the node's records but not the item's bytes, since nothing was stored, so
    // loading again brings back ABC for the second move.
    node.LoadNode(item.get());
    EXPECT_TRUE(node.MoveRecord(0, 2));
    EXPECT_EQ(order(node), "BCA");
    // The move alone marks the item, without a StoreNode.
    EXPECT_TRUE(item->IsDirty());
}

TEST(PackNode, StoreNodeHandsTheBytesOverAndMarksOnlyWhenAsked)
{
    // Stands in for the list window, so that redraw messages sent to its id are recorded and can
    // be counted.
    auto list = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_LIST_VIEW, list);
    TripletNode node;
    auto item = ItemWith({1, 2, 3, 4, 10, 11, 12, 8, 9});
    node.LoadNode(item.get());
    // Adds a record the way the parser does, which leaves the item unmarked. The store that
    // follows can then show that its own first argument, false, keeps the item clean although the
    // bytes change.
    node.AddParsedRecord(0, PackNode::MakeRecord(Bytes{20, 21, 22}));

    EXPECT_TRUE(node.StoreNode(false, true));
    EXPECT_EQ(Bytes(item->GetData().begin(), item->GetData().end()), (Bytes{1, 2, 3, 4, 10, 11, 12, 20, 21, 22, 8, 9}));
    EXPECT_FALSE(item->IsDirty());
    EXPECT_TRUE(list->Posted().empty());

    // Asked to mark, a store of the bytes the item holds marks nothing: nothing changed.
    EXPECT_TRUE(node.StoreNode(true, true));
    EXPECT_FALSE(item->IsDirty());
    EXPECT_TRUE(list->Posted().empty());

    // Now the bytes differ from those in the item, so the store marks it, and change and store
    // together post a single redraw message.
    ASSERT_TRUE(node.SetRecord(0, 0, PackNode::MakeRecord(Bytes{30, 31, 32})));
    EXPECT_TRUE(node.StoreNode(true, true));
    EXPECT_EQ(Bytes(item->GetData().begin(), item->GetData().end()), (Bytes{1, 2, 3, 4, 30, 31, 32, 20, 21, 22, 8, 9}));
    EXPECT_TRUE(item->IsDirty());
    ASSERT_EQ(list->Posted().size(), 1u);
    EXPECT_EQ(list->Posted()[0].id, platform::UWM_LIST_REDRAW_SELECTED);

    item->SetTrashed(true);
    EXPECT_TRUE(node.StoreNode(true, false)) << "an item in the trash can keeps its edit for after Restore";
    // The node still holds its records after the item is cleared, so a store that was let through
    // would fill the emptied item again.
    item->Clear();
    EXPECT_FALSE(node.StoreNode(true, false)) << "an emptied item stands for no row";
    EXPECT_FALSE(item->HasData());
}

TEST(PackNode, TemplatesMakeNewItems)
{
    TripletNode node;
    PackItem item;
    ASSERT_TRUE(node.CreateItemFromTemplate(item, 0x7F000001, 0x1234));
    EXPECT_EQ(item.GetType(), 0x54524950u);
    EXPECT_EQ(item.GetGroup(), 0x7F000001u);
    EXPECT_EQ(item.GetInstance(), 0x1234u);
    EXPECT_EQ(item.GetSize(), 9u);
    EXPECT_EQ(item.GetStoredSize(), 9u);
    EXPECT_FALSE(item.IsDirty());
    EXPECT_FALSE(item.IsCompressed());
    // Creating the item also loads it into the node: 9 bytes less 4 and 2 leave one record. The
    // node can be edited and stored at once, without a LoadNode.
    EXPECT_EQ(node.GetRecordCount(0), 1);
}

TEST(PackNode, ExtractPiecesWritesHeaderFooterAndNumberedRecords)
{
    QTemporaryDir folder;
    ScriptedInteraction port;
    port.AnswerFolder(folder.path().toStdString());
    // With no footer the six bytes after the header are two records, so three files are expected
    // and no footer file among them.
    TripletNode headerOnly(4, 0);
    auto item = ItemWith({1, 2, 3, 4, 10, 11, 12, 13, 14, 15});
    headerOnly.LoadNode(item.get());
    headerOnly.ExtractPieces();
    // The pieces are written on a launched thread. Listing the folder before the join could miss
    // files that are still to come.
    platform::ThreadLauncher::Instance().JoinAll();
    QDir dir(folder.path());
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
              (QStringList{"Header.extracted", "Node0.extracted", "Node1.extracted"}));
    QFile node1(dir.filePath("Node1.extracted"));
    ASSERT_TRUE(node1.open(QIODevice::ReadOnly));
    EXPECT_EQ(node1.readAll(), QByteArray("\x0D\x0E\x0F"));

    port.CancelFolder();
    headerOnly.ExtractPieces(); // nothing happens
    EXPECT_EQ(dir.entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(port.Boxes().empty());

    // A folder that is not there: each piece reports its file error, with the reason.
    const std::string gone = folder.filePath("gone").toStdString();
    port.AnswerFolder(gone);
    headerOnly.ExtractPieces();
    platform::ThreadLauncher::Instance().JoinAll();
    // One box for the header and one for each of the two records: a failed piece does not stop
    // those after it.
    ASSERT_EQ(port.Boxes().size(), 3u);
    EXPECT_EQ(port.Boxes()[0].text,
              "Exception: Cannot write " + gone + "/Header.extracted: No such file or directory.");
}

} // namespace

namespace {

// The port gives its answers in the order they were queued, and the pieces are offered as header,
// body, footer. The files are read right after the call with no join, so they must be complete
// when it returns.
TEST(PackNode, SavePiecesAsOffersEachPieceAndCancelSkipsOnlyThatOne)
{
    QTemporaryDir folder;
    ScriptedInteraction port;
    const std::string header = folder.filePath("header.splitted").toStdString();
    const std::string footer = folder.filePath("footer.splitted").toStdString();
    port.AnswerFile(header);
    port.CancelFile(); // the body
    port.AnswerFile(footer);
    TripletNode node;
    auto item = ItemWith({1, 2, 3, 4, 10, 11, 12, 8, 9});
    node.LoadNode(item.get());
    node.SavePiecesAs();
    QFile h(QString::fromStdString(header));
    QFile f(QString::fromStdString(footer));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(h.readAll(), QByteArray("\x01\x02\x03\x04"));
    EXPECT_EQ(f.readAll(), QByteArray("\x08\x09"));
    ASSERT_EQ(port.FileChoices().size(), 3u);
    EXPECT_EQ(port.FileChoices()[0].filter, "Splitted Data File(*.splitted)|*.splitted|All Files(*.*)|*.*||");
    EXPECT_EQ(port.FileChoices()[0].defaultExtension, "splitted");
    EXPECT_FALSE(port.FileChoices()[0].open);
}

TEST(PackResource, AFileThatCannotBeWrittenIsNoSuccess)
{
    QTemporaryDir folder;
    ScriptedInteraction port;
    const std::string missingFolder = folder.filePath("no/such/folder/x.bin").toStdString();
    port.AnswerFile(missingFolder);
    const Bytes bytes = {1, 2, 3};
    // An empty string is the sign of failure here, and the user has already been told in a box by
    // the time it is returned.
    EXPECT_EQ(PackResource::SaveBufferAs(bytes, "Splitted Data File", "splitted"), "");
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Can't access file " + missingFolder + "\nCannot write " + missingFolder +
                                     ": No such file or directory. The file was left as it was.",
                                 platform::MB_ICONERROR}}));

    EXPECT_EQ(PackResource::SaveBufferAs({}, "Splitted Data File", "splitted"), "") << "no bytes: no dialog";
}

} // namespace
