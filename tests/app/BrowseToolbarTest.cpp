// Browsing object by object in the program's window (offscreen), on an RTF file read from disk:
// the middle browse button of the vertical bar shows the floating "Select object" toolbar beside it
// without taking the keyboard from the document; a button chooses the object (kept in the settings)
// and hides the toolbar; Ctrl+Page Down / Ctrl+Page Up and the bar's outer browse buttons move to
// the next or previous object of each kind.
#include "app/DocWindowFixture.h"
#include "commands/handlers/NavigationHandlers.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "proofing/writingaids/WordForms.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/find/FindReplaceForm.h"
#include "ui/proofing/OverusedWordsForm.h"
#include "ui/widgets/ScrollBarEx.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace vel {
namespace {

constexpr const char* kPng
    = "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000114944415478"
      "9c63f8cfc000440c60f23f001bf203fdf3e74bb10000000049454e44ae426082";

// One of each object: headings, two sections (so two pages), a field, a hyperlink, a bookmark, a
// footnote, an endnote, an inline picture, a table and a floating picture.
std::string BrowseRtf()
{
    const std::string png = kPng;
    return std::string(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}})")
        + R"({\stylesheet{\s0\f0\fs24 Normal;}{\s1\f0\fs32\b heading 1;}})"
        + R"(\pard\plain\f0\fs24 Start here.\par)" + R"(\pard\plain\s1\f0\fs32\b Heading one\par)"
        + R"(\pard\plain\f0\fs24 Field {\field{\*\fldinst PAGE}{\fldrslt 1}} and )"
        + R"({\field{\*\fldinst HYPERLINK "http://example.com/"}{\fldrslt link}}.\par)"
        + R"(\pard\plain\f0\fs24 Marked {\*\bkmkstart mark}place{\*\bkmkend mark} with a footnote)"
        + R"({\super\chftn}{\footnote\pard\plain\f0\fs20{\super\chftn} Foot text.}.\par)"
        + R"(\pard\plain\f0\fs24 Picture {\pict\pngblip\picw2\pich2\picwgoal288\pichgoal288 )" + png
        + R"(} inline.\par)"
        + R"(\pard\plain\f0\fs24 Endnote here{\super\chftn}{\footnote\ftnalt\pard\plain\f0\fs20{\super\chftn} End text.}.\par)"
        + R"(\sect\sectd\sbkpage)" + R"(\pard\plain\s1\f0\fs32\b Heading two\par)"
        + R"(\trowd\cellx3000\cellx6000\pard\plain\intbl\f0\fs24 Cell A\cell Cell B\cell\row)"
        + R"(\pard\plain\f0\fs24 After the table {\shp{\*\shpinst\shpleft2880\shptop0\shpright4320\shpbottom1440)"
        + R"(\shpwr3\shpz0{\sp{\sn shapeType}{\sv 75}}{\sp{\sn pib}{\sv {\pict\pngblip\picw2\pich2 )" + png
        + R"(}}}}} floats.\par)" + R"(\pard\plain\f0\fs24 The end.\par})";
}

class BrowseToolbarTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // The toolbars as the program makes them: the floating toolbar's bar comes from their manager.
        toolbars = shell->CreateToolbarManager();
        toolbars->ApplyLayout();
        savedObject = GetConfigMan().General().navObjType;
        OpenText("Browse.rtf", BrowseRtf());
        bar = form->findChild<TScrollBarEx*>(QStringLiteral("VerticalScrollBar"));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_TRUE(bar->Layout().Shows(spExtraMiddle));
    }
    void TearDown() override
    {
        GetConfigMan().General().navObjType = savedObject;
        if (TFloatingToolbar* toolbar = BrowseToolbar())
            delete toolbar;
        toolbars.reset();
        DocWindowTest::TearDown();
    }
    // The text of the caret's paragraph (a picture or a note mark is a character of it too).
    std::string CaretParText() const { return Text(SelStartOrCaret(*doc).Par); }
    // Whether the caret's paragraph starts with the text.
    ::testing::AssertionResult CaretParStartsWith(const std::string& start) const
    {
        const std::string text = CaretParText();
        if (text.starts_with(start))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the caret's paragraph reads \"" << text << "\"";
    }
    TCommandBarButton* Button(TFloatingToolbar& toolbar, int id) const
    {
        return toolbar.findChild<TCommandBarButton*>(QStringLiteral("cmd%1").arg(id));
    }
    std::unique_ptr<IToolbarManager> toolbars;
    TScrollBarEx* bar = nullptr;
    int32_t savedObject = 4;
};

TEST_F(BrowseToolbarTest, MiddleButtonShowsTheToolbarBesideItAndAButtonChoosesTheObject)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, &form->View());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraMiddle).center());
    Settle();
    TFloatingToolbar* toolbar = BrowseToolbar();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->windowTitle(), QStringLiteral("Select object"));
    EXPECT_TRUE(toolbar->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(toolbar->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Right edge at the button's left edge, top at its top.
    const QPoint button = bar->mapToGlobal(bar->PartRect(spExtraMiddle).topLeft());
    EXPECT_EQ(toolbar->frameGeometry().right() + 1, button.x());
    EXPECT_EQ(toolbar->frameGeometry().top(), button.y());
    EXPECT_EQ(bar->HeldPart(), spExtraMiddle) << "the browse button is drawn pressed";
    EXPECT_EQ(QApplication::focusWidget(), focused) << "showing it leaves the keyboard alone";
    EXPECT_EQ(QApplication::activeWindow(), main);

    // Thirteen buttons in two rows: find ... page above, graphic ... section below.
    for (int id = cmFindPanel; id <= cmTable; ++id)
        ASSERT_NE(Button(*toolbar, id), nullptr) << id;
    EXPECT_EQ(Button(*toolbar, cmFindPanel)->y(), Button(*toolbar, cmPage)->y());
    EXPECT_EQ(Button(*toolbar, cmGraphic)->y(), Button(*toolbar, cmSection)->y());
    EXPECT_GT(Button(*toolbar, cmGraphic)->y(), Button(*toolbar, cmFindPanel)->y());
    EXPECT_LT(Button(*toolbar, cmPage)->x(), toolbar->width());
    // Browsing by find waits for the Find window; repetitions and overlong sentences go through the
    // Overused Words window, which the program's window can always open.
    EXPECT_FALSE(Button(*toolbar, cmFindPanel)->isEnabled());
    for (const int id : { cmHeading, cmRepetition, cmOverlongSentence })
        EXPECT_TRUE(Button(*toolbar, id)->isEnabled()) << id;

    QTest::mouseClick(Button(*toolbar, cmHeading), Qt::LeftButton);
    Settle();
    EXPECT_EQ(CurrentBrowseObject(), 2);
    EXPECT_EQ(GetConfigMan().General().navObjType, 2) << "the choice is a setting";
    EXPECT_FALSE(toolbar->isVisible()) << "a chosen object hides the toolbar";
    EXPECT_EQ(bar->HeldPart(), spNone);
    EXPECT_EQ(QApplication::focusWidget(), focused) << "the document kept the keyboard";
    EXPECT_EQ(GetCommandManager()->GetCommandName(cmBrowseNext), "Next heading");

    // The bar's lower and upper browse buttons go to the next and previous heading.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraLast).center());
    Settle();
    EXPECT_EQ(CaretParText(), "Heading one");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraLast).center());
    Settle();
    EXPECT_EQ(CaretParText(), "Heading two");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraFirst).center());
    Settle();
    EXPECT_EQ(CaretParText(), "Heading one");

    // Shown again, a press in the document hides it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraMiddle).center());
    Settle();
    ASSERT_TRUE(toolbar->isVisible());
    QTest::mouseClick(&form->View(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_FALSE(toolbar->isVisible());
}

// Each object kind from the start of the document: Ctrl+Page Down twice, then Ctrl+Page Up once,
// giving the text of the caret's paragraph after each step.
struct TBrowseCase {
    const char* name;
    int object;
    const char* afterNext;
    const char* afterSecondNext;
    const char* afterPrevious;
    bool selects; // the object's range is selected
};

class BrowseKindTest : public BrowseToolbarTest, public ::testing::WithParamInterface<TBrowseCase> { };

TEST_P(BrowseKindTest, NextAndPreviousMoveObjectByObject)
{
    const TBrowseCase& c = GetParam();
    RunCommand(cmFindPanel + c.object);
    ASSERT_EQ(CurrentBrowseObject(), c.object);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(CaretParStartsWith(c.afterNext)) << "first next";
    EXPECT_EQ(HasSelection(*doc) || !doc->SelectedShapes.empty(), c.selects);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(CaretParStartsWith(c.afterSecondNext)) << "second next";
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_TRUE(CaretParStartsWith(c.afterPrevious)) << "previous";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrowseKindTest,
    ::testing::Values(TBrowseCase { "Graphic", 1, "Picture", "After the table", "Picture", true },
        TBrowseCase { "Heading", 2, "Heading one", "Heading two", "Heading one", false },
        TBrowseCase { "Section", 3, "Heading two", "Heading two", "Start here.", false },
        TBrowseCase { "Page", 4, "Heading two", "Heading two", "Start here.", false },
        TBrowseCase { "Field", 5, "Field 1 and link", "Field 1 and link", "Field 1 and link", true },
        TBrowseCase { "Hyperlink", 6, "Field 1 and link", "Field 1 and link", "Field 1 and link", true },
        TBrowseCase { "Bookmark", 7, "Marked place", "Marked place", "Marked place", false },
        TBrowseCase { "Footnote", 8, "Marked place", "Marked place", "Marked place", false },
        TBrowseCase { "Endnote", 9, "Endnote here", "Endnote here", "Endnote here", false },
        TBrowseCase { "Table", 12, "Cell A", "Cell A", "Cell A", false }),
    [](const auto& info) { return std::string(info.param.name); });

// Browsing by find, repetition and overlong sentence, chosen in the floating toolbar. The Find window
// and the Overused Words window come as the program makes them; a document where "plum" stands in
// three places, two paragraphs each hold a repeated word, and two sentences run past 25 words.
std::string WindowObjectsRtf()
{
    return std::string(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}})")
        + R"(\pard\plain\f0\fs24\lang1033 Plum trees grow here.\par)"
        + R"(\pard\plain\f0\fs24\lang1033 Every single morning our tiny village baker quietly opens her )"
        + R"(small wooden shop before sunrise, selling warm bread, sweet rolls, fresh pies, cakes, biscuits, )"
        + R"(muffins, scones, buns, tarts, cookies and pastries.\par)"
        + R"(\pard\plain\f0\fs24\lang1033 Apples hang high; apples fall.\par)"
        + R"(\pard\plain\f0\fs24\lang1033 One plum was eaten.\par)"
        + R"(\pard\plain\f0\fs24\lang1033 Yesterday afternoon three cheerful children walked slowly along )"
        + R"(a narrow river path, collecting smooth grey pebbles, bright feathers, fallen leaves, tiny shells, )"
        + R"(pine cones, acorns, twigs, moss, berries, seeds, flowers plus one lost glove.\par)"
        + R"(\pard\plain\f0\fs24\lang1033 Pears ripen late, pears drop.\par)"
        + R"(\pard\plain\f0\fs24\lang1033 The last plum.\par})";
}

class BrowseWindowObjectTest : public BrowseToolbarTest {
protected:
    void SetUp() override
    {
        BrowseToolbarTest::SetUp();
        TFindSession& session = FindSession();
        session.Options = 0;
        session.FindFormatChecked = false;
        ClearFindFormat(session.FindFormat);
        findWindow = shell->CreateFindReplaceWindow(*window);
        auto* holder = dynamic_cast<TFindReplaceWindow*>(findWindow.get());
        ASSERT_NE(holder, nullptr);
        find = &holder->MakeForm();
        OpenText("Objects.rtf", WindowObjectsRtf());
        bar = form->findChild<TScrollBarEx*>(QStringLiteral("VerticalScrollBar"));
        ASSERT_NE(bar, nullptr);
        Click(0, 0);
    }
    void TearDown() override
    {
        if (OverusedWordsForm())
            delete OverusedWordsForm();
        ResetOverusedWordsLangData();
        findWindow.reset();
        BrowseToolbarTest::TearDown();
    }
    // Chooses the object with its button in the floating toolbar.
    void Choose(int id)
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraMiddle).center());
        Settle();
        TFloatingToolbar* toolbar = BrowseToolbar();
        ASSERT_NE(toolbar, nullptr);
        TCommandBarButton* button = Button(*toolbar, id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        ASSERT_EQ(CurrentBrowseObject(), id - cmFindPanel);
    }
    void PressNext()
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraLast).center());
        Settle();
    }
    void PressPrevious()
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(spExtraFirst).center());
        Settle();
    }
    // The selection's ranges as "paragraph:text" items.
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> ranges;
        if (!doc->Selection || !HasSelection(*doc))
            return ranges;
        for (int32_t i = 0; i < doc->Selection->Count(); ++i) {
            const TTextRange r = doc->Selection->GetRange(i);
            if (r.Start.Par != r.End.Par) {
                ranges.push_back("multi");
                continue;
            }
            ranges.push_back(std::to_string(r.Start.Par) + ":"
                + Text(r.Start.Par).substr(size_t(r.Start.Offset), size_t(r.End.Offset - r.Start.Offset)));
        }
        return ranges;
    }
    using TRanges = std::vector<std::string>;
    std::unique_ptr<IFindReplaceWindow> findWindow;
    TFindReplaceForm* find = nullptr;
};

TEST_F(BrowseWindowObjectTest, FindRepeatsTheLastSearchBothWaysWithoutWrapping)
{
    find->FindBox()->setCurrentText(QStringLiteral("plum"));
    Choose(cmFindPanel);
    EXPECT_EQ(GetCommandManager()->GetCommandName(cmBrowseNext), "Next find");
    PressNext();
    EXPECT_EQ(Selected(), TRanges { "0:Plum" });
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Selected(), TRanges { "3:plum" });
    PressNext();
    EXPECT_EQ(Selected(), TRanges { "6:plum" });
    // Nothing beyond the last: no question, no message, the hit stays selected.
    PressNext();
    EXPECT_EQ(Selected(), TRanges { "6:plum" });
    EXPECT_TRUE(messages.shown.empty());
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Selected(), TRanges { "3:plum" });
    PressPrevious();
    EXPECT_EQ(Selected(), TRanges { "0:Plum" });
    EXPECT_TRUE(messages.shown.empty());
    // The window's own direction is left as it was.
    EXPECT_EQ(FindSession().Options & foBackward, 0);
    EXPECT_FALSE(FindSession().Browsing);

    // With the whole-words option of the window: "tree" in "trees" is not a hit.
    FindSession().Options |= foWholeWords;
    find->FindBox()->setCurrentText(QStringLiteral("tree"));
    Click(0, 0);
    PressNext();
    EXPECT_TRUE(Selected().empty()) << "\"trees\" is not the whole word";
    EXPECT_TRUE(messages.shown.empty());
    FindSession().Options &= uint8_t(~foWholeWords);
    PressNext();
    EXPECT_EQ(Selected(), TRanges { "0:tree" });

    // Without a text to find, the Find window opens for one.
    find->FindBox()->setCurrentText(QString());
    PressNext();
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowseWindowObjectTest, RepetitionAndOverlongSentencePressTheOverusedWordsButtons)
{
    Choose(cmRepetition);
    EXPECT_EQ(GetCommandManager()->GetCommandName(cmBrowseNext), "Next repetition");
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    TOverusedWordsForm* words = OverusedWordsForm();
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->isVisible());
    EXPECT_EQ(words->Pages->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &form->View()) << "the browse keys stay with the document";
    EXPECT_EQ(Selected(), (TRanges { "2:Apples", "2:apples" }));
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (TRanges { "5:Pears", "5:pears" }));
    PressPrevious();
    EXPECT_EQ(Selected(), (TRanges { "2:Apples", "2:apples" }));

    Choose(cmOverlongSentence);
    EXPECT_EQ(GetCommandManager()->GetCommandName(cmBrowsePrevious), "Previous overlong sentence");
    Click(0, 0);
    PressNext();
    EXPECT_EQ(words->Pages->currentIndex(), 2);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].starts_with("1:Every single")) << Selected()[0];
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].starts_with("4:Yesterday")) << Selected()[0];
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].starts_with("1:Every single")) << Selected()[0];
    EXPECT_TRUE(messages.shown.empty());

    // The limit is the window's: at 40 words neither sentence is overlong.
    words->SentSizeEdt->setValue(40);
    Click(0, 0);
    PressNext();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "No overlong sentences.");
}

// Without the windows that carry them out, find, repetition and overlong sentence cannot be chosen
// and the keys leave the caret alone.
TEST_F(BrowseToolbarTest, WindowObjectsWithoutTheirWindowsDoNotBrowse)
{
    {
        // A Find window that comes and goes takes its road with it.
        std::unique_ptr<IFindReplaceWindow> find = shell->CreateFindReplaceWindow(*window);
        GetConfigMan().General().navObjType = 0;
        EXPECT_TRUE(GetCommandManager()->IsCommandEnabled(cmBrowseNext));
    }
    GetConfigMan().General().navObjType = 0;
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmBrowseNext));
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(CaretParText(), "Start here.");
    EXPECT_TRUE(messages.shown.empty()) << "the browse keys fail silently";
}

} // namespace
} // namespace vel
