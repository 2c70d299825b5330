// Documents for the page layout tests, measured with the fixed-metrics test face: at 12 points a
// character is 120 twips wide (space, hyphen, "i" and full stop 60 twips) and a line is 240 twips
// high. The page is small so that a few lines fill it: 6000 x 3840 twips with margins of 600 at the
// sides and 720 at the top and bottom, leaving ten lines of 40 characters (build->Lines fills them).
#pragma once

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/model/Par.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel::test {

class PageTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void SetPage(TSection& section, int32_t width, int32_t height, int32_t margin, int32_t topMargin);
    TSection& FirstSection() { return *doc->Sections.front(); }
    // Paginates to the end.
    void Layout();
    TPage* Page(int32_t i) const { return PageAt(*doc, i); }
    int32_t Pages() const { return PageCount(*doc); }
    // The page index of a paragraph's line, -1 when not placed.
    int32_t PageOfLine(int32_t par, int32_t line) const;
    // The line's top in twips relative to its page.
    int32_t PageTopOfLine(int32_t par, int32_t line) const;

    std::unique_ptr<TDoc> doc;
    // Writes paragraphs of 12-point text, the first main-story one into the document's first paragraph.
    std::optional<TDocBuilder> build;
};

} // namespace vel::test
