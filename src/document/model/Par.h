// TPar: a paragraph, holding its text with its formatting and objects embedded as code entries, its
// paragraph format, and the tables derived from the content by Analyze.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"
#include "document/model/LineList.h"
#include "document/model/ParContent.h"
#include "document/model/ParDocument.h"
#include "document/model/ParFormat.h"
#include "platform/Memory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TAutoListPar;
class TLine; // the layout's line record

// TPar.Flags bits.
enum TParFlag : uint16_t {
    pfFormatted = 1 << 0, // formatted into lines (layout)
    pfAnalyzed = 1 << 1, // the derived flags and tables below are current
    pfGenerated = 1 << 2, // a generated paragraph (list label, line number)
    pfHasSymbols = 1 << 3, // text in a symbol font or inside a SYMBOL field
    pfHasBreaks = 1 << 4, // a page, column or section break
    pfWordListCurrent = 1 << 5,
    pfAdjustAtMarks = 1 << 6, // hyperlink, SYMBOL field, note mark or drop cap: formats adjust there
    pfHasVertOffset = 1 << 7, // some character has a non-zero vertical offset
    pfHasInlineShapes = 1 << 8, // an inline shape that is not a horizontal rule
    pfHasShapeAnchors = 1 << 9,
    pfWrapsAround = 1 << 10, // layout wraps around floating objects
    pfHasHorizontalRule = 1 << 11,
    pfHasMarkers = 1 << 12,
    pfHasDropCap = 1 << 13,
};

// The flags Analyze derives; the others survive it.
inline constexpr uint16_t kAnalyzedFlags = pfHasSymbols | pfHasBreaks | pfAdjustAtMarks | pfHasVertOffset
    | pfHasInlineShapes | pfHasShapeAnchors | pfHasHorizontalRule | pfHasMarkers | pfHasDropCap;

// Data other subsystems keep in a paragraph (its word list, the spellchecker's working data and the
// array form of its misspellings). The paragraph owns it and frees it through this base.
class TParExtension {
public:
    virtual ~TParExtension() = default;
};

// The members few paragraphs need, behind one pointer that stays null until one of them is written:
// a long document holds a million plain paragraphs, and each would otherwise carry all of them.
struct TParExtras {
    std::unique_ptr<TParExtension> WordList;
    // Floating shapes anchored in the paragraph, rebuilt by Analyze.
    std::vector<THandle> ShapeAnchors;
    // Fallback fonts, kept by Analyze only when some character needs a font other than its format's:
    // entry 0 holds the capacity, entry k + 1 the font that draws position k. Empty otherwise.
    std::vector<THandle> CharFonts;
    // The generated list-label paragraph (owned).
    std::unique_ptr<TAutoListPar> Label;
    int32_t MergeStartPar = -1;
    int32_t ListStartValue = 0;
    // Spelling state.
    int32_t SpellGeneration = 0;
    int32_t SpellFrom = 0;
    int32_t SpellTo = 0;
    uint32_t Misspellings = 0;
    uint32_t MisspellingData = 0;
    // The array form of the misspellings lives here rather than behind a pointer in MisspellingData,
    // which is 32 bits wide.
    std::unique_ptr<TParExtension> MisspellingArray;
    std::unique_ptr<TParExtension> SpellData;

    TParExtras();
    ~TParExtras();
};

class TPar {
public:
    explicit TPar(IParDocument* doc);
    ~TPar();
    TPar(const TPar&) = delete;
    TPar& operator=(const TPar&) = delete;

    IParDocument* Doc;
    int32_t CharCount = 0;
    uint16_t Flags = 0;
    uint8_t FlowState = 0;
    uint8_t ListLevelUsed = 0;
    // Laid-out lines in order, owned (destroyed through the layout's destroyer); empty until the
    // paragraph is first formatted. Also keeps the zoom their cached widths were measured at.
    TLineList Lines;
    int32_t Index = -1; // a hint, see GetIndex
    int16_t SpaceBefore = 0;
    int16_t SpaceAfter = 0;
    TParFormat Format {};
    TMemory Content;

    // The rarely used members: the defaults when the paragraph has none of its own.
    const TParExtras& Extras() const { return extras_ ? *extras_ : NoExtras(); }
    // The rarely used members for writing, created on first use.
    TParExtras& MutableExtras();
    bool HasExtras() const { return extras_ != nullptr; }

    // The font that draws position k: its fallback font, or kNilHandle when the format's font draws it.
    THandle CharFont(int32_t k) const
    {
        if (!extras_)
            return kNilHandle;
        const std::vector<THandle>& fonts = extras_->CharFonts;
        return k >= 0 && size_t(k) + 1 < fonts.size() ? fonts[size_t(k) + 1] : kNilHandle;
    }

    // The generated list-label paragraph of an ordinary paragraph (owned), or, for a generated
    // paragraph, the paragraph it belongs to.
    TPar* LabelPar() const;
    // Gives the paragraph its label paragraph (null removes it).
    void SetLabelPar(std::unique_ptr<TAutoListPar> label);
    bool HasListLabel() const { return !(Flags & pfGenerated) && extras_ && extras_->Label; }

    // The index in the document's paragraph list; -1 when the paragraph is not in it.
    int32_t GetIndex() const;
    int32_t StyleIndex() const { return Format.Get(ppStyle); }
    // The document's style the paragraph format names; nil without a document or for an index the
    // style list does not hold.
    const TStyle* GetStyle() const { return Doc ? Doc->StyleAt(StyleIndex()) : nullptr; }

    // Appends a code entry; character entries add a position.
    void AppendCode(uint8_t code, uint32_t value);
    // Appends text units and counts them (the caller keeps control characters out).
    void AppendText(std::u16string_view text);
    // Marks the content changed: the derived flags and tables are stale.
    void ContentChanged() { Flags &= uint16_t(~pfAnalyzed); }
    // Counts the positions of the content again (after the buffer was changed directly).
    void RecountChars();

    // Normalises the content and derives the flags, shape anchors and fallback fonts; returns at once
    // when they are current.
    void Analyze();

    // The positions as characters followed by a 0, from the program-wide buffer stack; give it back
    // with ReleaseParText (TParText does it).
    const char16_t* GetText() const;
    // The character at position n; 0 at or past the end.
    char16_t GetChar(int32_t n) const;
    // The character of the last position; 0 for empty content.
    char16_t GetLastChar() const;
    // Byte offset of the item of position n (entries before it skipped); n clamped to the positions.
    size_t CharByteOffset(int32_t n) const;
    size_t CharEndByteOffset(int32_t n) const;
    // The format of the character at position n: the program's default overlaid with every attribute
    // entry before that character.
    TCharFormat CharFormatAt(int32_t n) const;

    // The section of a code-24 entry ending the content (markers after it skipped), else kNilHandle.
    THandle GetSectionBreak() const;
    // True when n is 0 or every position before n is a page or column break.
    bool OnlyBreaksBefore(int32_t n) const;
    bool HasBreakChar(bool includeSectionBreak) const;
    bool HasAutoNoteNumber() const;
    // The positions of text units drawn in a symbol font or inside a SYMBOL field; empty when the
    // paragraph has none.
    std::vector<int32_t> GetSymbolCharOffsets() const;
    bool HasNumberedListLabel() const;
    std::u16string GetListNumberText() const;

private:
    bool IsCached() const;
    static const TParExtras& NoExtras();

    std::unique_ptr<TParExtras> extras_;
};

// A generated paragraph showing a list label (or, transiently, a line number) for its paragraph.
class TAutoListPar : public TPar {
public:
    // Copies the paragraph's format with the alignment set to left.
    explicit TAutoListPar(TPar& owner);

    int32_t LabelShift = 0; // horizontal shift of a centred or right-aligned label, twips
    int32_t BulletSize = 0; // scale of a picture bullet
    uint8_t LabelAlign = 0; // 0 left, 1 centred, 2 right
    TPar* Owner = nullptr; // the paragraph the label belongs to
};

// The paragraph as a generated label paragraph; null for an ordinary one.
inline TAutoListPar* AsLabelPar(TPar& par)
{
    return (par.Flags & pfGenerated) ? static_cast<TAutoListPar*>(&par) : nullptr;
}
inline const TAutoListPar* AsLabelPar(const TPar& par)
{
    return (par.Flags & pfGenerated) ? static_cast<const TAutoListPar*>(&par) : nullptr;
}

// Gives back the buffer of the latest GetText.
void ReleaseParText();

// A GetText buffer released on destruction.
class TParText {
public:
    explicit TParText(const TPar& par)
        : text_(par.GetText())
    {
    }
    ~TParText() { ReleaseParText(); }
    TParText(const TParText&) = delete;
    TParText& operator=(const TParText&) = delete;
    const char16_t* Data() const { return text_; }
    char16_t operator[](size_t i) const { return text_[i]; }

private:
    const char16_t* text_;
};

// Makes the paragraph the cached one: its text stays built until ClearParTextCache, and GetText and
// GetChar read it from there. Its content must not change inside the bracket.
void CacheParText(const TPar& par);
void ClearParTextCache();
// The depth of the buffer stack (for tests).
int32_t ParTextDepth();

} // namespace vel
