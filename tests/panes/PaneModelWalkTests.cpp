// The walk over every pane without a window, for the sanitizer pass (which builds no widgets):
// the same packages as the GUI walk, the tree's walks (the load, each group's type counts, each
// type's rows under the node of all entries; the rows of one group's type are the GUI walk's
// part), and for every item what the main frame's dispatch sends it to, shown the way
// each pane shows it, through the decoders and the plain row models the panes are made of (the
// record lists' model, the grid's cells, the hex view's layout, the dispatch itself). The image
// page is left out: its pictures are read by Qt's own image readers. Every question is answered
// No; a step that stalls ends the run, naming it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/ItemDispatch.h"
#include "app/browser/HexLayout.h"
#include "app/browser/PackTreeTasks.h"
#include "app/widgets/GridCells.h"
#include "app/editors/RecordListModel.h"
#include "core/util/CUtilFormat.h"
#include "core/package/ListItemData.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "core/package/PackResource.h"
#include "core/util/TaskStop.h"
#include "platform/SuperGrid.h"
#include "platform/WindowIds.h"
#include "resources/FacialStructure.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCLST.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "resources/PackNodeTTAB.h"
#include "resources/PackNodeXML.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PaneWalk.h"

namespace {

using namespace platform;

constexpr auto kStall = std::chrono::seconds(5);
constexpr std::uint32_t kOBJD = 0x4F424A44;

// The main frame's decoders, shared by the panes as the frame shares them.
struct Decoders {
    PackNodeSTR str;
    PackNodeTPRP tprp;
    PackNodeTRCN trcn;
    PackNodeBCON bcon;
    PackNodeNREF nref;
    PackNodeCATS cats;
    PackNodeOBJD objd;
    PackNodeOBJf objf;
    PackNodeGLOB glob;
    PackNodeCPF cpf;
    PackNodeXML xml;
    PackNodeTTAB ttab;
};

class PaneModelWalk {
public:
    PaneModelWalk(testsupport::Watchdog& watchdog, PackFile& package, PackItemTemp& current)
        : m_watchdog(watchdog), m_package(package), m_current(current)
    {
    }

    // The tree's walks, and every row of each type under the node of all entries, which lists
    // every item once; the rows selected.
    int Walk(const std::string& name, const std::string& path)
    {
        const auto stop = TaskStop::Make();
        m_watchdog.Step(name + ": opening");
        const app::TreeLoadResult load = app::LoadPackageTask(m_package, path, *stop, false);
        if (load.end != app::TaskEnd::Done)
            return 0;
        std::vector<std::uint32_t> groups = {0};
        for (const std::uint32_t group : load.groups)
            if (group != 0)
                groups.push_back(group);
        for (const std::uint32_t group : groups) {
            m_watchdog.Step(name + ": group " + CUtil::FormatText("0x%08X", group));
            const app::ListFillResult counts =
                app::FillListTask(m_package, path, app::FillLevel::Group, 0, group, *stop, false);
            if (group != 0)
                continue;
            for (const auto& [type, count] : counts.typeCounts) {
                const std::string typeStep = name + ": type " + CUtil::FormatText("0x%08X", type);
                m_watchdog.Step(typeStep);
                app::ListFillResult rows =
                    app::FillListTask(m_package, path, app::FillLevel::Type, type, 0, *stop, false);
                app::HandOverFill(m_package, path, rows);
                for (int row = 0; row < m_package.GetRowCount(); ++row) {
                    m_watchdog.Step(typeStep + ", row " + std::to_string(row));
                    ShowRow(row);
                }
            }
        }
        return m_rows;
    }

private:
    // What selecting the row shows: the list's cells, the item's information, its hex view and
    // the panes its type is sent to.
    void ShowRow(int row)
    {
        for (int column = 0; column < 7; ++column) {
            CListItemData cell;
            cell.item = row;
            cell.subItem = column;
            m_package.GetListItemData(cell);
        }
        testsupport::FakeItemList list;
        list.selected = {row};
        ++m_rows;
        if (!m_current.LoadSelection(list))
            return;
        PackResource::ItemProperties(m_current);
        const app::HexLayout hex({}, m_current.GetData().size());
        EXPECT_LE(static_cast<std::size_t>(hex.RowCount()) * app::HexLayout::kBytesPerRow,
                  m_current.GetData().size() + app::HexLayout::kBytesPerRow);
        app::ItemTraits traits;
        traits.type = m_current.GetType();
        traits.isXml = m_current.IsXml();
        traits.isCpf = m_current.IsCpf();
        const app::ItemRoute route = app::RouteItem(traits);
        for (const app::ShowItemPost& post : route.posts)
            ShowInPane(post.window, post.type);
        if (route.extractPieces) {
            m_decoders.ttab.LoadNodeIfItem(&m_current);
            ExpectBacked(m_decoders.ttab.GetRecordCount(0), "TTAB interactions");
            for (int i = 0; i < m_decoders.ttab.GetRecordCount(0); ++i)
                m_decoders.ttab.GetRecordData(0, i);
        }
    }

    void ShowInPane(std::uint16_t window, std::uint32_t type)
    {
        switch (window) {
        case IDW_PLUGIN_STR_VIEW:
        case IDW_PLUGIN_OBJD_LIST: ShowRecordList(type); return;
        case IDW_PLUGIN_OBJF_LIST: ShowObjfTable(); return;
        case IDW_PLUGIN_CLST: ShowClst(); return;
        case IDW_PLUGIN_GLOB_FORM: {
            m_decoders.glob.LoadNode(&m_current);
            std::string name, id;
            m_decoders.glob.GetGroupName(name, id);
            return;
        }
        case IDW_PLUGIN_XML_FORM: ShowPropertyGrid(type); return;
        case IDW_PLUGIN_OBJD: {
            PackNodeOBJD decoder;
            decoder.LoadNode(&m_current);
            ObjdGuids guids{};
            decoder.GetGuids(guids);
            return;
        }
        default: return; // the image page, and the BHAV editor's stand-ins
        }
    }

    // A pane's rows are never more than the item's bytes could hold, one byte each at least.
    void ExpectBacked(std::uint64_t rows, const char* what)
    {
        EXPECT_LE(rows, m_current.GetData().size()) << what << " of " << CUtil::FormatText("0x%08X", m_current.GetType());
    }

    void ShowRecordList(std::uint32_t type)
    {
        app::RecordListModel model(app::RecordDecoders{&m_decoders.str, &m_decoders.tprp, &m_decoders.trcn,
                                                       &m_decoders.bcon, &m_decoders.nref, &m_decoders.cats,
                                                       &m_decoders.objd},
                                   m_current);
        model.SetType(type);
        model.Bind();
        model.CountClaim();
        model.ControlsForShown();
        const int columns = static_cast<int>(app::RecordListModel::ColumnsFor(type).size());
        const int languages = type == app::restypes::kSTR ? strlist::kLanguageCount : 1;
        for (int language = 0; language < languages; ++language) {
            if (type == app::restypes::kSTR) {
                model.SetLanguage(language);
                model.LanguageEntry(language);
            }
            if (type != kOBJD) // a fixed table of fields, whatever the bytes
                ExpectBacked(static_cast<std::uint64_t>(model.RowCount()), "record rows");
            for (int row = 0; row < model.RowCount(); ++row)
                if (const auto texts = model.Row(row, columns))
                    app::RecordListModel::RowSummary(*texts);
        }
    }

    // The OBJf table fills its grid's cells as the pane does.
    void ShowObjfTable()
    {
        PackNodeOBJf& objf = m_decoders.objf;
        objf.LoadNode(&m_current);
        if (!objf.HasContent())
            return;
        const std::uint32_t held = objf.GetHeldEntryCount();
        ExpectBacked(std::uint64_t{held} * objf::kEntrySize, "OBJf entry bytes");
        app::GridCells cells;
        cells.SetColumnCount(5);
        cells.SetRowCount(static_cast<int>(held) + 1);
        for (int entry = 0; entry < static_cast<int>(held); ++entry) {
            std::string function, guardian, action, comment;
            if (!objf.DescribeEntry(entry, m_current.GetSemiGlobalGroup(), m_current.GetGroup(),
                                    m_current.GetFileName(), function, guardian, action, comment))
                continue;
            int column = 0;
            for (const std::string& text : {CUtil::FormatText("%X", entry), function, guardian, action, comment})
                cells.SetCellText(entry + 1, column++, text, false, 0);
        }
        app::CountClaimText(objf.GetEntryCount(), static_cast<std::uint64_t>(objf.GetRecordCount(0)));
    }

    void ShowClst()
    {
        PackNodeCLST decoder;
        if (m_package.IsOpenAndRead())
            decoder.SetIndexMinorVersion(m_package.GetIndexMinorVersion());
        decoder.LoadNode(&m_current);
        ExpectBacked(static_cast<std::uint64_t>(decoder.GetEntryCount()) * clst::kShortRecordSize, "CLST bytes");
        decoder.DescribeAllEntries();
    }

    void ShowPropertyGrid(std::uint32_t type)
    {
        SuperGrid grid;
        if (type == facial::kFacialStructureType) {
            FillFacialStructureGrid(m_current.GetData(), grid);
        } else if (m_current.IsCpf()) {
            m_decoders.cpf.LoadNode(&m_current);
            m_decoders.cpf.FillPropertyGrid(grid);
            ExpectBacked(static_cast<std::uint64_t>(grid.GetRowCount()), "property rows");
        } else if (m_current.IsXml()) {
            m_decoders.xml.LoadNode(&m_current);
            m_decoders.xml.FillPropertyGrid(grid);
        }
    }

    testsupport::Watchdog& m_watchdog;
    PackFile& m_package;
    PackItemTemp& m_current;
    Decoders m_decoders;
    int m_rows = 0;
};

TEST(PaneModelWalk, EveryRowOfEveryPackageReachesEveryPaneModelWithoutAStallOrAnEscapedError)
{
    testsupport::DecliningInteraction port;
    testsupport::Watchdog watchdog(kStall);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<testsupport::WalkPackage> packages = testsupport::PaneWalkPackages();
    ASSERT_FALSE(packages.empty());
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const testsupport::WalkPackage& package = packages[i];
        const std::string path = folder.filePath(QStringLiteral("walk-%1.package").arg(i)).toStdString();
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(package.bytes.data()),
                      static_cast<std::streamsize>(package.bytes.size()));
            ASSERT_TRUE(out.good()) << path;
        }
        const std::size_t errorsBefore = port.EscapedErrors().size();
        PackFile opened;
        opened.DisableProgress();
        PackItemTemp current;
        opened.SetCurrentItem(&current);
        current.SetPackFile(&opened);
        const int rows = PaneModelWalk(watchdog, opened, current).Walk(package.name, path);
        if (package.rows >= 0) {
            EXPECT_EQ(rows, package.rows) << package.name;
        }
        current.Clear();
        opened.Close();
        const std::vector<std::string> errors = port.EscapedErrors();
        EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors.end()),
                  std::vector<std::string>())
            << package.name;
    }
}

} // namespace
