/*
 * Checks that each tab strip gets its captions and icons in the right order. LoadTabs is called
 * with a strip id, and in one test with a strip put together by hand; its result is compared with
 * the literal captions in kStrips and with the image resources that ImagePath names. The fixture
 * sets up the application before each test, because the pixmaps behind the icons need one.
 */
#include "app/layout/TabResources.h"

#include <vector>

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/gui/TestApplication.h"

namespace {

struct StripCase {
    int id;
    std::vector<const char*> captions;
};

// The position in a list is both the tab's index and the number of its image: BHAV is entry 6 of
// strip 112, so its icon must equal :/tabs/112-6.png.
const std::vector<StripCase> kStrips = {
    {106, {"Plugin", "Hexa", "Resource", "Convertor", "Log"}},
    {112, {"DefaultList", "STR", "IMG", "DEFAULT", "GLOB", "XML", "BHAV", "OBJD", "OBJf", "CLST"}},
    {114, {"List", "Tree", "Label"}},
    {613, {"GUID", "Category", "Data"}},
    {110, {"Item", "File"}},
    {115, {"Calculator", "Bits"}},
    {109, {"Scan File Diff", "Custom Skintone Selector", "Package Dumper", "Map", "Parser", "DNA Fixer"}},
    {872, {"File", "BHAV"}},
};

QString ImagePath(int strip, int index)
{
    return QStringLiteral(":/tabs/%1-%2.png").arg(strip).arg(index);
}

// QImage comparison needs both sides in one pixel format, so the icon is converted here and the
// file at each comparison.
QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class TabResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_F(TabResourcesTest, EveryStripGivesItsCaptionsInOrder)
{
    for (const StripCase& strip : kStrips) {
        SCOPED_TRACE(strip.id);
        const std::vector<app::TabInfo> tabs = app::LoadTabs(strip.id);
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(tabs.size(), strip.captions.size());
        for (size_t i = 0; i < tabs.size(); ++i)
            EXPECT_EQ(tabs[i].caption, QString::fromUtf8(strip.captions[i])) << "tab " << i;
    }
}

TEST_F(TabResourcesTest, EveryTabShowsItsOwnSixteenPixelImage)
{
    QWidget sheet;
    auto* layout = new QHBoxLayout(&sheet);
    for (const StripCase& strip : kStrips) {
        const app::TabStripResource* resource = app::FindTabStrip(strip.id);
        ASSERT_NE(resource, nullptr) << strip.id;
        EXPECT_EQ(resource->imageWidth, 16);
        EXPECT_EQ(resource->imageHeight, 16);
        const std::vector<app::TabInfo> tabs = app::LoadTabs(strip.id);
        for (size_t i = 0; i < tabs.size(); ++i) {
            SCOPED_TRACE(ImagePath(strip.id, static_cast<int>(i)).toStdString());
            const QImage file(ImagePath(strip.id, static_cast<int>(i)));
            ASSERT_FALSE(file.isNull());
            EXPECT_EQ(file.size(), QSize(16, 16));
            EXPECT_TRUE(file.hasAlphaChannel());
            ASSERT_FALSE(tabs[i].icon.isNull());
            // Tabs of one strip share no image, so a tab shown with another tab's image fails here.
            EXPECT_EQ(IconImage(tabs[i].icon), file.convertToFormat(QImage::Format_ARGB32_Premultiplied));

            // The layout hands the label to the sheet, which deletes it.
            auto* label = new QLabel;
            label->setPixmap(tabs[i].icon.pixmap(16, 16));
            layout->addWidget(label);
        }
    }
    sheet.setStyleSheet(QStringLiteral("background: white"));
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(sheet.grab().save(artifacts + "/tab-icons.png"));
}

TEST_F(TabResourcesTest, UnknownStripHasNoTabs)
{
    EXPECT_EQ(app::FindTabStrip(107), nullptr);
    EXPECT_TRUE(app::LoadTabs(107).empty());
    EXPECT_TRUE(app::LoadTabs(0).empty());
}

TEST_F(TabResourcesTest, SeparatorMakesNoTabAndTakesNoImage)
{
    // The zeros are separators. The three other entries make tabs 0 to 2, and images are counted
    // by tab, not by position: 150 stands at position 4 and still takes image 1.
    const app::TabStripResource strip{106, 16, 16, {0, 149, 0, 0, 150, 151, 0}};
    const std::vector<app::TabInfo> tabs = app::LoadTabs(strip);
    ASSERT_EQ(tabs.size(), 3u);
    const char* const captions[] = {"Plugin", "Hexa", "Resource"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs[i].caption, QString::fromUtf8(captions[i]));
        const QImage file = QImage(ImagePath(106, i)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(IconImage(tabs[i].icon), file);
    }
}

} // namespace
