// Documents for the page layout tests, measured with the fixed-metrics test face: at 12 points a
// character is 120 twips wide (space, hyphen, "i" and full stop 60 twips) and a line is 240 twips
// high. The page is small so that a few lines fill it: 6000 x 3840 twips with margins of 600 at the
// sides and 720 at the top and bottom, leaving ten lines of 40 characters.
#pragma once

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/model/Par.h"
#include "support/EngineFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace vel::test {

class PageTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a paragraph of the story holding the text (in the main story the document's first,
    // empty paragraph is used first). "\f" stands for a page break, "\v" for a column break.
    TPar& Add(const std::u16string& text, int story = stMain);
    // `lines` lines of text: each a word of `width` characters ending in a space, so each fills a line.
    TPar& AddLines(int lines);
    // Ends the paragraph just added with a section break to a new section of the given break kind;
    // returns the new section.
    TSection* BreakSection(uint8_t kind, int32_t columns = 1);
    void SetPage(TSection& section, int32_t width, int32_t height, int32_t margin, int32_t topMargin);
    TSection& FirstSection() { return *doc->Sections.front(); }
    // A floating shape anchored at the start of the paragraph (its anchor marks go in front of the
    // text), placed at `pageRect` (page twips).
    TShape& AnchorShape(TPar& par, const TRect& pageRect, int32_t wrapKind);
    // Paginates to the end.
    void Layout();
    TPage* Page(int32_t i) const { return PageAt(*doc, i); }
    int32_t Pages() const { return PageCount(*doc); }
    // The page index of a paragraph's line, -1 when not placed.
    int32_t PageOfLine(int32_t par, int32_t line) const;
    // The line's top in twips relative to its page.
    int32_t PageTopOfLine(int32_t par, int32_t line) const;

    std::unique_ptr<TDoc> doc;
    bool firstUsed = false;
};

} // namespace vel::test
