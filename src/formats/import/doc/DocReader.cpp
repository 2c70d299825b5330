#include "formats/import/doc/DocReader.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/sections/Section.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/doc/DocStorage.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/load/ReaderRoutines.h"
#include "services/MessageBox.h"
#include "services/Progress.h"

#include <algorithm>

namespace vel {

namespace docread {

namespace {

constexpr uint16_t kWord97Ident = 0xA5EC;
constexpr uint16_t kFibFlagsComplex = 1u << 2;
constexpr uint16_t kFibFlagsEncrypted = 1u << 8;
constexpr uint16_t kFibFlagsWhichTable = 1u << 9;

// Offsets of the FIB fields in Word 97 and in Word 6/95, in TFibField order.
constexpr uint16_t kFibOffsets[fbFieldCount][2] = {
    { 76, 52 }, // ccpText
    { 80, 56 }, // ccpFtn
    { 84, 60 }, // ccpHdd
    { 92, 68 }, // ccpAtn
    { 96, 72 }, // ccpEdn
    { 100, 76 }, // ccpTxbx
    { 104, 80 }, // ccpHdrTxbx
    { 162, 96 }, // fcStshf
    { 202, 136 }, // fcPlcfSed
    { 250, 184 }, // fcPlcfBteChpx
    { 258, 192 }, // fcPlcfBtePapx
    { 274, 208 }, // fcSttbfFfn
    { 402, 336 }, // fcDop
    { 410, 344 }, // fcSttbfAssoc
    { 418, 352 }, // fcClx
};

// Word 97's fc/lcb pairs start here; the count of pairs the file has stands just before them.
constexpr size_t kWord97FcLcbStart = 154;

// The field instruction and result characters of the text.
constexpr char16_t kFieldBegin = 19;
constexpr char16_t kFieldSeparator = 20;
constexpr char16_t kFieldEnd = 21;
// Nested fields past this depth are read as the text around them.
constexpr size_t kMaxFieldNesting = 64;
// The most characters the paragraph of a drop cap holds.
constexpr int32_t kMaxDropCapChars = 8;

} // namespace

void TDocParProps::Clear()
{
    Par = UnsetParFormat();
    Dcs = FromText = InTable = RowEnd = kUnset32;
}

TDocReader::TDocReader(TDocLoadState& state, TDocStreams& streams)
    : state_(state)
    , doc_(state.Doc)
    , streams_(streams)
{
}

uint32_t TDocReader::FibLong(size_t offset) const
{
    return Word32At(fib_, offset);
}

uint32_t TDocReader::Fc(TFibField field) const
{
    const size_t offset = kFibOffsets[field][word97_ ? 0 : 1];
    // A pair the file's FIB does not have reads as empty.
    if (field >= fbStshf && offset + 8 > fibLimit_)
        return 0;
    return FibLong(offset);
}

uint32_t TDocReader::Lcb(TFibField field) const
{
    const size_t offset = kFibOffsets[field][word97_ ? 0 : 1];
    if (field >= fbStshf && offset + 8 > fibLimit_)
        return 0;
    return FibLong(offset + 4);
}

void TDocReader::MarkDamaged()
{
    state_.Damage |= ldPartsLeftOut;
}

bool TDocReader::SpendPropertyBytes(size_t bytes)
{
    if (bytes > propertyBudget_) {
        propertyBudget_ = 0;
        MarkDamaged();
        return false;
    }
    propertyBudget_ -= bytes;
    return true;
}

TBytes TDocReader::Block(const std::vector<uint8_t>& stream, uint64_t offset, uint64_t length)
{
    if (length == 0)
        return {};
    if (offset > stream.size() || length > stream.size() - offset) {
        MarkDamaged();
        return {};
    }
    return TBytes(stream.data() + offset, size_t(length));
}

TBytes TDocReader::TableBlock(TFibField field, size_t maxBytes)
{
    return Block(streams_.Table, Fc(field), std::min<uint64_t>(Lcb(field), maxBytes));
}

namespace {

// The reading of the main text: pieces, characters, paragraph ends, sections and drop caps.
class TTextReader {
public:
    explicit TTextReader(TDocReader& reader)
        : r_(reader)
        , state_(reader.state_)
        , doc_(reader.doc_)
    {
    }

    void ReadMainText()
    {
        const int64_t length = r_.storyLength_[0];
        for (const TDocPiece& piece : r_.pieces_)
            ReadPiece(piece, 0, length);
        FlushText();
        if (!doc_.Sections.empty()) {
            TDocSectionProps props;
            r_.SectionPropsAt(-1, props);
            r_.ApplySectionProps(*doc_.Sections.back(), props);
        }
        DropEmptyLastSection();
    }

private:
    bool Restricted() const
    {
        return doc_.Flag(TModeFlag::PasteIntoOtherStory) || doc_.Flag(TModeFlag::PasteIntoTable)
            || r_.effPar_.InTable == 1;
    }

    void ReadPiece(const TDocPiece& piece, int64_t base, int64_t length)
    {
        const int64_t from = std::max(piece.Cp, base);
        const int64_t to = std::min(piece.CpEnd, base + length);
        if (from >= to)
            return;
        const uint64_t step = piece.Unicode ? 2 : 1;
        const std::vector<uint8_t>& main = r_.streams_.Main;
        uint64_t start = piece.Offset + uint64_t(from - piece.Cp) * step;
        uint64_t count = uint64_t(to - from);
        if (start > main.size()) {
            r_.MarkDamaged();
            return;
        }
        if (count > (main.size() - start) / step) {
            r_.MarkDamaged();
            count = (main.size() - start) / step;
        }
        // Pieces may name the same bytes again: the text read never grows past what the main stream
        // could hold, whatever the piece table says.
        const uint64_t allowed = 2 * uint64_t(main.size()) + 65536;
        if (count > allowed - std::min(allowed, charsRead_)) {
            r_.MarkDamaged();
            count = allowed - std::min(allowed, charsRead_);
        }
        charsRead_ += count;
        if (count == 0)
            return;
        r_.piece_ = &piece;
        const uint32_t firstFc = uint32_t(std::min<uint64_t>(start, UINT32_MAX));
        r_.FindRun(firstFc, true);
        r_.FindRun(firstFc, false);
        r_.BuildRunFormats(1 | 2 | 4);
        state_.CurPar->Format = r_.effPar_.Par;
        FlushText();
        r_.EmitCharChanges();

        const uint8_t* bytes = main.data() + start;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t fcWide = start + i * step;
            const uint32_t fc = uint32_t(std::min<uint64_t>(fcWide, UINT32_MAX));
            if (fc < r_.charRuns_.FirstFc || fc >= r_.charRuns_.LimitFc) {
                if (r_.FindRun(fc, false)) {
                    FlushText();
                    r_.BuildRunFormats(2);
                    r_.EmitCharChanges();
                }
            }
            const int64_t cp = from + int64_t(i);
            const char16_t c = piece.Unicode ? char16_t(Word16(bytes + i * 2)) : char16_t(bytes[i]);
            if (r_.effExtra_[cfDeleted - kCharSlotCount] == 1 && !r_.SectionEndsAt(cp + 1))
                continue;
            if (HandleField(c))
                continue;
            if (r_.effExtra_[cfSpec - kCharSlotCount] == 1) {
                // A symbol run stands for the character its properties name, in its font.
                const uint32_t symbol = uint32_t(r_.effExtra_[cfSymbol - kCharSlotCount]);
                if (symbol >> 16 >= 32 && c >= 32) {
                    AddUnit(char16_t(symbol >> 16));
                    continue;
                }
                if (c < 32 && c != 13 && c != 7 && c != 12 && c != 9 && c != 11 && c != 14)
                    continue; // pictures, objects, note references: read with the shapes and notes
            }
            if (c >= 32) {
                if (piece.Unicode)
                    AddUnit(c == 150 ? u'\u2013' : c == 151 ? u'\u2014' : c);
                else if (c < 0x80)
                    AddUnit(c);
                else
                    AddByte(uint8_t(c));
                continue;
            }
            ControlChar(c, cp, fc, step, count - i - 1);
        }
        FlushText();
    }

    // Field instructions are left out and field results kept; the fields themselves are read
    // with the other marks.
    bool HandleField(char16_t c)
    {
        if (c == kFieldBegin) {
            FlushText();
            if (fields_.size() < kMaxFieldNesting)
                fields_.push_back(true);
            else
                ++overflow_;
            return true;
        }
        if (c == kFieldSeparator) {
            FlushText();
            if (overflow_ == 0 && !fields_.empty())
                fields_.back() = false;
            return true;
        }
        if (c == kFieldEnd) {
            FlushText();
            if (overflow_ > 0)
                --overflow_;
            else if (!fields_.empty())
                fields_.pop_back();
            return true;
        }
        // Inside an instruction nothing is text.
        return std::find(fields_.begin(), fields_.end(), true) != fields_.end();
    }

    void ControlChar(char16_t c, int64_t cp, uint32_t fc, uint64_t step, uint64_t left)
    {
        switch (c) {
        case 7:
            // Cell and row ends: the cells' paragraphs stay, the row's own end mark is no text.
            if (r_.effPar_.RowEnd == 1) {
                // The formats of the next row start after the mark.
                FlushText();
                if (left > 0 && RunStartsAfter(fc, step)) {
                    state_.CurPar->Format = r_.effPar_.Par;
                    r_.EmitCharChanges();
                }
                return;
            }
            ParagraphEnd(cp, fc, step, left);
            return;
        case 9:
            Special(scTab);
            return;
        case 11:
            Special(scLineBreak);
            return;
        case 12:
            if (r_.SectionEndsAt(cp + 1)) {
                if (Restricted() || doc_.Sections.size() >= kMaxDocSections) {
                    ParagraphEnd(cp, fc, step, left);
                } else {
                    FlushText();
                    r_.BreakSection(cp);
                    ParagraphEnd(cp, fc, step, left, false);
                }
                return;
            }
            Special(Restricted() ? scLineBreak : scPageBreak);
            return;
        case 13:
            ParagraphEnd(cp, fc, step, left);
            return;
        case 14:
            Special(Restricted() ? scLineBreak : scColumnBreak);
            return;
        case 30:
            Special(scNoBreakHyphen);
            return;
        case 31:
            Special(scOptionalHyphen);
            return;
        default:
            return;
        }
    }

    void Special(uint8_t n)
    {
        FlushText();
        LoadAppendSpecialChar(state_, n);
    }

    void AddUnit(char16_t c)
    {
        if (!bytes_.empty())
            FlushBytes();
        units_.push_back(c);
    }

    void AddByte(uint8_t b)
    {
        if (!units_.empty())
            FlushUnits();
        if (bytes_.empty())
            bytesPage_ = r_.CodePageOfRun();
        bytes_.push_back(b);
    }

    void FlushUnits()
    {
        LoadAppendMappedText(state_, units_);
        units_.clear();
    }

    void FlushBytes()
    {
        wide_.clear();
        r_.converter_.Convert(bytes_.data(), bytes_.size(), bytesPage_, wide_);
        bytes_.clear();
        LoadAppendMappedText(state_, wide_);
    }

    void FlushText()
    {
        if (!units_.empty())
            FlushUnits();
        if (!bytes_.empty())
            FlushBytes();
    }

    // The paragraph that holds a drop cap holds its letters only; a whole paragraph marked as dropped
    // (as some programs save their own drop caps) stays a paragraph.
    bool MakesDropCap() const
    {
        const int32_t dcs = r_.effPar_.Dcs;
        if (dcs == kUnset32 || ((dcs & 7) != 1 && (dcs & 7) != 2))
            return false;
        return state_.CurPar->CharCount > 0 && state_.CurPar->CharCount <= kMaxDropCapChars
            && r_.effPar_.InTable != 1 && !doc_.Flag(TModeFlag::PasteIntoOtherStory)
            && !doc_.Flag(TModeFlag::PasteIntoTable);
    }

    // Ends the current paragraph (with its paragraph mark unless a section break closed it) and
    // starts the next one with the formats in force at the next character.
    void ParagraphEnd(int64_t cp, uint32_t fc, uint64_t step, uint64_t left, bool withMark = true)
    {
        FlushText();
        if (withMark && MakesDropCap()) {
            const int32_t dcs = r_.effPar_.Dcs;
            const int32_t distance = r_.effPar_.FromText == kUnset32 ? 0 : r_.effPar_.FromText;
            MakeDropCapMark(doc_, *state_.CurPar, dcs & 7, (dcs >> 3) & 0x1F, distance);
            // The paragraph goes on with the text after the mark, in its formats.
            if (left > 0 && RunStartsAfter(fc, step)) {
                state_.CurPar->Format = r_.effPar_.Par;
                r_.EmitCharChanges();
            }
            return;
        }
        if (withMark)
            LoadAppendSpecialChar(state_, scParEnd);
        LoadStartParagraph(state_);
        ShowProgress(cp);
        if (left > 0)
            RunStartsAfter(fc, step);
        state_.CurPar->Format = r_.effPar_.Par;
        r_.EmitParStartCodes();
    }

    // The status bar's progress follows the text read, as a share of the file.
    void ShowProgress(int64_t cp)
    {
        if (!state_.In.ShowsProgress() || (++parsSinceProgress_ & 255) != 0)
            return;
        const int64_t total = std::max<int64_t>(r_.storyLength_[0], 1);
        Progress().Step(state_.In.SourceSize() * std::min(cp, total) / total);
    }

    // Rebuilds the formats when a paragraph run starts at the next character.
    bool RunStartsAfter(uint32_t fc, uint64_t step)
    {
        const uint32_t next = uint32_t(std::min<uint64_t>(uint64_t(fc) + step, UINT32_MAX));
        if (!r_.FindRun(next, true))
            return false;
        r_.FindRun(next, false);
        r_.BuildRunFormats(1 | 2 | 4);
        return true;
    }

    // A document whose last section break is followed only by an empty paragraph ends with a
    // paragraph mark: the break and its empty section go.
    void DropEmptyLastSection()
    {
        TPar* cur = state_.CurPar;
        const int32_t index = cur->GetIndex();
        if (cur->CharCount != 0 || doc_.StoryCounts[stMain] < 2 || index < 1 || doc_.Sections.size() < 2)
            return;
        TPar& previous = *doc_.Pars[size_t(index - 1)];
        if (previous.GetLastChar() != scSectionBreak)
            return;
        const size_t offset = previous.CharByteOffset(previous.CharCount - 1);
        previous.Content.Erase(offset, kCodeEntrySize);
        previous.RecountChars();
        previous.AppendCode(pcSpecialChar, scParEnd);
        previous.ContentChanged();
        KeepMarkCodes(*cur, previous);
        doc_.Pars.erase(doc_.Pars.begin() + index);
        --doc_.StoryCounts[stMain];
        for (size_t i = size_t(index); i < doc_.Pars.size(); ++i)
            doc_.Pars[i]->Index = int32_t(i);
        doc_.ResetTableCaches();
        state_.CurPar = &previous;
        doc_.Sections.pop_back();
        doc_.SetFlag(TModeFlag::SectionRangesStale, true);
    }

    TDocReader& r_;
    TDocLoadState& state_;
    TDoc& doc_;
    uint64_t charsRead_ = 0;
    uint32_t parsSinceProgress_ = 0;
    std::vector<bool> fields_; // open fields: true while in their instruction
    size_t overflow_ = 0;
    std::u16string units_;
    std::vector<uint8_t> bytes_;
    int bytesPage_ = 1252;
    std::u16string wide_;
};

} // namespace

bool TDocReader::Run(bool& errorReported)
{
    const std::vector<uint8_t>& main = streams_.Main;
    if (main.size() < 32)
        return false;
    fib_ = TBytes(main.data(), std::min<size_t>(main.size(), 1536));
    const uint16_t ident = Word16(main.data());
    word97_ = ident == kWord97Ident;
    if (word97_) {
        // The pairs the FIB has: their count stands before them, and they never reach past the FIB.
        const size_t pairs = Word16At(fib_, kWord97FcLcbStart - 2);
        fibLimit_ = std::min(kWord97FcLcbStart + pairs * 8, fib_.size());
    } else {
        fibLimit_ = fib_.size();
    }
    const uint16_t flags = Word16At(fib_, 10);
    if (flags & kFibFlagsEncrypted) {
        const std::string name = state_.FromFile ? state_.Options.FileName.string() : std::string();
        ShowMessageBox(
            FormatText(ImportText(txt::kWordEncryptedDocument), name), TMessageKind::Information, mbOK);
        errorReported = true;
        return false;
    }
    complex_ = (flags & kFibFlagsComplex) != 0;
    (void)kFibFlagsWhichTable;
    for (int story = 0; story < 7; ++story)
        storyLength_[size_t(story)] = FibLong(kFibOffsets[fbCcpText + story][word97_ ? 0 : 1]);
    defaultLanguage_ = NormalizeLanguageId(Word16At(fib_, 6));
    emitted_ = state_.DefaultChar;
    styleChar_ = DefaultCharFormat();
    runChar_.Clear();
    runPar_.Clear();
    runPar_.Par = DefaultParFormat();

    ReadDop();
    if (doc_.Flag(TModeFlag::PropertiesOnly)) {
        ReadAssociatedStrings();
        ReadPropertySets();
        return true;
    }
    ReadFonts();
    ReadAssociatedStrings();
    ReadPropertySets();
    ReadStyleSheet();
    ReadBinTables();
    ReadSectionTable();
    ReadPieceTable();
    TTextReader(*this).ReadMainText();
    CloseOpenMarks(state_);
    return true;
}

} // namespace docread

using docread::TDocReader;

bool ReadWordBinaryStreams(TDocLoadState& state, TDocStreams& streams, bool& errorReported)
{
    TDocReader reader(state, streams);
    try {
        return reader.Run(errorReported);
    } catch (const ELoadAbort&) {
        errorReported = true;
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ReadWordBinary(TDocLoadState& state, bool& errorReported)
{
    TDocStorage storage;
    const bool opened = state.FromFile
        ? storage.OpenFile(state.OpenedName)
        : storage.OpenMemory(state.In.pos, size_t(state.In.end - state.In.pos));
    if (!opened)
        return false;
    TDocStreams streams;
    bool complete = true;
    if (!storage.ReadStream("WordDocument", streams.Main, kMaxDocStreamBytes, &complete))
        return false;
    if (!complete)
        state.Damage |= ldEndsEarly;
    if (streams.Main.size() < 32)
        return false;
    const bool word97 = docread::Word16(streams.Main.data()) == 0xA5EC;
    if (word97) {
        const uint16_t flags = docread::Word16(streams.Main.data() + 10);
        // An encrypted file is refused before any of its other streams is read.
        if (!(flags & (1u << 8))) {
            const char* table = (flags & (1u << 9)) ? "1Table" : "0Table";
            if (!storage.ReadStream(table, streams.Table, kMaxDocStreamBytes, &complete))
                return false;
            if (!complete)
                state.Damage |= ldEndsEarly;
            if (storage.StreamSize("Data") >= 0) {
                auto data = std::make_shared<std::vector<uint8_t>>();
                bool read = false;
                streams.ReadData = [&storage, data, read](
                                       uint64_t offset, size_t count, std::vector<uint8_t>& out) mutable {
                    if (!read) {
                        read = true;
                        storage.ReadStream("Data", *data, kMaxDocStreamBytes);
                    }
                    if (offset > data->size() || count > data->size() - offset)
                        return false;
                    out.assign(data->begin() + std::ptrdiff_t(offset),
                        data->begin() + std::ptrdiff_t(offset + count));
                    return true;
                };
            }
            storage.ReadStream("\005SummaryInformation", streams.SummaryInfo, kMaxDocPropertySetBytes);
            storage.ReadStream(
                "\005DocumentSummaryInformation", streams.DocSummaryInfo, kMaxDocPropertySetBytes);
        }
    } else {
        streams.Table = streams.Main;
    }
    return ReadWordBinaryStreams(state, streams, errorReported);
}

} // namespace vel
