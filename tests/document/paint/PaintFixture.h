// Documents for the painter tests, measured and drawn with the fixed-metrics test face: at 12 points
// a character is 8 pixels wide (space, hyphen, "i" and full stop 4), so positions are easy to
// predict. The page is 6000 x 3840 twips with margins of 600 at the sides and 720 at the top.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "platform/graphics/RecordingCanvas.h"
#include "support/EngineFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace vel::test {

class PaintTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A paragraph of 12-point text; "\t" stands for a tab, "_" for an optional hyphen; codes of the
    // format may be placed by the caller through the returned paragraph before Layout().
    TPar& Add(const std::u16string& text, int story = stMain);
    // Appends text in a format slot's value, then sets the slot back.
    static void AddRun(TPar& par, int slot, int32_t value, const std::u16string& text, int32_t reset);
    static void End(TPar& par);
    void Layout();
    // Paints page 0 on a recording canvas (drawing calls only) and answers its lines.
    std::vector<std::string> PaintPage(int32_t page = 0);
    // The recorded lines that start with a prefix.
    // A colour as the recording canvas writes it.
    static std::string Colour(TColor c) { return TRecordingCanvas::ColorText(c); }
    static std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix);

    std::unique_ptr<TDoc> doc;
    bool firstUsed = false;
};

} // namespace vel::test
