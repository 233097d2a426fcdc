// The panes that show one resource as a whole: the GLOB name, the property tree grid of CPF,
// XML and facial-structure items, the OBJD GUIDs, the CLST lines and the image page.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <iterator>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/editors/SingleResourcePanes.h"
#include "core/util/CUtilFormat.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeXML.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/TestApplication.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestBytes.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using decodertest::Bytes;
using decodertest::Put16;
using decodertest::Put8;
using decodertest::Put32;
using decodertest::PutBytes;
using decodertest::PutText;

// Pictures saved into a missing folder would fail their save checks, so each call makes the folder
// first; mkpath leaves an existing one alone.
QString Artifacts()
{
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    return artifacts;
}

// A pane on its own, with the current item it shows and the windows it talks to.
class SinglePaneTest : public testsupport::GuiProfileTest {
protected:
    // A pane under test runs without the main window, so recorders take the places of the frame,
    // the page tabs and the list view. They have to be registered before a pane is built or shown,
    // or its messages would not reach them.
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        for (const std::uint16_t id : {IDW_MAIN_FRAME, IDW_PLUGIN_TABS, IDW_LIST_VIEW}) {
            targets[id] = std::make_shared<testsupport::RecordingTarget>();
            CUtil::RegisterWnd(id, targets[id]);
        }
        // Page requests that are sent rather than posted land in sentPages. The answer 1 goes back
        // to the sender, which waits for a result.
        targets[IDW_PLUGIN_TABS]->OnSend([this](Message& message) {
            sentPages.push_back(UnpackIndex(message.LParam()));
            return LRESULT{1};
        });
    }
    // The three ids are given null before the base class tears down, so that a later test does not
    // find this test's recorders under them.
    void TearDown() override
    {
        for (const auto& [id, target] : targets)
            CUtil::RegisterWnd(id, nullptr);
        GuiProfileTest::TearDown();
    }
    // The bytes are copied into the one item that the pane was built on; a new item would leave
    // the pane looking at the old one. The flag is cleared last, so a later IsDirty() speaks of
    // what the pane did and not of this setup.
    void Hold(std::uint32_t type, const Bytes& bytes)
    {
        current.CopyFrom(*decodertest::ItemWith(type, bytes));
        current.SetDirty(false);
    }
    // The message goes straight to the pane's handler. Events queued while handling it are run
    // before returning, so a test can check rows, text and status right after the call.
    static void Show(app::PaneView& pane, std::uint32_t type)
    {
        Message show(UWM_SHOW_ITEM, PackShowItem({type, 0}).wParam, 0);
        pane.HandleMessage(show);
        QCoreApplication::processEvents();
    }
    // Counts page requests that were posted to the tabs, in order, leaving out other messages.
    // Requests that were sent are in sentPages instead: the grid's test looks there, the image
    // test looks here.
    std::vector<int> PostedPages() const
    {
        std::vector<int> pages;
        for (const auto& posted : targets.at(IDW_PLUGIN_TABS)->Posted())
            if (posted.id == UWM_TAB_SELECT)
                pages.push_back(UnpackIndex(posted.lParam));
        return pages;
    }
    // Walks back from the newest message, so an earlier notice is hidden by a later one. An empty
    // result also stands for no status text posted at all, which is what the short CLST test
    // expects.
    std::string LastStatus() const
    {
        const auto posted = targets.at(IDW_MAIN_FRAME)->Posted();
        for (auto it = posted.rbegin(); it != posted.rend(); ++it)
            if (it->id == UWM_STATUS_TEXT)
                return it->text;
        return {};
    }

    // The panes keep referring to this object, so it has to outlive them; each test builds its
    // pane as a local, which goes first.
    PackItemTemp current;
    std::map<std::uint16_t, std::shared_ptr<testsupport::RecordingTarget>> targets;
    std::vector<int> sentPages;
};

// ---- The property tree grid ----

Bytes SmallCpf()
{
    // A header of ten bytes: the signature in 0 to 3, a 16-bit value in 4 and 5, the property
    // count in 6 to 9. Each property follows as type, name length, name and value. A string value
    // carries its own length, here 5 for "Bella", while a DWORD is just its four bytes.
    Bytes b;
    Put32(b, cpf::kSignature);
    Put16(b, 2);
    Put32(b, 2);
    Put32(b, cpf::kTypeString);
    Put32(b, 4);
    PutText(b, "name");
    Put32(b, 5);
    PutText(b, "Bella");
    Put32(b, cpf::kTypeDword);
    Put32(b, 4);
    PutText(b, "guid");
    Put32(b, 0x0ABCDEF1);
    return b;
}

// Put16 and Put32 hand back the buffer they wrote to, so nested calls write from the inside out:
// 0x0010 goes in before 0x0001. The last word, 0xEF, is the one the test looks for among the rows.
Bytes SmallFace()
{
    Bytes b;
    Put32(b, 1);
    Put32(b, 1);
    Put16(Put16(b, 0x0010), 0x0001);
    Put32(b, 0xAB);
    Put16(b, 0);
    Put32(b, 0xCD);
    Put16(b, 0);
    return Put32(b, 0xEF);
}

// "kind text0|text1|text2|text3", children indented under their parents.
std::vector<std::string> Outline(const QStandardItemModel& model, const QModelIndex& parent = {}, int depth = 0)
{
    // Lists a row before its children, depth first, with two spaces for each level. A top row of
    // kind 1 whose last three cells are empty reads "1 cGenePool|||"; a child of kind 2 starts
    // with "  2 ". The checks on the first characters of a line rely on this form.
    std::vector<std::string> lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += std::to_string(model.index(row, 0, parent).data(app::PluginXMLForm::kKindRole).toInt()) + " ";
        for (int column = 0; column < 4; ++column)
            line += (column ? "|" : "") + model.index(row, column, parent).data().toString().toStdString();
        lines.push_back(line);
        // Children hang under the index of column 0, so that index is passed down as the parent.
        const auto children = Outline(model, model.index(row, 0, parent), depth + 1);
        lines.insert(lines.end(), children.begin(), children.end());
    }
    return lines;
}

// One pane shows three kinds of item in turn, so each step also proves that the rows of the item
// before are gone.
TEST_F(SinglePaneTest, CpfXmlAndFacialItemsShowAsRowsWithTheirKindsAndChoices)
{
    PackNodeCPF cpf;
    PackNodeXML xml;
    PackItem* facial = nullptr;
    // The callback stands in for the frame's own pointer to the facial-structure item; it stays
    // null until the pane reports one.
    app::PluginXMLForm pane(current, cpf, xml, [&](PackItem* item) { facial = item; });
    EXPECT_NE(CUtil::GetWnd(IDW_XML_GRID), nullptr);

    Hold(0xEBCF3E27, SmallCpf());
    Show(pane, 0xEBCF3E27);
    const auto cpfRows = Outline(*pane.Rows());
    // One group row and the two properties of SmallCpf().
    ASSERT_EQ(cpfRows.size(), 3u);
    EXPECT_EQ(cpfRows[0].substr(0, 2), "1 ") << "a group row";
    EXPECT_EQ(cpfRows[1].substr(0, 4), "  2 ") << "a value row under it: " << cpfRows[1];
    EXPECT_NE(cpfRows[1].find("name"), std::string::npos);
    EXPECT_NE(cpfRows[1].find("Bella"), std::string::npos);
    // Column 1 of the first value row holds the type; the choices are kept under a role of their
    // own, apart from the text shown.
    const QModelIndex first = pane.Rows()->index(0, 1, pane.Rows()->index(0, 0));
    EXPECT_FALSE(first.data(app::PluginXMLForm::kChoicesRole).toStringList().isEmpty()) << "the type's choices";
    // A single page request has been sent so far, for the page at index 5.
    EXPECT_EQ(sentPages, (std::vector<int>{5}));

    const std::string text = "<?xml version=\"1.0\"?>\r\n<cGenePool>\r\n"
                             "  <AnyUint32 type=\"0xEB61E4F7\" key=\"2\">3</AnyUint32>\r\n</cGenePool>\r\n";
    Hold(0xEBFEE33F, Bytes(text.begin(), text.end()));
    Show(pane, 0xEBFEE33F);
    // Compared as a whole, so an extra or missing row fails too. The type cell adds the type's
    // readable name to the number written in the XML; the key and the value take the next two
    // columns.
    EXPECT_EQ(Outline(*pane.Rows()),
              (std::vector<std::string>{"1 cGenePool|||", "  2 AnyUint32|0xEB61E4F7 (DWORD)|2|3"}));
    EXPECT_TRUE(pane.Tree()->isExpanded(pane.Rows()->index(0, 0)));

    Hold(0xCCCEF852, SmallFace());
    Show(pane, 0xCCCEF852);
    EXPECT_EQ(facial, &current) << "the frame's facial-structure item is the one shown";
    const auto faceRows = Outline(*pane.Rows());
    ASSERT_FALSE(faceRows.empty());
    // Searched for in all rows, because the place of the data word among them is not part of what
    // is tested.
    EXPECT_NE(std::find_if(faceRows.begin(), faceRows.end(),
                           [](const std::string& line) { return line.find("0x000000EF") != std::string::npos; }),
              faceRows.end())
        << "the data word";

    // The grid is read-only: its menu's Apply is there and does nothing.
    ASSERT_NE(pane.ContextMenu()->actions().front()->menu(), nullptr);
    EXPECT_EQ(pane.ContextMenu()->actions().front()->menu()->actions().front()->text(), "Apply (&A)");
    pane.resize(900, 300);
    EXPECT_TRUE(pane.grab().save(Artifacts() + "/xml-pane.png"));
}

// A property set whose header counts four billion properties shows the two its bytes hold and
// says why; the next one, counted as it is, takes the notice back.
TEST_F(SinglePaneTest, APropertySetCountingMoreThanItHoldsShowsWhatItHoldsAndSaysWhy)
{
    PackNodeCPF cpf;
    PackNodeXML xml;
    app::PluginXMLForm pane(current, cpf, xml, nullptr);
    Bytes claiming = SmallCpf();
    // Bytes 6 to 9 are the property count. With all four at 0xFF it reads 4294967295 in either
    // byte order, while the two properties behind it stay as they were.
    claiming[6] = claiming[7] = claiming[8] = claiming[9] = 0xFF;
    Hold(0xEBCF3E27, claiming);
    Show(pane, 0xEBCF3E27);
    EXPECT_EQ(Outline(*pane.Rows()).size(), 3u) << "a group row and the two properties";
    EXPECT_EQ(LastStatus(), "The header claims 4294967295 entries, but only 2 can be read from the item's bytes. "
                            "Only those are shown; the header's count is kept as it is.");
    // Showing must not correct the count: the item still holds the wrong header byte for byte and
    // is not marked as changed.
    EXPECT_EQ(decodertest::Stored(current), claiming);
    EXPECT_FALSE(current.IsDirty());

    // The same pane gets a sound item, since a notice that outlived its item would be taken for a
    // problem of this one.
    Hold(0xEBCF3E27, SmallCpf());
    Show(pane, 0xEBCF3E27);
    EXPECT_EQ(LastStatus(), "Ready");
}

// A directory of two entries shows two lines, each whole.
TEST_F(SinglePaneTest, AClstOfTwoEntriesShowsTwoWholeLines)
{
    app::PluginCLST pane(current);
    Bytes clst;
    // Ten words make two records of five: type, group, instance, high instance and unpacked size.
    // The sizes 2048 and 90 fall on either side of a kilobyte, so both units are seen: 0x800 (2KB)
    // and 0x5A (90B).
    for (const std::uint32_t v : {0x42484156u, 0x7FD46CD0u, 0x100u, 0u, 2048u, 0x12345678u, 0x7F000001u, 0x81u, 0u, 90u})
        Put32(clst, v);
    Hold(0xE86B1EEF, clst);
    Show(pane, 0xE86B1EEF);
    const std::string text = pane.Text();
    // Each line ends in a break, the last one too, so two breaks mean two lines with none split or
    // joined.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("Group = 0x7FD46CD0, Instance = 0x100, Instance high = 0x0, Unpacked size = 0x800 (2KB)\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Group = 0x7F000001, Instance = 0x81, Instance high = 0x0, Unpacked size = 0x5A (90B)\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(pane.TextEdit()->toPlainText().count('\n'), 2);
    // Both records were read whole, so there is no notice to give and no status text is posted.
    EXPECT_EQ(LastStatus(), "");
    EXPECT_EQ(decodertest::Stored(current), clst);
}

// A property set of more properties than a set is read with, CPF or XML, shows the first as
// rows and says so; the next item, whole, takes the notice back. The item keeps its bytes.
TEST_F(SinglePaneTest, APropertySetOfMorePropertiesThanAreReadShowsTheFirstAndSaysSo)
{
    PackNodeCPF cpf;
    PackNodeXML xml;
    app::PluginXMLForm pane(current, cpf, xml, nullptr);
    // The header counts 0xFFFFFFFF, so the count cannot be what stops the reading. Each property
    // takes ten bytes: type, name length, the name "k" and one byte of value. With 4099 of them
    // the limit of 4096 is passed by three.
    const auto cpfOf = [](std::uint32_t count) {
        Bytes b;
        Put32(Put16(Put32(b, cpf::kSignature), 2), 0xFFFFFFFF);
        for (std::uint32_t i = 0; i < count; ++i) {
            Put32(Put32(b, cpf::kTypeBool), 1);
            PutText(b, "k");
            Put8(b, 1);
        }
        return b;
    };
    // The XML twin of cpfOf: every element has the same key, so rows are told apart by their
    // number alone.
    const auto xmlOf = [](std::uint32_t count) {
        std::string text = "<?xml version=\"1.0\"?>\r\n<cGenePool>";
        for (std::uint32_t i = 0; i < count; ++i)
            text += "<a type=\"0xCBA908E1\" key=\"k\">1</a>";
        text += "</cGenePool>";
        return Bytes(text.begin(), text.end());
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int rows;
        const char* notice;
    };
    // The last case sits exactly on the limit of 4096 and follows one above it, so "Ready" proves
    // two things: 4096 is not yet too many, and the earlier notice is taken back.
    const Case cases[] = {
        {"CPF", cpfOf(4099), 4096,
         "The item holds more properties than this page shows: only its first 4096 are shown. The others are kept as "
         "they are."},
        {"XML", xmlOf(4099), 4096,
         "The item holds more elements than this page shows: only its first 4096 are shown. The others are kept as "
         "they are."},
        {"XML whole", xmlOf(4096), 4096, "Ready"},
    };
    for (const Case& c : cases) {
        // CPF and XML bytes are held under the same type, so the pane has to tell the two forms
        // apart by the bytes themselves.
        Hold(0xEBCF3E27, c.bytes);
        Show(pane, 0xEBCF3E27);
        ASSERT_EQ(pane.Rows()->rowCount(), 1) << c.what;
        EXPECT_EQ(pane.Rows()->rowCount(pane.Rows()->index(0, 0)), c.rows) << c.what;
        // Column 2 of the last row holds the key. Finding "k" there shows that the row was filled
        // in and not merely counted.
        EXPECT_EQ(pane.Rows()->index(c.rows - 1, 2, pane.Rows()->index(0, 0)).data().toString(), "k") << c.what;
        EXPECT_EQ(LastStatus(), c.notice) << c.what;
        EXPECT_EQ(decodertest::Stored(current), c.bytes) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
    }
}

// One value of many megabytes, XML or CPF, shows its first characters in its cell and says so;
// a value as long as a cell holds shows whole. The grid stays read-only, and the item keeps
// every byte.
TEST_F(SinglePaneTest, AValueLongerThanItsCellShowsCutAndSaysSo)
{
    PackNodeCPF cpf;
    PackNodeXML xml;
    app::PluginXMLForm pane(current, cpf, xml, nullptr);
    // The letter is a string because one character may take two bytes, as é does in UTF-8. The
    // space is reserved ahead, since some texts run to 16 MB.
    const auto repeated = [](const std::string& letter, std::size_t characters) {
        std::string text;
        text.reserve(letter.size() * characters);
        for (std::size_t i = 0; i < characters; ++i)
            text += letter;
        return text;
    };
    const auto xmlOf = [&](const std::string& letter, std::size_t characters) {
        std::string text = "<?xml version=\"1.0\"?>\r\n<cGenePool><a type=\"0x0B8BEA18\" key=\"k\">";
        text += repeated(letter, characters);
        text += "</a></cGenePool>";
        return Bytes(text.begin(), text.end());
    };
    // The length written before the value counts bytes, not characters: 65537 characters of é are
    // written as 131074 bytes.
    const auto cpfOf = [&](const std::string& letter, std::size_t characters) {
        const std::string value = repeated(letter, characters);
        Bytes b;
        Put32(b, cpf::kSignature);
        Put16(b, 2);
        Put32(b, 1);
        Put32(b, cpf::kTypeString);
        Put32(b, 1);
        PutText(b, "k");
        Put32(b, static_cast<std::uint32_t>(value.size()));
        PutText(b, value);
        return b;
    };
    const std::string notice = "A value is longer than its cell shows: only its first 65536 characters are shown, "
                               "and it cannot be edited here. The item keeps every byte.";
    struct Case {
        const char* what;
        Bytes bytes;
        std::string letter;
        std::string notice;
    };
    // Values at the limit follow longer ones, so each "Ready" also shows that the notice before it
    // was withdrawn. The two-byte case is one character too long; a limit counted in bytes would
    // cut it at half the characters expected.
    const Case cases[] = {
        {"16 MB", xmlOf("v", 16u << 20), "v", notice},
        {"as long as a cell", xmlOf("v", xml::kMostCellCharacters), "v", "Ready"},
        {"CPF, 16 MB", cpfOf("v", 16u << 20), "v", notice},
        {"CPF, one character past a cell of two-byte characters", cpfOf("\xC3\xA9", xml::kMostCellCharacters + 1),
         "\xC3\xA9", notice},
        {"CPF, as long as a cell", cpfOf("v", xml::kMostCellCharacters), "v", "Ready"},
    };
    for (const Case& c : cases) {
        Hold(0xEBCF3E27, c.bytes);
        Show(pane, 0xEBCF3E27);
        // Column 3 of the first property is its value.
        const QModelIndex value = pane.Rows()->index(0, 3, pane.Rows()->index(0, 0));
        // The cell has to hold exactly the first kMostCellCharacters characters, so a cut through
        // the middle of a two-byte character would show up here.
        EXPECT_EQ(value.data().toString(), QString::fromStdString(repeated(c.letter, xml::kMostCellCharacters)))
            << c.what;
        // With no edit triggers the user cannot open the cell, so a text that was cut for showing
        // cannot be committed over the full value.
        EXPECT_EQ(pane.findChild<QTreeView*>("XmlGrid")->editTriggers(), QAbstractItemView::NoEditTriggers) << c.what;
        EXPECT_EQ(LastStatus(), c.notice) << c.what;
        EXPECT_EQ(decodertest::Stored(current), c.bytes) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
    }
    pane.grab().save(Artifacts() + "/xml-value-cut.png");
}

// A directory of more entries than a WORD counts shows the first as lines and says so.
TEST_F(SinglePaneTest, AClstOfMoreEntriesThanAreReadShowsTheFirstAndSaysSo)
{
    app::PluginCLST pane(current);
    Bytes clst;
    // 65537 records, with the instances 0 to 0x10000, are two more than the 65535 that are shown.
    for (std::uint32_t i = 0; i < 0xFFFF + 2; ++i)
        for (const std::uint32_t v : {0x42484156u, 0x7F000001u, i, 0u, 64u})
            Put32(clst, v);
    Hold(0xE86B1EEF, clst);
    Show(pane, 0xE86B1EEF);
    const std::string text = pane.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 0xFFFF);
    EXPECT_NE(text.find("Instance = 0xFFFE,"), std::string::npos);
    EXPECT_EQ(text.find("Instance = 0xFFFF,"), std::string::npos);
    EXPECT_EQ(LastStatus(), "The item holds more entries than this page shows: only its first 65535 are shown. The "
                            "others are kept as they are.");
    EXPECT_EQ(decodertest::Stored(current), clst);
}

// ---- OBJD GUIDs ----

TEST_F(SinglePaneTest, EachGuidTypedIsStoredAndARefusedOneChangesOnlyItself)
{
    // Each GUID a value of its own, at its data offset.
    std::vector<std::pair<std::size_t, std::uint32_t>> guids;
    std::uint32_t guid = 0x0C6E1940;
    // The seven offsets get rising values, 0x0C6E1940 at 92 up to 0x0C6E1946 at 208. As no two are
    // equal, a box showing the wrong GUID cannot pass by chance.
    for (const std::size_t at : {92, 106, 110, 122, 168, 204, 208})
        guids.emplace_back(at, guid++);
    const Bytes objd = decodertest::MakeObjd("Garden - Gnome", guids);
    Hold(0x4F424A44, objd);
    app::PluginOBJD pane(current);
    Show(pane, 0x4F424A44);
    // A decoder of the test's own reads the item's bytes, so the boxes are checked against what is
    // stored and not against the pane's own idea of it.
    PackNodeOBJD reader;
    ObjdGuids stored{};
    reader.LoadNode(&current);
    ASSERT_TRUE(reader.GetGuids(stored));
    // The boxes are not in the order of the decoder's array: box 0 goes with entry 5, box 1 with
    // entry 0 and, further down, box 3 with entry 1.
    EXPECT_EQ(pane.GuidEdit(0)->text().toStdString(), CUtil::FormatText("%08X", stored[5])) << "Original GUID";
    EXPECT_EQ(pane.GuidEdit(1)->text().toStdString(), CUtil::FormatText("%08X", stored[0])) << "Fallback GUID";
    EXPECT_FALSE(current.IsDirty());

    struct Case {
        int edit;
        const char* typed;
        std::uint32_t value;
    };
    // Both ways of typing a hex number, with and without the 0x, have to give the same value.
    // Selecting all first makes the typing replace the old text.
    for (const Case c : {Case{0, "0x1234abcd", 0x1234ABCD}, Case{3, "1234ABCD", 0x1234ABCD}}) {
        pane.GuidEdit(c.edit)->selectAll();
        QTest::keyClicks(pane.GuidEdit(c.edit), c.typed);
        EXPECT_EQ(pane.Guid(c.edit), c.value) << c.typed;
    }
    EXPECT_EQ(pane.GuidEdit(0)->text(), "0X1234ABCD") << "shown in capitals";
    // The array holds the values of the earlier reading, so the item has to be loaded again before
    // what was typed can be seen in it.
    reader.LoadNode(&current);
    ASSERT_TRUE(reader.GetGuids(stored));
    EXPECT_EQ(stored[5], 0x1234ABCDu) << "Original";
    EXPECT_EQ(stored[1], 0x1234ABCDu) << "Diagonal selector";
    EXPECT_TRUE(current.IsDirty());

    // A copy of the bytes, so that the later comparison does not look at the item's own data
    // twice.
    const Bytes before(current.GetData().begin(), current.GetData().end());
    const std::uint32_t fallback = pane.Guid(1);
    pane.GuidEdit(1)->selectAll();
    // The letter z is no hex digit, so nothing can be stored: the box's GUID and every byte of the
    // item stay, and the status line says why.
    QTest::keyClicks(pane.GuidEdit(1), "zz");
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.Guid(1), fallback);
    EXPECT_EQ(Bytes(current.GetData().begin(), current.GetData().end()), before);
    EXPECT_EQ(LastStatus(), "Please enter a positive integer.");
    pane.resize(500, 300);
    EXPECT_TRUE(pane.grab().save(Artifacts() + "/objd-guids.png"));
}

// ---- Images ----

QByteArray Encoded(const QImage& image, const char* format)
{
    // The picture is encoded in memory, with no file involved. EXPECT is used because gtest's
    // ASSERT macros work in functions returning void, and this one returns the bytes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

TEST_F(SinglePaneTest, EveryImageTypeDrawsItsPictureAndADamagedOneIsRefused)
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    // Qt reads some formats through plugins. Stopping here keeps a missing plugin from looking
    // like a fault of the pane.
    for (const char* format : {"png", "jpg", "bmp"})
        ASSERT_TRUE(formats.contains(format)) << format << " cannot be read here";
    // One flat colour, so that neither JPEG's losses nor the stretching moves the middle pixel
    // far; the checks below allow 12 steps either way.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    const std::uint32_t types[] = {0x856DDBAC, 0x2C30E040, 0x2C43CBD4, 0x2C488BCA, 0x8C31125E, 0x8C311262,
                                   0xAC2950C1, 0xCC30CDF8, 0xCC44B5EC, 0xCC489E46, 0xCC48C51F, 0xEC3126C4,
                                   0x0C7E9A76, 0x4D533EDD, 0x8C3CE95A, 0x424D505F};
    app::PluginImgForm pane(current);
    pane.resize(200, 150);
    int n = 0;
    for (const std::uint32_t type : types) {
        SCOPED_TRACE(type);
        // PNG and JPEG take turns over the types, starting with PNG, so the pane has to find the
        // format from the bytes.
        const char* format = (n++ % 2) ? "jpg" : "png";
        QByteArray bytes = Encoded(picture, type == 0x424D505F ? "bmp" : format);
        // This type keeps its picture behind a 64-byte block. Filling the block with x means that
        // a reader starting at byte 0 finds no picture.
        if (type == 0x424D505F)
            bytes.prepend(QByteArray(64, 'x'));
        Hold(type, Bytes(bytes.begin(), bytes.end()));
        Show(pane, type);
        ASSERT_FALSE(pane.Image().isNull());
        // The decoded image keeps its 8 by 6 pixels; the stretching to the pane's 200 by 150
        // happens in drawing.
        EXPECT_EQ(pane.Image().size(), picture.size());
        const QImage shown = pane.grab().toImage();
        const QColor middle = shown.pixelColor(shown.rect().center());
        EXPECT_NEAR(middle.red(), 200, 12) << "drawn stretched over the frame";
        EXPECT_NEAR(middle.green(), 40, 12);
    }
    // One posted page request for each of the 16 types.
    EXPECT_EQ(PostedPages().size(), 16u);
    EXPECT_TRUE(pane.grab().save(Artifacts() + "/image-pane.png"));

    const QByteArray png = Encoded(picture, "png");
    struct Damaged {
        std::uint32_t type;
        QByteArray bytes;
        const char* why;
    };
    // Half a PNG and 40 bytes of filler reach the decoder and fail there. The two short items fail
    // earlier: 64 bytes leave nothing after the block, and 10 do not even fill it.
    for (const Damaged& d : {Damaged{0x856DDBAC, png.left(png.size() / 2), "The item's picture cannot be read."},
                             Damaged{0x856DDBAC, QByteArray(40, '\x7f'), "The item's picture cannot be read."},
                             Damaged{0x424D505F, QByteArray(64, 'x'),
                                     "The item is too short to hold a picture after its 64-byte block."},
                             Damaged{0x424D505F, QByteArray(10, 'x'),
                                     "The item is too short to hold a picture after its 64-byte block."}}) {
        Hold(d.type, Bytes(d.bytes.begin(), d.bytes.end()));
        Show(pane, d.type);
        EXPECT_TRUE(pane.Image().isNull()) << d.why;
        EXPECT_EQ(LastStatus(), d.why);
    }
    // The 16 pictures and the 4 damaged items make 20.
    EXPECT_EQ(PostedPages().size(), 20u) << "the page is brought up all the same";
    Hold(0x856DDBAC, Bytes(png.begin(), png.end()));
    Show(pane, 0x856DDBAC);
    EXPECT_FALSE(pane.Image().isNull());
    EXPECT_EQ(LastStatus(), "Ready") << "the last picture's problem is not left on the status line";
    // A readable PNG under a type that is not an image's: the picture shown before is dropped, and
    // no page is asked for, so the count stays at the 21 reached by the good picture before it.
    Hold(0x12345678, Bytes(png.begin(), png.end()));
    Show(pane, 0x12345678);
    EXPECT_TRUE(pane.Image().isNull()) << "not an image type";
    EXPECT_EQ(PostedPages().size(), 21u);
}

// ---- Panes in the window: GLOB and CLST ----

class SinglePaneWindowTest : public testsupport::MainWindowTest {
protected:
    // Handling one event may queue another, so several rounds are run before the window is looked
    // at.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(SinglePaneWindowTest, AGlobNameTypedOrChosenIsStoredAndSurvivesASave)
{
    testsupport::ScriptedInteraction port;
    Bytes glob = decodertest::NameField("Globals");
    // The length byte has to match the text that follows: "AquariumGlobals" is 15 bytes long.
    Put8(glob, 15);
    PutText(glob, "AquariumGlobals");
    const std::string path = Path("glob.package");
    ASSERT_TRUE(testsupport::PackageBuilder().Add(0x474C4F42, 0x7F000001, 1, glob).WriteTo(path));
    Load(path);
    ListType(0x7F000001, 0x474C4F42);
    SelectRow(0);
    Settle();
    auto* pane = window->findChild<app::PluginGlobForm*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->NameEdit()->text(), "AquariumGlobals");
    QComboBox* groups = pane->GroupCombo();
    // The first and last names show that the whole list of groups was filled in; findText() gives
    // -1 for a name that is not in it.
    EXPECT_EQ(groups->itemText(0), "AquariumGlobals");
    EXPECT_EQ(groups->itemText(groups->count() - 1), "WishingWellGlobals");
    EXPECT_EQ(groups->findText("Private"), -1);
    EXPECT_FALSE(window->CurrentItem().IsDirty()) << "showing is no change";

    // The name chosen in the list reaches the edit, the id and the item by way of the Apply
    // button.
    groups->setCurrentIndex(groups->findText("Custom Group"));
    pane->ApplyButton()->click();
    EXPECT_EQ(pane->NameEdit()->text(), "Custom Group");
    EXPECT_NE(pane->GroupIdEdit()->text(), "0x1C050000") << "the id comes from the name";
    EXPECT_TRUE(window->CurrentItem().IsDirty());

    pane->NameEdit()->selectAll();
    QTest::keyClick(pane->NameEdit(), Qt::Key_Backspace);
    EXPECT_EQ(pane->NameEdit()->text(), "") << "an empty name is not written";
    QTest::keyClicks(pane->NameEdit(), "Ab");
    // Taken after both letters of "Ab", so the single key that follows has to change the id by
    // itself.
    const QString afterA = pane->GroupIdEdit()->text();
    QTest::keyClicks(pane->NameEdit(), "c");
    EXPECT_NE(pane->GroupIdEdit()->text(), afterA) << "the id follows every key";
    // The item's bytes as edited, copied before the save, to be held against what the file gives
    // back.
    const Bytes edited(window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end());

    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    PackFile reread;
    reread.DisableProgress();
    ASSERT_TRUE(reread.OpenPackage(path, false));
    ASSERT_EQ(reread.LoadAllItems(0, 0, 0, 0, false), 1);
    EXPECT_EQ(Bytes(reread.GetItemAt(0)->GetData().begin(), reread.GetItemAt(0)->GetData().end()), edited);
    PackNodeGLOB decoder;
    // The file's item is decoded from a copy, by a decoder that never saw the window's item.
    PackItem copy = *reread.GetItemAt(0);
    decoder.LoadNode(&copy);
    std::string name, id;
    ASSERT_TRUE(decoder.GetGroupName(name, id));
    EXPECT_EQ(name, "Abc");
    pane->resize(500, 200);
    EXPECT_TRUE(pane->grab().save(Artifacts() + "/glob-pane.png"));
}

// A GLOB's name is bytes: typing wrote the name's UTF-8 reading back, each Latin-1 byte as
// EF BF BD. A letter typed and taken out again leaves the file as it was; what is typed is
// written as UTF-8 after the stored bytes.
TEST_F(SinglePaneWindowTest, AGlobNameEditKeepsTheBytesItLeft)
{
    testsupport::ScriptedInteraction port;
    // The byte E9 is é in Latin-1, but before a G it is not valid UTF-8. It therefore shows as
    // U+FFFD, and writing the shown text back would replace one byte with three.
    const std::string stored = "Caf\xE9Globals";
    const auto globOf = [](const std::string& name) {
        Bytes glob = decodertest::NameField("Globals");
        Put8(glob, static_cast<std::uint8_t>(name.size()));
        return PutText(glob, name);
    };
    const std::string path = Path("glob-latin1.package");
    // The second item has nothing to do with the name; it is there to show that saving the GLOB
    // leaves its neighbour's bytes alone.
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .IndexMinorVersion(2)
                    .Add(0x12345678, 0x7F000001, 2, testsupport::Count(40))
                    .Add(0x474C4F42, 0x7F000001, 1, globOf(stored))
                    .WriteTo(path));
    const Bytes original = testsupport::ReadWholeFile(path);
    Load(path);
    ShowListedItem(0x7F000001, 0x474C4F42, 1);
    Settle();
    auto* pane = window->findChild<app::PluginGlobForm*>();
    ASSERT_NE(pane, nullptr);
    QLineEdit* name = pane->NameEdit();
    EXPECT_EQ(name->text(), QStringLiteral(u"Caf\uFFFDGlobals"));
    const QString shownId = pane->GroupIdEdit()->text();

    // The click gives the edit the focus. The letter and the Backspace each change the stored
    // name, so the item has been written twice before it is back where it began.
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral("s"));
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(pane->GroupIdEdit()->text(), shownId);
    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    // The whole file is compared, index included, so even a moved item would be noticed.
    EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "a letter typed and taken out again";

    // Typed in the middle: the text stays where it was typed.
    QTest::keyClick(name, Qt::Key_Home);
    // Four steps pass C, a, f and the replacement character, which puts the caret right behind the
    // stored E9.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(name, Qt::Key_Right);
    // Each character is sent as the text of a key event, since é has no plain key for keyClicks to
    // press. The space coming after it in the result shows that the caret moved on with the
    // typing.
    for (const QChar character : QStringLiteral(u"\u00E9 "))
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(character), Qt::NoModifier);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral(" 2"));
    EXPECT_EQ(name->text(), QStringLiteral(u"Caf\uFFFD\u00E9 Globals 2"));
    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    const Bytes file = testsupport::ReadWholeFile(path);
    // Finds the item through the tests' own reading of the index. The end is added up in 64 bits,
    // so a large offset plus size cannot wrap around and pass the check. An item not found gives
    // empty bytes, which fail the comparison.
    const auto walked = [&file](std::uint32_t type) {
        for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file))
            if (e.type == type && std::uint64_t{e.offset} + e.size <= file.size())
                return Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size);
        return Bytes{};
    };
    // The old E9 is still one byte and the typed é is C3 A9 after it. The name grows from 11 to 16
    // bytes, and globOf() writes the new length byte to match.
    EXPECT_EQ(walked(0x474C4F42), globOf("Caf\xE9\xC3\xA9 Globals 2"));
    EXPECT_EQ(walked(0x12345678), testsupport::Count(40));
    EXPECT_TRUE(port.Boxes().empty());
}

// A package of as many compressed items as lines are wanted, and the directory naming them in
// the records its index minor version gives: 16 bytes in version 1, 20 in version 2.
Bytes CompressedItemsPackage(std::uint32_t indexMinor, int items)
{
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(indexMinor);
    std::vector<ClstEntry> directory;
    // Item i has instance i + 1 and 40 + i bytes before compression, so seven items run from 40 to
    // 46 bytes and no two records of the directory are alike.
    for (int i = 0; i < items; ++i) {
        const auto instance = static_cast<std::uint32_t>(i + 1);
        const Bytes plain = testsupport::Count(40 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i));
        builder.AddCompressed(0x856DDBAC, 0x1000, instance, plain);
        directory.push_back({0x856DDBAC, 0x1000, instance, 0, static_cast<std::uint32_t>(plain.size())});
    }
    // The record size has to agree with the index minor version given to the builder, as the
    // directory is read by it. The directory itself is stored uncompressed and does not list
    // itself.
    builder.Add(clst::kType, 0, 0, testsupport::ClstDirectoryBytes(directory, indexMinor == 1 ? 16 : 20));
    return builder.Build();
}

TEST_F(SinglePaneWindowTest, AClstShowsALinePerEntryForSixteenAndTwentyByteRecords)
{
    // The old index would be offered a rewrite on opening; here it is shown as it is.
    PackFile::SetPackageFixer({});
    // Put back by a destructor because a failed ASSERT leaves the test early; the setting belongs
    // to PackFile as a whole, and later tests would otherwise run without the fixer.
    struct Reinstall {
        ~Reinstall() { InstallPackageFixer(); }
    } reinstall;
    auto* pane = window->findChild<app::PluginCLST*>();
    ASSERT_NE(pane, nullptr);
    // Each package built here, and the real ones of the corpus when it is at hand.
    struct Case {
        std::string file;
        int lines;
        Bytes built; // empty: the file of the corpus
    };
    std::vector<Case> cases = {{"index71-built.package", 7, CompressedItemsPackage(1, 7)},
                               {"index72-built.package", 1, CompressedItemsPackage(2, 1)}};
    // The corpus files join the cases when the corpus is there; their empty bytes send them to
    // LoadCorpusCopy() in the loop.
    if (testsupport::CorpusPath(""))
        cases.insert(cases.end(), {{"index71-compressed.package", 7, {}}, {"index72-compressed.package", 1, {}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.built.empty())
            LoadCorpusCopy(c.file);
        else
            LoadBuilt(c.file, c.built);
        QTreeWidgetItem* node = FindTypeNode(0xE86B1EEF);
        ASSERT_NE(node, nullptr);
        Choose(node);
        SelectRow(0);
        Settle();
        const std::string text = pane->Text();
        // Each entry is a line ending in a line break.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines) << text;
        // Searching backwards from position 0 can match at the very start and nowhere else, so 0
        // means that the text begins with "Type = ".
        EXPECT_EQ(text.rfind("Type = ", 0), 0u) << text;
        EXPECT_EQ(pane->TextEdit()->toPlainText().count('\n'), c.lines);
    }
    pane->resize(600, 300);
    EXPECT_TRUE(pane->grab().save(Artifacts() + "/clst-pane.png"));
    // Any other type empties the text.
    Message other(UWM_SHOW_ITEM, PackShowItem({0x42484156, 0}).wParam, 0);
    // The message is handed straight to the pane, so its answer to another type is seen without
    // choosing another item in the window.
    pane->HandleMessage(other);
    EXPECT_EQ(pane->Text(), "");
}

} // namespace
