#include "formats/import/wri/WriReader.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pictures/Shape.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfCodePages.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vel {

namespace {

// Write offers single, one-and-a-half and double line spacing, stored as 240, 360 and 480 (240ths of
// the line's own height). Files of other programs also hold negative and huge values; the format
// means their size, so the magnitude is taken, within what Write offers: less than single spacing
// would draw lines over each other, more than double would let a few lines fill a page.
constexpr int32_t kWriSingleSpacing = 240;
constexpr int32_t kWriDoubleSpacing = 480;

int32_t WriLineSpacing(int32_t stored)
{
    return std::clamp(std::abs(stored), kWriSingleSpacing, kWriDoubleSpacing);
}

constexpr size_t kPage = 128;
constexpr size_t kTextStart = 128;
// Default property bytes of a character run and of a paragraph run.
constexpr size_t kCharPropBytes = 6;
constexpr size_t kParPropBytes = 78;
constexpr std::array<uint8_t, kCharPropBytes> kDefaultCharProps = { 1, 0, 24, 0, 0, 0 };
// A face name is read up to this many bytes.
constexpr size_t kMaxFaceBytes = 33;
// Mapping modes that mark an embedded object rather than a picture.
constexpr uint16_t kObjectMapModes[] = { 0xE3, 0xE4 };
constexpr size_t kPictureHeaderBytes = 40;
// DOS-era files hold their text in the PC's own code page.
constexpr int kDosCodePage = 437;

std::array<uint8_t, kParPropBytes> DefaultParProps()
{
    std::array<uint8_t, kParPropBytes> props {};
    props[0] = 61;
    props[2] = 30;
    props[10] = 240 & 0xFF;
    props[11] = 240 >> 8;
    return props;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16 : 0;
}
int32_t S16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// The code page a face name's ending tells (as "Arial Cyr").
int CodePageOfFaceName(std::string_view name)
{
    auto endsWith = [&](std::string_view suffix) {
        if (name.size() < suffix.size())
            return false;
        const std::string_view tail = name.substr(name.size() - suffix.size());
        return std::equal(tail.begin(), tail.end(), suffix.begin(),
            [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    };
    static constexpr std::pair<std::string_view, int> kSuffixes[]
        = { { " Baltic", 1257 }, { " Tur", 1254 }, { " Greek", 1253 }, { " Cyr", 1251 }, { " CE", 1250 } };
    for (const auto& [suffix, page] : kSuffixes)
        if (endsWith(suffix))
            return page;
    return 1252;
}

// One run of a property page sequence: where it ends and its property bytes.
template <size_t N> struct TWriRun {
    size_t Page = 0; // page of the FOD
    size_t Fod = 0;
    uint32_t Limit = 0;
    bool Default = true;
    std::array<uint8_t, N> Props {};
};

class TWriReader {
public:
    TWriReader(TDocLoadState& state, std::vector<uint8_t>& file)
        : state_(state)
        , doc_(state.Doc)
        , file_(file)
    {
    }

    bool Run()
    {
        pageCount_ = U16(file_, 96);
        if (pageCount_ == 0) {
            // A DOS-era file of the same layout leaves the count out: its size tells it, and its
            // font page is a style sheet's, not a font table.
            pageCount_ = file_.size() / kPage;
            dosEra_ = true;
        }
        pageCount_ = std::min(pageCount_, file_.size() / kPage);
        fcMac_ = U32(file_, 14);
        if (fcMac_ < kTextStart || fcMac_ > file_.size()) {
            state_.Damage |= ldPartsLeftOut;
            fcMac_ = uint32_t(std::clamp<size_t>(fcMac_, kTextStart, file_.size()));
        }
        if (!dosEra_)
            ReadFonts();
        charPage_ = (size_t(fcMac_) + kPage - 1) / kPage;
        parPage_ = U16(file_, 18);
        ReadText();
        return true;
    }

private:
    void ReadFonts()
    {
        size_t page = U16(file_, 28);
        if (page >= pageCount_)
            return;
        TFontManager* manager = FontManager();
        size_t at = page * kPage + 2;
        const size_t end = pageCount_ * kPage;
        while (at + 2 <= end && fonts_.size() < 256) {
            const uint16_t size = U16(file_, at);
            if (size == 0)
                break;
            if (size == 0xFFFF) {
                if (++page >= pageCount_)
                    break;
                at = page * kPage;
                continue;
            }
            std::string name;
            for (size_t i = at + 3;
                 i < end && i < at + 3 + kMaxFaceBytes && i < at + 2 + size && file_[i] != 0; ++i)
                name.push_back(char(file_[i]));
            TFont font;
            font.CodePage = CodePageOfFaceName(name);
            font.Handle = state_.DefaultChar[csFont];
            if (manager && !name.empty()) {
                std::u16string wide;
                converter_.Convert(reinterpret_cast<const uint8_t*>(name.data()), name.size(), 1252, wide);
                font.Handle = int32_t(manager->FindOrAddFont(wide, 1).Handle);
            }
            fonts_.push_back(font);
            at += size_t(size) + 2;
        }
    }

    // Moves a run on to the next FOD of its page sequence; false at the end of the sequence.
    template <size_t N>
    bool NextRun(TWriRun<N>& run, size_t firstPage, const std::array<uint8_t, N>& defaults, bool first)
    {
        if (first) {
            run.Page = firstPage;
            run.Fod = 0;
        } else {
            ++run.Fod;
        }
        for (;;) {
            if (run.Page >= pageCount_)
                return false;
            const size_t count = file_[run.Page * kPage + kPage - 1];
            // A page without FODs ends the sequence.
            if (count == 0)
                return false;
            if (run.Fod < count && 4 + 6 * (run.Fod + 1) <= kPage - 1)
                break;
            ++run.Page;
            run.Fod = 0;
        }
        const size_t base = run.Page * kPage;
        const size_t fod = base + 4 + 6 * run.Fod;
        const uint32_t limit = U32(file_, fod);
        const uint32_t previous = first ? 0 : run.Limit;
        // Runs only move forward, and never past the text.
        if (!first && limit <= previous)
            state_.Damage |= ldPartsLeftOut;
        run.Limit = std::min(std::max(limit, previous + 1), fcMac_);
        const uint16_t offset = U16(file_, fod + 4);
        run.Props = defaults;
        run.Default = offset == 0xFFFF;
        if (!run.Default) {
            const size_t at = base + 4 + offset;
            if (at >= base + kPage) {
                state_.Damage |= ldPartsLeftOut;
            } else {
                // The FPROP's bytes replace the start of the defaults, never more than they hold.
                const size_t count = std::min<size_t>({ file_[at], N, base + kPage - at - 1 });
                std::copy_n(file_.begin() + std::ptrdiff_t(at + 1), count, run.Props.begin());
            }
        }
        return true;
    }

    void LoadCharRun(bool first)
    {
        if (!NextRun(charRun_, charPage_, kDefaultCharProps, first)) {
            charRun_.Limit = fcMac_;
            charRun_.Props = kDefaultCharProps;
            charRun_.Default = true;
        }
        char_ = state_.DefaultChar;
        codePage_ = dosEra_ ? kDosCodePage : 1252;
        if (charRun_.Default)
            return;
        const auto& p = charRun_.Props;
        char_[csBold] = p[1] & 1;
        char_[csItalic] = (p[1] >> 1) & 1;
        const size_t font = size_t(p[1] >> 2) | size_t(p[4] & 7) << 6;
        if (font < fonts_.size()) {
            char_[csFont] = fonts_[font].Handle;
            codePage_ = fonts_[font].CodePage;
        }
        if (p[2] != 0)
            char_[csSize] = p[2];
        char_[csUnderline] = p[3] & 1;
        const int8_t position = int8_t(p[5]);
        char_[csVertPos] = position > 0 ? 1 : position < 0 ? 2 : 0;
    }

    void LoadParRun(bool first)
    {
        if (!NextRun(parRun_, parPage_, kDefaultPar, first)) {
            parRun_.Limit = fcMac_;
            parRun_.Props = kDefaultPar;
        }
        const auto& p = parRun_.Props;
        par_ = DefaultParFormat();
        par_.Set(ppAlignment, p[1] & 3);
        par_.Set(ppRightIndent, S16(&p[4]));
        par_.Set(ppLeftIndent, S16(&p[6]));
        par_.Set(ppFirstIndent, S16(&p[8]));
        par_.Set(ppLineSpacing, WriLineSpacing(S16(&p[10])));
        if (U16Of(p, 22) != 0) {
            TTabTable tabs;
            for (int i = 0; i < kMaxWriTabs; ++i) {
                const size_t at = 22 + 4 * size_t(i);
                const int32_t position = U16Of(p, at);
                if (position == 0)
                    break;
                AddTabStop(tabs, position, (p[at + 2] & 7) != 0 ? 3 : 0, 0);
            }
            SortTabStops(tabs);
            par_.Set(ppTabs, TabManager().InternTable(tabs));
        }
        parKind_ = p[16];
    }

    static int32_t U16Of(const std::array<uint8_t, kParPropBytes>& p, size_t at)
    {
        return int32_t(p[at] | p[at + 1] << 8);
    }

    void AdvanceCharRuns()
    {
        bool changed = false;
        while (pos_ >= charRun_.Limit && charRun_.Limit < fcMac_) {
            LoadCharRun(false);
            changed = true;
        }
        if (changed)
            EmitCharChanges();
    }

    void EmitCharChanges()
    {
        FlushText();
        for (int slot = 0; slot < kCharSlotCount; ++slot)
            if (char_[slot] != emitted_[slot])
                state_.CurPar->AppendCode(uint8_t(slot), uint32_t(char_[slot]));
        emitted_ = char_;
    }

    // The slots that differ from the program's default start each paragraph.
    void EmitParStartCodes()
    {
        emitted_ = state_.DefaultChar;
        EmitCharChanges();
    }

    // DOS-era files use the picture bit for something else: their paragraphs are all text.
    bool PictureParagraph() const { return !dosEra_ && (parKind_ & 0x06) == 0 && (parKind_ & 0x10) != 0; }

    bool SpecialParagraph() const { return (parKind_ & 0x06) != 0 || PictureParagraph(); }

    // Running heads are skipped; a picture paragraph gives its picture.
    void HandleSpecialParagraphs()
    {
        while (pos_ < fcMac_ && SpecialParagraph()) {
            if (PictureParagraph())
                InsertPicture();
            pos_ = std::max<size_t>(pos_ + 1, parRun_.Limit);
            if (parRun_.Limit < fcMac_)
                LoadParRun(false);
            else
                parKind_ = 0;
            AdvanceCharRuns();
        }
    }

    void InsertPicture()
    {
        const size_t at = pos_;
        if (at + kPictureHeaderBytes > fcMac_)
            return;
        const uint16_t mapMode = U16(file_, at);
        if (std::find(std::begin(kObjectMapModes), std::end(kObjectMapModes), mapMode)
            != std::end(kObjectMapModes))
            return;
        const uint32_t size = U32(file_, at + 32);
        if (size == 0 || size > fcMac_ - at - kPictureHeaderBytes) {
            state_.Damage |= ldPartsLeftOut;
            return;
        }
        auto shape = std::make_unique<TShape>(&doc_);
        TDocGraphic& graphic = *shape->Graphic;
        const std::span<const uint8_t> bytes(file_.data() + at + kPictureHeaderBytes, size);
        if (!graphic.SetDataFile(nullptr, bytes, false))
            return;
        graphic.PictureKind = pkMetafile;
        graphic.WasWmf = 1;
        graphic.MapMode = mapMode & 15;
        graphic.SourceWidth = int16_t(U16(file_, at + 2));
        graphic.SourceHeight = int16_t(U16(file_, at + 4));
        shape->Props.NaturalWidth = std::max<int32_t>(1, int16_t(U16(file_, at + 10)));
        shape->Props.NaturalHeight = std::max<int32_t>(1, int16_t(U16(file_, at + 12)));
        shape->Props.ScaleX = std::clamp<int32_t>(U16(file_, at + 36) / 10, 1, 1000);
        shape->Props.ScaleY = std::clamp<int32_t>(U16(file_, at + 38) / 10, 1, 1000);
        FlushText();
        TShape* added = doc_.AddShape(std::move(shape));
        state_.CurPar->AppendCode(pcShape, added->Handle());
    }

    void FlushText()
    {
        if (bytes_.empty())
            return;
        wide_.clear();
        converter_.Convert(bytes_.data(), bytes_.size(), bytesPage_, wide_);
        bytes_.clear();
        LoadAppendMappedText(state_, wide_);
    }

    void Special(uint8_t n)
    {
        FlushText();
        LoadAppendSpecialChar(state_, n);
    }

    void ReadText()
    {
        // Where the page breaks and paragraph ends that close the text begin.
        breaksOnlyFrom_ = fcMac_;
        while (breaksOnlyFrom_ > kTextStart
            && (file_[breaksOnlyFrom_ - 1] == 12 || file_[breaksOnlyFrom_ - 1] == 13
                || file_[breaksOnlyFrom_ - 1] == 10))
            --breaksOnlyFrom_;
        pos_ = kTextStart;
        LoadParRun(true);
        LoadCharRun(true);
        HandleSpecialParagraphs();
        EmitParStartCodes();
        while (pos_ < fcMac_) {
            const uint8_t c = file_[pos_];
            if (c == 9) {
                Special(scTab);
            } else if (c == 12) {
                // Write ends many files with a page break: it starts no empty page after the text.
                if (pos_ < breaksOnlyFrom_)
                    Special(scPageBreak);
            } else if (c == 13 || c == 10) {
                // A paragraph ends with CR LF; files made by other programs end lines with a lone LF
                // (rows of a tabbed list), which ends a paragraph too.
                Special(scParEnd);
                state_.CurPar->Format = par_;
                LoadStartParagraph(state_);
                // A line feed after the paragraph end belongs to it.
                if (c == 13 && pos_ + 1 < fcMac_ && file_[pos_ + 1] == 10)
                    ++pos_;
                ++pos_;
                while (pos_ >= parRun_.Limit && parRun_.Limit < fcMac_)
                    LoadParRun(false);
                AdvanceCharRuns();
                HandleSpecialParagraphs();
                EmitParStartCodes();
                continue;
            } else if (c >= 32) {
                if (!bytes_.empty() && bytesPage_ != codePage_)
                    FlushText();
                bytesPage_ = codePage_;
                bytes_.push_back(c);
            }
            ++pos_;
            AdvanceCharRuns();
        }
        FlushText();
        state_.CurPar->Format = par_;
    }

    struct TFont {
        int32_t Handle = 0;
        int CodePage = 1252;
    };

    TDocLoadState& state_;
    TDoc& doc_;
    std::vector<uint8_t>& file_;
    size_t pageCount_ = 0;
    bool dosEra_ = false;
    uint32_t fcMac_ = 0;
    size_t breaksOnlyFrom_ = 0;
    size_t charPage_ = 0;
    size_t parPage_ = 0;
    size_t pos_ = 0;
    std::vector<TFont> fonts_;
    const std::array<uint8_t, kParPropBytes> kDefaultPar = DefaultParProps();
    TWriRun<kCharPropBytes> charRun_;
    TWriRun<kParPropBytes> parRun_;
    TCharFormat char_ {};
    TCharFormat emitted_ {};
    int codePage_ = 1252;
    TParFormat par_ {};
    uint8_t parKind_ = 0;
    std::vector<uint8_t> bytes_;
    int bytesPage_ = 1252;
    std::u16string wide_;
    TRtfTextConverter converter_;
};

// The whole input, from its start.
bool ReadWholeInput(TDocLoadState& state, std::vector<uint8_t>& out)
{
    TLoadInput& in = state.In;
    if (in.Offset() != 0 && !(in.IsFile() && in.Rewind()))
        return false;
    const int64_t size = in.SourceSize();
    if (size > 0 && uint64_t(size) <= kMaxWriBytes)
        out.reserve(size_t(size));
    for (;;) {
        const size_t available = in.Available();
        if (out.size() + available > kMaxWriBytes)
            return false;
        out.insert(out.end(), in.pos, in.pos + available);
        in.pos += available;
        if (in.EndOfInput())
            return true;
        in.Refill();
        if (in.Available() == 0 && in.EndOfInput())
            return true;
    }
}

} // namespace

bool ReadWindowsWrite(TDocLoadState& state, bool& errorReported)
{
    (void)errorReported;
    if (state.Doc.Flag(TModeFlag::PropertiesOnly))
        return true;
    std::vector<uint8_t> file;
    if (!ReadWholeInput(state, file) || file.size() < kPage)
        return false;
    file.resize(file.size() / kPage * kPage);
    return TWriReader(state, file).Run();
}

} // namespace vel
