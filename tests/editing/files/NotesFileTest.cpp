// Footnotes and endnotes of a document read through the load method: a note inserted before an
// existing one takes its place first in the footnote story with its number, the caret after the
// number and the space; a custom mark from a symbol font is a SYMBOL field in both places; converting
// every footnote leaves the footnote story empty and the endnotes in the order of their references;
// each command undoes as one step.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/styles/StyleList.h"
#include "editing/executor/DocCommands.h"
#include "editing/notes/InsertNote.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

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
    doc->ExecuteCommand(dcInsertNote, intptr_t(&options));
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
    doc->ExecuteCommand(dcConvertNotes, intptr_t(&notes));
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
    doc->ExecuteCommand(dcInsertNote, intptr_t(&options));
    auto endnotes = DescribeStory(*doc, stEndnotes);
    ASSERT_EQ(endnotes.size(), 1u);
    EXPECT_NE(endnotes[0].find("*"), std::string::npos) << endnotes[0];
    EXPECT_NE(Describe(*doc->ParAt(1)).find("*"), std::string::npos) << Describe(*doc->ParAt(1));
    int symbols = 0;
    options.CustomMark = u"\xF0A7";
    options.MarkFont = u"Symbol";
    doc->Caret = { 1, 0 };
    doc->ExecuteCommand(dcInsertNote, intptr_t(&options));
    for (const auto& mark : doc->Marks)
        if (mark->Kind == mkField && mark->FieldType == ftSymbol) {
            ++symbols;
            EXPECT_NE(mark->Text.find(u"Symbol"), std::u16string::npos);
        }
    EXPECT_EQ(symbols, 2);
    EXPECT_EQ(DescribeStory(*doc, stEndnotes).size(), 2u);
}

} // namespace
} // namespace vel::test
