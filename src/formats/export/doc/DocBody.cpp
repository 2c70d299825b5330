// The text of the Word binary writer: the encoding decided for the whole file, the main story with
// its paragraphs and special characters, drop-cap frames, the character and paragraph runs, their
// pages and bin tables, and the piece table.
#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/FieldKeywords.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "formats/export/doc/DocSprmCodes.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/doc/DocWriterPictures.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/export/save/SavedWritingTarget.h"

#include <algorithm>

namespace vel::docwrite {

using namespace docsprm;

namespace {

// Whether the document has a bookmark of this name (reserved names are never given twice).
bool FindBookmarkNamed(const TDoc& doc, const std::u16string& name)
{
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == mkBookmark && mark->Text == name)
            return true;
    return false;
}

constexpr uint32_t kFcMin = 1536;
constexpr size_t kPageSize = 512;

// FIB offsets of the tables written here.
constexpr size_t kFibPlcfBteChpx = 250;
constexpr size_t kFibPlcfBtePapx = 258;
constexpr size_t kFibClx = 418;
constexpr size_t kFibPlcfBteLvc = 842;
constexpr size_t kFibCpnBteChp = 116;
constexpr size_t kFibCpnBtePap = 128;
constexpr size_t kFibCpnBteLvc = 140;
constexpr size_t kFibSttbfBkmk = 322;
constexpr size_t kFibPlcfBkf = 330;
constexpr size_t kFibPlcfBkl = 338;

// Characters of the format's text.
constexpr char16_t kParagraphMark = 0x0D;
constexpr char16_t kCellMark = 0x07;
constexpr char16_t kSectionMark = 0x0C;
constexpr char16_t kPageBreak = 0x0C;
constexpr char16_t kColumnBreak = 0x0E;
constexpr char16_t kLineBreak = 0x0B;
constexpr char16_t kTab = 0x09;
constexpr char16_t kNoBreakSpace = 0xA0;
constexpr char16_t kNoBreakHyphen = 0x1E;
constexpr char16_t kOptionalHyphen = 0x1F;
constexpr char16_t kAutoNoteNumber = 0x02;
constexpr uint8_t kFieldBegin = 0x13;
constexpr uint8_t kFieldSeparator = 0x14;
constexpr uint8_t kFieldEnd = 0x15;
constexpr uint8_t kFieldHasSeparator = 0x80;
constexpr uint8_t kFieldNested = 0x40;

// A piece whose text is 8-bit stores twice its byte offset with this bit set.
constexpr uint32_t kCompressedPiece = 0x40000000u;

// Drop-cap frames: in the margin or dropped into the text.
constexpr uint8_t kDropCapInMargin = 2;
constexpr uint8_t kFramePositionMargin = 0xA0;
constexpr uint8_t kFramePositionText = 0x20;

bool IsRowEndParagraph(const TPar& par)
{
    return par.CharCount == 1 && par.GetLastChar() == scRowEnd;
}

} // namespace

void TDocWriter::DecideEncoding()
{
    eightBit_ = true;
    for (const auto& par : doc_.Pars) {
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item))
            if (!item.IsCode && !FitsWindows1252(item.Unit)) {
                eightBit_ = false;
                return;
            }
    }
    for (const auto& mark : doc_.Marks)
        for (const char16_t c : mark->Text)
            if (c >= 256) {
                eightBit_ = false;
                return;
            }
}

void TDocWriter::PutChar(char16_t c)
{
    if (formatDirty_) {
        formatDirty_ = false;
        if (!CharFormatsEqual(runFormat_, runStartFormat_)) {
            CloseCharRun();
            runStartFormat_ = runFormat_;
        }
    }
    if (eightBit_)
        main_.Put8(ToWindows1252(c));
    else
        main_.Put16(c);
    fcMac_ = uint32_t(main_.Size());
}

void TDocWriter::CloseCharRun()
{
    if (fcMac_ > charStartFc_) {
        EncodeCharProps(RunProps(runStartFormat_, *groupChars_), grpprl_);
        chpx_.AddRun(charStartFc_, fcMac_, grpprl_.Span());
    }
    charStartFc_ = fcMac_;
    runStartFormat_ = runFormat_;
}

std::vector<uint8_t> TDocWriter::PlaceParagraphProps(std::span<const uint8_t> block)
{
    if (block.size() <= kMaxPapxInPage)
        return std::vector<uint8_t>(block.begin(), block.end());
    // Too large for its page: the properties move to the data stream, shared by equal blocks, and
    // the page keeps the istd and where they went.
    std::vector<uint8_t> properties(block.begin() + 2, block.end());
    uint32_t offset = 0;
    const auto same = std::find_if(
        hugePapx_.begin(), hugePapx_.end(), [&](const auto& entry) { return entry.first == properties; });
    if (same != hugePapx_.end()) {
        offset = same->second;
    } else {
        offset = uint32_t(data_.Size());
        data_.Put16(uint32_t(properties.size()));
        data_.PutBytes(properties);
        hugePapx_.emplace_back(std::move(properties), offset);
    }
    TByteBuffer pointer;
    pointer.PutBytes(block.first(2));
    pointer.Put16(kPHugePapx);
    pointer.Put32(offset);
    return pointer.Bytes();
}

void TDocWriter::CloseParagraph(const TParFormat& props, const TByteBuffer* extra)
{
    EncodeParProps(props, grpprl_, false);
    if (extra)
        grpprl_.PutBytes(extra->Span());
    papx_.AddRun(parStartFc_, fcMac_, PlaceParagraphProps(grpprl_.Span()));
    parStartFc_ = fcMac_;
}

void TDocWriter::WriteRange(const TTextRange& range)
{
    int32_t groupStyle = -1;
    for (int32_t p = range.Start.Par; p <= range.End.Par; ++p) {
        TPar& par = *doc_.ParAt(p);
        // Until the table structures are written, a table's rows are written as their cells'
        // paragraphs.
        if (!tablesSaved_ && IsRowEndParagraph(par) && range.Start.Par != range.End.Par)
            continue;
        const int32_t style
            = doc_.Styles->IsValidIndex(par.Format.Get(ppStyle)) ? par.Format.Get(ppStyle) : 0;
        if (style != groupStyle) {
            // A new group of paragraphs of one style: runs are measured against its formats.
            if (groupChars_)
                CloseCharRun();
            groupStyle = style;
            groupChars_ = &StyleChars(style);
        }
        const int32_t start = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t end = p == range.End.Par ? range.End.Offset : par.CharCount;
        WriteParagraphPart(p, start, end, p == range.End.Par);
        out_.EmitProgressStep();
    }
    if (groupChars_)
        CloseCharRun();
    // Bookmarks the range leaves open end with it (a note's with the note).
    if (WritesBookmarks())
        for (size_t i = 0; i < bookmarks_.size(); ++i)
            if (bookmarks_[i].EndIndex < 0) {
                bookmarks_[i].EndIndex = int32_t(bookmarkEnds_.size());
                bookmarkEnds_.push_back(CpCount());
            }
}

void TDocWriter::BookmarkAt(const TField& mark, bool starts)
{
    // Bookmarks of the main text and the notes (their CPs count on from the main text's, so they
    // keep the order of the table); headers keep none, and hidden ones are never written.
    if (!WritesBookmarks() || (mark.MarkFlags & mfHiddenBookmark) || mark.Text.empty())
        return;
    if (starts) {
        bookmarks_.push_back({ &mark, CpCount(), -1, {} });
        return;
    }
    for (TBookmark& bookmark : bookmarks_)
        if (bookmark.Mark == &mark && bookmark.EndIndex < 0) {
            bookmark.EndIndex = int32_t(bookmarkEnds_.size());
            bookmarkEnds_.push_back(CpCount());
            return;
        }
}

void TDocWriter::FieldAt(const TField& mark, bool starts)
{
    TFieldTable& table = fieldTables_[size_t(storyKind_)];
    const bool indexEntry = mark.FieldType == ftIndexEntry;
    const uint32_t cp = CpCount() - storyStartCp_;
    if (starts) {
        // A field that ends after the saved range keeps only its result: its end mark never comes.
        if (mark.Range.End.Par >= 0 && ComparePositions(mark.Range.End, range_.End) > 0)
            return;
        // An index entry is hidden text between field marks, with no entry in the field table.
        if (!indexEntry) {
            table.Cps.push_back(cp);
            table.Flds.push_back({ kFieldBegin, ClampToByte(mark.FieldType) });
        }
        const char16_t begin = kFieldBegin;
        PutMarkedChars({ &begin, 1 }, true, indexEntry);
        PutFieldInstruction(mark.Text, indexEntry);
        if (!indexEntry) {
            table.Cps.push_back(CpCount() - storyStartCp_);
            table.Flds.push_back({ kFieldSeparator, 0xFF });
            const char16_t separator = kFieldSeparator;
            PutMarkedChars({ &separator, 1 }, true, false);
        }
        openFields_.push_back(&mark);
        return;
    }
    const auto open = std::find(openFields_.begin(), openFields_.end(), &mark);
    if (open == openFields_.end())
        return;
    openFields_.erase(open);
    if (!indexEntry) {
        table.Cps.push_back(cp);
        table.Flds.push_back({ kFieldEnd, kFieldHasSeparator });
    }
    const char16_t end = kFieldEnd;
    PutMarkedChars({ &end, 1 }, true, indexEntry);
}

// An instruction (a field's own between blanks, a nested one as it stands). The fields nested in it (an IF
// that compares a PAGE) are fields of their own: begin, instruction, separator, the result they showed and
// end, each mark in the field table as nested, so that every page evaluates them anew. An index entry's text
// stays flat.
void TDocWriter::PutFieldInstruction(std::u16string_view instruction, bool indexEntry, bool nested)
{
    TFieldTable& table = fieldTables_[size_t(storyKind_)];
    auto mark = [&](char16_t c, uint8_t flags) {
        table.Cps.push_back(CpCount() - storyStartCp_);
        table.Flds.push_back({ uint8_t(c), flags });
        PutMarkedChars({ &c, 1 }, true, false);
    };
    auto printable = [](std::u16string_view text) {
        std::u16string out;
        for (const char16_t c : text)
            if (c >= 0x20)
                out += c;
        return out;
    };
    if (indexEntry) {
        PutMarkedChars(u" " + printable(FlattenNestedFields(instruction)) + u" ", false, true);
        return;
    }
    std::u16string plain = nested ? u"" : u" ";
    for (size_t i = 0; i < instruction.size();) {
        if (instruction[i] != kNestedFieldBegin) {
            if (instruction[i] >= 0x20)
                plain += instruction[i];
            ++i;
            continue;
        }
        PutMarkedChars(plain, false, false);
        plain.clear();
        TNestedField inner;
        i = ReadNestedField(instruction, i, inner);
        std::string keyword;
        for (const char16_t c : FlattenNestedFields(inner.Instruction)) {
            if (c == u' ' && !keyword.empty())
                break;
            if (c != u' ')
                keyword += c < 0x80 ? char(c >= u'a' && c <= u'z' ? c - 32 : c) : '?';
        }
        mark(kFieldBegin, ClampToByte(std::max(FieldTypeByKeyword(keyword), 0)));
        PutFieldInstruction(inner.Instruction, false, true);
        mark(kFieldSeparator, 0xFF);
        PutMarkedChars(printable(inner.Result), false, false);
        mark(kFieldEnd, kFieldHasSeparator | kFieldNested);
    }
    if (!nested)
        plain += u' ';
    PutMarkedChars(plain, false, false);
}

void TDocWriter::PutMarkedChars(std::u16string_view chars, bool special, bool hidden)
{
    if (chars.empty())
        return;
    CloseCharRun();
    for (const char16_t c : chars)
        PutChar(c);
    EncodeCharProps(RunProps(runStartFormat_, *groupChars_), grpprl_);
    if (special) {
        grpprl_.Put16(kCFSpec);
        grpprl_.Put8(1);
    }
    if (hidden) {
        grpprl_.Put16(kCFFldVanish);
        grpprl_.Put8(1);
    }
    chpx_.AddRun(charStartFc_, fcMac_, grpprl_.Span());
    charStartFc_ = fcMac_;
    runStartFormat_ = runFormat_;
}

void TDocWriter::WriteFieldTables()
{
    static constexpr size_t kFibOffsets[4] = { 282, 290, 298, 538 };
    const uint32_t lengths[4] = { ccpText_, ccpHdd_, notes_[0].StoryCps, notes_[1].StoryCps };
    for (size_t kind = 0; kind < 4; ++kind) {
        const TFieldTable& table = fieldTables_[kind];
        if (table.Flds.empty())
            continue;
        TByteBuffer plc;
        for (const uint32_t cp : table.Cps)
            plc.Put32(cp);
        plc.Put32(lengths[kind]);
        for (const auto& [ch, flags] : table.Flds) {
            plc.Put8(ch);
            plc.Put8(flags);
        }
        PutTableBlock(kFibOffsets[kind], plc.Span());
    }
}

void TDocWriter::WriteBookmarkTables()
{
    // The format has no place for the writing target: an empty bookmark at the start carries it,
    // and the loader turns it back into the target.
    // So is the caret (the main text's while a header is edited), when the file keeps it.
    auto reserve = [&](const std::string& name) {
        const std::u16string wide(name.begin(), name.end());
        if (FindBookmarkNamed(doc_, wide))
            return;
        for (TBookmark& bookmark : bookmarks_)
            ++bookmark.EndIndex;
        bookmarks_.insert(bookmarks_.begin(), { nullptr, 0, 0, wide });
        bookmarkEnds_.insert(bookmarkEnds_.begin(), 0);
    };
    if (const auto target = WritingTargetToSave(
            doc_, out_.HasFlag(sfCopy), out_.Settings.SafeguardCopy || out_.Settings.BackupCopy))
        reserve("_WritingTarget_" + std::to_string(target->Unit) + "_" + std::to_string(target->Amount) + "_"
            + std::to_string(target->Base));
    if (out_.Settings.SafeguardCopy || (out_.Settings.SaveCaretPosition && !out_.HasFlag(sfCopy))) {
        const TTextPos& caret = doc_.EditedHeaderFooter ? doc_.SavedCaret : doc_.Caret;
        if (caret.Par > 0 || caret.Offset > 0)
            reserve("_CursorPos_" + std::to_string(caret.Par) + "_" + std::to_string(caret.Offset));
    }
    if (bookmarks_.empty())
        return;
    const uint32_t last = ccpText_ + subDocumentCps_;
    TByteBuffer names;
    names.Put16(0xFFFF);
    names.Put16(uint32_t(bookmarks_.size()));
    names.Put16(0);
    for (const TBookmark& bookmark : bookmarks_) {
        const std::u16string name = (bookmark.Mark ? bookmark.Mark->Text : bookmark.Name).substr(0, 255);
        names.Put16(uint32_t(name.size()));
        for (const char16_t c : name)
            names.Put16(c);
    }
    PutTableBlock(kFibSttbfBkmk, names.Span());
    TByteBuffer starts;
    for (const TBookmark& bookmark : bookmarks_)
        starts.Put32(bookmark.StartCp);
    starts.Put32(last);
    for (const TBookmark& bookmark : bookmarks_)
        starts.Put32(uint32_t(bookmark.EndIndex) & 0xFFFF);
    PutTableBlock(kFibPlcfBkf, starts.Span());
    TByteBuffer ends;
    for (const uint32_t cp : bookmarkEnds_)
        ends.Put32(cp);
    ends.Put32(last);
    PutTableBlock(kFibPlcfBkl, ends.Span());
}

void TDocWriter::WriteParagraphPart(int32_t parIndex, int32_t start, int32_t end, bool lastOfRange)
{
    TPar& par = *doc_.ParAt(parIndex);
    par.Analyze();
    lastParIndex_ = parIndex;
    TParFormat own = par.Format;
    const TField* dropCapMark = nullptr;
    const TDropCapSettings* dropCap = nullptr;
    if (start == 0 && (par.Flags & pfHasDropCap)) {
        dropCapMark = DropCapOfPar(doc_, parIndex);
        dropCap = dropCapMark ? dynamic_cast<const TDropCapSettings*>(dropCapMark->OwnedData.get()) : nullptr;
        if (dropCap && (dropCap->Type() == 1 || dropCap->Type() == 2))
            own.Set(ppPageBreakBefore, 0); // the frame paragraph breaks the page
        else
            dropCap = nullptr;
    }

    // A collapsed heading of the main text: an empty bookmark before its first character, which the
    // loader turns back into the collapsed state.
    if (start == 0 && !inSubStory_ && par.Format.Get(ppCollapsed) == 1 && par.Format.Get(ppInTable) != 1) {
        std::u16string name;
        do {
            const std::string text = "_collapsedh_" + std::to_string(++collapsedCounter_);
            name.assign(text.begin(), text.end());
        } while (FindBookmarkNamed(doc_, name));
        bookmarks_.push_back({ nullptr, CpCount(), int32_t(bookmarkEnds_.size()), name });
        bookmarkEnds_.push_back(CpCount());
    }

    // Each paragraph's content sets the formats it differs from the default in.
    runFormat_ = DefaultCharFormat();
    formatDirty_ = true;
    bool wroteEnd = false;
    bool rowEnd = false;
    if (tablesSaved_ && own.Get(ppInTable) != 1 && doc_.IsParInTable(parIndex))
        own.Set(ppInTable, 1); // readers take only marked paragraphs as cells
    int32_t pos = 0;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        const bool isChar = !item.IsCode || IsCharacterCode(item.Entry.Code);
        const uint8_t code = item.IsCode ? item.Entry.Code : 0;
        const uint32_t value = item.IsCode ? item.Entry.Value : 0;
        if (item.IsCode && IsAttributeCode(code)) {
            runFormat_[code] = int32_t(value);
            formatDirty_ = true;
            continue;
        }
        if (!isChar) {
            if (pos >= start && pos <= end && (code == pcMarkStart || code == pcMarkEnd)) {
                if (const TField* mark = MarkOfHandle(value)) {
                    if (code == pcMarkStart && mark->Kind == mkNoteReference)
                        NoteReferenceAt(*mark);
                    else if (code == pcMarkStart && mark->Kind == mkShapeAnchor
                        && (!inSubStory_ || storyKind_ == 1)) {
                        TShape* shape = ShapeOfHandle(mark->DataValue);
                        if (shape && IsWrittenFloatingPicture(*shape))
                            FloatingPictureAt(*shape);
                    } else if (mark->Kind == mkField)
                        FieldAt(*mark, code == pcMarkStart);
                    else if (mark->Kind == mkBookmark)
                        BookmarkAt(*mark, code == pcMarkStart);
                }
            }
            if (pos < start || pos > end || code != pcMarkEnd)
                continue;
            const TField* mark = MarkOfHandle(value);
            if (dropCap && mark == dropCapMark) {
                // The dropped letters end: they are a framed paragraph of their own, and the
                // paragraph goes on after it.
                PutChar(kParagraphMark);
                TParFormat frame = DefaultParFormat();
                frame.Set(ppLineSpacing, dropCap->Values[1]);
                frame.Set(ppLineRule, 0);
                CopyParAttr(frame, ppLeftIndent, par.Format);
                CopyParAttr(frame, ppPageBreakBefore, par.Format);
                frame.Set(ppKeepWithNext, 1);
                frame.Set(ppStyle, par.Format.Get(ppStyle));
                TByteBuffer extra;
                extra.Put16(kPPc);
                extra.Put8(dropCap->Type() == kDropCapInMargin ? kFramePositionMargin : kFramePositionText);
                extra.Put16(kPDcs);
                extra.Put16(uint32_t(dropCap->Type() | dropCap->LineCount() << 3));
                if (dropCap->Distance() > 0) {
                    extra.Put16(kPDxaFromText);
                    extra.Put16(uint32_t(ClampToInt16(dropCap->Distance())));
                }
                CloseParagraph(ParagraphProps(frame), &extra);
                dropCap = nullptr;
            }
            continue;
        }
        if (pos++ < start)
            continue;
        if (pos > end)
            break;
        if (!item.IsCode) {
            // Below 32 the format's text holds its own marks (fields, cells, pictures, notes): a
            // control character that came in as text would turn into one of them.
            if (item.Unit >= 0x20 || item.Unit == kTab)
                PutChar(item.Unit);
            continue;
        }
        switch (code) {
        case pcSpecialChar:
            switch (value & 0xFF) {
            case scParEnd:
                if (lastOfRange)
                    WritePictureBullets();
                PutChar(kParagraphMark);
                wroteEnd = true;
                break;
            case scColumnBreak:
                PutChar(kColumnBreak);
                break;
            case scLineBreak:
                PutChar(kLineBreak);
                break;
            case scPageBreak:
                PutChar(kPageBreak);
                break;
            case scTab:
                PutChar(kTab);
                break;
            case scNoBreakSpace:
                PutChar(kNoBreakSpace);
                break;
            case scNoBreakHyphen:
                PutChar(kNoBreakHyphen);
                break;
            case scOptionalHyphen:
                PutChar(kOptionalHyphen);
                break;
            case scAutoNoteNumber:
                PutSpecialChar(kAutoNoteNumber);
                break;
            default:
                break;
            }
            break;
        case pcSectionBreak:
            if (lastOfRange) {
                WritePictureBullets();
                PutChar(kParagraphMark);
            } else {
                PutChar(kSectionMark);
                sectionBreaks_.push_back({ CpCount(), value });
            }
            wroteEnd = true;
            break;
        case pcShape:
            if (TShape* shape = ShapeOfHandle(value); shape && shape->Props.WrapKind == wkInline)
                InlinePictureAt(*shape);
            break;
        case pcCellEnd:
        case pcRowEnd:
            PutChar(tablesSaved_ ? kCellMark : kParagraphMark);
            rowEnd = tablesSaved_ && code == pcRowEnd;
            wroteEnd = true;
            break;
        default:
            break;
        }
    }
    if (!wroteEnd) {
        if (lastOfRange)
            WritePictureBullets();
        PutChar(kParagraphMark);
    }
    if (rowEnd) {
        TByteBuffer rowProps;
        EncodeRowProps(parIndex, rowProps);
        CloseParagraph(ParagraphProps(own), &rowProps);
        return;
    }
    CloseParagraph(ParagraphProps(own));
}

uint32_t TDocWriter::CpCount() const
{
    return (fcMac_ - kFcMin) / (eightBit_ ? 1 : 2);
}

void TDocWriter::WriteBody()
{
    // The text follows the FIB.
    main_.Bytes().resize(kFcMin);
    fcMac_ = charStartFc_ = parStartFc_ = kFcMin;
    SetFib32(24, kFcMin);
    DecideEncoding();
    range_ = out_.Options.Range;
    tablesSaved_ = SavesTables();
    if (range_.Start.Par >= 0 && range_.End.Par < doc_.ParCount() && range_.Start.Par <= range_.End.Par)
        WriteRange(range_);
    if (fcMac_ == kFcMin) {
        // A file's main text ends with a paragraph mark, even when the range held nothing.
        groupChars_ = &StyleChars(0);
        runFormat_ = runStartFormat_ = DefaultCharFormat();
        PutChar(kParagraphMark);
        TParFormat props = UnsetParFormat();
        props.Set(ppStyle, 0);
        CloseParagraph(props);
    }
    ccpText_ = CpCount();
    WriteNoteStory(false);
    WriteHeaderStory();
    WriteNoteStory(true);
    SetFib32(28, fcMac_);
    SetFib32(76, ccpText_);
    chpx_.Finish();
    papx_.Finish();
    WriteBinTable(chpx_, kFibPlcfBteChpx);
    SetFib32(kFibCpnBteChp, uint32_t(chpx_.Pages().size()));
    WriteBinTable(papx_, kFibPlcfBtePapx);
    SetFib32(kFibCpnBtePap, uint32_t(papx_.Pages().size()));
    WriteLvcPage();
    SetFib32(kFibCpnBteLvc, 1);
    WriteSectionTable();
    WriteHeaderTable();
    WriteNoteTables();
    WriteBookmarkTables();
    WriteFieldTables();
    WriteFloatingPictures();
}

void TDocWriter::WriteBinTable(TFkpWriter& pages, size_t fibOffset)
{
    main_.Align(kPageSize);
    const uint32_t firstPage = uint32_t(main_.Size() / kPageSize);
    for (const auto& page : pages.Pages())
        main_.PutBytes(page);
    TByteBuffer bin;
    for (const uint32_t fc : pages.PageFcs())
        bin.Put32(fc);
    for (size_t i = 0; i < pages.Pages().size(); ++i)
        bin.Put32(firstPage + uint32_t(i));
    PutTableBlock(fibOffset, bin.Span());
}

// The line-layout cache page: always one, saying that nothing is cached.
void TDocWriter::WriteLvcPage()
{
    main_.Align(kPageSize);
    const uint32_t pageNumber = uint32_t(main_.Size() / kPageSize);
    std::array<uint8_t, kPageSize> page {};
    const size_t at = 0;
    for (int b = 0; b < 4; ++b) {
        page[at + size_t(b)] = uint8_t(kFcMin >> (8 * b));
        page[at + 4 + size_t(b)] = uint8_t(fcMac_ >> (8 * b));
    }
    page[8] = 0xFE;
    page[508] = 2;
    page[509] = 1;
    page[510] = 1;
    page[511] = 1;
    main_.PutBytes(page);
    TByteBuffer bin;
    bin.Put32(kFcMin);
    bin.Put32(fcMac_);
    bin.Put32(pageNumber);
    PutTableBlock(kFibPlcfBteLvc, bin.Span());
}

void TDocWriter::WritePieceTable()
{
    const uint32_t cps = ccpText_ + subDocumentCps_;
    TByteBuffer clx;
    clx.Put8(2);
    clx.Put32(12 * 2 - 8);
    clx.Put32(0);
    clx.Put32(cps);
    clx.Put16(0);
    clx.Put32(eightBit_ ? (kFcMin * 2) | kCompressedPiece : kFcMin);
    clx.Put16(0);
    PutTableBlock(kFibClx, clx.Span());
}

} // namespace vel::docwrite
