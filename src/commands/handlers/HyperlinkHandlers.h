// Insert hyperlink (4540) and Edit hyperlink (4541): the dialog is filled from the hyperlink at the
// caret (Edit, or Insert with a selection on a link) or from the selected text, and answers the
// HYPERLINK instruction to insert or to give the edited link, or that the link is to be deactivated.
// The change is made here, as one step. The dialog is asked through IHyperlinkDialog, which the
// program's windows install.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vel {

class TCommandManager;
class TDoc;
class TField;

// What the dialog shows.
struct THyperlinkRecord {
    bool Edit = false; // a link is edited (else one is inserted)
    std::u16string Target; // the address and "#location"
    std::u16string Tip;
    std::u16string Text; // the text to display
    bool TextEditable = true; // false: the selection is not plain text of one paragraph
    bool RelativePaths = false; // "Suggest relative file paths": a picked file is named from DocFolder
    std::filesystem::path DocFolder; // the document's folder; empty for a document never saved
};

// The user's answer: the instruction (and, when the text was editable, the text to display), or
// Deactivate for an edited link.
struct THyperlinkAnswer {
    bool Deactivate = false;
    std::u16string Instruction;
    std::u16string Text;
    bool RelativePaths = false; // the dialog's "Suggest relative file paths", kept with the options
};

class IHyperlinkDialog {
public:
    virtual ~IHyperlinkDialog() = default;
    // `doc` is the target document, for its bookmarks; nullopt on Cancel.
    virtual std::optional<THyperlinkAnswer> Hyperlink(TDoc& doc, const THyperlinkRecord& record) = 0;
};

// The record of command `id` for the document; `link` gets the link to edit (null: insert one).
THyperlinkRecord HyperlinkRecordAt(TDoc& doc, int id, TField*& link);
// Makes the answer's change: the edited link's instruction or its deactivation, else a new link; the
// answer's relative-paths choice becomes the program's option.
void ApplyHyperlinkAnswer(
    TDoc& doc, TField* link, const THyperlinkRecord& record, const THyperlinkAnswer& answer);

// The dialog must outlive the manager's handlers.
void RegisterHyperlinkHandlers(TCommandManager& commands, IHyperlinkDialog& dialog);

} // namespace vel
