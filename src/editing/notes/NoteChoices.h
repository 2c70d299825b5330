// The notes a NOTEREF field can name, as the Field dialog lists them, and the bookmark that names one.
#pragma once

#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

struct TNoteChoice {
    TField* Reference = nullptr; // the note reference mark in the text
    bool Endnote = false;
    std::u16string Label;
};

// Every note reference of the document in text order. A label is the note's first paragraph without
// its number (a custom mark in square brackets in front), trimmed, cut to 24 characters with "...",
// followed by " (page N)" in the print layout.
std::vector<TNoteChoice> NoteChoices(TDoc& doc);

// The bookmark a NOTEREF field names for the note reference: a bookmark enclosing it, else a new one
// over it named "_Ref1", "_Ref2" ... (the first unused), inserted as its own undo step with the
// caret and selection kept.
std::u16string NoteRefBookmark(TDoc& doc, TField& reference);

} // namespace vel
