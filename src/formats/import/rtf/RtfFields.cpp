// Fields, bookmarks and index entries of RTF: "field" groups with their instruction and result,
// "bkmkstart" and "bkmkend", and "xe" entries, which become XE fields.
#include "containers/pictures/PngImage.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfDestinationText.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfStructure.h"
#include "platform/Memory.h"

#include <algorithm>

namespace vel {

namespace {

constexpr uint8_t kFieldIncludePicture = 67;
constexpr uint8_t kFieldPrivate = 77;
constexpr uint8_t kFieldShape = 95;
// The placeholder picture of a linked picture without a result: one white pixel shown an inch square.
constexpr int32_t kPlaceholderSize = 1440;

std::u16string Quoted(std::u16string_view text)
{
    return u"\"" + EscapeFieldArgument(text) + u"\"";
}

} // namespace

std::u16string TRtfStructure::ReadDestinationText(bool fieldInstruction)
{
    return RtfReadDestinationText(
        core_, fieldInstruction, std::numeric_limits<size_t>::max(), fieldInstruction);
}

void TRtfStructure::Field()
{
    core_.FlushText();
    if (core_.SkipText()) {
        core_.SkipGroup(true);
        return;
    }
    TField* const outerField = pendingField_;
    const bool outerInContents = props_.InContentsField;
    pendingField_ = nullptr;
    const int32_t parsBefore = LoadStoryParCount(state_);
    const TPar* const parBefore = state_.CurPar;
    const int32_t charsBefore = parBefore->CharCount;
    ++fieldDepth_;
    core_.ReadGroup(true);
    --fieldDepth_;
    if (pendingField_)
        EndField(pendingField_, parsBefore, parBefore, charsBefore);
    props_.InContentsField = outerInContents;
    pendingField_ = outerField;
}

void TRtfStructure::FieldInstruction()
{
    core_.FlushText();
    // An instruction outside a field group, or a second one in the same field, starts nothing.
    if (fieldDepth_ == 0 || pendingField_) {
        core_.SkipGroup(true);
        return;
    }
    std::u16string instruction = ReadDestinationText(true);
    const bool inHeader = props_.InHeaderFooter || props_.Limits.IntoHeader;
    pendingField_ = BeginFieldOrEmpty(state_, std::move(instruction), kFieldTypeFromKeyword, inHeader);
    if (pendingField_ && pendingField_->FieldType == ftToc)
        props_.InContentsField = true;
}

// "chpgn", the current page number that headers and footers hold without a field group, is a PAGE
// field. In the result of a field it is that result's text.
void TRtfStructure::PageNumber()
{
    core_.FlushText();
    if (core_.SkipText())
        return;
    if (fieldDepth_ > 0) {
        LoadAppendChar(state_, u'1');
        return;
    }
    const bool inHeader = props_.InHeaderFooter || props_.Limits.IntoHeader;
    TField* field = BeginField(state_, u"PAGE", ftPage, inHeader);
    if (!field)
        return;
    LoadAppendChar(state_, u'1');
    EraseMarkFrom(state_.OpenMarks, field);
    CloseMarkAtParEnd(*field, false);
}

void TRtfStructure::FieldResult()
{
    core_.ReadGroup(true);
}

void TRtfStructure::EndField(TField* field, int32_t parsBefore, const TPar* parBefore, int32_t charsBefore)
{
    core_.FlushText();
    const bool emptyResult = LoadStoryParCount(state_) == parsBefore && state_.CurPar == parBefore
        && state_.CurPar->CharCount == charsBefore;
    if (emptyResult) {
        switch (field->FieldType) {
        case ftIndexEntry:
            break;
        case ftSymbol:
            AppendSymbolResult(*field);
            break;
        case kFieldIncludePicture:
            AppendPicturePlaceholder();
            break;
        case kFieldPrivate:
        // A SHAPE field whose drawing was not kept: its result is the drawing, not a missing value.
        case kFieldShape:
            RemoveField(field);
            return;
        case ftHyperlink:
            if (!TakePictureIntoLink()) {
                RemoveField(field);
                return;
            }
            break;
        // The empty field shows a blank, so that it can be seen and selected.
        case 0:
            LoadAppendChar(state_, u' ');
            break;
        default:
            LoadAppendChar(state_, u'?');
            break;
        }
    }
    EraseMarkFrom(state_.OpenMarks, field);
    CloseMarkAtParEnd(*field, field->FieldType != ftIndexEntry);
}

// A SYMBOL field read without its result shows its character in the font the instruction names.
void TRtfStructure::AppendSymbolResult(TField& field)
{
    std::u16string fontName;
    const int32_t code = ParseSymbolInstruction(field.Text, fontName);
    if (code < 0x20 || code > 0xFFFF)
        return;
    const int32_t fontBefore = core_.CharSlot(csFont);
    TFontManager* fonts = FontManager();
    const bool ownFont = !fontName.empty() && fonts;
    if (ownFont)
        core_.SetCharSlot(csFont, int32_t(fonts->FindOrAddFont(fontName, kDefaultCharSet).Handle));
    const char16_t unit = char16_t(code);
    LoadAppendMappedText(state_, std::u16string_view(&unit, 1));
    if (ownFont)
        core_.SetCharSlot(csFont, fontBefore);
}

// A linked picture read without its result gets a white placeholder picture, so that the field has
// something to show and the picture can be fetched into it later.
void TRtfStructure::AppendPicturePlaceholder()
{
    TPNGImage png;
    png.Allocate(1, 1, TPixelFormat::Rgb24);
    png.Row32(0)[0] = MakeArgb(255, 255, 255, 255);
    TMemory bytes;
    png.SaveToStream(bytes);
    auto shape = std::make_unique<TShape>(&state_.Doc);
    shape->Graphic = std::make_unique<TDocGraphic>(shape.get());
    if (!shape->Graphic->SetDataFile(nullptr, bytes.Bytes(), false))
        return;
    shape->Graphic->SetPictureKind(pkPng);
    shape->Props.NaturalWidth = kPlaceholderSize;
    shape->Props.NaturalHeight = kPlaceholderSize;
    TShape* added = state_.Doc.AddShape(std::move(shape));
    state_.CurPar->AppendCode(pcShape, uint32_t(added->Handle()));
}

// A hyperlink without a result takes the picture just before it as its content, unless that picture
// is already the content of another link.
bool TRtfStructure::TakePictureIntoLink()
{
    TPar& par = *state_.CurPar;
    if (par.CharCount == 0 || par.GetLastChar() != scObject)
        return false;
    const size_t at = par.CharByteOffset(par.CharCount - 1);
    if (!IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at))
        return false;
    const TCodeEntry picture = ReadCodeEntry(par.Content.Data() + at);
    if (picture.Code != pcShape)
        return false;
    TContentReader reader(par.Content.Data(), par.Content.Size(), at + kCodeEntrySize);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Code != pcMarkEnd)
            continue;
        const TField* mark = MarkOfHandle(item.Entry.Value);
        if (mark && mark->Kind == mkField && mark->FieldType == ftHyperlink)
            return false;
    }
    EraseCodeAt(par, at);
    par.AppendCode(pcShape, picture.Value);
    return true;
}

void TRtfStructure::RemoveField(TField* field)
{
    TPar& par = *state_.CurPar;
    TContentReader reader(par.Content);
    TContentItem item;
    size_t startAt = par.Content.Size();
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcMarkStart && item.Entry.Value == uint32_t(field->Handle()))
            startAt = item.Offset;
    if (startAt < par.Content.Size())
        EraseCodeAt(par, startAt);
    EraseMarkFrom(state_.OpenMarks, field);
    EraseMarkFrom(state_.MarksToDelete, field);
    state_.Doc.DetachMark(field);
}

// A mark ends in the current paragraph, or, when that is still empty because the mark's content ended
// with a paragraph mark, at the end of the paragraph before it.
void TRtfStructure::CloseMarkAtParEnd(TField& mark, bool mayMoveBack)
{
    TPar* target = state_.CurPar;
    if (mayMoveBack && target->CharCount == 0 && LoadStoryParCount(state_) > 1)
        if (TPar* previous = LoadPreviousPar(state_))
            target = previous;
    target->AppendCode(pcMarkEnd, uint32_t(mark.Handle()));
}

void TRtfStructure::BookmarkStart()
{
    core_.FlushText();
    const std::u16string name = ReadDestinationText(false);
    if (name.empty() || props_.InHeaderFooter || props_.Limits.IntoHeader)
        return;
    std::u16string folded = FoldBookmarkName(name);
    if (bookmarkNames_.count(folded))
        return;
    TField* mark = state_.Doc.AddMark(NewBookmark(name));
    state_.OpenMarks.push_back(mark);
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    bookmarkNames_.insert(std::move(folded));
}

void TRtfStructure::BookmarkEnd()
{
    core_.FlushText();
    const std::u16string name = ReadDestinationText(false);
    if (core_.SkipText())
        return;
    auto& open = state_.OpenMarks;
    for (auto it = open.end(); it != open.begin();) {
        --it;
        TField* mark = *it;
        if (!mark || mark->Kind != mkBookmark || mark->Text != name)
            continue;
        open.erase(it);
        // An end read at the start of the next paragraph belongs to the end of the previous one.
        CloseMarkAtParEnd(*mark, !ParOpensMark(state_, *mark));
        return;
    }
}

// "xe" is read here to its closing brace: the entry text, its reading ("yxe"), a page-range bookmark
// ("rxe") and a cross-reference ("txe") make the instruction of an XE field with an empty range.
void TRtfStructure::IndexEntry()
{
    core_.FlushText();
    if (core_.SkipText() || props_.InHeaderFooter) {
        core_.SkipGroup(true);
        return;
    }
    TRtfGroupWalker walker(core_.Input());
    TRtfTextConverter converter;
    std::u16string entry, reading, rangeName, crossReference;
    std::u16string* text = &entry;
    std::u16string* part = nullptr; // an "rxe" or "txe" group being read
    int partDepth = 0;
    std::string bytes;
    const int textCodePage = core_.TextCodePage();
    int32_t unicodeSkip = core_.UnicodeSkip();
    bool bold = false, italic = false;
    auto target = [&] { return part ? part : text; };
    auto flush = [&] {
        if (bytes.empty())
            return;
        converter.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
            part ? props_.DocCodePage : textCodePage, *target());
        bytes.clear();
    };
    bool opened = false;
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End)
            break;
        if (event == TRtfGroupWalker::Close) {
            flush();
            if (walker.Depth() < 0)
                break;
            if (part && walker.Depth() < partDepth)
                part = nullptr;
            opened = false;
            continue;
        }
        if (event == TRtfGroupWalker::Open) {
            flush();
            opened = !walker.Starred;
            if (walker.Starred)
                walker.SkipGroup();
            continue;
        }
        const bool firstInGroup = opened;
        opened = false;
        if (event == TRtfGroupWalker::Text) {
            bytes += walker.bytes;
            continue;
        }
        if (event == TRtfGroupWalker::Symbol) {
            if (walker.symbol == ':' || walker.symbol == '\\' || walker.symbol == '{' || walker.symbol == '}')
                bytes += walker.symbol;
            continue;
        }
        if (firstInGroup && !part && (walker.keyword == rk_rxe || walker.keyword == rk_txe)) {
            flush();
            part = walker.keyword == rk_rxe ? &rangeName : &crossReference;
            partDepth = walker.Depth();
            continue;
        }
        if (firstInGroup && RtfIsDestination(walker.keyword)) {
            flush();
            walker.SkipGroup();
            continue;
        }
        switch (walker.keyword) {
        case rk_bxe:
            bold = true;
            break;
        case rk_ixe:
            italic = true;
            break;
        case rk_yxe:
            flush();
            text = &reading;
            break;
        case rk_u:
            flush();
            *target() += char16_t(uint32_t(ParseControlWordParam(walker.token)) & 0xFFFF);
            walker.SkipUnicodeFallback(unicodeSkip);
            break;
        case rk_uc:
            unicodeSkip = std::max(ParseControlWordParam(walker.token), 0);
            break;
        default:
            break;
        }
    }
    flush();
    if (entry.empty())
        return;
    std::u16string instruction = u"XE " + Quoted(entry);
    if (!rangeName.empty())
        instruction += u" \\r " + Quoted(rangeName);
    if (!crossReference.empty())
        instruction += u" \\t " + Quoted(crossReference);
    if (!reading.empty())
        instruction += u" \\y " + Quoted(reading);
    if (bold)
        instruction += u" \\b";
    if (italic)
        instruction += u" \\i";
    std::unique_ptr<TField> field = NewField(ftIndexEntry);
    field->Text = std::move(instruction);
    TField* mark = state_.Doc.AddMark(std::move(field));
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    state_.CurPar->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
}

} // namespace vel
