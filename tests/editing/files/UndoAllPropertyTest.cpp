// The undo history as a whole: documents read through the load method (corpus RTF files) or built in
// code take a few hundred random edits through the command executor; UndoAll then gives a document
// that saves to exactly the RTF of the one read, and RedoAll one that saves to exactly the RTF of the
// edited one. Each edit is also taken back and done again at once, and the mark ranges the document
// keeps must match its text after every command.
#include "document/doc/ModeFlags.h"
#include "editing/EditTestSupport.h"

#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "editing/executor/CommandTable.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/FormatTabsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkSteps.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/SectionSteps.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vel {
namespace {

// The RTF the document saves as, its paragraphs normalised first (an edited paragraph keeps redundant
// format codes until it is next analysed, and the writer writes them as they stand).
std::string SaveRtf(TDoc& doc)
{
    for (auto& par : doc.Pars)
        par->Analyze();
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Output = &out;
    options.Format = 0;
    options.Flags = sfCopy;
    options.Range = MainTextRange(doc);
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. After
    // a failed save the test is marked failed and goes on with whatever bytes were written.
    EXPECT_EQ(SaveDocument(doc, options), srOk);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// Where two saved texts part, with some context, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    // Stops at the end of the shorter text, so when one text is a prefix of the other, i is the
    // length of the prefix.
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Texts that part at byte 200 are shown from byte 120, those that part within the first 80
    // from the start. As from never exceeds i, and i never exceeds either size, substr cannot
    // throw.
    const size_t from = i > 80 ? i - 80 : 0;
    return "at byte " + std::to_string(i) + ":\n  expected ..." + a.substr(from, 400) + "\n  got      ..."
        + b.substr(from, 400);
}

// Random edits of the main text through the executor, of every kind the executor has a worker for.
class TRandomEditor {
public:
    // The seed fixes the run of edits, so a failure repeats with the same standard library;
    // another library may map the generator's output to other numbers. The document is held by
    // reference and must outlive the editor.
    TRandomEditor(TDoc& doc, uint32_t seed)
        : doc_(doc)
        , rng_(seed)
    {
    }

    // One draw from 0 to 99 is held against rising bounds: 30 in 100 edits type, 25 delete, 5 type
    // over a selection, 10 format characters, 7 format paragraphs, 7 touch bookmarks, 4 move or
    // sort and the last 12 change settings. An edit that finds no fitting place returns without
    // running a command, so the caller must not count on a new undo step.
    void Edit()
    {
        const int kind = Pick(100);
        if (kind < 30)
            TypeText();
        else if (kind < 55)
            DeleteText();
        else if (kind < 60)
            TypeOverSelection();
        else if (kind < 70)
            FormatCharacters();
        else if (kind < 77)
            FormatParagraphs();
        else if (kind < 84)
            Bookmarks();
        else if (kind < 88)
            MoveOrSort();
        else
            DocumentSettings();
    }

private:
    // Gives 0 to n - 1. For n of 1 or less it gives 0 without a draw, because a distribution whose
    // upper bound lies below its lower one is undefined.
    int Pick(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }

    // Read afresh on each use, as edits add and remove paragraphs. Main text paragraphs have the
    // indexes from 0 up to this count.
    int32_t MainCount() const { return doc_.StoryCounts[stMain]; }

    // A paragraph of the main text outside tables (row ends never take text).
    int32_t TextPar()
    {
        // Draws at random and gives up after 50 hits inside tables. A document that is mostly
        // table can therefore yield -1 although it has text elsewhere, and the callers then skip
        // the edit.
        for (int tries = 0; tries < 50; ++tries) {
            const int32_t par = Pick(MainCount());
            if (!doc_.IsParInTable(par))
                return par;
        }
        return -1;
    }
    TTextPos RandomPos()
    {
        const int32_t par = TextPar();
        if (par < 0)
            return TTextPos {};
        // The offset runs from 0 to CharCount - 1, so the place is at the latest just before the
        // paragraph's last character, never behind it.
        return { par, Pick(std::max(doc_.ParAt(par)->CharCount, 1)), 0, 0 };
    }
    // A range of up to `length` characters from a random place, across paragraphs but not into tables
    // or out of the main text.
    bool RandomRange(int length, TTextRange& range)
    {
        const TTextPos start = RandomPos();
        if (start.Par < 0 || doc_.IsParInTable(start.Par))
            return false;
        TTextPos end = start;
        int left = 1 + Pick(length);
        // Walks forward paragraph by paragraph. From offset 5 of a 12-character paragraph with 10
        // to go, room is 7, so 3 are left and the range ends at offset 3 of the next paragraph, if
        // that is longer than 3. When left equals room the end moves to offset 0 of the next
        // paragraph, so the last character is included.
        while (left > 0) {
            const int32_t room = doc_.ParAt(end.Par)->CharCount - end.Offset;
            if (left < room) {
                end.Offset += left;
                break;
            }
            left -= room;
            if (end.Par + 1 >= MainCount() || doc_.IsParInTable(end.Par + 1)) {
                // The range cannot go on, so it stops before this paragraph's last character. If
                // it also started there it is empty, and the final comparison returns false.
                end.Offset = doc_.ParAt(end.Par)->CharCount - 1;
                break;
            }
            end = { end.Par + 1, 0, 0, 0 };
        }
        range = { start, end };
        return ComparePositions(start, end) < 0;
    }
    std::u16string RandomText()
    {
        // Beside plain words there are a non-ASCII letter, a lone space, a tab and a carriage
        // return, so typing also covers more than plain ASCII words.
        static const char16_t* const words[]
            = { u"word", u"text ", u"Ärger", u" ", u"edit", u"\r", u"12,5", u"\t" };
        std::u16string text;
        for (int i = 0, n = 1 + Pick(4); i < n; ++i)
            text += words[Pick(std::size(words))];
        return text;
    }
    // Code has to be named by the caller: it selects the argument type, which cannot be deduced
    // from a braced list. The arguments mostly hold pointers to locals of the calling method,
    // valid only until that method returns.
    template <TDocCommand Code> void Run(TArgsOf<Code> args) { ExecuteCommand<Code>(doc_, std::move(args)); }
    void Deselect() { ResetFragment(*doc_.Selection); }

    void TypeText()
    {
        const TTextPos at = RandomPos();
        if (at.Par < 0)
            return;
        // The command's arguments carry no position, so the caret is set first and any selection
        // left by an earlier edit is reset. TypeOverSelection sets up the opposite case.
        doc_.Caret = at;
        Deselect();
        const std::u16string text = RandomText();
        TMemory block;
        // Append counts bytes, and each UTF-16 unit takes two.
        block.Append(text.data(), text.size() * 2);
        Run<dcTypeText>({ .Text = &block });
    }
    void DeleteText()
    {
        TTextRange range;
        // One delete in four may reach 300 characters and so tends to span several paragraphs; the
        // others stay within 40.
        if (RandomRange(Pick(4) == 0 ? 300 : 40, range)) {
            Run<dcDeleteText>({ .Start = &range.Start, .End = &range.End });
        }
    }
    void TypeOverSelection()
    {
        TTextRange range;
        if (!RandomRange(30, range))
            return;
        doc_.Selection->SetRange(range);
        doc_.Caret = range.End;
        TMemory block;
        block.Append(u"new", 6);
        Run<dcTypeText>({ .Text = &block });
    }
    void FormatCharacters()
    {
        TTextRange range;
        if (!RandomRange(60, range))
            return;
        // Starts with every slot unset and fills just one, so each command asks for a single
        // property.
        TCharFormat format = UnsetCharFormat();
        static const int slots[] = { csBold, csItalic, csUnderline, csSize, csColor, csStrike };
        const int slot = slots[Pick(std::size(slots))];
        // Sizes are even numbers from 16 to 34, colours 0 or 0x0000C0, and the remaining slots 0
        // or 1.
        format[slot] = slot == csSize ? 16 + 2 * Pick(10) : slot == csColor ? 0x0000C0 * Pick(2) : Pick(2);
        Run<dcFormatCharacters>({ .Range = &range, .Format = &format });
    }
    void FormatParagraphs()
    {
        TTextRange range;
        if (!RandomRange(200, range))
            return;
        TParFormat format = UnsetParFormat();
        switch (Pick(3)) {
        case 0:
            format.Set(ppLeftIndent, 360 * Pick(4));
            break;
        case 1:
            format.Set(ppAlignment, Pick(4));
            break;
        default:
            format.Set(ppSpaceAfter, 120 * Pick(3));
            break;
        }
        Run<dcFormatParagraphs>({ .Range = &range, .Format = &format });
    }
    void Bookmarks()
    {
        // Collected anew on each call, because the pointers belong to doc_.Marks and an earlier
        // edit may have removed a mark.
        std::vector<TField*> bookmarks;
        for (const auto& mark : doc_.Marks)
            if (mark->Kind == mkBookmark)
                bookmarks.push_back(mark.get());
        const int what = Pick(3);
        // Without a bookmark to delete or rename, an insert is tried whatever was drawn.
        if (what == 0 || bookmarks.empty()) {
            TTextRange range;
            if (!RandomRange(20, range))
                return;
            // With only 26 possible names, a long run can ask for a name the document already has.
            const std::u16string name = u"Edit" + std::u16string(1, char16_t(u'A' + Pick(26)));
            doc_.Selection->SetRange(range);
            Run<dcInsertBookmark>({ .Name = &name });
        } else if (what == 1) {
            // A copy of the name, which stays valid while the command removes the mark it came
            // from.
            const std::u16string name = bookmarks[size_t(Pick(int(bookmarks.size())))]->Text;
            Run<dcDeleteBookmark>({ .Name = &name });
        } else {
            const std::u16string name = u"Renamed" + std::u16string(1, char16_t(u'A' + Pick(26)));
            Run<dcEditFieldInstruction>(
                { .Field = bookmarks[size_t(Pick(int(bookmarks.size())))], .Text = &name });
        }
    }
    void MoveOrSort()
    {
        const int32_t par = TextPar();
        if (par < 0)
            return;
        if (Pick(2) == 0) {
            doc_.Caret = { par, 0, 0, 0 };
            Deselect();
            Run<dcMoveParagraphs>({ .Direction = Pick(2) == 0 ? -1 : 1 });
            return;
        }
        // Takes in one to four paragraphs after par but never the last one of the main text. With
        // par 10 and a draw of 3, last is 14 in a long document and 12 when MainCount is 14.
        const int32_t last = std::min(par + 1 + Pick(4), MainCount() - 2);
        // A single paragraph in a table or with a section break calls off the whole sort.
        for (int32_t p = par; p <= last; ++p)
            if (doc_.IsParInTable(p) || doc_.ParAt(p)->GetSectionBreak() != kNilHandle)
                return;
        Run<dcSortParagraphs>({ .First = par, .Last = last, .Descending = Pick(2) != 0 });
    }
    void DocumentSettings()
    {
        switch (Pick(8)) {
        case 0:
            Run<dcChangeDefaultLanguage>({ .Language = 1031 + Pick(3) });
            break;
        case 1: {
            THyphenationOptions options;
            options.Automatic = uint8_t(Pick(2));
            options.Zone = 180 + 90 * Pick(4);
            Run<dcChangeHyphOptions>({ .Options = &options });
            break;
        }
        case 2: {
            // A full copy with a new title, so the other properties are handed back with the
            // values they had.
            TDocProperties props = doc_.Properties;
            props.Title = u"Title " + std::u16string(1, char16_t(u'0' + Pick(10)));
            Run<dcSetDocProps>({ .Props = &props });
            break;
        }
        case 3: {
            TPageParams settings;
            // Cleared first, so that the left margin is the only setting filled in. The range runs
            // from the first to the last main text paragraph.
            ClearPageParams(settings);
            settings.LeftMargin = 1080 + 180 * Pick(4);
            const TTextRange range { { 0, 0, 0, 0 }, { MainCount() - 1, 0, 0, 0 } };
            Run<dcChangePageSettings>({ .Settings = &settings, .Range = &range });
            break;
        }
        case 4:
            Run<dcFormatTabs>({ .DefaultTabWidth = 360 * (1 + Pick(3)), .TabIndex = kUnset32 });
            break;
        case 5:
            // Only the first section break is changed; a document without one gets no edit here.
            for (int32_t p = 0; p < MainCount(); ++p)
                if (doc_.ParAt(p)->GetSectionBreak() != kNilHandle) {
                    Run<dcChangeSectionBreak>({ .Par = p, .Kind = uint8_t(Pick(4)) });
                    break;
                }
            break;
        case 6:
            if (!doc_.Rows.empty()) {
                TTableRow* row = doc_.Rows[size_t(Pick(int(doc_.Rows.size())))].get();
                TFormatRows_Request request;
                request.Rows = { row };
                // The request gets its own copy of the row's format. The new height is written to
                // the copy, leaving the row itself for the command to change.
                request.Formats = { row->Format };
                request.Formats[0].Height = -240 * Pick(4);
                TTextRange range = row->Range;
                // A row range with a negative start paragraph is passed as paragraph 0.
                request.TablePar = std::max(range.Start.Par, 0);
                Run<dcFormatRows>({ .Request = &request });
            }
            break;
        default:
            Run<dcSetNoteSeparator>({ .Separators = uint8_t(Pick(4)) });
            break;
        }
    }

    TDoc& doc_;
    std::mt19937 rng_;
};

// Both tests below hand their document to CheckEditsUndoAndRedo, which calls CheckMarkRanges after
// each edit. Comparisons are made on the saved RTF, so a difference that does not reach the main
// text's RTF goes unnoticed unless it shows in the mark ranges, the history count or the Modified
// flag.
class UndoAllPropertyTest : public test::EngineTest {
protected:
    // The mark ranges the document keeps match its text unless they are marked stale.
    void CheckMarkRanges(TDoc& target, int edit)
    {
        if (target.Flag(TModeFlag::MarksStale))
            return;
        // Ranges are copied out with their handles before the refresh, which works on the marks
        // themselves. Afterwards each mark is looked up again by handle, so no pointer is held
        // across the refresh.
        std::vector<std::pair<THandle, TTextRange>> kept;
        for (const auto& mark : target.Marks)
            kept.emplace_back(mark->Handle(), mark->Range);
        RefreshMarkRanges(target);
        for (const auto& [handle, range] : kept) {
            const TField* mark = MarkOfHandle(handle);
            ASSERT_NE(mark, nullptr);
            EXPECT_TRUE(RangesEqual(mark->Range, range))
                << "after edit " << edit << " mark " << Utf16ToUtf8(mark->Text) << " kept " << range.Start.Par
                << "," << range.Start.Offset << "-" << range.End.Par << "," << range.End.Offset;
        }
    }

    // Edits, undoing and redoing each at once, then takes everything back and forward again, comparing
    // what the document saves as.
    void CheckEditsUndoAndRedo(TDoc& target, uint32_t seed, int edits)
    {
        PaginateToEnd(target);
        // The baseline is the engine's own save of the document, not the bytes of a file it was
        // read from, so differences between reader and writer do not count as undo failures.
        const std::string original = SaveRtf(target);
        TRandomEditor editor(target, seed);
        for (int i = 0; i < edits; ++i) {
            const std::string before = SaveRtf(target);
            const int32_t count = UndoHistoryCount(target);
            ASSERT_NO_THROW(editor.Edit()) << "edit " << i;
            // A failed ASSERT inside CheckMarkRanges only leaves that function; this wrapper ends
            // the whole run as well.
            ASSERT_NO_FATAL_FAILURE(CheckMarkRanges(target, i));
            // With no step added there is nothing of this edit to take back: Undo would reverse an
            // earlier edit and the comparison with the text before would fail.
            if (UndoHistoryCount(target) == count)
                continue;
            const std::string after = SaveRtf(target);
            Undo(target);
            // Compared with == inside ASSERT_TRUE, so that a failure prints the short extract from
            // FirstDifference and not two whole documents.
            ASSERT_TRUE(SaveRtf(target) == before)
                << "undo of edit " << i << " " << FirstDifference(before, SaveRtf(target));
            // Besides being checked, this puts the edit back, so the next one builds on it and the
            // history keeps growing.
            Redo(target);
            ASSERT_TRUE(SaveRtf(target) == after)
                << "redo of edit " << i << " " << FirstDifference(after, SaveRtf(target));
        }
        const std::string edited = SaveRtf(target);
        // These two checks keep the test from passing on a run where hardly anything happened: 60
        // edits must leave more than 20 undo steps, 200 more than 66.
        EXPECT_NE(edited, original);
        EXPECT_GT(UndoHistoryCount(target), edits / 3);
        UndoAll(target);
        const std::string undone = SaveRtf(target);
        EXPECT_EQ(undone.size(), original.size());
        EXPECT_TRUE(undone == original) << FirstDifference(original, undone);
        // Taking back every step must also bring the document back to counting as unmodified.
        EXPECT_FALSE(target.Modified);
        RedoAll(target);
        const std::string redone = SaveRtf(target);
        EXPECT_TRUE(redone == edited) << FirstDifference(edited, redone);
    }
};

class CorpusUndoAllTest : public UndoAllPropertyTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(CorpusUndoAllTest, UndoAllRestoresTheFileAndRedoAllTheEdits)
{
    const std::filesystem::path source = test::CorpusDir() / GetParam();
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    // The test loads a copy, so the shared corpus file is not the one being opened.
    const std::filesystem::path file = test::PrivateCopy(source);
    auto loaded = test::ReadFixture(file);
    ASSERT_TRUE(loaded);
    // Hashing the path gives each file its own run of edits. The std::string matters: a hash of
    // the const char* would depend on the address, not on the text.
    CheckEditsUndoAndRedo(*loaded, uint32_t(std::hash<std::string>()(GetParam())), 60);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusUndoAllTest,
    ::testing::Values("pandoc/rtf/formatting.rtf", "pandoc/rtf/footnote.rtf", "pandoc/rtf/bookmark.rtf",
        "pandoc/rtf/table_simple.rtf", "pandoc/rtf/list_multiparagraph.rtf", "pandoc/rtf/heading.rtf",
        "pandoc/rtf/link.rtf", "libreoffice/rtf/notes.rtf", "libreoffice/rtf/inline_formatting.rtf",
        "libreoffice/rtf/lists_continuing.rtf", "libreoffice/rtf/tabs.rtf",
        "libreoffice/rtf/link_in_notes.rtf"),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "pandoc/rtf/link.rtf"
        // becomes "pandoc_rtf_link_rtf". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name = info.param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(UndoAllPropertyTest, DocumentBuiltInCodeWithEveryKindOfObject)
{
    auto doc = NewDocWithForm();
    test::BuildRichDocument(*doc);
    // A fixed seed with 200 edits, against 60 for each corpus file, so a longer history is undone
    // and redone here.
    CheckEditsUndoAndRedo(*doc, 7, 200);
}

} // namespace
} // namespace vel
