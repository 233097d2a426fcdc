// Typing a record box holds (not applied yet) was made on the bytes the window read. When
// another program rewrites those bytes and a write of the window then reads the file again,
// the typing keeps the bytes it was made on: its save is asked about as any edit over their
// change is, and No leaves their bytes in the file. Driven with real boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "tests/gui/editors/RecordListFixture.h"
#include "tests/gui/RealBoxes.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using decodertest::MakeStr;
using testsupport::Settle;

constexpr std::uint32_t kSTR = 0x53545223, kGroup = 0x7F00E001;

Bytes Strings(const std::string& first)
{
    return MakeStr(0xFFFD, {{1, first, ""}, {1, "Second", ""}}, "Texts");
}

testsupport::PackageBuilder Package(const std::string& first)
{
    return testsupport::PackageBuilder()
        .IndexMinorVersion(2)
        .Add(kSTR, kGroup, 0x80, Strings(first))
        .Add(kSTR, kGroup, 0x81, MakeStr(0xFFFD, {{1, "Other", ""}}, "Other"));
}

class PaneTypingKeepsItsBasisTest : public testsupport::RecordListTest {};

TEST_F(PaneTypingKeepsItsBasisTest, TypingNotAppliedIsNotSavedOverAnotherProgramsRewriteUnasked)
{
    const std::string path = Path("strings.package");
    ASSERT_TRUE(Package("Mine!").WriteTo(path));
    Load(path);
    ShowListedItem(kGroup, kSTR, 0x80);

    // The first record chosen, text typed into its box and left there.
    ClickCell(0, 1);
    app::EditBoxView* box = editor;
    auto* text = box->findChild<QPlainTextEdit*>(QStringLiteral("CellText"));
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("QQQ"));
    Settle();
    ASSERT_TRUE(box->HasPendingChange());

    // Another program rewrites the string in place: the same size, the same places.
    const Bytes theirs = testsupport::ReadWholeFile(path);
    Bytes rewritten = theirs;
    const Bytes mine = Strings("Mine!"), their = Strings("THEIR");
    const auto at = std::search(rewritten.begin(), rewritten.end(), mine.begin(), mine.end());
    ASSERT_NE(at, rewritten.end());
    std::copy(their.begin(), their.end(), at);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.write(reinterpret_cast<const char*>(rewritten.data()), static_cast<std::streamsize>(rewritten.size()));
    }

    // A write of the window reads the file again: Insert Copy of the shown row. Its own notice
    // is answered OK; a question about the typing, had one come, is closed (Cancel).
    testsupport::RealBoxes boxes(QStringLiteral("PaneTypingKeepsItsBasis"));
    boxes.Click(QMessageBox::Ok);
    window->RunCommand(app::cmd::ITEM_INSERT_COPY);
    Settle();
    WaitForTask();
    EXPECT_TRUE(box->HasPendingChange()) << "the typing was dropped";

    // Save: the typing was made on bytes another program has since rewritten; No keeps theirs.
    const std::size_t before = boxes.Texts().size();
    boxes.Click(QMessageBox::No);
    QApplication::setActiveWindow(window.get());
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    Settle();
    WaitForTask();
    ASSERT_GT(boxes.Texts().size(), before) << "saved over their bytes unasked";
    EXPECT_EQ(boxes.Texts().back(), "Another program has changed this item in " + path +
                                        " since it was read.\r\n\r\nWrite your change over theirs? No keeps your "
                                        "change, not saved.");
    const testsupport::PackageView view(path);
    const auto entry = std::find_if(view.entries.begin(), view.entries.end(),
                                      [](const auto& e) { return e.type == kSTR && e.instance == 0x80; });
    ASSERT_NE(entry, view.entries.end());
    EXPECT_EQ(view.Stored(*entry), their);
}

} // namespace
