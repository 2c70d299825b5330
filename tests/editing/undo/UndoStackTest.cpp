// The undo history: typing merged into words by group undo, chained operations, the redo tail and
// the save markers, the bound on the history, the progress of long undos, and operations linked
// across documents.
#include "editing/EditTestSupport.h"

#include "document/doc/ModeFlags.h"
#include "editing/EditState.h"
#include "editing/undo/UndoStack.h"
#include "services/Progress.h"
#include "services/settings/ConfigMan.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

// Appends a character to a text (the test's stand-in for typing one).
class TAppendStep final : public TSubOperation {
public:
    TAppendStep(TDoc& doc, std::string& text, char c, size_t bytes = 0)
        : TSubOperation(doc)
        , text_(text)
        , c_(c)
        , bytes_(bytes)
    {
    }
    void Redo() override { text_.push_back(c_); }
    void Undo() override { text_.pop_back(); }
    size_t MemoryUse() const override { return kBaseMemoryUse + bytes_; }

private:
    std::string& text_;
    char c_;
    size_t bytes_;
};

struct TTyped {
    char Char;
    uint8_t Flags;
    int32_t CaretAfter;
};

class UndoStackTest : public test::EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        options = GetConfigMan().Edit().flags;
    }
    void TearDown() override
    {
        GetConfigMan().Edit().flags = options;
        EditTest::TearDown();
    }

    // One committed operation of `steps` characters.
    void Commit(const TTyped& typed, int steps = 1, size_t bytes = 0)
    {
        auto op = BeginOperation(*doc, okTextInput);
        for (int i = 0; i < steps; ++i)
            ExecuteStep(std::make_unique<TAppendStep>(*doc, text, typed.Char, bytes));
        PopOperation(*doc);
        op->Flags |= typed.Flags;
        doc->Caret = { 0, typed.CaretAfter, 0, 0 };
        CommitOperation(*doc, std::move(op));
    }
    void Type(const std::vector<TTyped>& typed)
    {
        for (const TTyped& t : typed)
            Commit(t);
    }
    void SetOption(int32_t bit, bool on)
    {
        int32_t& flags = GetConfigMan().Edit().flags;
        flags = on ? flags | bit : flags & ~bit;
    }

    std::string text;
    int32_t options = 0;
};

constexpr uint8_t kWord = ofWordChar;
constexpr uint8_t kSpace = ofSeparator;
constexpr int32_t kGroupUndo = 2;
constexpr int32_t kUndoAfterSave = 4;

struct TGroupCase {
    const char* name;
    std::vector<TTyped> typed;
    bool groupUndo;
    const char* afterOneUndo;
    const char* afterTwoUndos;
};

class GroupUndoTest : public UndoStackTest, public ::testing::WithParamInterface<TGroupCase> { };

TEST_P(GroupUndoTest, UndoTakesBackOneUnit)
{
    const TGroupCase& c = GetParam();
    SetOption(kGroupUndo, c.groupUndo);
    Type(c.typed);
    Undo(*doc);
    EXPECT_EQ(text, c.afterOneUndo);
    Undo(*doc);
    EXPECT_EQ(text, c.afterTwoUndos);
}

INSTANTIATE_TEST_SUITE_P(Typing, GroupUndoTest,
    ::testing::Values(
        // The space goes with the word typed after it; the word before is a unit of its own.
        TGroupCase { "WordAfterSpace",
            { { 'a', kWord, 1 }, { 'b', kWord, 2 }, { ' ', kSpace, 3 }, { 'c', kWord, 4 } }, true, "ab", "" },
        // Undo starting at a space takes the word before with it.
        TGroupCase {
            "SpaceAfterWord", { { 'a', kWord, 1 }, { 'b', kWord, 2 }, { ' ', kSpace, 3 } }, true, "", "" },
        TGroupCase { "GroupUndoOff", { { 'a', kWord, 1 }, { 'b', kWord, 2 } }, false, "a", "" },
        // Typing on after the caret moved elsewhere in the paragraph is another unit.
        TGroupCase { "CaretMoved",
            { { 'a', kWord, 1 }, { 'b', kWord, 2 }, { 'c', kWord, 9 }, { 'd', kWord, 10 } }, true, "ab", "" },
        // Typing and deleting with the Delete key never merge.
        TGroupCase { "ForwardDeleteApart",
            { { 'a', kWord, 1 }, { 'b', kWord, 2 }, { 'x', kWord | ofForwardDelete, 2 } }, true, "ab", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoStackTest, RedoMirrorsTheMerging)
{
    Type({ { 'a', kWord, 1 }, { 'b', kWord, 2 }, { ' ', kSpace, 3 }, { 'c', kWord, 4 } });
    UndoAll(*doc);
    EXPECT_EQ(text, "");
    Redo(*doc);
    EXPECT_EQ(text, "ab ");
    Redo(*doc);
    EXPECT_EQ(text, "ab c");
}

TEST_F(UndoStackTest, ChainedOperationGoesWithItsPredecessorWithoutGroupUndo)
{
    SetOption(kGroupUndo, false);
    Type({ { 'a', 0, 1 }, { 'b', 0, 2 }, { 'c', ofChained, 3 } });
    Undo(*doc);
    EXPECT_EQ(text, "a");
    Redo(*doc);
    EXPECT_EQ(text, "abc");
}

TEST_F(UndoStackTest, NewCommandAfterUndoDropsTheRedoTailAndItsSaveMarker)
{
    Type({ { 'a', 0, 1 }, { 'b', 0, 2 } });
    SetSaveMarker(*doc, TSaveMarker::Saved);
    EXPECT_FALSE(doc->Modified);
    Undo(*doc);
    EXPECT_TRUE(doc->Modified);
    Commit({ 'x', 0, 5 });
    EXPECT_FALSE(CanRedo(*doc));
    EXPECT_EQ(SaveMarker(*doc, TSaveMarker::Saved), kUnsetMarker);
    Undo(*doc);
    EXPECT_TRUE(doc->Modified); // the saved state is gone: nothing reads as saved again
    EXPECT_EQ(text, "a");
}

TEST_F(UndoStackTest, SavingWithoutUndoAfterSaveEmptiesTheHistoryAndReadsUnmodified)
{
    SetOption(kUndoAfterSave, false);
    Type({ { 'a', 0, 1 }, { 'b', 0, 2 } });
    NoteDocumentSaved(*doc);
    EXPECT_EQ(UndoHistoryCount(*doc), 0);
    EXPECT_EQ(SaveMarker(*doc, TSaveMarker::Saved), -1);
    EXPECT_FALSE(doc->Modified);
    Commit({ 'c', 0, 3 });
    EXPECT_TRUE(doc->Modified);
    Undo(*doc);
    EXPECT_FALSE(doc->Modified);
}

// The markers keep pointing at the same states when the done part of the history goes.
TEST_F(UndoStackTest, ClearUndoHistoryMovesTheMarkers)
{
    Type({ { 'a', 0, 1 }, { 'b', 0, 2 }, { 'c', 0, 3 } });
    SetSaveMarker(*doc, TSaveMarker::Safeguard); // after c
    Undo(*doc);
    SetSaveMarker(*doc, TSaveMarker::Saved); // after b
    Undo(*doc); // undo index at a
    ClearUndoHistory(*doc);
    EXPECT_EQ(UndoHistoryCount(*doc), 2);
    EXPECT_EQ(SaveMarker(*doc, TSaveMarker::Saved), 0);
    EXPECT_EQ(SaveMarker(*doc, TSaveMarker::Safeguard), 1);
    Redo(*doc);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(UndoStackTest, HistoryKeepsAtMostTheSettingsOperationsOldestFirstOut)
{
    GetConfigMan().Edit().undoLevels = 3;
    Type({ { 'a', 0, 1 }, { 'b', 0, 2 } });
    SetSaveMarker(*doc, TSaveMarker::Saved); // after b (index 1)
    SetSaveMarker(*doc, TSaveMarker::Backup);
    Undo(*doc);
    SetSaveMarker(*doc, TSaveMarker::Safeguard); // after a (index 0)
    Redo(*doc);
    Type({ { 'c', 0, 3 }, { 'd', 0, 4 }, { 'e', 0, 5 } });
    EXPECT_EQ(UndoHistoryCount(*doc), 3);
    // Two operations went: the state after b is now the start of the history, after a is gone.
    EXPECT_EQ(SaveMarker(*doc, TSaveMarker::Saved), -1);
    EXPECT_EQ(SaveMarker(*doc, TSaveMarker::Safeguard), kUnsetMarker);
    UndoAll(*doc);
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(doc->Modified);
}

TEST_F(UndoStackTest, HistoryKeepsAtMostTheSettingsMemory)
{
    GetConfigMan().Edit().undoMemoryMB = 1;
    for (int i = 0; i < 5; ++i)
        Commit({ 'x', 0, i + 1 }, 1, 400 * 1024);
    EXPECT_EQ(UndoHistoryCount(*doc), 2);
    EXPECT_LE(EditState(*doc).HistoryBytes, UndoMemoryLimit());
    // One operation larger than the bound still stays: the newest is never dropped.
    Commit({ 'y', 0, 9 }, 1, 2 * 1024 * 1024);
    EXPECT_EQ(UndoHistoryCount(*doc), 1);
    Undo(*doc);
    EXPECT_EQ(text, "xxxxx");
}

TEST_F(UndoStackTest, EmptyOperationIsNotCommitted)
{
    auto op = BeginOperation(*doc, okTextInput);
    PopOperation(*doc);
    CommitOperation(*doc, std::move(op));
    EXPECT_EQ(UndoHistoryCount(*doc), 0);
    EXPECT_FALSE(doc->Modified);
}

class TCountingProgress final : public IProgress {
public:
    void Begin(std::string_view text, int64_t total) override
    {
        captions.emplace_back(text);
        totals.push_back(total);
    }
    void Step(int64_t) override { }
    void End() override { ++ends; }
    bool Cancelled() const override { return false; }
    std::vector<std::string> captions;
    std::vector<int64_t> totals;
    int ends = 0;
};

TEST_F(UndoStackTest, UndoShowsProgressFromFiftySteps)
{
    TCountingProgress progress;
    {
        test::TServiceOverride<IProgress> shown(&TEngineServices::Progress, progress);
        Commit({ 'a', 0, 1 }, 49);
        Commit({ 'b', ofWordChar, 2 }, 50);
        Undo(*doc);
    }
    ASSERT_EQ(progress.captions.size(), 1u);
    EXPECT_EQ(progress.captions[0], "Undoing text input ...");
    EXPECT_EQ(progress.totals[0], 50);
    Undo(*doc);
    EXPECT_EQ(progress.ends, 1);
}

TEST_F(UndoStackTest, OperationIdsNameTheNewestAndTheNextToRedo)
{
    EXPECT_EQ(LastOperationId(*doc), 0);
    Type({ { 'a', 0, 1 }, { 'b', 0, 2 }, { 'c', 0, 3 } });
    const int32_t last = LastOperationId(*doc);
    EXPECT_EQ(OperationsSince(*doc, last), 0);
    EXPECT_EQ(OperationsSince(*doc, last - 2), 2);
    EXPECT_EQ(OperationsSince(*doc, -7), 3);
    EXPECT_EQ(NextOperationId(*doc), 0);
    Undo(*doc);
    EXPECT_EQ(NextOperationId(*doc), last);
}

// A drag-and-drop move records one operation in each document; undoing the source undoes the target
// too, but only while the target's operation is its newest.
TEST_F(UndoStackTest, LinkedOperationIsUndoneWithItsPartnerWhileItIsTheNewest)
{
    auto other = NewDocWithForm();
    std::string otherText;
    auto commitIn = [](TDoc& d, std::string& t, char c) {
        auto op = BeginOperation(d, okDragDrop);
        ExecuteStep(std::make_unique<TAppendStep>(d, t, c));
        PopOperation(d);
        TOperation* raw = op.get();
        CommitOperation(d, std::move(op));
        return raw;
    };
    TOperation* source = commitIn(*doc, text, 's');
    TOperation* target = commitIn(*other, otherText, 't');
    source->Linked = target;
    target->Linked = source;
    Undo(*doc);
    EXPECT_EQ(text, "");
    EXPECT_EQ(otherText, "");
    Redo(*doc);
    EXPECT_EQ(otherText, "t");
    commitIn(*other, otherText, 'u');
    Undo(*doc);
    EXPECT_EQ(otherText, "tu");
}

} // namespace
} // namespace vel
