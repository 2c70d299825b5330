// The page-arrangement steps of an export, kept apart from the zoom routines because the headers of
// the page view and of the zoom each declare the zoom modes.
#pragma once

namespace vel {

class TDoc;

// Gives the pages their pixel geometry at the document's current zoom (arranged in the window's rows
// when the document has a window).
void ArrangeExportPages(TDoc& doc);
// Shows or hides the white space between pages; answers the former setting.
bool SetWhiteSpaceShown(bool shown);

} // namespace vel
