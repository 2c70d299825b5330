// The body walker of the DOCX reader: block and inline elements, paragraphs with their formats and
// sections, runs with their text, breaks, symbols and character formats. Elements it does not know
// are transparent: their children are read in order, so content controls, smart tags and inserted
// revisions pass their content through (deleted text, and text moved away from where it was, stands in
// elements of its own and is not read: the moved text is read where it was moved to).
#include "containers/ooxml/OoxmlNames.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace vel {

namespace {

constexpr int kToggleSlots[] = { csBold, csItalic, csStrike, csDoubleStrike, csSmallCaps, csAllCaps, csShadow,
    csOutline, csEmboss, csEngrave };
constexpr uint8_t kPageField = 33;

bool IsToggleSlot(int slot)
{
    return std::find(std::begin(kToggleSlots), std::end(kToggleSlots), slot) != std::end(kToggleSlots);
}

} // namespace

bool TDocxReader::InMainPart() const
{
    return currentPart_ == &main_;
}

// Page and column breaks stay breaks only in the main text: in notes, headers, footers, text boxes,
// tables and text pasted into another story they become line breaks.
bool TDocxReader::BreaksAllowed() const
{
    return InMainPart() && !state_.ReadingStory && !InTable() && !doc_.Flag(TModeFlag::PasteIntoOtherStory)
        && !doc_.Flag(TModeFlag::PasteIntoTable);
}

TPar* TDocxReader::StartParagraph()
{
    return LoadStartParagraph(state_);
}

void TDocxReader::ReadChildren(const TXML* parent)
{
    const TXML* outer = readingChildrenOf_;
    readingChildrenOf_ = parent;
    for (const TXML* child : parent->Children()) {
        if (stopped_)
            break;
        ReadBodyElement(child);
    }
    if (joined_.Pending && joined_.Parent == parent)
        EndJoinedParagraph();
    readingChildrenOf_ = outer;
}

void TDocxReader::EndJoinedParagraph()
{
    joined_ = {};
    AppendSpecial(scParEnd);
    StartParagraph();
}

void TDocxReader::ReadBodyElement(const TXML* node)
{
    if (!Visit())
        return;
    switch (LookupWmlElement(node->name)) {
    case wP:
        ReadParagraph(node);
        return;
    case wR:
        ReadRun(node);
        return;
    case wTbl:
        ReadTable(node);
        return;
    case wTr:
        if (ModelTableOpen() && !table_.Row)
            ReadRow(node);
        else
            ReadChildren(node);
        return;
    case wTc:
        if (ModelTableOpen() && table_.Row)
            ReadCell(node);
        else
            ReadFlattenedCell(node);
        return;
    case wFldSimple:
        ReadSimpleField(node);
        return;
    case wHyperlink:
        ReadHyperlink(node);
        return;
    case wBookmarkStart:
        ReadBookmarkStart(node);
        return;
    case wBookmarkEnd:
        ReadBookmarkEnd(node);
        return;
    case wDrawing:
        ReadDrawing(node);
        return;
    case wPict:
    case wObject:
        ReadVmlObject(node);
        return;
    // Properties are read by the elements they belong to.
    case wPPr:
    case wRPr:
    case wSectPr:
    case wTrPr:
    case wTabs:
        return;
    default:
        break;
    }
    const std::string& name = node->name;
    if (name == "mc:AlternateContent")
        ReadAlternateContent(node);
    else if (name == "w:tblPr" || name == "w:tblGrid" || name == "w:tcPr" || name == "w:tblPrEx"
        || name == "w:sdtPr" || name == "w:sdtEndPr" || name == "w:del" || name == "w:moveFrom")
        return;
    else if (name != "w:rt") // ruby text stands above its base, which is the text
        ReadChildren(node);
}

namespace {

// Whether an element holds one of the named elements (at any depth below it).
bool HoldsAnyOf(const TXML* node, std::initializer_list<std::string_view> names, int depth)
{
    constexpr int kMaxDepth = 64;
    if (depth > kMaxDepth)
        return false;
    for (const TXML* child : node->Children()) {
        for (const std::string_view name : names)
            if (child->name == name)
                return true;
        if (HoldsAnyOf(child, names, depth + 1))
            return true;
    }
    return false;
}

} // namespace

// Text boxes stand in the fallback of alternate content (single VML shapes or the shapes of a VML
// group); otherwise only one of the alternatives is read, the first choice, so that a picture
// written twice (as a drawing and as its VML fallback) appears once.
// An object the program does not draw (a chart, a diagram, a drawing canvas of shapes) gives way to
// the picture of it written as the fallback.
void TDocxReader::ReadAlternateContent(const TXML* node)
{
    const TXML* fallback = node->FindChild("mc:Fallback");
    if (ReadTextBoxesIn(fallback->FindChild("w:pict")))
        return;
    const TXML* choice = node->FindChild("mc:Choice");
    if (!choice->Exists()
        || (!HoldsAnyOf(choice, { "w:t", "pic:pic", "w:txbxContent", "v:imagedata", "m:oMath" }, 0)
            && HoldsAnyOf(fallback, { "pic:pic", "v:imagedata" }, 0)))
        choice = fallback;
    ReadChildren(choice);
}

void TDocxReader::ReadParagraph(const TXML* p)
{
    // A paragraph inside a paragraph (without a story of its own) is left out with its content.
    if (par_.InParagraph)
        return;
    const TXML* container = readingChildrenOf_;
    // A paragraph after a deleted paragraph mark goes on in the model paragraph of that mark.
    const bool joins = joined_.Pending;
    joined_ = {};
    TPar& par = *state_.CurPar;
    // A paragraph that follows a drop cap continues the model paragraph the drop cap stands in.
    const bool continuesDropCap = par.CharCount > 0;
    const int32_t keptBreak = continuesDropCap ? par.Format.Get(ppPageBreakBefore) : kUnset32;
    const std::string savedCnf = cnf_;

    TParFormat& f = par.Format;
    ClearParFormat(f);
    par_.DropCap = {};
    par_.FrameAlign = -1;
    const TXML* pPr = p->FindChild("w:pPr");
    readingParProps_ = true;
    ReadParagraphProperties(pPr, f, true, TDocxPropMode::Direct);
    readingParProps_ = false;
    if (f.IsUnset(ppStyle))
        f.Set(ppStyle, defaultParagraphStyle_);
    const TStyle* style = doc_.Styles ? doc_.Styles->At(f.Get(ppStyle)) : nullptr;
    if (style) {
        MergeParFormatWithTabs(f, style->ParFormat);
        if (const TParFormat* level = ListLevelFormat(f))
            MergeParFormatWithTabs(f, *level);
    }
    if (ModelTableOpen()) {
        AddCnfStyle(pPr->FindChild("w:cnfStyle"));
        // The most specific table-style format first: paragraph properties only fill what is unset.
        const auto& formats = SelectedTableStyleFormats();
        for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
            TParFormat fromStyle = UnsetParFormat();
            ReadParagraphProperties((*it)->FindChild("w:pPr"), fromStyle, false, TDocxPropMode::Direct);
            MergeParFormatWithTabs(f, fromStyle);
        }
    }
    MergeParFormatWithTabs(f, defaultPar_);
    FillUnsetParProps(f, state_.DefaultPar);
    if (par_.FrameAlign > 0 && f.Get(ppAlignment) == 0)
        f.Set(ppAlignment, par_.FrameAlign);
    ShareListCount(f);
    RemoveClearTabs(f);
    if (keptBreak != kUnset32)
        f.Set(ppPageBreakBefore, keptBreak);

    par_.Base = style ? style->CharFormat : UnsetCharFormat();
    FillUnsetCharProps(par_.Base, defaultRun_);
    FillUnsetCharProps(par_.Base, state_.DefaultChar);
    // A new model paragraph codes its formats from the program's defaults; a drop cap's paragraph
    // goes on from what it coded last.
    if (!continuesDropCap && !joins)
        par_.Emitted = state_.DefaultChar;
    par_.Run = par_.Base;
    ApplyRunFormat();

    par_.InParagraph = true;
    par_.ParProps = pPr;
    ReadChildren(p);
    par_.InParagraph = false;

    if (par_.DropCap.Kind != 0 && state_.CurPar->CharCount > 0 && !InTable() && !inNote_ && !inHeaderFooter_
        && !doc_.Flag(TModeFlag::PasteIntoOtherStory) && !doc_.Flag(TModeFlag::PasteIntoTable)) {
        MakeDropCap();
        cnf_ = savedCnf;
        return;
    }

    // The paragraph mark's own formatting.
    ResetRunFormat();
    ReadRunProperties(pPr->FindChild("w:rPr"), par_.Run, TDocxPropMode::Direct);
    ApplyRunFormat();
    ClosePendingNoteMark();

    const TXML* sectPr = pPr->FindChild("w:sectPr");
    // A deleted paragraph mark, or one moved away, goes with the deleted text: the next paragraph goes
    // on in this model paragraph (and gives it its format). A mark that ends a section stays.
    const TXML* markProps = pPr->FindChild("w:rPr");
    if ((markProps->FindChild("w:del")->Exists() || markProps->FindChild("w:moveFrom")->Exists())
        && !sectPr->Exists()) {
        joined_ = { true, container };
        cnf_ = savedCnf;
        return;
    }
    const bool sectionBreak = sectPr->Exists() && InMainPart() && !state_.ReadingStory && !InTable()
        && !doc_.Flag(TModeFlag::PasteIntoOtherStory) && !doc_.Flag(TModeFlag::PasteIntoTable)
        && !doc_.Sections.empty();
    if (sectionBreak && doc_.Sections.size() >= kMaxDocxSections)
        leftOut_ = true;
    if (sectionBreak && doc_.Sections.size() < kMaxDocxSections) {
        TSection& section = *doc_.Sections.back();
        ReadSectionProperties(sectPr, section);
        state_.CurPar->AppendCode(pcSectionBreak, uint32_t(section.Handle()));
        auto next = std::make_unique<TSection>(&doc_);
        next->SetDefaults();
        next->Index = int32_t(doc_.Sections.size());
        doc_.AddSection(std::move(next));
    } else {
        AppendSpecial(scParEnd);
    }
    StartParagraph();
    cnf_ = savedCnf;
}

void TDocxReader::ResetRunFormat()
{
    ClearCharFormat(par_.Run);
    if (ModelTableOpen())
        for (const TXML* format : SelectedTableStyleFormats())
            ReadRunProperties(format->FindChild("w:rPr"), par_.Run, TDocxPropMode::Direct);
}

// Every slot the run leaves unset takes its character style's value (the link colour and underline
// of the "Hyperlink" style excepted inside a table of contents), then the paragraph's; a slot whose
// value differs from the one coded last gets a code.
void TDocxReader::ApplyRunFormat()
{
    const TCharFormat& run = par_.Run;
    const int32_t styleIndex = run[csCharStyle];
    const TStyle* charStyle
        = styleIndex >= 0 && styleIndex != kUnset32 ? charStyles_->At(styleIndex) : nullptr;
    const bool linkStyleInContents = charStyle && charStyle->Name == u"Hyperlink" && InContentsField();
    for (int slot = kCharSlotCount - 1; slot >= 0; --slot) {
        int32_t value = run[slot];
        if (value == kUnset32 && charStyle && slot != csCharStyle
            && !(linkStyleInContents && (slot == csUnderline || slot == csColor))) {
            value = charStyle->CharFormat[slot];
            if (value != kUnset32 && IsToggleSlot(slot))
                value &= 1;
        }
        if (value == kUnset32)
            value = par_.Base[slot];
        if (value != par_.Emitted[slot]) {
            state_.CurPar->AppendCode(uint8_t(slot), uint32_t(value));
            par_.Emitted[slot] = value;
        }
    }
}

void TDocxReader::AppendText(std::u16string_view text)
{
    LoadAppendMappedText(state_, text);
    ClosePendingNoteMark();
}

void TDocxReader::AppendSpecial(uint8_t special)
{
    LoadAppendSpecialChar(state_, special);
}

void TDocxReader::ReadRun(const TXML* r)
{
    par_.Run = par_.Base;
    if (ModelTableOpen())
        for (const TXML* format : SelectedTableStyleFormats())
            ReadRunProperties(format->FindChild("w:rPr"), par_.Run, TDocxPropMode::Direct);
    ApplyRunFormat();
    for (const TXML* child : r->Children()) {
        if (stopped_)
            break;
        ReadRunChild(child);
    }
    ClosePendingNoteMark();
}

void TDocxReader::ReadRunChild(const TXML* child)
{
    if (!Visit())
        return;
    switch (LookupWmlElement(child->name)) {
    case wRPr:
        ResetRunFormat();
        ReadRunProperties(child, par_.Run, TDocxPropMode::Direct);
        ApplyRunFormat();
        return;
    case wT:
        if (!TakeNestedResultText(child->text))
            AppendText(child->text);
        return;
    case wTab:
    case wPtab:
        AppendSpecial(scTab);
        return;
    case wNoBreakHyphen:
        AppendSpecial(scNoBreakHyphen);
        return;
    case wSoftHyphen:
        AppendSpecial(scOptionalHyphen);
        return;
    case wFootnoteRef:
    case wEndnoteRef:
        AppendSpecial(scAutoNoteNumber);
        return;
    case wBr:
        AppendBreak(child);
        return;
    case wSym:
        AppendSymbol(child);
        return;
    case wPgNum:
        if (TField* field = BeginField(state_, u"PAGE", kPageField, inHeaderFooter_)) {
            const int32_t before = state_.CurPar->CharCount;
            const int32_t storyPars = LoadStoryParCount(state_);
            LoadAppendChar(state_, u'1');
            EndField(field, state_.CurPar, state_.CurPar, storyPars, before, false);
        }
        return;
    case wFldChar:
        ReadFieldChar(child);
        return;
    case wInstrText:
        ReadInstructionText(child);
        return;
    case wFootnoteReference:
        ReadNoteReference(child, false);
        return;
    case wEndnoteReference:
        ReadNoteReference(child, true);
        return;
    case wDrawing:
        ReadDrawing(child);
        return;
    case wObject:
    case wPict:
        ReadVmlObject(child);
        return;
    default:
        break;
    }
    if (child->name == "w:cr")
        AppendSpecial(scLineBreak);
    else if (child->name != "w:delText" && child->name != "w:delInstrText")
        ReadBodyElement(child);
}

void TDocxReader::AppendBreak(const TXML* br)
{
    const std::string type = DocxAttrAscii(br, "w:type");
    uint8_t special = scLineBreak;
    if (BreaksAllowed()) {
        if (type == "column")
            special = scColumnBreak;
        else if (type == "page")
            special = scPageBreak;
    }
    AppendSpecial(special);
}

// A symbol in a font of its own: the font is coded around the character.
void TDocxReader::AppendSymbol(const TXML* sym)
{
    const std::u16string font = DocxAttrText(sym, "w:font");
    if (font.empty())
        return;
    std::u16string_view code;
    if (!FindDocxAttr(sym, "w:char", code))
        return;
    uint32_t value = 0;
    for (const char16_t c : code) {
        const int digit = c >= u'0' && c <= u'9' ? c - u'0'
            : c >= u'a' && c <= u'f'             ? c - u'a' + 10
            : c >= u'A' && c <= u'F'             ? c - u'A' + 10
                                                 : -1;
        if (digit < 0 || value > 0xFFFF)
            return;
        value = value * 16 + uint32_t(digit);
    }
    if (value < 0x20 || value > 0xFFFF)
        return;
    state_.CurPar->AppendCode(csFont, uint32_t(FontHandle(font, true)));
    const char16_t unit = char16_t(value);
    LoadAppendMappedText(state_, std::u16string_view(&unit, 1));
    state_.CurPar->AppendCode(csFont, uint32_t(par_.Emitted[csFont]));
    ClosePendingNoteMark();
}

} // namespace vel
