// The clip bank: a document of the user's, shown as "Doziza Vode" and kept as "Doziza Vode.rtf" in the
// user data folder, to which selections are appended and whose whole content can be pasted back. It
// is never listed among the open documents; its edits are undoable like any document's.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace vel {

class IClipOffer;
class TDoc;

class TClipBank {
public:
    // The bank from its file when there is one, else empty.
    explicit TClipBank(std::filesystem::path file);
    ~TClipBank();
    TClipBank(const TClipBank&) = delete;
    TClipBank& operator=(const TClipBank&) = delete;

    TDoc& Doc() const { return *doc_; }
    const std::filesystem::path& FileName() const { return file_; }
    // Only the closing paragraph mark.
    bool IsEmpty() const;
    // Not empty, or holding shapes.
    bool HasContent() const;

    // Appends a copy of the document's selection at the bank's caret as one undoable paste; several
    // ranges are separated by paragraph marks. False when nothing was selected or the paste failed.
    bool AddSelection(TDoc& source);
    // Pastes the bank's whole content into the document as one undoable paste. False when the bank is
    // empty or its content could not be written.
    bool PasteInto(TDoc& target);
    // Collecting: pastes what was put on the clipboard at the bank's caret, on a paragraph of its own
    // unless the bank is empty or something in it is selected; as plain text when `plainText`. When
    // the caret is not at the end the user chooses: append at the end, insert at the caret, or
    // collect nothing. Paragraph and paste undo together. False when nothing was collected.
    bool Collect(IClipOffer& offer, bool plainText);
    // Deletes the bank's content as one undoable edit.
    void Clear();
    // Writes the bank to its file when it changed (at exit). False when the save failed.
    bool SaveIfModified();
    // Writes the bank to its file (the Save command in the bank's window). False when it failed;
    // the file on disk is then the one before.
    bool Save();

    // The bank's window is shown in the document area (set and cleared by the document dispatcher).
    bool windowShown = false;

private:
    std::filesystem::path file_;
    std::unique_ptr<TDoc> doc_;
};

// "Doziza Vode.rtf" in the user data folder.
std::filesystem::path GetClipBankFileName();
// The bank's name as the user sees it (its window's caption), in the language of the program's texts.
std::u16string ClipBankDisplayName();

} // namespace vel
