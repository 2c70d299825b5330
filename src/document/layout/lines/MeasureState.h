// The program-wide measuring state of line building: the document and paragraph being formatted, the
// current character format (size and kerning in layout units), the measuring font's metrics, the
// paragraph's effective tab stops, and the conversions between twips and layout units that the
// current pass uses. Formatting does not nest, so one state serves every call.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;
class TPar;

// The user's options that line building follows.
struct TLayoutOptions {
    bool JustifyLineBreakLines = false; // stretch lines that end in a line break
    bool StretchNoBreakSpaces = false; // no-break spaces stretch in justified lines
    int32_t LineBreakMarkWidth = 200; // twips
    char16_t DecimalChar = u'.';
};
TLayoutOptions& LayoutOptions();

// What layout asks of an inline object (a picture or shape of code 27), in twips.
struct TInlineObjectInfo {
    int32_t Width = 0;
    int32_t Height = 0;
    bool IsRule = false; // a horizontal rule: sized to the line
    bool PageSized = false; // sized relative to the page
    int32_t RuleWidthPermille = 0; // rule property 915
    int32_t RuleWidth = 0; // rule property 918
    int32_t RuleHeight = 0; // rule property 917
    int32_t RuleAlignment = 0; // rule property 916
};

// The hyphenation service of the proofing subsystem, as line breaking uses it: an engine service
// (services/EngineServices.h).
class IHyphenator {
public:
    virtual ~IHyphenator() = default;
    // Whether the language has patterns or exceptions.
    virtual bool HasData(int32_t language) = 0;
    // The hyphenation points of a word: for each, the number of letters before it.
    virtual std::vector<int32_t> Hyphenate(std::u16string_view word, int32_t language) = 0;
};

// No hyphenation patterns for any language: lines break at spaces and hyphens only.
class TNoHyphenation final : public IHyphenator {
public:
    bool HasData(int32_t) override { return false; }
    std::vector<int32_t> Hyphenate(std::u16string_view, int32_t) override { return {}; }
};

struct TMeasureState {
    TDoc* Doc = nullptr;
    TPar* Par = nullptr;
    TCharFormat Cur {};
    int32_t FontAscent = 0;
    int32_t FontDescent = 0;
    bool FontDirty = true;
    // The paragraph's effective tab stops and its own explicit ones (packed stops).
    std::vector<uint32_t> Tabs;
    std::vector<uint32_t> OwnTabs;

    // Twips to layout units and back, in the current pass.
    int32_t ToLayout(int32_t twips) const;
    int32_t ToTwips(int32_t layout) const;
    bool MeasuringPass() const;
    // Selects the measuring font of Cur when it changed; `smallCapsReduced` asks for the smaller
    // font of small capitals.
    void SelectFont(bool smallCapsReduced = false);
    int32_t CharWidth(char32_t c);
    // A size in half-points scaled to layout units.
    int32_t ScaleSize(int32_t halfPoints) const;
    // Converts the size slot (and the kerning slot when positive) of a twips-based format.
    void ScaleSizes(TCharFormat& format) const;
};

TMeasureState& Measure();

// Tab alignments as line breaking resolves them.
enum : uint8_t { kTabLeft = 0, kTabCenter = 1, kTabRight = 2, kTabDecimal = 3, kTabBar = 4 };
struct TResolvedTab {
    int32_t Position = 0; // twips; 0xFFFFFF when no stop follows
    uint8_t Alignment = 0;
    uint8_t Leader = 0;
};
// The stop a tab at `xTwips` goes to: the next stop of the effective table (bar tabs ignored). On the
// first line of a paragraph with a hanging first line, a tab left of the left indent goes to the left
// indent unless the paragraph sets a stop of its own up to there.
TResolvedTab ResolveTab(
    const TMeasureState& m, int32_t xTwips, bool firstLine, int32_t leftIndent, int32_t firstIndent);
// Loads the paragraph's effective and explicit tab stops into the state.
void LoadParTabs(TMeasureState& m, const TPar& par, int32_t defaultTabWidth);

// Starts formatting a paragraph: the document, the current format (sizes in half-points as stored),
// the effective tab stops and the measuring font.
void BeginParMeasuring(TDoc& doc, TPar& par, const TCharFormat& start);

// Twips <-> layout units outside a formatting pass (the plain layout scale at the screen resolution).
int32_t TwipsToLayoutUnits(int32_t twips);
// Twips to layout units with the document's current pass (at its zoom while mode flag 171 is set).
int32_t DocTwipsToLayout(const TDoc* doc, int32_t twips);
// Layout units of a document's lines to twips (at its zoom while it is laid out at its zoom).
int32_t DocLayoutToTwips(const TDoc* doc, int32_t layout);
int32_t LayoutUnitsToTwips(int32_t layout);

} // namespace vel
