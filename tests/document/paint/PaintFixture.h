// Documents for the painter tests, measured and drawn with the fixed-metrics test face: at 12 points
// a character is 8 pixels wide (space, hyphen, "i" and full stop 4), so positions are easy to
// predict. The page is 6000 x 3840 twips with margins of 600 at the sides and 720 at the top.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "platform/graphics/RecordingCanvas.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel::test {

class PaintTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Layout();
    // Paints page 0 on a recording canvas (drawing calls only) and answers its lines.
    std::vector<std::string> PaintPage(int32_t page = 0);
    // The recorded lines that start with a prefix.
    // A colour as the recording canvas writes it.
    static std::string Colour(TColor c) { return TRecordingCanvas::ColorText(c); }
    static std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix);

    std::unique_ptr<TDoc> doc;
    // Writes paragraphs of 12-point text, the first main-story one into the document's first paragraph;
    // runs in other formats go in through build->Open, Run and End before Layout().
    std::optional<TDocBuilder> build;
};

} // namespace vel::test
