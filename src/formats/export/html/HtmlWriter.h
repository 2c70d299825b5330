// The HTML writer: the writer the save method runs when the web-page flag is set. It writes one page
// in UTF-8 with inline CSS: a head with the page's title, author and keywords and one style rule for
// the most common paragraph and character format, then the main text, the footnotes and the endnotes.
// Save As Web Page (SaveAsWebPage.h) names the pictures first and sets the page state below; the
// clipboard's "HTML Format" is the same page in clipboard mode.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vel {

class TDocSaveState;

// What one web-page save writes besides the text, set around the save by SaveAsWebPage.
struct THtmlWebPage {
    bool Prepared = false; // SaveAsWebPage set this state up (else the save method does)
    bool ClipboardMode = false;
    int32_t Background = kUnset32; // page colour; unset = none
    std::filesystem::path BackgroundPicture; // empty = none
    // The pictures' folder relative to the page ("Report_files/"), empty when they lie beside it.
    std::string PicturesFolder;
    // Where the files of the pictures' folder are written while the page is saved (a hidden folder
    // beside it, swapped in once the page is written); empty = the pictures' folder itself.
    std::filesystem::path PicturesStaging;
    // Picture file names relative to the page, in the order they were given; entry 0 is the
    // background picture's when there is one.
    std::vector<std::string> PictureNames;
    std::map<TShapeHandle, size_t> PictureIndex; // a picture's name in PictureNames
    int32_t NameCounter = 1;
};

// The state of the web-page save in progress.
THtmlWebPage& HtmlWebPage();
void ResetHtmlWebPage();
// The file a picture named `relative` to the page is written to: in the staging folder while the
// page's pictures are written there, else beside the page in `pageFolder`.
std::filesystem::path HtmlPictureFile(const std::filesystem::path& pageFolder, const std::string& relative);

// Writes the document as an HTML page through the save state; 0 on success, 2 when stopped by an
// exception.
int WriteHtmlDocument(TDocSaveState& state);

// Text for element content as UTF-8: "&", "<" and ">" escaped, every blank of a run of blanks but the
// last one a no-break space.
std::string EscapeHtmlText(std::u16string_view text);
// Twips as CSS points: twips / 20 with up to five significant digits and "pt"; 0 is "0".
std::string TwipsToCssPt(int32_t twips);
// An address as an attribute value of a link or picture: percent-encoded, backslashes as slashes.
std::string UrlForHtml(std::u16string_view address);

} // namespace vel
