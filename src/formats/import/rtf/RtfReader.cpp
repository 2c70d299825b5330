#include "formats/import/rtf/RtfReader.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ImportServices.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfReaderCore.h"
#include "formats/import/rtf/RtfScanner.h"
#include "formats/import/rtf/RtfShapes.h"
#include "formats/import/rtf/RtfStructure.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

// Reader flags.
enum : uint16_t {
    rfMacCharset = 0x0001,
    rfInStyleSheet = 0x0002,
    rfInFieldInstruction = 0x0080,
    rfKeepParagraph = 0x4000,
    rfDestinationText = 0x8000,
};

// The keywords that open a destination when they stand first in a group, in keyword order.
constexpr int16_t kDestinations[] = { rk_aftncn, rk_aftnsep, rk_aftnsepc, rk_annotation, rk_atnauthor,
    rk_atnicn, rk_atnid, rk_atnref, rk_atntime, rk_atrfend, rk_atrfstart, rk_author, rk_autosavedorigfmt,
    rk_autosavedorigname, rk_bkmkend, rk_bkmkstart, rk_buptim, rk_category, rk_colortbl, rk_comment,
    rk_company, rk_creatim, rk_datafield, rk_do, rk_doccomm, rk_dptxbxtext, rk_falt, rk_field, rk_file,
    rk_filetbl, rk_fldinst, rk_fldrslt, rk_fnetwork, rk_fontemb, rk_fontfile, rk_fonttbl, rk_footer,
    rk_footerf, rk_footerl, rk_footerr, rk_footnote, rk_ftncn, rk_ftnsep, rk_ftnsepc, rk_generator, rk_header,
    rk_headerf, rk_headerl, rk_headerr, rk_info, rk_jpegdata, rk_keywords, rk_levelnumbers, rk_leveltext,
    rk_lfolevel, rk_list, rk_listlevel, rk_listoverride, rk_listoverridetable, rk_listpicture, rk_listtable,
    rk_listtext, rk_manager, rk_nextfile, rk_nonshppict, rk_objalias, rk_objclass, rk_objdata, rk_object,
    rk_objname, rk_objsect, rk_objtime, rk_operator, rk_picprop, rk_pict, rk_pn, rk_pnseclvl, rk_pntext,
    rk_pntxta, rk_pntxtb, rk_printim, rk_private1, rk_result, rk_revtbl, rk_revtim, rk_rxe, rk_shp,
    rk_shpinst, rk_shppict, rk_shprslt, rk_shptxt, rk_sn, rk_sp, rk_stylesheet, rk_subject, rk_sv, rk_svgdata,
    rk_tc, rk_template, rk_title, rk_txe, rk_ud, rk_upr, rk_xe };

bool IsDestination(int keyword)
{
    return keyword >= 0
        && std::binary_search(std::begin(kDestinations), std::end(kDestinations), int16_t(keyword));
}

// The header and footer slot of a section that a header or footer destination fills.
int HeaderFooterSlot(int keyword)
{
    switch (keyword) {
    case rk_headerl:
        return 0;
    case rk_header:
    case rk_headerr:
        return 1;
    case rk_footerl:
        return 2;
    case rk_footer:
    case rk_footerr:
        return 3;
    case rk_headerf:
        return 4;
    default:
        return 5;
    }
}

// The state each group saves and restores.
struct TGroupState {
    TCharFormat Char;
    int32_t FontCharset;
    TParFormat Par;
    int32_t UnicodeSkip;
    bool SkipText;
    // Paragraph properties the paragraph format does not hold: the table nesting level and the
    // alignment of a frame.
    int32_t NestingLevel;
    int32_t FrameAlign;
};

struct TFontEntry {
    TFontHandle Handle = kNilHandle;
    int32_t Charset = 0;
};

class TRtfReader final : public IRtfReaderCore {
public:
    explicit TRtfReader(TDocLoadState& state)
        : state_(state)
        , in_(state.In)
        , props_(state.Doc, &state)
        , sink_(*this)
        , shapes_(*this)
        , structure_(state, props_, *this)
    {
        char_ = state.DefaultChar;
        props_.ReadListPicture = [this](TLoadInput&) { shapes_.ReadListPicture(); };
    }
    TRtfProps& Props() override { return props_; }

    // What the picture and shape readers use of the core.
    TLoadInput& Input() override { return in_; }
    TDocLoadState& LoadState() override { return state_; }
    void ReadGroup(bool push) override
    {
        if (push)
            PushGroup();
        ReadContent(push);
    }
    bool SkipText() const override { return skipText_; }
    bool InFieldInstruction() const override { return flags_ & rfInFieldInstruction; }
    void SkipUnicodeFallback() override { SkipRtfUnicodeFallback(in_, unicodeSkip_); }

    void Run()
    {
        if (state_.Doc.FormatCode == dfProtected)
            in_.Skip(42);
        in_.RefillIfNeeded();
        while (in_.pos < in_.end && *in_.pos != '{' && *in_.pos <= ' ')
            ++in_.pos;
        if (in_.pos < in_.end && *in_.pos == '{')
            ++in_.pos;
        ReadContent(false);
        FlushText();
        CloseOpenMarks(state_);
    }

private:
    // --- text

    int CurrentCodePage() const
    {
        if (flags_ & rfDestinationText)
            return docCodePage_;
        // A Macintosh document's text is Mac Roman unless its font names a character set of its own
        // (a Japanese font's "fcharset78").
        if ((flags_ & rfMacCharset) && (fontCharset_ == kAnsiCharSet || fontCharset_ == kDefaultCharSet))
            return TextCodePageOfCharset(kMacCharSet);
        if (fontCharset_ == kSymbolCharSet)
            return 1252;
        return TextCodePageOfCharset(fontCharset_);
    }

    // --- what the structure readers use

    int32_t UnicodeSkip() const override { return unicodeSkip_; }
    int TextCodePage() const override { return CurrentCodePage(); }
    int32_t CharSlot(int slot) const override { return char_[slot]; }
    void SetCharSlot(int slot, int32_t value) override { SetCharSlot(slot, value, false); }
    void RestateCharFormat(TPar& par) override
    {
        for (int slot = kCharSlotCount - 1; slot >= 0; --slot) {
            if (char_[slot] != state_.DefaultChar[slot])
                par.AppendCode(uint8_t(slot), uint32_t(char_[slot]));
        }
    }
    void EndParagraph(uint8_t code, uint32_t value) override { ParagraphEnd(code, value); }

private:
    // Converts the 8-bit text gathered since the last other event. Plain text and hexadecimal escapes
    // are gathered together, so a double-byte character split between an escape and a plain byte
    // (or between two buffers) still converts as one character.
    void FlushText() override
    {
        if (pending_.empty())
            return;
        const auto* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
        const int codePage = CurrentCodePage();
        if (const auto* table = converter_.SingleByteTable(codePage)) {
            LoadAppendCodePageText(state_, bytes, pending_.size(), *table, converter_.LastTableKeepsAscii());
        } else {
            wide_.clear();
            converter_.Convert(bytes, pending_.size(), codePage, wide_);
            LoadAppendMappedText(state_, wide_);
        }
        pending_.clear();
    }

    void AppendSpecial(uint8_t n)
    {
        FlushText();
        LoadAppendSpecialChar(state_, n);
    }

    void AppendUnit(char16_t unit)
    {
        FlushText();
        LoadAppendMappedText(state_, std::u16string_view(&unit, 1));
    }

    // --- character formatting

    void SetCharSlot(int slot, int32_t value, bool onlyWhenChanged)
    {
        if (onlyWhenChanged && char_[slot] == value)
            return;
        FlushText();
        char_[slot] = value;
        state_.CurPar->AppendCode(uint8_t(slot), uint32_t(value));
    }

    void SelectFont(int32_t number)
    {
        const auto it = fonts_.find(number);
        if (it == fonts_.end()) {
            SetCharSlot(csFont, state_.DefaultChar[csFont], false);
            fontCharset_ = kAnsiCharSet;
            return;
        }
        FlushText();
        fontCharset_ = it->second.Charset;
        SetCharSlot(csFont, int32_t(it->second.Handle), false);
    }

    // --- groups

    void PushGroup() override
    {
        FlushText();
        RtfStorePendingParProps(props_, state_.CurPar->Format);
        stack_.push_back({ char_, fontCharset_, state_.CurPar->Format, unicodeSkip_, skipText_, nestingLevel_,
            frameAlign_ });
    }

    void PopGroup() override
    {
        FlushText();
        if (stack_.empty())
            return;
        const TGroupState saved = stack_.back();
        stack_.pop_back();
        for (int slot = kCharSlotCount - 1; slot >= 0; --slot) {
            if (saved.Char[slot] != char_[slot])
                SetCharSlot(slot, saved.Char[slot], false);
        }
        fontCharset_ = saved.FontCharset;
        state_.CurPar->Format = saved.Par;
        unicodeSkip_ = saved.UnicodeSkip;
        skipText_ = saved.SkipText;
        nestingLevel_ = saved.NestingLevel;
        frameAlign_ = saved.FrameAlign;
    }

    // Counts the nesting of groups read by recursion, so hostile input cannot exhaust the stack.
    struct TNesting {
        explicit TNesting(int& depth)
            : depth_(depth)
        {
            ++depth_;
        }
        ~TNesting() { --depth_; }
        int& depth_;
    };

    // Skips a group: from its opening brace, or from inside it.
    void SkipGroup(bool inside) override { SkipRtfGroup(in_, inside); }

    // The read position is on "{".
    void OpenGroup()
    {
        FlushText();
        if (nesting_ >= kMaxRtfGroupNesting) {
            state_.Damage |= ldNestedTooDeeply;
            SkipGroup(false);
            return;
        }
        TNesting nesting(nesting_);
        const auto* end = reinterpret_cast<const char*>(in_.end);
        if (IsStarredGroup(reinterpret_cast<const char*>(in_.pos), end)) {
            in_.pos += 3;
            while (in_.pos < in_.end && (*in_.pos == ' ' || *in_.pos == '\r' || *in_.pos == '\n'))
                ++in_.pos;
            if (AtControlWord(in_)) {
                ReadControlWord(in_, token_);
                const int keyword = LookupRtfKeyword(token_);
                if (keyword == rk_none && token_.Name() == "nesttableprops") {
                    structure_.NestedRowProperties(nestingLevel_);
                    return;
                }
                HandleDestination(IsDestination(keyword) ? keyword : -1);
            } else {
                SkipGroup(true);
            }
            return;
        }
        if (in_.end - in_.pos >= 3 && in_.pos[1] == '\\' && IsRtfLetter(in_.pos[2])) {
            ScanControlWord(reinterpret_cast<const char*>(in_.pos) + 2, end, token_);
            const int keyword = LookupRtfKeyword(token_);
            if (IsDestination(keyword)) {
                in_.pos += 2 + token_.length;
                HandleDestination(keyword);
                return;
            }
            // The text a writer of nested tables adds for readers without them: this reader keeps
            // the nested cells' own text, so the stand-in would show it twice.
            if (keyword == rk_none && token_.Name() == "nonesttables") {
                in_.pos += 2 + token_.length;
                SkipGroup(true);
                return;
            }
            PushGroup();
            in_.pos += 2 + token_.length;
            HandleControlWord(keyword);
            ReadContent(true);
            return;
        }
        PushGroup();
        ++in_.pos;
        ReadContent(true);
    }

    // Reads to the end of the current group and consumes its closing brace; restores the state saved
    // on entry when `pushed`.
    void ReadContent(bool pushed)
    {
        for (;;) {
            in_.RefillIfNeeded();
            if (in_.pos >= in_.end)
                break;
            const uint8_t c = *in_.pos;
            switch (c) {
            case '}':
                ++in_.pos;
                if (pushed)
                    PopGroup();
                else
                    FlushText();
                return;
            case '{':
                OpenGroup();
                break;
            case '\\':
                ControlAt();
                break;
            case '\t':
                ++in_.pos;
                if (!skipText_)
                    AppendSpecial(scTab);
                break;
            default:
                if (c < 0x20) {
                    ++in_.pos; // line breaks and other control bytes are no text in RTF
                    break;
                }
                const uint8_t* p = RtfTextRunEnd(in_.pos, in_.end);
                if (!skipText_)
                    pending_.append(reinterpret_cast<const char*>(in_.pos), size_t(p - in_.pos));
                in_.pos = p;
                break;
            }
        }
        // The input ended inside a group: the file was cut off, and what was read stays.
        state_.Damage |= ldEndsEarly;
        if (pushed)
            PopGroup();
        else
            FlushText();
    }

    // The read position is on a backslash.
    void ControlAt()
    {
        if (in_.end - in_.pos < 2) {
            ++in_.pos;
            return;
        }
        const uint8_t next = in_.pos[1];
        if (AtControlWord(in_)) {
            ReadControlWord(in_, token_);
            HandleControlWord(LookupRtfKeyword(token_));
            return;
        }
        if (next == '\'') {
            ReadHexEscapes();
            return;
        }
        in_.pos += 2;
        switch (next) {
        case '\r':
        case '\n':
            ParagraphEnd(scParEnd);
            break;
        case '-':
            if (!skipText_)
                AppendSpecial(scOptionalHyphen);
            break;
        case '_':
            if (!skipText_)
                AppendSpecial(scNoBreakHyphen);
            break;
        case '~':
            if (!skipText_)
                AppendSpecial(scNoBreakSpace);
            break;
        case '\\':
        case '{':
        case '}':
            if (!skipText_)
                pending_ += char(next);
            break;
        default:
            break;
        }
    }

    // A run of "\'hh" escapes becomes 8-bit text like plain bytes.
    void ReadHexEscapes()
    {
        uint8_t decoded[64];
        while (in_.end - in_.pos >= 4) {
            size_t consumed = 0;
            const size_t n = DecodeHexEscapes(reinterpret_cast<const char*>(in_.pos),
                std::min<size_t>(size_t(in_.end - in_.pos), sizeof decoded * 4), decoded, consumed);
            if (consumed == 0)
                break;
            if (!skipText_)
                pending_.append(reinterpret_cast<const char*>(decoded), n);
            in_.pos += consumed;
            in_.RefillIfNeeded();
            if (in_.end - in_.pos < 2 || in_.pos[0] != '\\' || in_.pos[1] != '\'')
                return;
        }
        // A broken escape: the backslash and apostrophe are passed over, what follows is read as text.
        in_.pos += std::min<ptrdiff_t>(2, in_.end - in_.pos);
    }

    // "u": one UTF-16 unit, then the fallback characters that stand for it are passed over.
    void UnicodeEscape(int32_t value)
    {
        if (!skipText_) {
            char16_t unit = char16_t(uint32_t(value) & 0xFFFF);
            if (fontCharset_ == kSymbolCharSet && unit > 0xF000)
                unit = char16_t(unit - 0xF000);
            AppendUnit(unit);
        }
        SkipRtfUnicodeFallback(in_, unicodeSkip_);
    }

    // --- paragraphs

    void ParagraphEnd(uint8_t mark) { ParagraphEnd(pcSpecialChar, mark); }

    // Ends the current paragraph with a special character (paragraph end or section break), a cell
    // end or a row end, and starts the next one.
    void ParagraphEnd(uint8_t code, uint32_t value)
    {
        if (flags_ & rfInFieldInstruction)
            return;
        const bool special = code == pcSpecialChar;
        if (skipText_) {
            // A deleted paragraph mark: the paragraph runs on into the next one, and the deletion
            // ends with the mark it is on. Writers put "deleted" before a "par" outside any group,
            // where nothing else would end it, and every later paragraph would be dropped with it.
            // A section break is kept.
            EndDeletion(true);
            if (!special || value != scSectionBreak)
                return;
        }
        FlushText();
        if (special && value == scParEnd && RtfMakeDropCapAtPar(props_, *state_.CurPar))
            return;
        if (special && value == scSectionBreak) {
            if (TSection* section = RtfBreakSection(props_, state_.CurPar->Format.Get(ppInTable) == 1))
                state_.CurPar->AppendCode(pcSectionBreak, section->Handle());
            else
                state_.CurPar->AppendCode(pcSpecialChar, scParEnd);
        } else {
            state_.CurPar->AppendCode(code, value);
        }
        RtfStorePendingParProps(props_, state_.CurPar->Format);
        if (frameAlign_ > 0 && state_.CurPar->Format.Get(ppAlignment) == 0)
            state_.CurPar->Format.Set(ppAlignment, frameAlign_);
        if (nestingLevel_ >= 2)
            structure_.NestedParagraphEnded(*state_.CurPar, nestingLevel_);
        if (flags_ & rfKeepParagraph) {
            flags_ &= uint16_t(~rfKeepParagraph);
            return;
        }
        RestateCharFormat(*LoadStartParagraph(state_));
    }

    // --- control words

    void HandleControlWord(int keyword)
    {
        switch (keyword) {
        case rk_par:
            ParagraphEnd(scParEnd);
            break;
        case rk_sect:
            ParagraphEnd(scSectionBreak);
            break;
        case rk_cell:
            FlushText();
            structure_.Cell();
            break;
        case rk_row:
            FlushText();
            structure_.Row();
            break;
        case rk_chftn:
            if (!skipText_)
                AppendSpecial(scAutoNoteNumber);
            break;
        case rk_line:
            if (!skipText_)
                AppendSpecial(scLineBreak);
            break;
        case rk_tab:
            if (flags_ & rfInFieldInstruction)
                pending_ += '\t';
            else if (!skipText_)
                AppendSpecial(scTab);
            break;
        case rk_page:
            if (!skipText_ && !(flags_ & rfInFieldInstruction))
                AppendSpecial(state_.CurPar->Format.Get(ppInTable) == 1 ? scLineBreak : scPageBreak);
            break;
        case rk_column:
            if (!skipText_ && !(flags_ & rfInFieldInstruction))
                AppendSpecial(state_.CurPar->Format.Get(ppInTable) == 1 ? scLineBreak : scColumnBreak);
            break;
        case rk_bullet:
            Typographic(u'\u2022');
            break;
        case rk_emdash:
            Typographic(u'\u2014');
            break;
        case rk_endash:
            Typographic(u'\u2013');
            break;
        case rk_lquote:
            Typographic(u'\u2018');
            break;
        case rk_rquote:
            Typographic(u'\u2019');
            break;
        case rk_ldblquote:
            Typographic(u'\u201C');
            break;
        case rk_rdblquote:
            Typographic(u'\u201D');
            break;
        case rk_u:
            UnicodeEscape(ParseControlWordParam(token_));
            break;
        case rk_uc:
            FlushText();
            unicodeSkip_ = std::max(ParseControlWordParam(token_), 0);
            break;
        case rk_bin:
            FlushText();
            SkipRtfBinary(in_, ParseBinaryCount(token_));
            break;
        case rk_ansicpg: {
            FlushText();
            const int32_t page = ParseControlWordParam(token_);
            if (page > 0 && IsCodePageSupported(page))
                docCodePage_ = page, props_.DocCodePage = page;
            break;
        }
        case rk_mac:
            FlushText();
            flags_ |= rfMacCharset;
            break;
        case rk_deleted:
            FlushText();
            skipText_ = GetControlWordParam(token_) != 0;
            break;
        // "deleted" is a character property: "plain" resets it; "pard" starts the properties of a
        // paragraph of its own, which a deletion on the previous mark does not reach.
        case rk_plain:
        case rk_pard:
            EndDeletion(false);
            ApplyPropertyWord(keyword);
            break;
        case rk_shpleft:
        case rk_shptop:
        case rk_shpright:
        case rk_shpbottom:
        case rk_shpleftpg:
        case rk_shptoppg:
        case rk_shprightpg:
        case rk_shpbottompg:
        case rk_shpwr:
        case rk_shpwrk:
        case rk_shpz:
            shapes_.ApplyShapeWord(keyword, ParseControlWordParam(token_));
            break;
        default:
            ApplyPropertyWord(keyword);
            break;
        }
    }

    // Ends a deletion: the text that follows is read again. After a deleted paragraph mark so is the
    // text that follows the groups open now, whose saved state would otherwise bring the deletion back.
    void EndDeletion(bool openGroupsToo)
    {
        if (!skipText_)
            return;
        FlushText();
        skipText_ = false;
        if (openGroupsToo)
            for (TGroupState& saved : stack_)
                saved.SkipText = false;
    }

    // Property, table and document words.
    void ApplyPropertyWord(int keyword)
    {
        FlushText();
        if (structure_.ApplyTableWord(keyword, token_))
            return;
        TRtfPropTarget target { char_, state_.CurPar->Format, sink_, TRtfPropTarget::Paragraph,
            state_.CurPar };
        // The keyword table has no "deff", yet files of other programs rely on it: text that names no
        // font is in the default font, which is often not the first entry of the font table.
        if (keyword == rk_none && token_.Name() == "deff") {
            RtfSetDefaultFont(props_, ParseControlWordParam(token_), target);
            return;
        }
        // A table nested in a cell is kept as its text in the outer cell: each nested cell
        // ends a paragraph there, so the texts of neighbouring cells stay apart.
        if (keyword == rk_none && token_.Name() == "nestcell") {
            ParagraphEnd(scParEnd);
            structure_.NestedCellEnded(nestingLevel_);
            return;
        }
        if (keyword == rk_none && token_.Name() == "nestrow") {
            structure_.NestedRowEnded(nestingLevel_);
            return;
        }
        // The table nesting level of the paragraph: "intbl" alone is level 1, "pard" level 0.
        if (keyword == rk_none && token_.Name() == "itap") {
            nestingLevel_ = std::max(ParseControlWordParam(token_), 0);
            return;
        }
        if (keyword == rk_intbl) {
            nestingLevel_ = std::max(nestingLevel_, 1);
        } else if (keyword == rk_pard) {
            nestingLevel_ = 0;
            frameAlign_ = -1;
        }
        // A frame at the right or in the middle of the column (a page number framed at the right
        // margin): the document holds no frames, so its paragraph takes that alignment.
        if (keyword == rk_none && (token_.Name() == "posxr" || token_.Name() == "posxc")) {
            frameAlign_ = token_.Name() == "posxr" ? 2 : 1;
            return;
        }
        if (keyword == rk_none && token_.Name() == "chpgn") {
            if (!(flags_ & rfInFieldInstruction))
                structure_.PageNumber();
            return;
        }
        // Nor has it "box", the paragraph border of four equal sides that other programs write.
        if (keyword == rk_none && token_.Name() == "box") {
            RtfSelectBoxBorder(props_);
            return;
        }
        RtfApplyPropertyWord(props_, target, keyword, token_);
    }

    void Typographic(char16_t c)
    {
        if (!skipText_)
            AppendUnit(c);
    }

    // --- destinations

    // The read position is just past the destination's control word.
    void HandleDestination(int keyword)
    {
        switch (keyword) {
        case rk_fonttbl: {
            FlushText();
            TRtfPropTarget target { char_, state_.CurPar->Format, sink_ };
            RtfReadFontTable(props_, in_, target);
            break;
        }
        case rk_colortbl:
            RtfReadColorTable(props_, in_);
            break;
        case rk_stylesheet: {
            FlushText();
            RtfReadStyleSheet(props_, in_);
            TRtfPropTarget target { char_, state_.CurPar->Format, sink_ };
            RtfApplyNormalStyle(props_, target);
            break;
        }
        case rk_listtable:
            RtfReadListTable(props_, in_);
            break;
        case rk_listoverridetable:
            RtfReadListOverrideTable(props_, in_);
            break;
        case rk_info:
            RtfReadInfo(props_, in_);
            break;
        case rk_pn:
            RtfReadOldNumbering(props_, in_, state_.CurPar->Format);
            break;
        case rk_field:
            structure_.Field();
            break;
        case rk_fldinst:
            structure_.FieldInstruction();
            break;
        case rk_fldrslt:
            structure_.FieldResult();
            break;
        case rk_bkmkstart:
            structure_.BookmarkStart();
            break;
        case rk_bkmkend:
            structure_.BookmarkEnd();
            break;
        case rk_xe:
            structure_.IndexEntry();
            break;
        case rk_footnote:
            structure_.Note();
            break;
        case rk_headerl:
        case rk_header:
        case rk_headerr:
        case rk_footerl:
        case rk_footer:
        case rk_footerr:
        case rk_headerf:
        case rk_footerf:
            structure_.HeaderFooter(HeaderFooterSlot(keyword));
            break;
        case rk_ftnsep:
        case rk_aftnsep:
            structure_.NoteSeparator(keyword == rk_aftnsep);
            break;
        case rk_ud:
            PushGroup();
            ReadContent(true);
            break;
        case rk_upr:
            ReadUpr();
            break;
        case rk_pict:
            shapes_.ReadPicture();
            break;
        case rk_shp:
            shapes_.ReadShape();
            break;
        case rk_shptxt:
            shapes_.ReadShapeText();
            break;
        case rk_do:
            shapes_.ReadDrawingObject();
            break;
        case rk_dptxbxtext:
            shapes_.ReadDrawingObjectText();
            break;
        case rk_sn:
            shapes_.ReadPropertyName();
            break;
        case rk_sv:
            shapes_.ReadPropertyValue();
            break;
        case rk_object:
            shapes_.ReadObject();
            break;
        case rk_picprop:
        case rk_result:
        case rk_shpinst:
        case rk_shppict:
        case rk_sp:
            ReadContent(false);
            break;
        default:
            SkipGroup(true);
            break;
        }
    }

    // "upr" holds an 8-bit form and, in a "ud" group, the Unicode form of the same text: only the
    // Unicode form is read.
    void ReadUpr()
    {
        SkipBlanks();
        if (in_.pos < in_.end && *in_.pos == '{')
            SkipGroup(false);
        SkipBlanks();
        if (in_.pos < in_.end && *in_.pos == '{')
            OpenGroup();
        SkipGroup(true);
    }

    void SkipBlanks()
    {
        for (;;) {
            in_.RefillIfNeeded();
            if (in_.pos >= in_.end || *in_.pos > ' ')
                return;
            ++in_.pos;
        }
    }

    void ReadFontEntries(int level)
    {
        TNesting nesting(nesting_);
        int32_t number = -1;
        int32_t charset = kAnsiCharSet;
        std::string name;
        auto commit = [&] {
            if (number >= 0)
                AddFont(number, charset, name);
            number = -1;
            charset = kAnsiCharSet;
            name.clear();
        };
        for (;;) {
            in_.RefillIfNeeded();
            if (in_.pos >= in_.end)
                break;
            const uint8_t c = *in_.pos;
            if (c == '}') {
                ++in_.pos;
                break;
            }
            if (c == '{') {
                const auto* end = reinterpret_cast<const char*>(in_.end);
                if (nesting_ >= kMaxRtfGroupNesting
                    || IsStarredGroup(reinterpret_cast<const char*>(in_.pos), end)) {
                    SkipGroup(false);
                } else {
                    ++in_.pos;
                    ReadFontEntries(level + 1);
                }
                continue;
            }
            if (c == '\\') {
                if (AtControlWord(in_)) {
                    ReadControlWord(in_, token_);
                    const int keyword = LookupRtfKeyword(token_);
                    if (keyword == rk_f)
                        number = ParseControlWordParam(token_);
                    else if (keyword == rk_fcharset)
                        charset = ParseControlWordParam(token_);
                    else if (keyword == rk_bin)
                        SkipRtfBinary(in_, ParseBinaryCount(token_));
                } else if (in_.end - in_.pos >= 4 && in_.pos[1] == '\'') {
                    uint8_t byte = 0;
                    size_t consumed = 0;
                    if (DecodeHexEscapes(reinterpret_cast<const char*>(in_.pos), 4, &byte, consumed) == 1)
                        name += char(byte);
                    in_.pos += consumed ? consumed : 2;
                } else {
                    in_.pos += std::min<ptrdiff_t>(2, in_.end - in_.pos);
                }
                continue;
            }
            ++in_.pos;
            if (c == ';')
                commit();
            else if (c >= 0x20 && name.size() < 256)
                name += char(c);
        }
        if (level > 0 || !name.empty())
            commit();
    }

    void AddFont(int32_t number, int32_t charset, const std::string& bytes)
    {
        std::u16string name;
        converter_.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), docCodePage_, name);
        while (!name.empty() && name.back() == u' ')
            name.pop_back();
        while (!name.empty() && name.front() == u' ')
            name.erase(name.begin());
        TFontEntry entry;
        entry.Charset = charset;
        entry.Handle = state_.DefaultChar.Font();
        if (!name.empty()) {
            if (TFontManager* fonts = FontManager())
                entry.Handle = fonts->FindOrAddFont(name, charset).Handle;
        }
        fonts_[number] = entry;
    }

    class TSink final : public IRtfCharSink {
    public:
        explicit TSink(TRtfReader& reader)
            : reader_(reader)
        {
        }
        void SetCharSlot(TCharFormat& format, int slot, int32_t value) override
        {
            if (&format == &reader_.char_)
                reader_.SetCharSlot(slot, value, false);
            else
                format[slot] = value;
        }
        void SetFontCharset(int32_t charset) override { reader_.fontCharset_ = charset; }

    private:
        TRtfReader& reader_;
    };

    TDocLoadState& state_;
    TLoadInput& in_;
    TRtfProps props_;
    TSink sink_;
    TRtfShapeReader shapes_;
    TCharFormat char_ {};
    uint16_t flags_ = 0;
    int docCodePage_ = 1252;
    int32_t fontCharset_ = kAnsiCharSet;
    int32_t unicodeSkip_ = 1;
    bool skipText_ = false;
    int32_t nestingLevel_ = 0; // "itap" of the paragraph being read
    int32_t frameAlign_ = -1; // the alignment the paragraph's frame gives it, -1 none
    int nesting_ = 0;
    std::vector<TGroupState> stack_;
    std::unordered_map<int32_t, TFontEntry> fonts_;
    TRtfToken token_;
    TRtfStructure structure_;
    TRtfTextConverter converter_;
    std::string pending_;
    std::u16string wide_;
};

} // namespace

bool RtfIsDestination(int keyword)
{
    return IsDestination(keyword);
}

bool ReadRtf(TDocLoadState& state, bool& errorReported)
{
    BuildRtfKeywordIndex();
    TRtfReader reader(state);
    try {
        reader.Run();
        if (state.In.ClaimedBeyondEnd())
            state.Damage |= ldBinaryBeyondEnd;
        state.ListAliases = reader.Props().ListAliases;
        state.ImportedStyles = std::move(reader.Props().ImportedStyles);
    } catch (const ELoadAbort&) {
        errorReported = true;
        return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace vel
