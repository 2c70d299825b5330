// Save As Web Page: the document written as an HTML page with its pictures, the way the command of
// that name and the clipboard's "HTML Format" make it. The dialog that confirms the name, the page's
// title, keywords and author and the background lives in the program's windows; this is the work it
// starts.
#pragma once

#include <filesystem>

namespace vel {

class TDoc;
struct TSaveAsWebOptions;

// Writes the page `file` (in clipboard mode "clip.htm" in the program's clipboard folder, whatever
// `file` says) with the options of the settings: pictures in a separate folder "<name>_files" beside
// the page (emptied first), a background colour or picture (never in clipboard mode). Notes are
// numbered continuously on the page; the document's own numbering rules come back afterwards, as does
// the state of collapsed headings. A document whose web-page title was never set takes its title,
// keywords and author from its properties (a missing title from the first line of its text). Returns
// the save method's result (0 saved); `written` receives the page's path.
int SaveAsWebPage(TDoc& doc, const std::filesystem::path& file, bool clipboardMode,
    std::filesystem::path* written = nullptr);
int SaveAsWebPage(TDoc& doc, const std::filesystem::path& file, bool clipboardMode,
    const TSaveAsWebOptions& options, std::filesystem::path* written = nullptr);

// A page title that was never set comes from the document's properties (with its keywords and author),
// a missing one from the first line of its text.
void ProposeWebPageInfo(TDoc& doc);

// The pictures' folder of a page ("Report_files/" for "Report.htm").
std::string PicturesFolderName(const std::filesystem::path& page);

} // namespace vel
