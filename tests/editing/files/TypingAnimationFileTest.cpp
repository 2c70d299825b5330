// The typing animation on documents read through the load method and shown in headless windows, the
// clock in the test's hand: a typed character is recorded by the insertion and the painter, drawn
// large and smaller every 25 ms over the background the window showed, and ended at its last step, by
// a command, by the undo, by a move of the view, or by another document's animation.
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/paint/view/TypingAnimation.h"
#include "document/paint/view/ViewPainter.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/input/TypedInput.h"
#include "editing/selection/Selection.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "support/EngineFixture.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

const char* const kRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Liberation Serif;}}
\pard\plain\f0\fs24 The animation shows the typed character.\par
\pard\plain\f0\fs24 A second paragraph.\par
})";

class TypingAnimationFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ServiceBitmap()->RecreateDib();
        GetConfigMan().General().flagsDOff |= kDOffTypingAnimation;
    }
    void TearDown() override
    {
        GetConfigMan().General().flagsDOff &= ~kDOffTypingAnimation;
        EngineTest::TearDown();
    }
    std::unique_ptr<TDoc> Load()
    {
        const std::filesystem::path file = temp / ("typing" + std::to_string(++loaded) + ".rtf");
        std::ofstream(file, std::ios::binary) << kRtf;
        auto doc = test::LoadFixture(file);
        ArrangePages(*doc);
        PaintDoc(*doc);
        return doc;
    }
    // Types at the end of the first paragraph's text and paints, as the window does after a key.
    static void TypeAtEnd(TDoc& doc, char16_t ch)
    {
        const int32_t end = doc.ParAt(0)->CharCount - 1;
        doc.Caret = { 0, end, 0, 0 };
        SetSelection(doc, 0, end, 0, end, ssReplace);
        ASSERT_TRUE(TypeCharacter(doc, ch));
        PaintDoc(doc);
    }
    static std::string Text(TDoc& doc)
    {
        const TPar* p = doc.ParAt(0);
        return Utf16ToUtf8(GetRangeTextInPar(doc, { { 0, 0, 0, 0 }, { 0, p->CharCount - 1, 0, 0 } }, 0));
    }
    static THeadlessDocWindow& Window(TDoc& doc) { return dynamic_cast<THeadlessDocWindow&>(*doc.Form); }
    // The rows of the picture that differ from the background: the height of the drawn character.
    static int32_t InkHeight(const TTypingAnimation& a)
    {
        int32_t top = -1, bottom = -1;
        for (int32_t y = 0; y < a.Picture->Height(); ++y)
            for (int32_t x = 0; x < a.Picture->Width(); ++x)
                if ((a.Picture->Pixel(x, y) & 0xFFFFFF) != (a.Background->Pixel(x, y) & 0xFFFFFF)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    }
    // The pixels of the picture brighter than the background's: a black character drawn over the
    // background only darkens it (no box is filled behind it).
    static int Brightened(const TTypingAnimation& a)
    {
        const auto light = [](uint32_t p) { return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF); };
        int count = 0;
        for (int32_t y = 0; y < a.Picture->Height(); ++y)
            for (int32_t x = 0; x < a.Picture->Width(); ++x)
                count += light(a.Picture->Pixel(x, y)) > light(a.Background->Pixel(x, y));
        return count;
    }

    test::TFakeClock clock;
    int loaded = 0;
};

// A typed letter is recorded where it was inserted and painted as a space first; then each step
// draws it smaller over that background, at most one step per 25 ms, eleven pictures in all, and
// the last step gives the area back to the document. The text is the typed text throughout.
TEST_F(TypingAnimationFileTest, TypedCharacterShrinksInElevenStepsAndEnds)
{
    auto doc = Load();
    const int32_t at = doc->ParAt(0)->CharCount - 1;
    TypeAtEnd(*doc, u'W');
    TTypingAnimation& a = TypingAnimation(*doc);
    ASSERT_EQ(a.Step, kTypingAnimationFirstDraw);
    EXPECT_EQ(a.Char, u'W');
    EXPECT_EQ(a.Pos.Par, 0);
    EXPECT_EQ(a.Pos.Offset, at);
    ASSERT_NE(a.Background, nullptr);
    EXPECT_FALSE(a.Area.IsEmpty());
    // The rectangle lies over the character: its left is three glyph widths before the character.
    EXPECT_LT(a.Rect.left, a.X);
    EXPECT_LT(a.Rect.top, a.Y);

    std::vector<int32_t> heights;
    for (int guard = 0; guard < 40 && a.Step != 0; ++guard) {
        const uint8_t before = a.Step;
        const bool goesOn = StepTypingAnimation(*doc);
        if (before == kTypingAnimationEnd) {
            EXPECT_FALSE(goesOn);
            break;
        }
        ASSERT_TRUE(goesOn);
        ASSERT_EQ(a.Step, before + 1) << "a step draws at once when its time has come";
        heights.push_back(InkHeight(a));
        EXPECT_EQ(Brightened(a), 0) << "step " << int(before);
        EXPECT_TRUE(Window(*doc).typingPictureShown);
        EXPECT_EQ(AnimatingDocument(), doc.get());
        // Too early: nothing moves.
        clock.Advance(kTypingAnimationStepMs - 1);
        StepTypingAnimation(*doc);
        EXPECT_EQ(a.Step, before + 1);
        clock.Advance(1);
    }
    EXPECT_EQ(a.Step, 0);
    EXPECT_EQ(Window(*doc).typingPictures, 11);
    EXPECT_FALSE(Window(*doc).typingPictureShown) << "the area shows the document again";
    EXPECT_EQ(AnimatingDocument(), nullptr);
    ASSERT_EQ(heights.size(), 11u);
    for (size_t i = 1; i < heights.size(); ++i)
        EXPECT_LT(heights[i], heights[i - 1]) << "step " << i + 3;
    EXPECT_GT(heights.back(), 0);
    EXPECT_EQ(Text(*doc), "The animation shows the typed character.W");
}

// What is not animated: a space (no ink of its own), and any character with the option off.
TEST_F(TypingAnimationFileTest, SpacesAndTypingWithTheOptionOffAreNotAnimated)
{
    auto doc = Load();
    TypeAtEnd(*doc, u' ');
    EXPECT_EQ(TypingAnimation(*doc).Step, 0);
    GetConfigMan().General().flagsDOff &= ~kDOffTypingAnimation;
    TypeAtEnd(*doc, u'x');
    EXPECT_EQ(TypingAnimation(*doc).Step, 0);
    EXPECT_FALSE(StepTypingAnimation(*doc));
    EXPECT_EQ(Window(*doc).typingPictures, 0);
    EXPECT_EQ(Text(*doc), "The animation shows the typed character. x");
}

// Whatever happens while a character is animated ends its animation and gives the area back: a
// command, the undo, a scroll, the next key (which animates its own character instead). The text
// is whole and in order whatever the animation was doing.
TEST_F(TypingAnimationFileTest, CommandsUndoScrollingAndTheNextKeyEndTheAnimation)
{
    struct Case {
        const char* name;
        void (*act)(TDoc&);
        bool animatesAfter;
    };
    const Case cases[] = {
        { "command",
            [](TDoc& doc) {
                TMemory block;
                const char16_t text[] = u"!";
                block.Append(text, sizeof(char16_t));
                ExecuteCommand<dcTypeText>(doc, { .Text = &block });
            },
            false },
        { "undo", [](TDoc& doc) { Undo(doc); }, false },
        { "scroll",
            [](TDoc& doc) {
                doc.ScrollPos[1] += 10;
                StepTypingAnimation(doc);
            },
            false },
        { "next key", [](TDoc& doc) { TypeAtEnd(doc, u'b'); }, true },
    };
    for (const Case& c : cases) {
        auto doc = Load();
        TypeAtEnd(*doc, u'a');
        StepTypingAnimation(*doc);
        clock.Advance(kTypingAnimationStepMs);
        StepTypingAnimation(*doc);
        ASSERT_EQ(TypingAnimation(*doc).Step, 5) << c.name;
        ASSERT_TRUE(Window(*doc).typingPictureShown) << c.name;
        c.act(*doc);
        EXPECT_FALSE(Window(*doc).typingPictureShown) << c.name;
        EXPECT_EQ(AnimatingDocument(), nullptr) << c.name;
        if (c.animatesAfter) {
            EXPECT_EQ(TypingAnimation(*doc).Step, kTypingAnimationFirstDraw) << c.name;
            EXPECT_EQ(TypingAnimation(*doc).Char, u'b') << c.name;
            EXPECT_EQ(Text(*doc), "The animation shows the typed character.ab") << c.name;
        } else {
            EXPECT_EQ(TypingAnimation(*doc).Step, 0) << c.name;
            EXPECT_FALSE(StepTypingAnimation(*doc)) << c.name;
        }
    }
}

// One document animates at a time: the second one's first picture ends the first one's animation,
// and a document freed while it animates leaves no animating document behind.
TEST_F(TypingAnimationFileTest, ASecondDocumentEndsTheFirstOnesAnimation)
{
    auto first = Load();
    auto second = Load();
    TypeAtEnd(*first, u'a');
    StepTypingAnimation(*first);
    clock.Advance(kTypingAnimationStepMs);
    StepTypingAnimation(*first);
    ASSERT_EQ(AnimatingDocument(), first.get());
    TypeAtEnd(*second, u'b');
    // Until the second one draws, the first one goes on.
    EXPECT_EQ(TypingAnimation(*first).Step, 5);
    ASSERT_TRUE(StepTypingAnimation(*second));
    EXPECT_EQ(TypingAnimation(*first).Step, 0);
    EXPECT_FALSE(Window(*first).typingPictureShown);
    EXPECT_TRUE(Window(*second).typingPictureShown);
    EXPECT_EQ(AnimatingDocument(), second.get());
    second.reset();
    EXPECT_EQ(AnimatingDocument(), nullptr);
    EXPECT_FALSE(StepTypingAnimation(*first));
}

} // namespace
} // namespace vel
