// Spotlight and the keyboard-layout pair as a user meets them in the program's own main window: the
// first switch-on asks for the settings, the settings dialog fills and reads its controls and draws
// its preview through the Spotlight dimming, the document view dims what lies outside the caret's
// line, and Convert Text Between Keyboard Layouts converts the selection between the chosen pair.
#include "ui/document/paint/SpotlightForms.h"

#include "app/DocWindowFixture.h"
#include "document/layout/view/Zoom.h"
#include "editing/language/KeyboardLayouts.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/CorpusCopy.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/widgets/ValEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <array>
#include <functional>
#include <map>

namespace vel {
namespace {

const char* kRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Liberation Sans;}}
\pard\f0\fs24 First paragraph above the spotlight, long enough to fill a line or two of the page.\par
\pard Second paragraph holds the caret.\par
\pard Third paragraph below the spotlight, long enough to fill a line or two of the page.\par
})";

class SpotlightDialogsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        saved_ = GetConfigMan().View();
        GetConfigMan().View().spotlight = 0xC9;
    }
    void TearDown() override
    {
        GetConfigMan().View() = saved_;
        test::DocWindowTest::TearDown();
    }
    // Works the first window of the type that becomes visible.
    template <class TForm> static void WhenShown(std::function<void(TForm&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm*>(w);
                if (!form || !form->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                work(*form);
                return;
            }
        });
        timer->start();
    }
    // The share of the view's pixels in the rows that are neither white nor the text's black: the
    // greyed ones.
    static double GreyShare(const QImage& image, int top, int bottom)
    {
        int grey = 0, all = 0;
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                const QRgb c = image.pixel(x, y);
                ++all;
                grey += qRed(c) > 20 && qRed(c) < 200 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
            }
        return all ? double(grey) / all : 0;
    }
    TViewOptions saved_;
};

TEST_F(SpotlightDialogsTest, FirstSwitchAsksForSettingsThenSwitchesWithout)
{
    OpenText("Spot.rtf", kRtf);
    bool asked = false;
    // Cancel on first use: the mode stays off, and the settings count as chosen.
    WhenShown<TSpotlightForm>([&](TSpotlightForm& form) {
        asked = true;
        EXPECT_TRUE(IsSpotlightSuspended());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(cmSpotlight);
    EXPECT_TRUE(asked);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown[0].text.find("Before using it for the first time"), std::string::npos);
    EXPECT_EQ(doc->Spotlight, 0);
    EXPECT_FALSE(IsSpotlightSuspended());
    EXPECT_EQ(GetConfigMan().View().spotlight & 0x80, 0);
    // The next switch needs no dialog; Close Spotlight ends it.
    GetCommandManager()->Execute(cmSpotlight);
    EXPECT_EQ(doc->Spotlight, 1);
    EXPECT_TRUE(GetCommandManager()->IsCommandEnabled(cmCloseSpotlight));
    GetCommandManager()->Execute(cmCloseSpotlight);
    EXPECT_EQ(doc->Spotlight, 0);
}

TEST_F(SpotlightDialogsTest, ViewDimsAllButTheCaretLine)
{
    OpenText("Spot.rtf", kRtf);
    GetConfigMan().View().spotlight = 0x08; // strong dimming, the current line, chosen
    SelectRange(*doc, { { 1, 3, 0, 0 }, { 1, 3, 0, 0 } }, ssReplace);
    Settle();
    const QImage plain = form->View().grab().toImage();
    GetCommandManager()->Execute(cmSpotlight);
    ASSERT_EQ(doc->Spotlight, 1);
    Settle();
    const QImage dimmed = form->View().grab().toImage();
    // Off, the page is white around the text; on, everything but a band around the caret's line greys.
    EXPECT_LT(GreyShare(plain, 0, plain.height()), 0.05);
    EXPECT_GT(GreyShare(dimmed, 0, dimmed.height()), 0.5);
    int whiteRows = 0;
    for (int y = 0; y < dimmed.height(); ++y)
        whiteRows += dimmed.pixel(dimmed.width() / 2, y) == qRgb(255, 255, 255);
    EXPECT_GT(whiteRows, 5) << "no undimmed band";
    EXPECT_LT(whiteRows, dimmed.height() / 4);
}

// A selection that leaves its cell lights the whole rows it touches, and nothing of the rows it
// does not; one within a cell lights only that cell. Corpus table of two rows: A B C D / E F G H.
struct TTableSpotlightCase {
    const char* name;
    const char* from; // the cell text the selection starts in ("" for the paragraph above the table)
    const char* to;
    std::array<bool, 4> lit; // cells A, B, D, E
};

void PrintTo(const TTableSpotlightCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpotlightTableTest : public SpotlightDialogsTest,
                           public ::testing::WithParamInterface<TTableSpotlightCase> { };

TEST_P(SpotlightTableTest, SelectionLeavingACellLightsWholeRows)
{
    const TTableSpotlightCase& c = GetParam();
    const fs::path file = temp / "table_simple.rtf";
    fs::copy_file(
        test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / "table_simple.rtf"), file);
    Open(file);
    GetConfigMan().View().spotlight = 0x08; // strong dimming, chosen
    std::map<std::string, int32_t> pars;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        std::string text = Text(p);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        pars.emplace(text, p);
    }
    for (const char* cell : { "A", "B", "D", "E", "H" })
        ASSERT_TRUE(pars.count(cell)) << cell;
    const int32_t from = *c.from ? pars[c.from] : 0;
    const int32_t to = pars[c.to];
    SelectRange(*doc, { { from, 0, 0, 0 }, { to, 1, 0, 0 } }, ssReplace);
    GetCommandManager()->Execute(cmSpotlight);
    ASSERT_EQ(doc->Spotlight, 1);
    Settle();
    const QImage view = form->View().grab().toImage();
    const char* cells[] = { "A", "B", "D", "E" };
    for (size_t i = 0; i < 4; ++i) {
        // Blank paper inside the cell, right of its one letter: white when lit, grey when dimmed.
        const QPoint letter = ViewPointOf(pars[cells[i]], 0);
        const QRgb paper = view.pixel(letter + QPoint(40, 0));
        EXPECT_EQ(paper == qRgb(255, 255, 255), c.lit[i]) << cells[i] << " " << std::hex << paper;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, SpotlightTableTest,
    ::testing::Values(TTableSpotlightCase { "TwoCellsOfARow", "A", "B", { true, true, true, false } },
        TTableSpotlightCase { "WithinOneCell", "A", "A", { true, false, false, false } },
        TTableSpotlightCase { "FromAboveIntoTheTable", "", "B", { true, true, true, false } },
        TTableSpotlightCase { "AcrossBothRows", "D", "E", { true, true, true, true } },
        TTableSpotlightCase { "SecondRowOnly", "H", "H", { false, false, false, false } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpotlightDialogsTest, SettingsDialogFillsReadsAndPreviews)
{
    OpenText("Spot.rtf", kRtf);
    GetConfigMan().View().spotlight = 0x42; // light dimming, current line, centred
    GetConfigMan().View().spotlightH = 0;
    WhenShown<TSpotlightForm>([&](TSpotlightForm& form) {
        EXPECT_TRUE(form.LineBtn->isChecked());
        EXPECT_TRUE(form.DimBox->isChecked());
        EXPECT_EQ(form.DimBox2->currentText(), QStringLiteral("light"));
        EXPECT_TRUE(form.CenterBox->isChecked());
        EXPECT_FALSE(form.HBox->isChecked());
        EXPECT_FALSE(form.HEdit->isEnabled());
        const QImage light = form.Preview();
        form.ParBtn->setChecked(true);
        form.DimBox2->setCurrentIndex(3); // heavy
        form.BlurBox->setChecked(true);
        form.CenterBox->setChecked(false);
        form.CursorBox->setChecked(true);
        // Heavier dimming greys the preview more.
        EXPECT_GT(GreyShare(form.Preview(), 10, 60), GreyShare(light, 10, 60));
        form.DimBox->setChecked(false);
        EXPECT_FALSE(form.DimBox2->isEnabled());
        // A minimum height out of range keeps the dialog open.
        form.HBox->setChecked(true);
        form.HEdit->setText(QStringLiteral("3"));
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        form.HEdit->setText(QStringLiteral("120"));
        Q_EMIT form.HEdit->textEdited(form.HEdit->text());
        form.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmSpotlightSettings);
    EXPECT_EQ(GetConfigMan().View().spotlight, 0x20 | 0x01 | 0x100);
    EXPECT_EQ(GetConfigMan().View().spotlightH, 120);
}

TEST_F(SpotlightDialogsTest, LayoutPairConvertsTheSelection)
{
    const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
    qputenv("XKB_DEFAULT_LAYOUT", "us,ru");
    OpenText("Keys.rtf", "{\\rtf1\\ansi\\pard ghbdtn\\par}");
    SelectRange(*doc, { { 0, 0, 0, 0 }, { 0, 6, 0, 0 } }, ssReplace);
    WhenShown<TChooseKeyLayoutForm>([](TChooseKeyLayoutForm& form) {
        ASSERT_EQ(form.SrcBx->count(), 2);
        // Picking the destination's layout as the source moves the destination to the other one.
        form.SrcBx->setCurrentRow(1);
        Q_EMIT form.SrcBx->itemClicked(form.SrcBx->item(1));
        EXPECT_EQ(form.Destination(), 0);
        form.SrcBx->setCurrentRow(0);
        Q_EMIT form.SrcBx->itemClicked(form.SrcBx->item(0));
        EXPECT_EQ(form.Source(), 0);
        EXPECT_EQ(form.Destination(), 1);
        form.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmConvertTextBetweenKeyboardLayouts);
    if (before.isNull())
        qunsetenv("XKB_DEFAULT_LAYOUT");
    else
        qputenv("XKB_DEFAULT_LAYOUT", before);
    EXPECT_EQ(Text(0), "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"); // привет
}

} // namespace
} // namespace vel
