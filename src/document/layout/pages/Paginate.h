// Pagination: building the document's pages lazily up to a requested index, band by band and column
// by column, with headers and footers, footnotes and endnotes, balanced columns before continuous
// section breaks, odd and even section starts, and the fast path that keeps the pages after an edit
// of one paragraph whose line heights did not change.
#pragma once

#include <cstdint>
#include <functional>

namespace vel {

class TDoc;
class TField;
class TPage;
class TLine;
struct TTextRange;

void Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage);
void PaginateToEnd(TDoc& doc);
// Lays the whole document out from its first page, handing each page to `pageDone` as soon as it is
// final (the pages after it never change it), so that a caller can paint it and drop its content
// while the rest is laid out. The page before the one handed over is what the next page continues
// from: a caller keeps the last page that holds main text.
void PaginateEachPage(TDoc& doc, const std::function<void(TPage&)>& pageDone);
// Every paragraph's lines go back to the free list; the paragraphs become unformatted.
void DropAllLines(TDoc& doc);
// Drops the pages and every line (the document is going away).
void FreeLayout(TDoc& doc);
// After an edit: reformats one paragraph and keeps the page layout when its line heights did not
// change; returns true when the placement was kept.
bool ReflowPar(TDoc& doc, int32_t par);

bool IsParPlaced(TDoc& doc, int32_t par);
bool IsMainTextDone(TDoc& doc);
// The last main-story line placed on any page, or null.
TLine* FindLastBodyLine(TDoc& doc);
// Lays the header or footer mark's content into its area on the page again.
void RelayoutHeaderFooter(TPage& page, TField* mark);
// The page's left and right margins; they swap on pages with an odd index when margins are mirrored.
void GetPageMargins(const TPage& page, int32_t& left, int32_t& right);
// The page on which the paragraph's first placed line lies, or -1.
int32_t PageOfPar(TDoc& doc, int32_t par);

} // namespace vel
