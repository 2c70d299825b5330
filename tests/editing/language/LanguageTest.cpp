// The default language as an undoable change, and the go-back ring of the last edit positions across
// documents.
#include "editing/EditTestSupport.h"

#include "editing/executor/Executor.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/language/GoBack.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Checks the default language and the remembered edit positions against a clock that moves only
// when a test moves it, so the time stored with each position is known exactly. TypeAt steps the
// clock, puts the caret in place and runs the typing command, and the ring picks up the position
// from that edit. The tests then read the ring entry by entry or call GoBack and look at where the
// caret lands.
class TStepClock final : public IClock {
public:
    uint64_t TickMs() const override { return now; }
    uint64_t now = 1000;
};

class LanguageTest : public test::EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        SetClock(&clock);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture, so it is unhooked before the fixture goes away.
        SetClock(nullptr);
        EditTest::TearDown();
    }
    // Typing one character at a place, as the keyboard does (an interactive edit).
    void TypeAt(TDoc& d, int32_t par, int32_t offset)
    {
        // Each edit is 10 ms later than the one before, so no two entries tie for the oldest.
        clock.now += 10;
        d.Caret = { par, offset, 0, 0 };
        TMemory text;
        const char16_t c = u'x';
        // The length is in bytes: 2 is one UTF-16 unit.
        text.Append(&c, 2);
        ExecuteCommand<dcTypeText>(d, { .Text = &text });
    }
    TStepClock clock;
};

TEST_F(LanguageTest, DefaultLanguageChangeIsUndoneAndTheSameValueRecordsNothing)
{
    test::BuildMarked(*doc, u"Text[|]\n");
    ExecuteCommand<dcChangeDefaultLanguage>(*doc, { .Language = 1031 });
    EXPECT_EQ(doc->DefaultLanguage, 1031);
    EXPECT_EQ(NewestOperation(*doc)->Kind, okChangeDefaultLanguage);
    // The second argument is the answer when the document has no default (0), as the last line of
    // the test shows.
    EXPECT_EQ(GetInsertLanguage(*doc, 1033), 1031);
    ExecuteCommand<dcChangeDefaultLanguage>(*doc, { .Language = 1031 });
    EXPECT_EQ(UndoHistoryCount(*doc), 1);
    Undo(*doc);
    EXPECT_EQ(doc->DefaultLanguage, 0);
    EXPECT_EQ(GetInsertLanguage(*doc, 1033), 1033);
}

TEST_F(LanguageTest, GoBackCyclesThroughEditsInDocumentOrderAndWraps)
{
    test::BuildMarked(*doc, u"aaaa\nbbbb\ncccc\ndddd\n");
    TypeAt(*doc, 2, 1);
    TypeAt(*doc, 0, 1);
    TypeAt(*doc, 3, 1);
    // The caret stands before the remembered place in paragraph 0, so that place comes first
    // although paragraph 2 was edited first.
    doc->Caret = { 0, 0, 0, 0 };
    std::vector<int32_t> visited;
    for (int i = 0; i < 4; ++i) {
        GoBack(*doc);
        visited.push_back(doc->Caret.Par);
    }
    EXPECT_EQ(visited, (std::vector<int32_t> { 0, 2, 3, 0 }));
}

TEST_F(LanguageTest, RingKeepsFiveEntriesAndReplacesTheOldest)
{
    test::BuildMarked(*doc, u"aaaaaaaaaa\n");
    for (int i = 0; i < 6; ++i)
        TypeAt(*doc, 0, i * 2);
    int used = 0;
    bool first = false;
    for (const TGoBackEntry& e : GoBackRing()) {
        used += e.Doc != 0;
        // Typing at 0 leaves the caret at 1, so offset 1 marks the first of the six edits.
        first = first || (e.Doc != 0 && e.Pos.Offset == 1);
    }
    EXPECT_EQ(used, 5);
    EXPECT_FALSE(first) << "the oldest position should have gone";
}

TEST_F(LanguageTest, SamePositionTwiceKeepsOneEntryWithTheNewerTime)
{
    test::BuildMarked(*doc, u"abc\n");
    RememberEditPosition(*doc, { 0, 2, 0, 0 });
    clock.now = 5000;
    RememberEditPosition(*doc, { 0, 2, 0, 0 });
    int entries = 0;
    for (const TGoBackEntry& e : GoBackRing())
        if (e.Doc != 0) {
            ++entries;
            EXPECT_EQ(e.Time, 5000u);
        }
    EXPECT_EQ(entries, 1);
}

TEST_F(LanguageTest, HeaderEditsAndClosedDocumentsAreNotVisited)
{
    test::BuildMarked(*doc, u"body\n");
    auto header = doc->NewPar();
    header->AppendText(u"Header");
    header->AppendCode(pcSpecialChar, scParEnd);
    doc->AppendPar(stHeadersFooters, std::move(header));
    // Paragraph 1 is the header, and its position must not enter the ring at all.
    RememberEditPosition(*doc, { 1, 2, 0, 0 });
    for (const TGoBackEntry& e : GoBackRing())
        EXPECT_EQ(e.Doc, 0);

    auto other = NewDocWithForm();
    services->openDocs.insert(other.get());
    test::BuildMarked(*other, u"other text\n");
    TypeAt(*other, 0, 3);
    TypeAt(*doc, 0, 2);
    // Typing at 2 was remembered as offset 3. The caret is past it, so the next place is in the
    // other document.
    doc->Caret = { 0, 4, 0, 0 };
    // The other document, opened later, comes after this one.
    GoBack(*doc);
    EXPECT_EQ(other->Caret, (TTextPos { 0, 4, 0, 0 }));
    // The set holds plain pointers, so the document leaves it before it is destroyed.
    services->openDocs.erase(other.get());
    other.reset();
    doc->Caret = { 0, 4, 0, 0 };
    GoBack(*doc);
    EXPECT_EQ(doc->Caret.Offset, 3);
}

} // namespace
} // namespace vel
