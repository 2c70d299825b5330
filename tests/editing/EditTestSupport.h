// Support of the editing tests: a fixture with a document shown in a headless window (so that every
// command runs its post-edit update and records its undo as with a real window), a builder that marks
// positions in the text, a readable dump of everything an edit may change, and the one helper that
// checks every edit: apply, check, undo to exactly the state before, redo to exactly the state after.
#pragma once

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "support/EngineFixture.h"
#include "support/FakeDocServices.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vel::test {

// Positions marked in a built text: "[|]" the caret, "[{]" and "[}]" a range.
struct TMarks {
    TTextPos Caret {};
    TTextRange Range {};
};

// Replaces the document's paragraphs with main-story paragraphs written in the document markup
// (support/DocBuilder.h), "\n" ending each; answers the caret and the range it marks.
TMarks BuildMarked(TDoc& doc, std::u16string_view markup);

// A document with one of everything that steps change: two sections (a section break ends the first),
// a bookmark, a PAGE field, a table of one row of two cells, an inline shape, two floating shapes
// (z-orders 1 and 2), a list paragraph, a footnote (its reference in the main text, its text in the
// footnote story) and a heading.
struct TRichDoc {
    TSection* First = nullptr;
    TSection* Second = nullptr;
    TField* Bookmark = nullptr;
    TField* PageField = nullptr;
    TTableRow* Row = nullptr;
    TShape* Inline = nullptr;
    TShape* Floating = nullptr;
    TShape* Floating2 = nullptr;
    TAutoList* List = nullptr;
    TField* NoteReference = nullptr;
    TField* NoteText = nullptr;
};
TRichDoc BuildRichDocument(TDoc& doc);

// Everything an edit may change, as text: each paragraph's story, format, text with its codes (after
// normalising it), the story counts, and the marks, sections, rows and shapes in list order.
std::string DumpDoc(TDoc& doc);

class EditTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The document's headless window.
    THeadlessDocWindow& Window() const;
    // Runs an edit (commands through the executor), then checks that one Undo brings back exactly the
    // state before and one Redo exactly the state after; returns the dump after the edit.
    std::string CheckUndoRedo(const std::function<void()>& edit);

    std::unique_ptr<TFakeDocServices> services;
    std::unique_ptr<TDoc> doc;
};

} // namespace vel::test
