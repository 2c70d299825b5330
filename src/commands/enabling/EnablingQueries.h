// What the enabling rules and check states read from the target document: the selection and its
// ten yes/no properties, the formats it has in common, and the marks and pictures it holds. None of
// these change the document.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TField;
class TShape;

namespace cmdq {

// The ten selection properties of the enabling rules.
enum TSelectionProp : int {
    spComplexMarks = 0, // some field or bookmark spanning paragraphs is cut by the selection
    spBreaks = 1, // the selection holds a page, column or section break
    spNotes = 2, // footnotes or endnotes are selected
    spCaretInWord = 3, // the caret lies inside a word
    spRowEndsOnly = 4, // the selection is nothing but row-end marks
    spHitsNoteEnd = 5, // a selected range takes in the last character of a note's text
    spSingleRange = 6, // the selected ranges join into one
    spCrossesNotes = 7, // a selected range spans more than one note
    spAtRowEnd = 8, // the caret's paragraph is a row-end mark, or only a row-end mark is selected
    spInOneTable = 9, // caret and selection lie in one table
};
bool SelectionProperty(TDoc& doc, int prop);

bool HasSelection(const TDoc& doc);
// Floating objects (pictures or shapes) are selected.
bool HasSelectedObjects(const TDoc& doc);
// The paragraphs the selection touches (the caret's paragraph without a selection).
std::vector<int32_t> SelectedPars(const TDoc& doc);
// The formats the selection (or the place at the caret) has in common; differing attributes unset.
TCharFormat SelectionCharFormat(const TDoc& doc);
TParFormat SelectionParFormat(const TDoc& doc);
// The marks of a kind (TMarkKind) that overlap the selection or hold the caret; for fields also of a
// field type when fieldType is not 0.
std::vector<TField*> MarksAtSelection(const TDoc& doc, int kind, int fieldType = 0);
// Selected notes: notes stories' texts that the selection touches, by story (1 footnotes, 2 endnotes),
// counted also through selected note references.
int SelectedNoteCount(const TDoc& doc, int story);
bool DocHasMarks(const TDoc& doc, int kind, int fieldType = 0);
// Pictures: the selected shapes and the inline pictures inside the selection; horizontal lines are
// left out (commands of their own select, format and delete them).
std::vector<TShape*> SelectedPictures(const TDoc& doc);
// Where the inline pictures inside the selection stand (their own characters); horizontal lines are
// left out.
std::vector<TTextPos> SelectedInlinePictures(const TDoc& doc);
// A section break ends the caret's paragraph: its kind 0-3, or -1.
int SectionBreakAtCaret(const TDoc& doc);
int CaretStory(const TDoc& doc);

} // namespace cmdq
} // namespace vel
