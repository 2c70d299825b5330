// A document measured with the fixed-metrics test face: at 12 points every character is 128 layout
// units (120 twips) wide except the narrow ones (space, hyphen, "i", full stop: 64 units, 60 twips),
// and a line of text is 240 twips high.
#pragma once

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/Par.h"
#include "platform/graphics/FixedMetricsFace.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel::test {

class LayoutTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Formats the paragraph at the width and answers the character count of each line.
    std::vector<int32_t> Breaks(TPar& par, int32_t width);

    std::unique_ptr<TDoc> doc;
    TRegFont* face = nullptr;
    // Writes paragraphs of 12-point text; the tests replace the document's first paragraph.
    std::optional<TDocBuilder> build;
};

} // namespace vel::test
