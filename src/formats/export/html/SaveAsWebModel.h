// What the Save As Web Page dialog edits: the page's title, keywords and author (kept with the
// document), whether pictures go to a folder of their own, and the page's background colour or
// picture (kept in the settings). The dialog shows the model; the model checks, saves the page, and
// puts everything back when the user cancels.
#pragma once

#include "services/settings/SettingsRecords.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vel {

class TDoc;

class TSaveAsWebModel {
public:
    // Takes copies of the options and of the document's web-page information; a title that was never
    // set comes from the document's properties, or from the first line of its text.
    TSaveAsWebModel(TDoc& doc, const TSaveAsWebOptions& options);

    TDoc& Doc() { return doc_; }
    std::u16string Title, Keywords, Author;
    TSaveAsWebOptions Options;

    bool HasBackgroundColor() const;
    bool HasPicture() const { return !Options.bkImg.empty(); }
    // The picture box's text: the path, or "(None)".
    std::string PictureText() const;

    // The message that keeps the dialog open (a background picture that does not exist), or nothing:
    // then the texts become the document's web-page information.
    std::optional<std::string> Validate();
    // Writes the page with its pictures; the save method's result (0 saved).
    int Save(const std::filesystem::path& file);
    // Writes the page into a fresh temporary folder (the previous preview's folder goes) under the
    // file's name and returns its path, empty when it could not be written.
    std::filesystem::path SavePreview(const std::filesystem::path& file);
    // The user cancelled: the document's web-page information is what it was.
    void Cancel();

private:
    TDoc& doc_;
    std::u16string keptTitle_, keptKeywords_, keptAuthor_;
};

// The name the save dialog proposes for a document's page: its file's name with ".htm".
std::filesystem::path ProposedWebPageName(const TDoc& doc);

} // namespace vel
