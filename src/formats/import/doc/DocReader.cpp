#include "formats/import/doc/DocReader.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/tables/TableRow.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/doc/DocStorage.h"
#include "formats/import/load/DocLoadInfo.h"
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
    { 170, 104 }, // fcPlcffndRef
    { 178, 112 }, // fcPlcffndTxt
    { 242, 176 }, // fcPlcfHdd
    { 522, 466 }, // fcPlcfendRef
    { 530, 474 }, // fcPlcfendTxt
};

// Word 97's fc/lcb pairs start here; the count of pairs the file has stands just before them.
constexpr size_t kWord97FcLcbStart = 154;

// The field instruction and result characters of the text.
constexpr char16_t kFieldBegin = 19;
constexpr char16_t kFieldSeparator = 20;
constexpr char16_t kFieldEnd = 21;
// Nested fields past this depth are read as the text around them; an instruction keeps this many
// characters.
constexpr size_t kMaxFieldNesting = 64;
constexpr size_t kMaxFieldInstructionUnits = 32767;
// The most characters the paragraph of a drop cap holds.
constexpr int32_t kMaxDropCapChars = 8;

} // namespace

void TDocParProps::Clear()
{
    Par = UnsetParFormat();
    Dcs = FromText = FrameLeft = InTable = RowEnd = kUnset32;
    Row.reset();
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
    if (field >= fbStshf && (offset == 0 || offset + 8 > fibLimit_))
        return 0;
    return FibLong(offset);
}

uint32_t TDocReader::Lcb(TFibField field) const
{
    const size_t offset = kFibOffsets[field][word97_ ? 0 : 1];
    if (field >= fbStshf && (offset == 0 || offset + 8 > fibLimit_))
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

// A field begun and not yet ended.
struct TOpenField {
    bool Special = false; // its begin character had the special-character flag
    bool Collecting = true; // still in its instruction
    bool Started = false;
    // Begun inside another field's instruction (an IF that compares a PAGE): kept in that
    // instruction, with its own instruction and result, as a nested field.
    bool Nested = false;
    std::u16string Instruction;
    std::u16string Result; // a nested field's result
    TField* Mark = nullptr;
    const TPar* Par = nullptr; // where its result starts
    int32_t Chars = 0;
};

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
        if (openReference_)
            CloseReference();
        r_.PlaceBookmarks(length);
        if (!doc_.Sections.empty()) {
            TDocSectionProps props;
            r_.SectionPropsAt(-1, props);
            r_.ApplySectionProps(*doc_.Sections.back(), props);
        }
        DropEmptyLastSection();
    }

    // Note texts after the main text, each in its own paragraphs enclosed in its note-text mark and
    // linked to its reference.
    void ReadNotes(bool endnotes)
    {
        const std::vector<TField*>& references = endnotes ? endnoteRefs_ : footnoteRefs_;
        const TBytes plc = r_.TableBlock(endnotes ? fbPlcfendTxt : fbPlcffndTxt);
        if (plc.size() < 8 || references.empty())
            return;
        const auto& length = r_.storyLength_;
        // Stories follow each other: main text, footnotes, headers, comments, endnotes.
        const int64_t base = endnotes ? length[0] + length[1] + length[2] + length[3] : length[0];
        const int64_t storyLength = endnotes ? length[4] : length[1];
        const size_t count = (plc.size() / 4) - 1;
        for (size_t j = 0; j + 1 <= count && j < references.size(); ++j) {
            const int64_t from = std::min<int64_t>(Word32(plc.data() + 4 * j), storyLength);
            const int64_t to = std::clamp<int64_t>(Word32(plc.data() + 4 * (j + 1)), from, storyLength);
            TField* reference = references[j];
            if (!reference || from >= to)
                continue;
            std::vector<std::unique_ptr<TPar>> pars;
            BeginStory(pars);
            TField* text = doc_.AddMark(NewMark(uint8_t(mkNoteText)));
            text->Partner = reference;
            reference->Partner = text;
            text->NoteFlags = endnotes ? 1 : 0;
            state_.CurPar->AppendCode(pcMarkStart, uint32_t(text->Handle()));
            ReadRange(base + from, base + to);
            EndStory(pars, text, endnotes ? stEndnotes : stFootnotes);
        }
        if (count < references.size())
            r_.MarkDamaged();
    }

    // Headers and footers: after the six separator stories, six per section in the sections'
    // slots (even and odd header, even and odd footer, first-page header and footer).
    void ReadHeadersFooters()
    {
        if (r_.storyLength_[2] <= 0)
            return;
        const TBytes plc = r_.TableBlock(fbPlcfHdd);
        if (plc.size() < 8)
            return;
        std::vector<int64_t> cps(plc.size() / 4);
        for (size_t i = 0; i < cps.size(); ++i)
            cps[i] = Word32(plc.data() + 4 * i);
        if (!r_.Word97())
            cps = ExpandWord6HeaderTable(cps);
        if (cps.size() < 7)
            return;
        const int64_t base = r_.storyLength_[0] + r_.storyLength_[1];
        const int64_t storyLength = r_.storyLength_[2];
        ReadSeparatorFlags(cps, base, storyLength);
        const size_t entries = cps.size() - 1;
        inHeaders_ = true;
        for (size_t i = 6; i < entries; ++i) {
            const size_t section = (i - 6) / 6;
            if (section >= doc_.Sections.size())
                break;
            const int64_t from = std::min<int64_t>(cps[i], storyLength);
            const int64_t to = std::clamp<int64_t>(cps[i + 1], from, storyLength);
            const int slot = int((i - 6) % 6);
            TSection& target = *doc_.Sections[section];
            // A story of paragraph marks alone shows nothing: it is kept only where it stands for an
            // empty first-page header or footer of a section that has a first page of its own.
            const bool firstPageSlot = slot >= 4;
            if (from >= to
                || (StoryIsEmpty(base + from, base + to) && !(firstPageSlot && target.PageSetup.PageFlag2)))
                continue;
            std::vector<std::unique_ptr<TPar>> pars;
            BeginStory(pars);
            std::unique_ptr<TField> owned = NewMark(uint8_t(mkHeaderFooter));
            TField* mark = doc_.AddMark(std::move(owned));
            state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
            ReadRange(base + from, base + to);
            HeaderFooterSlot(target, slot) = mark;
            EndStory(pars, mark, stHeadersFooters);
        }
        inHeaders_ = false;
    }

private:
    // Word 6/95 lists only the stories a file has: the separators the document's header bits name,
    // then per section the slots its own header bits name. The table is brought to the full layout,
    // an absent story starting (and ending) where the next present one starts.
    std::vector<int64_t> ExpandWord6HeaderTable(const std::vector<int64_t>& cps)
    {
        std::vector<int64_t> full;
        size_t next = 0;
        auto add = [&](bool present) {
            full.push_back(cps[std::min(next, cps.size() - 1)]);
            if (present && next + 1 < cps.size())
                ++next;
        };
        const TBytes dop = r_.TableBlock(fbDop, 2);
        const uint8_t separators = ByteAt(dop, 1);
        for (int i = 0; i < 6; ++i)
            add((separators >> i) & 1);
        for (size_t section = 0; section < r_.sedFcs_.size() && section < doc_.Sections.size(); ++section) {
            TDocSectionProps props;
            r_.SectionPropsAt(r_.sedCps_[section], props);
            const int32_t bits = props.F[sfHeaderBits] == kUnset32 ? 0 : props.F[sfHeaderBits];
            for (int slot = 0; slot < 6; ++slot)
                add((bits >> slot) & 1);
        }
        full.push_back(cps.back());
        return full;
    }

    // A footnote or endnote separator story without its separator character asks for no line.
    void ReadSeparatorFlags(const std::vector<int64_t>& cps, int64_t base, int64_t storyLength)
    {
        uint8_t flags = DocLoadInfo(doc_).NoteSeparators;
        for (const auto& [entry, bit] : { std::pair<size_t, uint8_t> { 0, 1 }, { 3, 2 } }) {
            const int64_t from = std::min<int64_t>(cps[entry], storyLength);
            const int64_t to = std::clamp<int64_t>(cps[entry + 1], from, storyLength);
            if (from < to && !StoryHolds(base + from, base + to, { 3, 4 }))
                flags &= uint8_t(~bit);
        }
        DocLoadInfo(doc_).NoteSeparators = flags;
        doc_.NoteSeparators = flags;
    }

private:
    void BeginStory(std::vector<std::unique_ptr<TPar>>& pars)
    {
        FlushText();
        savedPar_ = state_.CurPar;
        pars.push_back(doc_.NewPar());
        pars.back()->Format = DefaultParFormat();
        state_.ReadingStory = &pars;
        state_.CurPar = pars.back().get();
        // The story's first paragraph holds no codes yet: its first run writes every slot that
        // differs from the default, as at any paragraph start, whatever the story before ended with.
        r_.emitted_ = state_.DefaultChar;
        r_.storyMarksBase_ = state_.OpenMarks.size();
        fields_.clear();
        overflow_ = 0;
        nextReferenceCp_ = INT64_MAX;
    }

    void EndStory(std::vector<std::unique_ptr<TPar>>& pars, TField* mark, int story)
    {
        FlushText();
        if (openReference_)
            CloseReference();
        // The story's own last paragraph mark leaves an empty paragraph behind: it goes, unless a
        // table would then end the story.
        if (pars.size() > 1 && pars.back()->CharCount == 0
            && pars[pars.size() - 2]->Format.Get(ppInTable) != 1) {
            KeepMarkCodes(*pars.back(), *pars[pars.size() - 2]);
            pars.pop_back();
        }
        // Headers and footers end with one more paragraph mark than their text has.
        if (story == stHeadersFooters && pars.size() > 1 && pars.back()->CharCount == 1
            && pars.back()->GetLastChar() == scParEnd && pars[pars.size() - 2]->Format.Get(ppInTable) != 1) {
            KeepMarkCodes(*pars.back(), *pars[pars.size() - 2]);
            pars.pop_back();
        }
        TPar& last = *pars.back();
        last.Format.Set(ppInTable, 0);
        if (last.GetLastChar() != scParEnd)
            last.AppendCode(pcSpecialChar, scParEnd);
        // Fields and bookmarks the story left open end with it.
        while (state_.OpenMarks.size() > r_.storyMarksBase_) {
            last.AppendCode(pcMarkEnd, uint32_t(state_.OpenMarks.back()->Handle()));
            state_.OpenMarks.pop_back();
        }
        r_.storyMarksBase_ = 0;
        last.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
        for (auto& par : pars)
            state_.StoryPars[size_t(story)].push_back(std::move(par));
        state_.ReadingStory = nullptr;
        state_.CurPar = savedPar_;
        fields_.clear();
    }

    // Walks the characters of the CPs until `visit` answers true for one (true then). A piece that
    // runs past the stream ends the walk with false.
    template <typename TVisit> bool AnyStoryChar(int64_t from, int64_t to, TVisit visit) const
    {
        const std::vector<uint8_t>& main = r_.streams_.Main;
        for (const TDocPiece& piece : r_.pieces_) {
            const int64_t a = std::max(piece.Cp, from);
            const int64_t b = std::min(piece.CpEnd, to);
            const uint64_t step = piece.Unicode ? 2 : 1;
            for (int64_t cp = a; cp < b; ++cp) {
                const uint64_t at = piece.Offset + uint64_t(cp - piece.Cp) * step;
                if (at + step > main.size())
                    return false;
                if (visit(piece.Unicode ? Word16(main.data() + at) : uint16_t(main[at])))
                    return true;
            }
        }
        return false;
    }

    // True when the CPs hold one of the characters.
    bool StoryHolds(int64_t from, int64_t to, std::initializer_list<uint16_t> wanted) const
    {
        return AnyStoryChar(
            from, to, [&](uint16_t c) { return std::find(wanted.begin(), wanted.end(), c) != wanted.end(); });
    }

    // True when the CPs hold nothing but paragraph marks.
    bool StoryIsEmpty(int64_t from, int64_t to) const
    {
        return !AnyStoryChar(from, to, [](uint16_t c) { return c != 13; });
    }

    void ReadRange(int64_t from, int64_t to)
    {
        for (const TDocPiece& piece : r_.pieces_)
            if (piece.CpEnd > from && piece.Cp < to)
                ReadPiece(piece, from, to - from);
        FlushText();
        // Boxes anchored in a last paragraph that no mark ends.
        if (!pendingBoxes_.empty() && !inBox_)
            ReadPendingBoxes(pendingBoxes_.front().AnchorFc);
    }

    // The text boxes anchored in the paragraph just ended, each in paragraphs of its own; then the
    // formats of the text at `nextFc` again.
    void ReadPendingBoxes(uint32_t nextFc)
    {
        if (pendingBoxes_.empty() || inBox_)
            return;
        const std::vector<TPendingBox> boxes = std::move(pendingBoxes_);
        pendingBoxes_.clear();
        for (const TPendingBox& box : boxes)
            ReadTextBox(box.From, box.To, nextFc, box.Fill, true);
    }

    // Note references of the main text: a mark around the reference character.
    void OpenReference(int64_t cp)
    {
        while (nextReference_ < references_.size() && references_[nextReference_].Cp < cp)
            ++nextReference_;
        if (nextReference_ >= references_.size() || references_[nextReference_].Cp != cp) {
            nextReferenceCp_
                = nextReference_ < references_.size() ? references_[nextReference_].Cp : INT64_MAX;
            return;
        }
        const TNoteReference& ref = references_[nextReference_++];
        nextReferenceCp_ = nextReference_ < references_.size() ? references_[nextReference_].Cp : INT64_MAX;
        std::vector<TField*>& list = ref.Endnote ? endnoteRefs_ : footnoteRefs_;
        if (r_.effExtra_[cfDeleted - kCharSlotCount] == 1 || doc_.Flag(TModeFlag::PasteIntoOtherStory)) {
            list.push_back(nullptr);
            return;
        }
        FlushText();
        std::unique_ptr<TField> owned = NewMark(uint8_t(mkNoteReference));
        if (ref.Auto)
            owned->MarkFlags |= mfAutoNumbered;
        TField* mark = doc_.AddMark(std::move(owned));
        list.push_back(mark);
        // The reference starts before the formatting codes of its character, which its style gives.
        TPar& par = *state_.CurPar;
        InsertCodeAt(par, FormatCodesStart(par, par.Content.Size()), pcMarkStart, uint32_t(mark->Handle()));
        openReference_ = mark;
    }

    void CloseReference()
    {
        FlushText();
        state_.CurPar->AppendCode(pcMarkEnd, uint32_t(openReference_->Handle()));
        openReference_ = nullptr;
    }

public:
    // The references of both kinds in text order.
    void CollectReferences()
    {
        for (const bool endnotes : { false, true }) {
            const TBytes plc = r_.TableBlock(endnotes ? fbPlcfendRef : fbPlcffndRef);
            if (plc.size() < 6)
                continue;
            const size_t count = std::min<size_t>((plc.size() - 4) / 6, kMaxDocNotes);
            for (size_t j = 0; j < count; ++j)
                references_.push_back({ int64_t(Word32(plc.data() + 4 * j)), endnotes,
                    Word16(plc.data() + 4 * (count + 1) + 2 * j) != 0 });
        }
        std::stable_sort(references_.begin(), references_.end(),
            [](const TNoteReference& a, const TNoteReference& b) { return a.Cp < b.Cp; });
        nextReferenceCp_ = references_.empty() ? INT64_MAX : references_.front().Cp;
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
            // Most characters are plain text in the run, bookmark and reference already found: they
            // go in as a stretch, and only the character after it takes the whole road below.
            if (const uint64_t end = PlainStretchEnd(start, step, from, i, count); end > i) {
                i = piece.Unicode ? AddUnicodeStretch(bytes, i, end) : AddByteStretch(bytes, i, end);
                if (i == count)
                    break;
            }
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
            if (cp >= r_.NextBookmarkCp() && !inBox_) {
                FlushText();
                if (inHeaders_)
                    r_.SkipBookmarks(cp);
                else
                    r_.PlaceBookmarks(cp);
            }
            if (openReference_)
                CloseReference();
            if (cp >= nextReferenceCp_ && !inBox_)
                OpenReference(cp);
            const char16_t c = piece.Unicode ? char16_t(Word16(bytes + i * 2)) : char16_t(bytes[i]);
            if (r_.effExtra_[cfDeleted - kCharSlotCount] == 1 && !r_.SectionEndsAt(cp + 1))
                continue;
            if (HandleField(c, piece))
                continue;
            if (r_.effExtra_[cfSpec - kCharSlotCount] == 1) {
                // A symbol run stands for the character its properties name, in its font.
                const uint32_t symbol = uint32_t(r_.effExtra_[cfSymbol - kCharSlotCount]);
                if (symbol >> 16 >= 32 && c >= 32) {
                    AddUnit(char16_t(symbol >> 16));
                    continue;
                }
                if (c == 2) {
                    Special(scAutoNoteNumber);
                    continue;
                }
                if (c == 1 && !Collecting()) {
                    FlushText();
                    r_.InsertInlinePicture(*state_.CurPar);
                    continue;
                }
                if (c == 8 && !Collecting() && !inBox_ && (state_.ReadingStory == nullptr || inHeaders_)) {
                    FlushText();
                    // Anchors of the header story count from its start.
                    const int64_t anchorCp = inHeaders_ ? cp - r_.storyLength_[0] - r_.storyLength_[1] : cp;
                    int64_t boxFrom = 0;
                    int64_t boxTo = 0;
                    if (!r_.InsertFloatingPicture(*state_.CurPar, anchorCp, inHeaders_)
                        && r_.TextBoxAt(anchorCp, inHeaders_, boxFrom, boxTo)) {
                        const int32_t fill = r_.TextBoxFill(anchorCp, inHeaders_);
                        // An anchor after text (it may stand inside a word) leaves that paragraph
                        // whole: the box's paragraphs follow it. At a paragraph's start they come
                        // before its text.
                        if (Restricted() || state_.CurPar->CharCount == 0)
                            ReadTextBox(boxFrom, boxTo, fc, fill, false);
                        else
                            pendingBoxes_.push_back({ boxFrom, boxTo, fc, fill });
                    }
                    continue;
                }
                if (c < 32 && c != 13 && c != 7 && c != 12 && c != 9 && c != 11 && c != 14)
                    continue; // pictures and objects: read with the shapes
            }
            if (c >= 32) {
                AddTextChar(c, piece.Unicode);
                continue;
            }
            ControlChar(c, cp, fc, step, count - i - 1);
        }
        FlushText();
    }

    // The text characters of a stretch, up to the first control character (answers where it
    // stopped).
    uint64_t AddUnicodeStretch(const uint8_t* bytes, uint64_t i, uint64_t end)
    {
        uint64_t stop = i;
        while (stop < end && Word16(bytes + stop * 2) >= 32)
            ++stop;
        if (stop == i)
            return i;
        if (!bytes_.empty())
            FlushBytes();
        for (; i < stop; ++i) {
            const char16_t c = char16_t(Word16(bytes + i * 2));
            units_ += c == 150 ? u'\u2013' : c == 151 ? u'\u2014' : c;
        }
        return stop;
    }

    uint64_t AddByteStretch(const uint8_t* bytes, uint64_t i, uint64_t end)
    {
        while (i < end && bytes[i] >= 32) {
            uint64_t stop = i;
            while (stop < end && bytes[stop] >= 32 && bytes[stop] < 0x80)
                ++stop;
            if (stop > i) {
                if (!bytes_.empty())
                    FlushBytes();
                units_.append(bytes + i, bytes + stop);
                i = stop;
            }
            // Bytes past ASCII are read in the run's code page.
            for (; i < end && bytes[i] >= 0x80; ++i)
                AddByte(bytes[i]);
        }
        return i;
    }

    void AddTextChar(char16_t c, bool unicode)
    {
        if (unicode)
            AddUnit(c == 150 ? u'\u2013' : c == 151 ? u'\u2014' : c);
        else if (c < 0x80)
            AddUnit(c);
        else
            AddByte(uint8_t(c));
    }

    // Where the characters from `i` on stop being plain text: the end of the character run, the next
    // bookmark or note reference, the piece's end. A run of deleted or special characters, an open
    // reference and a field instruction being collected have none (answers `i`).
    uint64_t PlainStretchEnd(uint64_t start, uint64_t step, int64_t from, uint64_t i, uint64_t count) const
    {
        const uint64_t fc = start + i * step;
        if (openReference_ || fc < r_.charRuns_.FirstFc || fc >= r_.charRuns_.LimitFc
            || r_.effExtra_[cfDeleted - kCharSlotCount] == 1 || r_.effExtra_[cfSpec - kCharSlotCount] == 1
            || Collecting())
            return i;
        uint64_t end = std::min(count, (uint64_t(r_.charRuns_.LimitFc) - start + step - 1) / step);
        if (!inBox_) {
            const int64_t cp = from + int64_t(i);
            for (const int64_t next : { r_.NextBookmarkCp(), nextReferenceCp_ }) {
                if (cp >= next)
                    return i;
                end = std::min(end, uint64_t(next - from));
            }
        }
        return end;
    }

    // A text box's text: with `ownParagraphs` in paragraphs of its own, read where the paragraph
    // that anchors it has ended; else at its anchor, its paragraphs following the text before the
    // anchor and the text after the anchor starting a paragraph of its own. In a table cell (or where
    // the text must stay in one paragraph) its paragraph and cell ends become line breaks.
    void ReadTextBox(int64_t from, int64_t to, uint32_t anchorFc, int32_t fill, bool ownParagraphs)
    {
        const TDocPiece* piece = r_.piece_;
        TPar* anchorPar = state_.CurPar;
        const TParFormat anchorFormat = anchorPar->Format;
        std::vector<TOpenField> fields = std::move(fields_);
        fields_.clear();
        const size_t overflow = overflow_;
        overflow_ = 0;
        inBox_ = true;
        boxFlat_ = Restricted();
        // The box's last paragraph mark ends it; in a single paragraph it is left out.
        ReadRange(from, boxFlat_ ? to - 1 : to);
        // Fields the box left open end with it.
        while (!fields_.empty()) {
            if (fields_.back().Started)
                EndField(fields_.back());
            fields_.pop_back();
        }
        inBox_ = false;
        boxFlat_ = false;
        fields_ = std::move(fields);
        overflow_ = overflow;
        // Back to the formats at the anchor.
        r_.piece_ = piece;
        r_.FindRun(anchorFc, true);
        r_.FindRun(anchorFc, false);
        r_.BuildRunFormats(1 | 2 | 4);
        // The anchor's paragraph keeps its own format; the text after the box takes the anchor's.
        if (!ownParagraphs)
            anchorPar->Format = anchorFormat;
        if (state_.CurPar != anchorPar) {
            // The box's own fill stands behind its paragraphs, so that light text on a dark box
            // stays readable where the box itself is not drawn.
            if (fill != kAutoColor && state_.ReadingStory == nullptr)
                for (int32_t p = anchorPar->GetIndex(); p >= 0 && p < state_.CurPar->GetIndex(); ++p)
                    doc_.Pars[size_t(p)]->Format.Set(ppShading, fill);
            state_.CurPar->Format = r_.effPar_.Par;
        }
        r_.EmitCharChanges();
    }

    // Fields: the instruction between the begin and separator characters becomes the field's
    // instruction, the result between separator and end its text, and the field a mark around it.
    // Field characters of a run without the special-character flag only hide their instruction.
    bool HandleField(char16_t c, const TDocPiece& piece)
    {
        const bool special = r_.effExtra_[cfSpec - kCharSlotCount] == 1;
        if (c == kFieldBegin) {
            FlushText();
            if (fields_.size() < kMaxFieldNesting) {
                TOpenField field;
                field.Special = special;
                field.Nested = Collecting();
                fields_.push_back(std::move(field));
            } else {
                ++overflow_;
            }
            return true;
        }
        if (c == kFieldSeparator) {
            FlushText();
            if (overflow_ == 0 && !fields_.empty() && fields_.back().Collecting) {
                fields_.back().Collecting = false;
                if (!Collecting())
                    StartField(fields_.back());
            }
            return true;
        }
        if (c == kFieldEnd) {
            FlushText();
            if (overflow_ > 0) {
                --overflow_;
            } else if (!fields_.empty()) {
                TOpenField& top = fields_.back();
                top.Collecting = false;
                if (top.Nested) {
                    TOpenField nested = std::move(top);
                    fields_.pop_back();
                    if (!fields_.empty()) {
                        TOpenField& host = fields_.back();
                        std::u16string& into
                            = host.Nested && !host.Collecting ? host.Result : host.Instruction;
                        if (into.size() + nested.Instruction.size() + nested.Result.size() + 3
                            <= kMaxFieldInstructionUnits)
                            into += kNestedFieldBegin + nested.Instruction + kNestedFieldSeparator
                                + nested.Result + kNestedFieldEnd;
                    }
                    return true;
                }
                if (!Collecting()) {
                    if (!top.Started)
                        StartField(top);
                    EndField(top);
                }
                fields_.pop_back();
            }
            return true;
        }
        if (!Collecting())
            return false;
        // Inside an instruction nothing is text: its characters go to the innermost field collecting,
        // or to the instruction or result of the nested field being read.
        if (c >= 32) {
            for (auto it = fields_.rbegin(); it != fields_.rend(); ++it) {
                if (!it->Collecting && !it->Nested)
                    continue;
                std::u16string& into = it->Collecting ? it->Instruction : it->Result;
                if (into.size() < kMaxFieldInstructionUnits) {
                    if (piece.Unicode || c < 0x80) {
                        into.push_back(c);
                    } else {
                        const uint8_t byte = uint8_t(c);
                        wide_.clear();
                        r_.converter_.Convert(&byte, 1, r_.CodePageOfRun(), wide_);
                        into += wide_;
                    }
                }
                break;
            }
        }
        return true;
    }

    bool Collecting() const
    {
        return std::any_of(fields_.begin(), fields_.end(), [](const TOpenField& f) { return f.Collecting; });
    }

    void StartField(TOpenField& field)
    {
        field.Started = true;
        if (!field.Special)
            return;
        field.Par = state_.CurPar;
        field.Chars = state_.CurPar->CharCount;
        field.Mark = BeginFieldOrEmpty(state_, field.Instruction, kFieldTypeFromKeyword, false);
    }

    void EndField(TOpenField& field)
    {
        TField* mark = field.Mark;
        if (!mark)
            return;
        const bool empty = state_.CurPar == field.Par && state_.CurPar->CharCount == field.Chars;
        if (empty && mark->FieldType == ftSymbol) {
            AppendSymbolResult(*mark);
        } else if (empty && mark->FieldType != ftIndexEntry) {
            // An empty result shows as one space, so the field can be seen and selected.
            LoadAppendChar(state_, u' ');
        }
        TPar* target = state_.CurPar;
        if (target->CharCount == 0 && mark->FieldType != ftIndexEntry && doc_.StoryCounts[stMain] > 1)
            if (TPar* previous = LoadPreviousPar(state_))
                target = previous;
        target->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
        EraseMarkFrom(state_.OpenMarks, mark);
        r_.EmitCharChanges();
    }

    // A SYMBOL field without a result shows its character in the font it names.
    void AppendSymbolResult(const TField& mark)
    {
        std::u16string fontName;
        const int32_t code = ParseSymbolInstruction(mark.Text, fontName);
        if (code < 0x20 || code > 0xFFFF)
            return;
        TFontManager* fonts = FontManager();
        TPar& par = *state_.CurPar;
        const int32_t font = r_.effChar_[csFont];
        if (fonts && !fontName.empty())
            par.AppendCode(csFont, uint32_t(fonts->FindOrAddFont(fontName, kDefaultCharSet).Handle));
        LoadAppendChar(state_, char16_t(code));
        par.AppendCode(csFont, uint32_t(font));
    }

    void ControlChar(char16_t c, int64_t cp, uint32_t fc, uint64_t step, uint64_t left)
    {
        if (boxFlat_ && (c == 7 || c == 12 || c == 13 || c == 14)) {
            Special(scLineBreak);
            return;
        }
        switch (c) {
        case 7:
            CellOrRowEnd(cp, fc, step, left);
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

    // Character 7 ends a cell, or with the row-end flag a row; outside a table it ends a paragraph.
    void CellOrRowEnd(int64_t cp, uint32_t fc, uint64_t step, uint64_t left)
    {
        if (doc_.Flag(TModeFlag::TablesAsParagraphs)) {
            if (r_.effPar_.RowEnd != 1)
                ParagraphEnd(cp, fc, step, left);
            return;
        }
        if (r_.effPar_.InTable != 1) {
            state_.CurPar->Format.Set(ppInTable, 0);
            ParagraphEnd(cp, fc, step, left);
            return;
        }
        FlushText();
        if (r_.effPar_.RowEnd != 1) {
            state_.CurPar->AppendCode(pcCellEnd, 0);
            ParagraphEnd(cp, fc, step, left, false);
            return;
        }
        if (!r_.effPar_.Row || r_.effPar_.Row->CellCount == kUnset32) {
            ParagraphEnd(cp, fc, step, left);
            return;
        }
        const bool across = JoinCellsMergedAcross(r_.CellsMergedAcross(r_.effPar_));
        TTableRow* row = r_.BuildRow(r_.effPar_, across);
        state_.CurPar->AppendCode(pcRowEnd, uint32_t(row->Handle()));
        ParagraphEnd(cp, fc, step, left, false);
    }

    // Cells merged across a row hold their own (normally empty) cell marks in the text; the model
    // holds one wide cell. An empty merged-away cell goes; one with text joins the cell before it,
    // whose cell mark becomes a paragraph mark. False (the row kept cell for cell) when the row's
    // paragraphs do not hold one cell mark per cell.
    bool JoinCellsMergedAcross(const std::vector<uint8_t>& mergedAway)
    {
        if (std::find(mergedAway.begin(), mergedAway.end(), uint8_t(1)) == mergedAway.end())
            return false;
        std::vector<std::unique_ptr<TPar>>& pars = state_.ReadingStory ? *state_.ReadingStory : doc_.Pars;
        if (pars.empty() || pars.back().get() != state_.CurPar || state_.CurPar->CharCount != 0)
            return false;
        // The paragraph that ends each cell, found from the row's end backwards.
        std::vector<size_t> ends(mergedAway.size());
        size_t at = pars.size() - 1;
        for (size_t k = ends.size(); k-- > 0;) {
            if (at == 0)
                return false;
            ends[k] = --at;
            if (pars[at]->GetLastChar() != scCellEnd)
                return false;
            if (k > 0)
                while (at > 0 && pars[at - 1]->GetLastChar() != scCellEnd
                    && pars[at - 1]->Format.Get(ppInTable) == 1)
                    --at;
        }
        for (size_t k = ends.size(); k-- > 1;) {
            if (!mergedAway[k])
                continue;
            TPar& before = *pars[ends[k - 1]];
            if (ends[k] == ends[k - 1] + 1 && pars[ends[k]]->CharCount == 1) {
                KeepMarkCodes(*pars[ends[k]], before);
                pars.erase(pars.begin() + std::ptrdiff_t(ends[k]));
                if (!state_.ReadingStory)
                    --doc_.StoryCounts[stMain];
                continue;
            }
            before.Content.Erase(before.CharByteOffset(before.CharCount - 1), kCodeEntrySize);
            before.RecountChars();
            before.AppendCode(pcSpecialChar, scParEnd);
            before.ContentChanged();
        }
        if (!state_.ReadingStory) {
            for (size_t i = ends.front(); i < pars.size(); ++i)
                pars[i]->Index = int32_t(i);
            doc_.ResetTableCaches();
        }
        return true;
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
        ReadPendingBoxes(uint32_t(std::min<uint64_t>(uint64_t(fc) + step, UINT32_MAX)));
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
    std::vector<TOpenField> fields_;
    struct TNoteReference {
        int64_t Cp;
        bool Endnote;
        bool Auto;
    };
    std::vector<TNoteReference> references_;
    size_t nextReference_ = 0;
    int64_t nextReferenceCp_ = INT64_MAX;
    TField* openReference_ = nullptr;
    std::vector<TField*> footnoteRefs_;
    std::vector<TField*> endnoteRefs_;
    bool inHeaders_ = false;
    bool inBox_ = false;
    bool boxFlat_ = false;
    // Text boxes anchored in the paragraph being read, read when it ends.
    struct TPendingBox {
        int64_t From;
        int64_t To;
        uint32_t AnchorFc;
        int32_t Fill;
    };
    std::vector<TPendingBox> pendingBoxes_;
    TPar* savedPar_ = nullptr;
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
    ReadLists();
    ReadStyleSheet();
    ReadBinTables();
    ReadSectionTable();
    ReadPieceTable();
    ReadBookmarks();
    ReadDrawing();
    {
        TTextReader text(*this);
        text.CollectReferences();
        text.ReadMainText();
        if (!doc_.Flag(TModeFlag::PasteIntoOtherStory)) {
            text.ReadNotes(false);
            text.ReadHeadersFooters();
            text.ReadNotes(true);
        }
    }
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

namespace {

// A compound file whose storage or main streams cannot be read is damaged: the user is told so,
// rather than only that the document could not be opened.
bool RefuseDamagedStorage(TDocLoadState& state, const TDocStorage& storage, bool& errorReported)
{
    if (storage.Damaged() && !state.Flags.Preview) {
        const std::filesystem::path& name = state.FromFile ? state.Options.FileName : std::filesystem::path();
        ShowMessageBoxFmtW(ImportText(txt::kDocumentTooLarge), name.u16string(), TMessageKind::Error, mbOK);
        errorReported = true;
    }
    return false;
}

} // namespace

namespace {

void ReadPropertySetStreams(TDocStorage& storage, TDocStreams& streams)
{
    storage.ReadStream("\005SummaryInformation", streams.SummaryInfo, kMaxDocPropertySetBytes);
    storage.ReadStream("\005DocumentSummaryInformation", streams.DocSummaryInfo, kMaxDocPropertySetBytes);
}

} // namespace

bool ReadWordBinary(TDocLoadState& state, bool& errorReported)
{
    TDocStorage storage;
    const bool opened = state.FromFile
        ? storage.OpenFile(state.OpenedName)
        : storage.OpenMemory(state.In.pos, size_t(state.In.end - state.In.pos));
    if (!opened)
        return RefuseDamagedStorage(state, storage, errorReported);
    TDocStreams streams;
    bool complete = true;
    if (!storage.ReadStream("WordDocument", streams.Main, kMaxDocStreamBytes, &complete))
        return RefuseDamagedStorage(state, storage, errorReported);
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
                return RefuseDamagedStorage(state, storage, errorReported);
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
            ReadPropertySetStreams(storage, streams);
        }
    } else {
        streams.Table = streams.Main;
        // Word 6.0/95 documents keep their summary and document summary (company, manager,
        // category) in the same property sets.
        ReadPropertySetStreams(storage, streams);
    }
    return ReadWordBinaryStreams(state, streams, errorReported);
}

} // namespace vel
