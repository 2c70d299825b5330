// Footnotes and endnotes of a document read through the load method: a note inserted before an
// existing one takes its place first in the footnote story with its number, the caret after the
// number and the space; a custom mark from a symbol font is a SYMBOL field in both places; converting
// every footnote leaves the footnote story empty and the endnotes in the order of their references;
// each command undoes as one step. The note text each paragraph belongs to stays the one a look at
// every mark finds through painting, edits and undo.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/ViewPainter.h"
#include "document/styles/StyleList.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/notes/ConvertNotesStep.h"
#include "editing/notes/InsertNote.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vel::test {
namespace {

std::string NotesRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
           "\\pard First sentence. Second sentence{\\chftn{\\footnote\\pard{\\chftn} Old note.}}."
           "\\par\\pard Last paragraph.\\par}";
}

std::vector<TField*> NoteTexts(TDoc& doc)
{
    std::vector<TField*> notes;
    for (const auto& mark : doc.Marks)
        if (mark->Kind == mkNoteText)
            notes.push_back(mark.get());
    return notes;
}

class NotesFileTest : public ImportTest {
protected:
    std::unique_ptr<TDoc> Load()
    {
        const auto file = temp / "notes.rtf";
        WriteBytes(file, NotesRtf());
        return LoadForLayout(file);
    }
    static void Select(TDoc& doc, TTextPos start, TTextPos end)
    {
        doc.Caret = end;
        EnsureFragment(doc.Selection);
        doc.Selection->SetRange(TTextRange { start, end });
    }
};

TEST_F(NotesFileTest, InsertedFootnoteGoesFirstAndConvertingKeepsReferenceOrder)
{
    const auto doc = Load();
    ASSERT_TRUE(doc);
    ASSERT_EQ(DescribeStory(*doc, stFootnotes).size(), 1u);
    const auto before = DescribeStory(*doc, stMain);
    // "First sentence." is replaced by a footnote reference.
    Select(*doc, { 0, 0 }, { 0, 15 });
    TInsertNote_Options options;
    ExecuteCommand<dcInsertNote>(*doc, { .Options = &options });
    const auto footnotes = DescribeStory(*doc, stFootnotes);
    ASSERT_EQ(footnotes.size(), 2u);
    EXPECT_NE(footnotes[1].find("Old note."), std::string::npos) << footnotes[1];
    EXPECT_EQ(footnotes[0].find("Old note."), std::string::npos) << footnotes[0];
    EXPECT_EQ(PlainParText(*doc->ParAt(0)).find("First sentence."), std::string::npos);
    // The caret waits after the number and the space of the new note text.
    EXPECT_EQ(doc->StoryOfPar(doc->Caret.Par), stFootnotes);
    EXPECT_EQ(doc->Caret.Offset, 2);
    const int32_t style = doc->Styles->FindByKind(kFootnoteTextStyle);
    ASSERT_GE(style, 0);
    EXPECT_EQ(doc->ParAt(doc->Caret.Par)->StyleIndex(), style);

    // Both footnotes become endnotes, in the order of their references.
    const std::vector<TField*> notes = NoteTexts(*doc);
    ExecuteCommand<dcConvertNotes>(*doc, { .Notes = &notes });
    EXPECT_TRUE(DescribeStory(*doc, stFootnotes).empty());
    const auto endnotes = DescribeStory(*doc, stEndnotes);
    ASSERT_EQ(endnotes.size(), 2u);
    EXPECT_NE(endnotes[1].find("Old note."), std::string::npos) << endnotes[1];
    for (TField* note : NoteTexts(*doc))
        EXPECT_EQ(note->NoteFlags, 1);
    EXPECT_EQ(doc->ParAt(doc->FirstParOfStory(stEndnotes))->StyleIndex(),
        doc->Styles->FindByKind(kEndnoteTextStyle));

    Undo(*doc);
    EXPECT_EQ(DescribeStory(*doc, stFootnotes).size(), 2u);
    EXPECT_TRUE(DescribeStory(*doc, stEndnotes).empty());
    Undo(*doc);
    EXPECT_EQ(DescribeStory(*doc, stFootnotes).size(), 1u);
    EXPECT_EQ(DescribeStory(*doc, stMain), before);
}

// A custom mark without a font is plain text in both places; from a symbol font it is a SYMBOL field
// in both.
TEST_F(NotesFileTest, CustomMarksAndSymbolMarks)
{
    const auto doc = Load();
    ASSERT_TRUE(doc);
    doc->Caret = { 1, 4 };
    TInsertNote_Options options;
    options.Story = stEndnotes;
    options.CustomMark = u"*";
    ExecuteCommand<dcInsertNote>(*doc, { .Options = &options });
    auto endnotes = DescribeStory(*doc, stEndnotes);
    ASSERT_EQ(endnotes.size(), 1u);
    EXPECT_NE(endnotes[0].find("*"), std::string::npos) << endnotes[0];
    EXPECT_NE(Describe(*doc->ParAt(1)).find("*"), std::string::npos) << Describe(*doc->ParAt(1));
    int symbols = 0;
    options.CustomMark = u"\xF0A7";
    options.MarkFont = u"Symbol";
    doc->Caret = { 1, 0 };
    ExecuteCommand<dcInsertNote>(*doc, { .Options = &options });
    for (const auto& mark : doc->Marks)
        if (mark->Kind == mkField && mark->FieldType == ftSymbol) {
            ++symbols;
            EXPECT_NE(mark->Text.find(u"Symbol"), std::u16string::npos);
        }
    EXPECT_EQ(symbols, 2);
    EXPECT_EQ(DescribeStory(*doc, stEndnotes).size(), 2u);
}

// Forty paragraphs on small pages, each with a note: every third note has two paragraphs, every fifth
// is an endnote.
std::string ManyNotesRtf()
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                      "\\paperw4000\\paperh3000\\margl200\\margr200\\margt300\\margb300";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        rtf += "\\pard Text " + n + "{\\chftn{\\footnote" + (i % 5 == 4 ? "\\ftnalt" : "")
            + "\\pard {\\chftn} Note " + n;
        if (i % 3 == 0)
            rtf += "\\par\\pard Second paragraph of note " + n;
        rtf += "}} and more text.\\par";
    }
    return rtf + "}";
}

// The paragraphs whose note text the sorted look-up gives otherwise than a look at every mark.
std::string NoteTextMismatches(const TDoc& doc)
{
    std::string wrong;
    for (int32_t par = 0; par < doc.ParCount(); ++par)
        if (NoteTextMarkAt(doc, par) != NoteTextMarkAtByScan(doc, par))
            wrong += " " + std::to_string(par);
    return wrong;
}

int32_t NoteParagraphs(const TDoc& doc)
{
    int32_t count = 0;
    for (int32_t par = 0; par < doc.ParCount(); ++par)
        count += NoteTextMarkAtByScan(doc, par) != nullptr;
    return count;
}

// Every paragraph's note text, found through the note texts sorted by start, is the one a look at
// every mark finds: after the load, after each page is painted, and after edits that move a note's
// start within its paragraph, split and join note paragraphs, add and remove notes, and their undo.
TEST_F(NotesFileTest, EveryParagraphFindsTheNoteTextALookAtEveryMarkFinds)
{
    const auto fixture = temp / "many-notes.rtf";
    WriteBytes(fixture, ManyNotesRtf());
    const std::vector<std::filesystem::path> files = { fixture,
        PrivateCopy(CorpusDir() / "pandoc/docx/notes.docx"), PrivateCopy(CorpusDir() / "poi/endnotes.docx"),
        PrivateCopy(CorpusDir() / "libreoffice/rtf/link_in_notes.rtf") };
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        EXPECT_GT(NoteParagraphs(*doc), 0);
        EXPECT_EQ(NoteTextMismatches(*doc), "") << "after the load";
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        for (int32_t page = 0; page < PageCount(*doc); ++page) {
            std::unique_ptr<TBitmap> bitmap;
            ASSERT_TRUE(PaintPagePicture(*doc, page, 50, bitmap));
            ASSERT_EQ(NoteTextMismatches(*doc), "") << "after painting page " << page + 1;
        }
        FreeLayout(*doc);
    }

    const auto doc = LoadForLayout(fixture);
    ASSERT_TRUE(doc);
    ASSERT_EQ(NoteParagraphs(*doc), 40 + 14);
    const int32_t firstNote = doc->FirstParOfStory(stFootnotes);
    auto type = [&](TTextPos at, std::u16string_view text) {
        SetCaret(*doc, at.Par, at.Offset, mcDropSelection, 0);
        TMemory block;
        block.Append(text.data(), text.size() * 2);
        ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    };
    auto remove = [&](TTextPos start, TTextPos end) {
        ExecuteCommand<dcDeleteText>(*doc, { .Start = &start, .End = &end });
    };
    auto paintFirstPage = [&] {
        SetActualSize(*doc);
        Paginate(*doc, 0, 0);
        std::unique_ptr<TBitmap> bitmap;
        EXPECT_TRUE(PaintPagePicture(*doc, 0, 50, bitmap));
    };
    struct TEdit {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<TEdit> edits = {
        { "text typed before a note's first paragraph",
            [&] {
                type({ firstNote, 0 }, u"x");
            } },
        { "a note paragraph split",
            [&] {
                type({ firstNote + 1, 3 }, u"\r");
            } },
        { "two paragraphs of a note joined",
            [&] {
                remove({ firstNote + 1, doc->ParAt(firstNote + 1)->CharCount - 1 }, { firstNote + 2, 0 });
            } },
        { "a footnote inserted",
            [&] {
                SetCaret(*doc, 5, 2, mcDropSelection, 0);
                TInsertNote_Options options;
                ExecuteCommand<dcInsertNote>(*doc, { .Options = &options });
            } },
        { "an endnote inserted",
            [&] {
                SetCaret(*doc, 20, 1, mcDropSelection, 0);
                TInsertNote_Options options;
                options.Story = stEndnotes;
                ExecuteCommand<dcInsertNote>(*doc, { .Options = &options });
            } },
        { "paragraphs holding references deleted",
            [&] {
                remove({ 10, 0 }, { 14, 0 });
            } },
    };
    for (const TEdit& edit : edits) {
        ASSERT_EQ(NoteTextMismatches(*doc), "") << "before " << edit.name;
        edit.run();
        ASSERT_EQ(NoteTextMismatches(*doc), "") << "after " << edit.name;
        paintFirstPage();
        ASSERT_EQ(NoteTextMismatches(*doc), "") << "after " << edit.name << " and painting";
    }
    for (size_t step = edits.size(); step-- > 0;) {
        Undo(*doc);
        ASSERT_EQ(NoteTextMismatches(*doc), "") << "after undoing " << edits[step].name;
        paintFirstPage();
        ASSERT_EQ(NoteTextMismatches(*doc), "") << "after undoing " << edits[step].name << " and painting";
    }
    EXPECT_EQ(NoteParagraphs(*doc), 40 + 14);
}

} // namespace
} // namespace vel::test
