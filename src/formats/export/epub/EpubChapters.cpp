// The chapter files of a book: XHTML 1.1 that any XML reader takes (no named entities but the five
// of XML, no characters XML forbids), with one "p" or heading element per paragraph, the look carried
// by the style sheet's classes, tables, pictures stored once, links between chapters, and notes that
// link to their references and back.
#include "containers/pictures/PictureFormat.h"
#include "containers/xml/XmlWriter.h"
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/MarkRanges.h"
#include "document/fields/NumberFormats.h"
#include "document/fonts/FontManager.h"
#include "document/layout/flow/ParGroups.h"
#include "document/lists/AutoList.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "editing/marks/DropCaps.h"
#include "formats/export/epub/EpubWriteState.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/HtmlWriteState.h"
#include "platform/Charsets.h"
#include "platform/Files.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

namespace vel {

namespace {

constexpr std::string_view kNbsp = "&#160;";
// 914400 EMU to the inch divided by 1440 twips to the inch.
constexpr int32_t kEmuPerTwip = 635;

// Tells WriteSpecial whether another break character follows a line break, in which case the line
// between the two needs something in it.
bool IsBreakChar(char16_t c)
{
    return c >= 2 && c <= 8;
}

// Only the text is folded to lower case, so the prefix has to be given in lower case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(wint_t(text[i])) != wint_t(prefix[i]))
            return false;
    return true;
}

std::string Anchor(int32_t number)
{
    // An XML id may not begin with a digit, hence the letter in front.
    return "a" + std::to_string(number);
}

int32_t Pixels(int32_t twips)
{
    // At 96 pixels to the inch 1440 twips give 96 and 720 give 48; a negative length gives 0.
    return std::max(MulDiv(96, twips, 1440), 0);
}

// One paragraph being written.
struct TParWriter {
    // `Out` is the chapter's own buffer, and the new markup is appended to it. The references are
    // only held, so the write state, the buffer and the file name must outlive the writer, which
    // serves a single paragraph.
    TParWriter(TEpubWriteState& w, std::string& out, const std::string& file)
        : W(w)
        , Out(out)
        , File(file)
    {
    }
    TEpubWriteState& W;
    std::string& Out;
    const std::string& File; // the chapter file being written
    int32_t Index = 0;
    TPar* Par = nullptr;
    int Level = 0;
    bool CoverMode = false;
    bool PicturePage = false;
    int Story = stMain;
    TCharFormat Cur {};
    // Text gathers here until Flush moves it to `Out`. Whatever is written straight to `Out` needs
    // a Flush first, or it would land ahead of text that belongs before it.
    std::string Run; // escaped text and markup of the current format
    // The mark whose "a" element is open. Links may not nest in XHTML, so while this is set no
    // second link is opened and an anchor is written as a "span".
    const TField* OpenLink = nullptr;
    const TField* SkipUntil = nullptr; // a field whose result is replaced by a note label
    // True until something is written on the line; spaces met while it is set become no-break
    // spaces, since a reader would drop them.
    bool LineStart = true;
    bool Wrote = false;
    bool ListItem = false; // written as an HTML list item: the list shows the label
    const TField* DropCap = nullptr; // the drop cap whose letters are being written
    int32_t SymbolFont = kUnset32; // the font of the SYMBOL field being written

    // Wraps the gathered text in a span of the class that fits the current format. The format is
    // read now, not when the text was added, so Flush has to come before every change to `Cur` or
    // `SymbolFont`. An empty run leaves no span, and a cover page gets bare text.
    void Flush()
    {
        if (Run.empty())
            return;
        const int32_t cls = CoverMode ? -1 : EpubCharClass(W, Level, NormalizedEpubCharFormat(W, Written()));
        if (cls < 0)
            Out += Run;
        else
            Out += "<span class=\"t" + W.Levels[Level].Prefix + std::to_string(cls) + "\">" + Run + "</span>";
        Run.clear();
    }

    // The format a run is written in: the SYMBOL field's font in place of its own.
    TCharFormat Written() const
    {
        TCharFormat f = Cur;
        if (SymbolFont != kUnset32)
            f[csFont] = SymbolFont;
        return f;
    }

    void Text(std::u16string_view text)
    {
        // While a field's result is being replaced by a note label, its stored text is dropped
        // here.
        if (SkipUntil || text.empty())
            return;
        if (!CoverMode && IsSymbolFontSlot(Written()[csFont])) {
            SymbolText(text);
            return;
        }
        // All capitals win over small capitals when a run has both.
        if (Cur[csSmallCaps] == 1 && Cur[csAllCaps] != 1) {
            SmallCapsText(text);
            return;
        }
        AppendText(text, Cur[csAllCaps] == 1);
    }

    void AppendText(std::u16string_view text, bool caps)
    {
        std::u16string prepared;
        prepared.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
                continue; // control characters and the program's markers never reach a chapter
            if (caps)
                c = char16_t(std::towupper(wint_t(c)));
            // Readers fold runs of spaces into one, so each space followed by another becomes a
            // no-break space and the last stays an ordinary one where the line can break: three
            // spaces give two no-break spaces and one plain. At the start of a line all of them
            // are kept, because LineStart stays set until another character comes.
            if (c == u' ' && (LineStart || (i + 1 < text.size() && text[i + 1] == u' '))) {
                prepared += u'\u00A0';
                continue;
            }
            LineStart = false;
            prepared += c;
        }
        Run += EpubText(prepared);
    }

    // Small capitals: lower-case letters as capitals at 80 % of the size, each stretch its own run.
    void SmallCapsText(std::u16string_view text)
    {
        size_t from = 0;
        while (from < text.size()) {
            // For "Word" the "W" is added at full size. Then it is flushed, "ord" is added as
            // "ORD" at the smaller size and flushed as well, and the saved format comes back.
            // Without the Flush on either side of the change both parts would get the same class.
            const bool lower = std::iswlower(wint_t(text[from])) != 0;
            size_t to = from + 1;
            while (to < text.size() && (std::iswlower(wint_t(text[to])) != 0) == lower)
                ++to;
            if (lower) {
                Flush();
                const TCharFormat saved = Cur;
                Cur[csSize] = EpubSmallCapsSize(Cur);
                AppendText(text.substr(from, to - from), true);
                Flush();
                Cur = saved;
            } else {
                AppendText(text.substr(from, to - from), true);
            }
            from = to;
        }
    }

    // Characters of a symbol font are shown as pictures of their glyphs; spaces stay text.
    void SymbolText(std::u16string_view text)
    {
        for (char16_t c : text) {
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
                continue;
            // Symbol fonts map their characters to 0xF000 and up, so 0xF020 is their space.
            if (c == u' ' || c == 0xF020) {
                AppendText(u" ", false);
                continue;
            }
            const std::string href = SymbolGlyph(c);
            if (href.empty()) {
                AppendText(std::u16string_view(&c, 1), false);
                continue;
            }
            Run += "<img src=\"" + href + "\" alt=\"\"/>";
            LineStart = false;
        }
    }

    std::string SymbolGlyph(char16_t c);
};

// The file of a symbol character's glyph picture, drawn once for each format and character; empty
// when it cannot be drawn (the character then stays text).
std::string TParWriter::SymbolGlyph(char16_t c)
{
    const TCharFormat f = Written();
    TCharFormat reduced = UnsetCharFormat();
    for (int slot : { csFont, csSize, csBold, csItalic, csColor })
        reduced[slot] = f[slot];
    // The key is taken before a missing size is filled in and holds just the five properties that
    // are compared, so characters differing in anything else, such as underline, share one
    // picture.
    std::string key;
    for (int slot : { csFont, csSize, csBold, csItalic, csColor })
        key += std::to_string(reduced[slot]) + ",";
    key += std::to_string(int(c));
    if (const auto it = W.GlyphFiles.find(key); it != W.GlyphFiles.end())
        return it->second;
    if (reduced[csSize] == kUnset32 || reduced[csSize] < 2)
        reduced[csSize] = std::max(reduced[csSize] == kUnset32 ? 24 : reduced[csSize], 2);
    const int32_t colour = f[csColor] == kUnset32 || f[csColor] == kAutoColor ? 0 : f[csColor];
    // The number is only proposed here; the counter goes up once the picture is drawn. A character
    // that cannot be drawn uses up no number, and the next picture takes it.
    const std::string id = "img" + std::to_string(W.ImageCounter + 1);
    const std::string href = "images/" + id + ".png";
    std::error_code writeError;
    if (!DrawSymbolPicture(reduced, c, colour, W.Ops / href, writeError)) {
        // A character that cannot be drawn stands as itself; a picture that cannot be written
        // fails the book.
        if (writeError)
            throw std::runtime_error("The picture could not be written into the book.");
        return {};
    }
    ++W.ImageCounter;
    W.PictureItems.push_back({ id, href, "image/png" });
    W.GlyphFiles.emplace(key, href);
    W.HasPictures = true;
    W.AllPicturesDescribed = false; // a glyph has no description of its own
    return href;
}

// The file and anchor of a paragraph's chapter: "" for the current file.
std::string TargetIn(const TParWriter& p, int32_t par, int32_t anchor)
{
    const std::string file = p.W.ChapterFileOf(par);
    // With anchor 12 the result is "#a12" within the same file, and the file name followed by
    // "#a12" for another chapter.
    return (file == p.File ? std::string() : file) + "#" + Anchor(anchor);
}

std::string BookmarkTarget(const TParWriter& p, std::u16string_view name)
{
    // Three lookups have to succeed: the name, the mark's paragraph and its anchor number. A link
    // to anything else comes back empty, and the callers then write no href, so the book holds no
    // dead link.
    const auto it = p.W.Bookmarks.find(std::u16string(name));
    if (it == p.W.Bookmarks.end())
        return {};
    const auto par = p.W.MarkPar.find(it->second);
    const auto number = p.W.MarkIndex.find(it->second);
    if (par == p.W.MarkPar.end() || number == p.W.MarkIndex.end())
        return {};
    return TargetIn(p, par->second, number->second);
}

std::string MarkTarget(const TParWriter& p, const TField* mark)
{
    if (!mark)
        return {};
    const auto par = p.W.MarkPar.find(mark);
    const auto number = p.W.MarkIndex.find(mark);
    if (par == p.W.MarkPar.end() || number == p.W.MarkIndex.end())
        return {};
    return TargetIn(p, par->second, number->second);
}

// Gives the address a field links to, or an empty string when the book cannot follow it. Page
// references lead to their bookmark, and note references to the note's text, which is the partner
// of the reference mark they name.
std::string LinkTarget(TParWriter& p, const TField& field)
{
    if (field.FieldType == ftHyperlink) {
        std::u16string address, location, tip;
        ParseHyperlinkInstruction(field.Text, address, location, &tip);
        // A link with a location but no address points into the document itself, so it is resolved
        // like a bookmark.
        if (address.empty())
            return location.empty() ? std::string() : BookmarkTarget(p, location);
        // This comes before the tests below, which would otherwise take an address without a
        // scheme for a local file and drop it. An address that starts with http is not turned into
        // a mail link even when it contains an "@".
        if (StartsWithNoCase(address, u"www."))
            address.insert(0, u"http://");
        const bool mail = address.find(u'@') != std::u16string::npos;
        if (mail && !StartsWithNoCase(address, u"mailto:") && !StartsWithNoCase(address, u"http"))
            address.insert(0, u"mailto:"); // a bare mail address is no relative file name
        else if (!StartsWithNoCase(address, u"http") && !mail)
            return {}; // a local file is not part of the book
        if (!location.empty())
            address += u"#" + location;
        return Utf16ToUtf8(address);
    }
    if (field.FieldType == ftPageRef) {
        bool hyperlink = false, relative = false;
        std::u16string bookmark;
        ParsePageRefInstruction(field.Text, hyperlink, relative, bookmark);
        return BookmarkTarget(p, bookmark);
    }
    if (field.FieldType == ftNoteRef) {
        const TField* note = field.FindReferencedNote(p.W.Doc);
        return note ? MarkTarget(p, note->Partner) : std::string();
    }
    return {};
}

std::string NoteLabel(const TEpubWriteState& w, const TField& reference)
{
    // A number in NoteLabels takes precedence over the one stored in the mark. The number style is
    // taken from the first section for the whole book, with separate settings for endnotes and
    // footnotes. With EncloseNoteRefs on, a label 3 becomes {3}.
    int32_t number = reference.NoteNumber;
    if (const auto it = w.NoteLabels.find(&reference); it != w.NoteLabels.end())
        number = it->second;
    const bool endnote = reference.Partner && (reference.Partner->NoteFlags & 1);
    int32_t code = 0;
    if (!w.Doc.Sections.empty()) {
        const TSection& first = *w.Doc.Sections.front();
        code = endnote ? first.EndnoteOptions.NumberFormat : first.FootnoteOptions.NumberFormat;
    }
    const std::string open = w.Options.EncloseNoteRefs ? "{" : "";
    const std::string close = w.Options.EncloseNoteRefs ? "}" : "";
    return open + EpubText(FormatNumberInStyle(number, code)) + close;
}

void WriteAnchor(TParWriter& p, const TField& mark)
{
    const auto it = p.W.MarkIndex.find(&mark);
    // Marks without a number are not link targets and leave no trace in the chapter.
    if (it == p.W.MarkIndex.end())
        return;
    // The text before the mark has to be out first, or the anchor would stand ahead of it.
    p.Flush();
    const std::string name = Anchor(it->second);
    p.Out += p.OpenLink ? "<span id=\"" + name + "\"></span>" : "<a id=\"" + name + "\"></a>";
}

void HandleMark(TParWriter& p, uint8_t code, const TField& mark)
{
    // Called once at a mark's start and once at its end. The writer remembers the mark itself in
    // OpenLink, SkipUntil and DropCap, and an end closes something only when it belongs to the
    // same mark, so the end of an inner field cannot close an outer one's link.
    const bool start = code == pcMarkStart;
    switch (mark.Kind) {
    case mkDropCap:
        // The letters float at the start of the paragraph, their distance from the text kept.
        if (start && !p.DropCap && !p.CoverMode) {
            p.Flush();
            const std::string distance
                = TwipsToEm(DropCapRecordOf(mark).Distance, EpubBaseSize(p.W, p.Level));
            p.Out += "<span style=\"float:left;margin-right:" + distance + "\">";
            p.DropCap = &mark;
        } else if (!start && p.DropCap == &mark) {
            p.Flush();
            p.Out += "</span>";
            p.DropCap = nullptr;
        }
        break;
    case mkField:
        if (start && &mark == p.W.TocField)
            WriteAnchor(p, mark); // the guide's table of contents
        if (mark.FieldType == kFieldSymbol) {
            // The text so far still belongs to the other font, so it is flushed before the font
            // changes, at the field's start and at its end. Without a face name or a font manager
            // the characters keep their own font.
            p.Flush();
            p.SymbolFont = kUnset32;
            if (start) {
                std::u16string face;
                ParseSymbolInstruction(mark.Text, face);
                if (TFontManager* fonts = FontManager(); fonts && !face.empty())
                    p.SymbolFont = int32_t(fonts->FindOrAddFont(face, kSymbolCharSet).Handle);
            }
            break;
        }
        if (mark.FieldType == ftHyperlink
            || ((mark.FieldType == ftPageRef || mark.FieldType == ftNoteRef) && mark.HasHyperlinkSwitch())) {
            if (start) {
                p.Flush();
                const std::string target = LinkTarget(p, mark);
                // No element is opened for an empty target or inside another link, and OpenLink
                // then stays as it is, so the field's end writes no closing tag either.
                if (!target.empty() && !p.OpenLink) {
                    p.Out += "<a href=\"" + EpubText(Utf8ToUtf16(target), true) + "\">";
                    p.OpenLink = &mark;
                }
                if (mark.FieldType == ftNoteRef) {
                    const TField* note = mark.FindReferencedNote(p.W.Doc);
                    const TField* reference = note ? note : nullptr;
                    // An automatic number is worked out anew, since the number stored as the
                    // field's result may differ from the book's. SkipUntil then drops the stored
                    // result until the field ends.
                    if (reference && (reference->MarkFlags & mfAutoNumbered)) {
                        p.Run += NoteLabel(p.W, *reference);
                        p.Flush();
                        p.SkipUntil = &mark;
                    }
                }
            } else {
                // The field's last text has to be inside the link before the link is closed.
                p.Flush();
                if (p.SkipUntil == &mark)
                    p.SkipUntil = nullptr;
                if (p.OpenLink == &mark) {
                    p.Out += "</a>";
                    p.OpenLink = nullptr;
                }
            }
        }
        break;
    case mkBookmark:
        if (start && !(mark.MarkFlags & mfHiddenBookmark))
            WriteAnchor(p, mark);
        break;
    case mkNoteText:
        if (start)
            WriteAnchor(p, mark);
        break;
    case mkNoteReference: {
        // An automatic reference closes its link at the start already, so nothing is left to do
        // here. Only a reference with mark text of its own keeps the link open, and then the
        // closing brace and the end tag follow that text.
        if (!start) {
            if (p.OpenLink == &mark) {
                p.Flush();
                if (p.W.Options.EncloseNoteRefs)
                    p.Run += "}";
                p.Flush();
                p.Out += "</a>";
                p.OpenLink = nullptr;
            }
            break;
        }
        p.Flush();
        const auto own = p.W.MarkIndex.find(&mark);
        // Inside another link only the id is written, as links cannot nest. The link back from the
        // note still finds its way here.
        if (p.OpenLink) {
            if (own != p.W.MarkIndex.end())
                p.Out += "<span id=\"" + Anchor(own->second) + "\"></span>";
            break;
        }
        if (own != p.W.MarkIndex.end())
            p.Out += "<a id=\"" + Anchor(own->second) + "\"></a>";
        const std::string target = MarkTarget(p, mark.Partner);
        // Without a target the element has no href but is opened all the same, so the closing tag
        // written later always has its partner.
        p.Out += target.empty() ? std::string("<a>") : "<a href=\"" + target + "\">";
        if (mark.MarkFlags & mfAutoNumbered) {
            p.Run += NoteLabel(p.W, mark);
            p.Flush();
            p.Out += "</a>";
        } else {
            if (p.W.Options.EncloseNoteRefs)
                p.Run += "{";
            p.OpenLink = &mark;
        }
        break;
    }
    case mkNoteNumber: {
        if (p.Story != stFootnotes && p.Story != stEndnotes)
            break;
        // The number in front of a note links back to where the note is referred to: the paragraph
        // leads to its note text mark, and that mark's partner is the reference.
        const TField* noteText = NoteTextMarkAt(p.W.Doc, p.Index);
        const TField* reference = noteText ? noteText->Partner : nullptr;
        if (!reference)
            break;
        const bool automatic = (reference->MarkFlags & mfAutoNumbered) != 0;
        if (!start) {
            if (p.SkipUntil == &mark)
                p.SkipUntil = nullptr;
            if (p.OpenLink == &mark) {
                p.Flush();
                p.Out += "</a>";
                p.OpenLink = nullptr;
            }
            break;
        }
        p.Flush();
        if (p.OpenLink)
            break;
        const std::string target = MarkTarget(p, reference);
        p.Out += target.empty() ? std::string("<a>") : "<a href=\"" + target + "\">";
        if (automatic) {
            p.Run += NoteLabel(p.W, *reference);
            p.Flush();
            p.Out += "</a>";
            // The label has just been written, so the number stored between the mark's start and
            // end is dropped.
            p.SkipUntil = &mark;
        } else {
            p.OpenLink = &mark;
        }
        break;
    }
    default:
        break;
    }
}

// The picture's bytes as a PNG or JPEG file: its own file when it is one, else converted to PNG.
bool PictureBytes(TEpubWriteState& w, TShape& shape, std::string& bytes, std::string& extension)
{
    TDocGraphic& graphic = *shape.Graphic;
    std::error_code ec;
    // The format is told from the bytes, not from the file name's extension. PNG and JPEG go into
    // the book unchanged; a file of another kind, or one that cannot be read, is converted below.
    if (!graphic.FileName.empty() && ReadFileBytes(graphic.FileName, bytes, ec)) {
        const TPictureFormat format
            = DetectPictureFormat({ reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
        if (format == TPictureFormat::Png) {
            extension = ".png";
            return true;
        }
        if (format == TPictureFormat::Jpeg) {
            extension = ".jpg";
            return true;
        }
    }
    // The conversion goes through a file in the working folder that is removed once read. Its
    // content replaces whatever was read into `bytes` before.
    const std::filesystem::path converted = w.Folder / "picture.tmp.png";
    std::string error;
    if (!graphic.SaveToFile(converted, TPictureFileKind::Png, error))
        return false;
    const bool read = ReadFileBytes(converted, bytes, ec);
    std::filesystem::remove(converted, ec);
    extension = ".png";
    return read;
}

// The file a picture is shown from: written once, reused for every later copy of the same bytes.
std::string StorePicture(TEpubWriteState& w, TShape& shape, bool cover)
{
    std::string bytes, extension;
    if (!PictureBytes(w, shape, bytes, extension))
        throw std::runtime_error("The picture could not be written into the book.");
    // The cover always gets a file of its own named "cover", even when the same picture was stored
    // before. Its bytes are entered in the map too unless they are there already, so a copy that
    // comes later in the book can use the cover's file.
    if (!cover)
        if (const auto it = w.PictureByContent.find(bytes); it != w.PictureByContent.end())
            return it->second;
    const std::string id = cover ? std::string("cover") : "img" + std::to_string(++w.ImageCounter);
    const std::string href = "images/" + id + extension;
    std::error_code ec;
    std::filesystem::create_directories(w.Ops / "images", ec);
    if (!WriteFileAtomic(w.Ops / href, bytes, ec))
        throw std::runtime_error("The picture could not be written into the book.");
    w.PictureItems.push_back({ id, href, extension == ".jpg" ? "image/jpeg" : "image/png" });
    w.PictureByContent.emplace(std::move(bytes), href);
    return href;
}

void WritePicture(TParWriter& p, TShape& shape)
{
    if (!shape.Graphic || shape.IsHorizontalRule())
        return;
    TEpubWriteState& w = p.W;
    w.HasPictures = true;
    // The alternative text is taken from this name, so one picture without it is enough to make
    // the book's pictures not fully described.
    if (shape.Props.ShapeName.empty())
        w.AllPicturesDescribed = false;
    const bool cover = &shape == w.Cover;
    const std::string href = StorePicture(w, shape, cover);
    std::string tag = "<img src=\"" + href + "\"";
    const TShapeProps& props = shape.Props;
    int32_t scaleX = 100, scaleY = 100;
    shape.GetScale(scaleX, scaleY);
    // The natural size times the scale, in twips: 2880 at 50 % gives 1440, which is written as 96
    // pixels.
    const int32_t width = MulDiv(props.NaturalWidth, scaleX, 100);
    const int32_t height = MulDiv(props.NaturalHeight, scaleY, 100);
    const bool inTable = p.Par->Format.Get(ppInTable) == 1;
    // These pictures scale with the page or the cell instead of having a fixed size. On a picture
    // page an upright one fills the height and any other the width; in a table it is always the
    // width.
    if ((props.FitToPage && inTable) || p.PicturePage) {
        tag += width < height && p.PicturePage ? " style=\"height:100%;max-width:100%\""
                                               : " style=\"width:100%;max-height:100%\"";
    } else {
        // The wrap distances are stored in EMU, so they are turned into twips before they become
        // em values.
        if (props.WrapKind == wkTopBottom) {
            tag += " style=\"display:block;margin:"
                + TwipsToEm(props.GetProp(spWrapDistTop) / kEmuPerTwip, 24) + " auto "
                + TwipsToEm(props.GetProp(spWrapDistBottom) / kEmuPerTwip, 24) + " auto\"";
        } else if (props.WrapKind != wkInline) {
            // A reader can float a picture only to one side, so every alignment but 2 goes to the
            // left.
            const bool right = shape.UsedAlignment == 2;
            tag += std::string(" style=\"float:") + (right ? "right" : "left") + "\"";
        }
        // With no usable size the attributes are left out, and the reader falls back on the
        // picture's own size.
        if (width > 0 && height > 0)
            tag += " width=\"" + std::to_string(Pixels(width)) + "\" height=\""
                + std::to_string(Pixels(height)) + "\"";
    }
    std::u16string alt = props.ShapeName;
    tag += " alt=\"" + EpubText(alt, true) + "\"/>";
    p.Flush();
    p.Out += tag;
    p.LineStart = false;
}

void WriteSpecial(TParWriter& p, uint32_t value, char16_t next, bool first)
{
    // The character is in the low byte of the value; the bits above it are not part of it.
    switch (char16_t(value & 0xFF)) {
    case scPageBreak:
        // The preparation put every page break at the start of a paragraph, which starts a chapter.
        p.LineStart = true;
        break;
    case scColumnBreak:
        // A column break that opens a paragraph leaves nothing on the page, as a book has no
        // columns. Further in, it ends the line like a line break.
        if (first) {
            p.LineStart = true;
            break;
        }
        [[fallthrough]];
    case scLineBreak:
        p.Run += "<br/>";
        // With two breaks in a row the line between them would be empty and a reader could let it
        // collapse; the no-break space holds it open.
        if (IsBreakChar(next))
            p.Run += kNbsp;
        p.LineStart = true;
        break;
    case scTab:
        p.Run += " ";
        break;
    case scNoBreakSpace:
        p.Run += kNbsp;
        break;
    case scNoBreakHyphen:
        p.Run += "\u2011";
        break;
    case scAutoNoteNumber:
        // The same link back as for a note number mark, for a number that stands as a character of
        // its own. When such a mark has already written the label, SkipUntil or OpenLink is set
        // and nothing is written twice.
        if ((p.Story == stFootnotes || p.Story == stEndnotes) && !p.OpenLink) {
            const TField* noteText = NoteTextMarkAt(p.W.Doc, p.Index);
            const TField* reference = noteText ? noteText->Partner : nullptr;
            if (reference && (reference->MarkFlags & mfAutoNumbered) && !p.SkipUntil) {
                p.Flush();
                const std::string target = MarkTarget(p, reference);
                p.Out += target.empty() ? std::string("<a>") : "<a href=\"" + target + "\">";
                p.Run += NoteLabel(p.W, *reference);
                p.Flush();
                p.Out += "</a>";
            }
        }
        break;
    default:
        break;
    }
}

// The label of a listed paragraph, written as text in front of it.
void WriteListLabel(TParWriter& p)
{
    const TPar* label = p.Par->HasListLabel() ? p.Par->LabelPar() : nullptr;
    if (!label || label->CharCount <= 0)
        return;
    TCharFormat saved = p.Cur;
    // The label is shown in the format of the paragraph's first character. The format in use
    // before is put back at the end.
    p.Cur = p.Par->CharFormatAt(0);
    std::u16string text;
    TContentReader reader(label->Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            text += item.Unit;
        else if (item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scTab)
            text += u' ';
    }
    // Tabs became spaces above, so the gap after the label is trimmed here and replaced by a
    // single no-break space: "1." and a tab come out as "1." and that space.
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    if (!text.empty()) {
        p.Text(text);
        p.Run += kNbsp;
        p.Flush();
    }
    p.Cur = saved;
    p.LineStart = false;
}

bool IsEmptyParagraph(const TPar& par)
{
    if (par.HasListLabel() || !par.Extras().ShapeAnchors.empty())
        return false;
    // The count includes the paragraph's end, so 1 means no text at all, and 2 means one character
    // before the end. A lone page or column break also counts as empty, since it shows nothing in
    // a chapter.
    if (par.CharCount <= 1)
        return true;
    if (par.CharCount == 2) {
        TParText chars(par);
        return chars[0] == scPageBreak || chars[0] == scColumnBreak;
    }
    return false;
}

void WriteContent(TParWriter& p)
{
    TPar& par = *p.Par;
    // Anchored pictures come before the label and the text, so a floating one starts level with
    // the paragraph's first line.
    for (THandle handle : par.Extras().ShapeAnchors)
        if (TShape* shape = ShapeOfHandle(handle))
            WritePicture(p, *shape);
    if (!p.ListItem)
        WriteListLabel(p);
    p.Cur = DefaultCharFormat();
    std::u16string stretch;
    // The reader and the look-ahead below both run over this copy, so an item's offset means the
    // same place in either.
    const std::vector<uint8_t> content(par.Content.Data(), par.Content.Data() + par.Content.Size());
    TContentReader reader(content.data(), content.size());
    TContentItem item;
    // Looks past formatting codes and marks for the next real character, and gives 0 at the
    // paragraph's end. It uses its own reader and leaves the main one where it is.
    auto nextChar = [&](size_t from) -> char16_t {
        TContentReader ahead(content.data(), content.size(), from);
        TContentItem next;
        while (ahead.Next(next)) {
            if (!next.IsCode)
                return next.Unit;
            if (IsCharacterCode(next.Entry.Code))
                return CharOfCode(next.Entry.Code, next.Entry.Value);
        }
        return 0;
    };
    bool first = true; // nothing of the paragraph's own text written yet
    while (reader.Next(item)) {
        if (!item.IsCode) {
            stretch += item.Unit;
            first = false;
            continue;
        }
        // Plain characters are gathered until a code comes, then written in the format that held
        // before it. An attribute or mark must not take effect until this is done.
        p.Text(stretch);
        stretch.clear();
        const uint8_t code = item.Entry.Code;
        const uint32_t value = item.Entry.Value;
        // Taken before the flag changes, so that a break which is itself the first character still
        // counts as standing at the start.
        const bool atStart = first;
        if (IsCharacterCode(code))
            first = false;
        if (IsAttributeCode(code)) {
            if (p.DropCap && code == csVertOffset)
                continue; // the drop cap's own lowering is the float's business
            // Flush reads the current format, so the text in the old format has to go out before
            // the new value is stored.
            p.Flush();
            p.Cur[code] = int32_t(value);
        } else if (code == pcSpecialChar) {
            if (!p.SkipUntil)
                WriteSpecial(p, value, nextChar(item.Offset + item.Size()), atStart);
        } else if (code == pcShape) {
            if (!p.SkipUntil)
                if (TShape* shape = ShapeOfHandle(value))
                    WritePicture(p, *shape);
        } else if (IsMarkerCode(code)) {
            if (const TField* mark = MarkOfHandle(value))
                HandleMark(p, code, *mark);
        }
    }
    p.Text(stretch);
    p.Flush();
    // An element cannot run past its paragraph, so a link or drop cap still open is closed here.
    // When a field spans several paragraphs the later ones carry no link, because each starts with
    // a fresh writer.
    if (p.OpenLink) {
        p.Out += "</a>";
        p.OpenLink = nullptr;
    }
    if (p.DropCap) {
        p.Out += "</span>";
        p.DropCap = nullptr;
    }
}

// The bookmark and note anchors of a paragraph that is not written, for the next one that is.
void CollectAnchors(TEpubWriteState& w, const TPar& par, std::vector<std::string>& pending)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Code != pcMarkStart)
            continue;
        const TField* mark = MarkOfHandle(item.Entry.Value);
        // Hidden bookmarks get no anchor here, just as HandleMark gives them none. Paragraphs that
        // hold only a rule or nothing at all use this function too, with a list of their own that
        // is written at once.
        if (!mark || (mark->Kind == mkBookmark && (mark->MarkFlags & mfHiddenBookmark)))
            continue;
        if (mark->Kind != mkBookmark && mark->Kind != mkNoteReference && mark->Kind != mkNoteText)
            continue;
        if (const auto it = w.MarkIndex.find(mark); it != w.MarkIndex.end())
            pending.push_back(Anchor(it->second));
    }
}

// The horizontal rule that opens a paragraph, or null.
TShape* LeadingRule(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        // Formatting codes and marks may stand before the rule, but any character, plain or
        // special, means that the paragraph opens with text.
        if (!item.IsCode)
            return nullptr;
        const uint8_t code = item.Entry.Code;
        if (code == pcShape) {
            TShape* shape = ShapeOfHandle(item.Entry.Value);
            return shape && shape->IsHorizontalRule() ? shape : nullptr;
        }
        if (IsCharacterCode(code))
            return nullptr;
    }
    return nullptr;
}

// The look of a rule as a class of the style sheet: its width (a share of the line or a length),
// height, colour and alignment, and the paragraph's spacing.
std::string RuleCss(const TEpubWriteState& w, int32_t index, const TShape& rule)
{
    const TShapeProps& props = rule.Props;
    const int32_t tenths = props.HasProp(spPctHR) ? props.GetProp(spPctHR) : 0;
    // The share is stored in tenths of a percent: 500 is 50 %. Outside 10 to 1000 it is ignored,
    // and the absolute width or else the full line is used.
    const bool percent = tenths >= 10 && tenths <= 1000;
    const int32_t absolute = props.HasProp(spWidthHR) ? props.GetProp(spWidthHR) : 0;
    std::string width;
    int32_t share = 100;
    if (percent) {
        share = tenths / 10;
        width = std::to_string(share) + "%;";
    } else if (absolute >= 1) {
        width = TwipsToEm(absolute, kEpubBoxFontSize) + ";";
    } else {
        width = "100%;";
    }
    int32_t height = props.HasProp(spHeightHR) ? props.GetProp(spHeightHR) : props.NaturalHeight;
    // A height below 2 or above 31680 twips is replaced by 30.
    if (height < 2 || height > 31680)
        height = 30;
    const int32_t fill = props.HasProp(spFillColor) ? props.GetProp(spFillColor) : 0x808080;
    const int32_t align = props.HasProp(spAlignHR) ? props.GetProp(spAlignHR) : 0;
    std::string margins;
    // For a share of the line the margins come from what is left over: 50 % centred gives 25 % on
    // each side, and 70 % at the right gives 30 % on the left. A fixed width cannot be worked out
    // that way, so it uses automatic margins below.
    if ((percent || absolute < 1) && align == 1) {
        const int32_t side = (100 - share) / 2;
        margins = ";margin-left:" + std::to_string(side) + "%;margin-right:" + std::to_string(side) + "%";
    } else if ((percent || absolute < 1) && align == 2) {
        margins = ";margin-left:" + std::to_string(100 - share) + "%;margin-right:0";
    } else if (align == 0) {
        margins = ";margin-left:0";
    } else if (align == 2) {
        margins = ";margin-right:0";
    } else if (align == 1) {
        margins = ";margin-left:auto;margin-right:auto";
    }
    const TPar& par = *w.Doc.Pars[size_t(index)];
    return "width:" + width + "height:" + TwipsToEm(height, kEpubBoxFontSize)
        + ";background:" + ColorToCss(fill & 0xFFFFFF) + ";border:0" + margins
        + ";margin-top:" + TwipsToEm(DraftSpaceBefore(w.Doc, par), kEpubBoxFontSize)
        + ";margin-bottom:" + TwipsToEm(DraftSpaceAfter(w.Doc, par), kEpubBoxFontSize);
}

// Builds the body of one chapter file in `Out`, paragraph by paragraph; Table comes back to
// Paragraph for the text in its cells. Two things carry over from one paragraph to the next: the
// anchors in `Pending`, waiting for an element to hold them, and the open lists. Whatever is not a
// list item has to close the lists first, or it would end up inside them.
struct TChapterWriter {
    explicit TChapterWriter(TEpubWriteState& w)
        : W(w)
    {
    }
    TEpubWriteState& W;
    std::string Out;
    std::string File;
    bool CoverMode = false;
    bool PicturePage = false;
    std::vector<std::string> Pending;
    bool WroteAny = false;
    // The open HTML lists, outermost first: the element, the number format and the last number.
    struct TOpenList {
        std::string Element;
        int32_t NumberFormat = 0;
        int32_t LastNumber = 0;
    };
    std::vector<TOpenList> OpenLists;

    // Closes the open lists deeper than `depth` levels (0: every list).
    void CloseLists(size_t depth)
    {
        while (OpenLists.size() > depth) {
            Out += "</" + OpenLists.back().Element + ">\r\n";
            OpenLists.pop_back();
            // An inner list stands inside a list item of the outer one, so that item is closed
            // along with it. The outermost list has no such item.
            if (!OpenLists.empty())
                Out += "</li>\r\n";
        }
    }

    // Opens or closes lists so that the item continues the list at its level, or starts one.
    void EnterListItem(const TEpubListItem& item, int32_t number)
    {
        // Levels count from 0 and are held to 0 to 8, so at most nine lists are open at once.
        const size_t level = size_t(std::clamp(item.Level, 0, 8));
        const bool numbered = !IsBulletFormat(item.NumberFormat);
        CloseLists(level + 1);
        if (OpenLists.size() == level + 1) {
            const TOpenList& open = OpenLists.back();
            // An item goes on with the open list only in the same number format and, when
            // numbered, with the next number: after 3, a 4 continues, while a 1 closes the list
            // and starts another. Bullets have no number to compare.
            if (open.NumberFormat != item.NumberFormat || (numbered && number != open.LastNumber + 1))
                CloseLists(level);
        }
        // A list may hold nothing but list items, so each deeper list is put into an item of class
        // "linone". An item at level 2 with no list open thus opens three lists and two such
        // items.
        while (OpenLists.size() < level + 1) {
            if (!OpenLists.empty())
                Out += "<li class=\"linone\">\r\n";
            OpenLists.push_back({ numbered ? "ol" : "ul", item.NumberFormat, 0 });
            Out += "<" + OpenLists.back().Element + ">\r\n";
        }
        OpenLists.back().LastNumber = number;
    }

    void Paragraph(int32_t index)
    {
        TPar& par = *W.Doc.Pars[size_t(index)];
        par.Analyze();
        if (W.IsSkipped(index)) {
            // A chapter merged into this one may start at a paragraph that is not written. Its
            // anchor then waits with the others for the next element.
            if (W.MergedStarts.count(index))
                Pending.push_back("ncx" + std::to_string(index));
            CollectAnchors(W, par, Pending);
            return;
        }
        WroteAny = true;
        const auto listItem = CoverMode ? W.ListItemClass.end() : W.ListItemClass.find(index);
        // The first paragraph that is no list item ends every open list. On a cover page no
        // paragraph counts as one.
        if (listItem == W.ListItemClass.end())
            CloseLists(0);
        const int32_t borders = par.Format.Get(ppBorders);
        int32_t groupFirst = index, groupLast = index;
        if (borders > 0 && par.Format.Get(ppInTable) != 1) {
            // Neighbouring paragraphs with a shared border lie in one box: the group's first
            // paragraph opens it and the last closes it. In the other branch -1 matches no
            // paragraph, so nothing is closed there.
            GetBorderGroup(W.Doc, index, groupFirst, groupLast);
            const TBorderSet& set = GetBorderSet(borders);
            if (index == groupFirst)
                Out += "<div style=\""
                    + EpubBordersCss(
                        set.Sides[bsLeft], set.Sides[bsRight], set.Sides[bsTop], set.Sides[bsBottom])
                    + EpubPaddingCss(set.Sides[bsLeft].Spacing, set.Sides[bsRight].Spacing,
                        set.Sides[bsTop].Spacing, set.Sides[bsBottom].Spacing)
                    + "\">\r\n";
        } else {
            groupLast = -1;
        }
        const bool shaded = !par.Format.IsUnset(ppShading) && par.Format.Get(ppShading) >= 0;
        // The shading box lies inside the border box, so the two are closed in reverse order, both
        // for a rule and at the end of the paragraph.
        if (shaded)
            Out += "<div style=\"background:" + ColorToCss(par.Format.Get(ppShading)) + "\">\r\n";

        if (const TShape* rule = CoverMode ? nullptr : LeadingRule(par)) {
            // The rule's own anchors stand before it; anchors waiting for text keep waiting.
            CloseLists(0);
            std::vector<std::string> anchors;
            CollectAnchors(W, par, anchors);
            for (const std::string& anchor : anchors)
                Out += "<div id=\"" + anchor + "\"></div>";
            Out += "<hr class=\"hr" + std::to_string(EpubRuleClass(W, RuleCss(W, index, *rule))) + "\"/>\r\n";
            if (shaded)
                Out += "</div>\r\n";
            if (index == groupLast)
                Out += "</div>\r\n";
            return;
        }
        const int level = W.HeadingLevel(index);
        std::string element = level == 0 ? "p" : "h" + std::to_string(level);
        if (listItem != W.ListItemClass.end()) {
            EnterListItem(W.ListItems[size_t(listItem->second)], par.Extras().ListStartValue);
            element = "li";
            Out += "<li class=\"li" + std::to_string(listItem->second) + "\">";
        } else {
            const int32_t cls = CoverMode ? 0 : EpubParClass(W, level, EpubParFormat(W, index, PicturePage));
            const std::string classes = element + std::to_string(cls);
            if (level > 6) {
                // XHTML stops at h6: deeper headings are h6 elements that keep their level as a class.
                Out += "<h6 class=\"" + element + " " + classes + "\">";
                element = "h6";
            } else {
                Out += "<" + element + " class=\"" + classes + "\">";
            }
        }
        // The anchors kept from skipped paragraphs go into the first element written after them,
        // so links to those places still arrive close by.
        for (const std::string& anchor : Pending)
            Out += "<a id=\"" + anchor + "\"></a>";
        Pending.clear();
        if (W.MergedStarts.count(index))
            Out += "<a id=\"ncx" + std::to_string(index) + "\"></a>";

        TParWriter p(W, Out, File);
        p.Index = index;
        p.Par = &par;
        p.Level = level;
        p.CoverMode = CoverMode;
        p.PicturePage = PicturePage;
        p.Story = W.Doc.StoryOfPar(index);
        p.ListItem = listItem != W.ListItemClass.end();
        // An empty paragraph gets a no-break space so that it keeps its height. A note's paragraph
        // takes the full way even when it has no text, because its number and its link back are
        // written there.
        if (IsEmptyParagraph(par) && !(p.Story != stMain && NoteTextMarkAt(W.Doc, index))) {
            std::vector<std::string> anchors;
            CollectAnchors(W, par, anchors);
            for (const std::string& anchor : anchors)
                Out += "<a id=\"" + anchor + "\"></a>";
            Out += kNbsp;
        } else {
            WriteContent(p);
        }
        Out += "</" + element + ">\r\n";
        if (shaded)
            Out += "</div>\r\n";
        if (index == groupLast)
            Out += "</div>\r\n";
    }

    // Writes one table and leaves `index` at the first paragraph after it, but does not go beyond
    // `last`, the chapter's end. A paragraph marked as in a table but without rows is written as
    // plain text, which also moves `index` on.
    void Table(int32_t& index, int32_t last)
    {
        TDoc& doc = W.Doc;
        std::vector<TTableRow*> rows;
        TTextRange range;
        doc.GetTableRows(index, rows, range);
        if (rows.empty()) {
            Paragraph(index++);
            return;
        }
        const int32_t end = std::min(range.End.Par, last);
        CloseLists(0);
        // The grid: every cell edge of the table; a cell spans the grid columns between its edges.
        const std::vector<int32_t> edges = doc.GetTableColumnEdges(rows, true);
        const int32_t columns = std::max<int32_t>(int32_t(edges.size()) - 1, 1);
        // Finds the grid edge nearest to a position; on a tie the lower one stays. With edges 0,
        // 1000 and 3000 the position 1040 gives 1. The 64-bit difference cannot overflow.
        auto column = [&](int32_t x) {
            int32_t best = 0;
            for (int32_t i = 1; i < int32_t(edges.size()); ++i)
                if (std::abs(int64_t(edges[size_t(i)]) - x) < std::abs(int64_t(edges[size_t(best)]) - x))
                    best = i;
            return best;
        };
        const std::string gapClass = "td" + std::to_string(EpubCellClass(W, "border:none"));
        // Fills grid columns that a row leaves free before its first or after its last cell with
        // one cell without borders, so the row's own cells stay in their columns.
        auto gap = [&](int32_t span) {
            if (span > 0)
                Out += (span > 1 ? "<td colspan=\"" + std::to_string(span) + "\" class=\"" : "<td class=\"")
                    + gapClass + "\"></td>\r\n";
        };
        // A cell spanning rows would stretch the rows it covers; when a row that starts one has a
        // height of its own, each row ends with an empty zero-width cell that holds its height.
        bool rowHeights = false;
        for (const TTableRow* row : rows) {
            const TRowFormat& f = row->Format;
            for (int32_t k = 0; k < UsableCellCount(f) && f.Height != 0 && !rowHeights; ++k)
                rowHeights = f.Cells[k].MergeFirst;
        }
        auto heightCell = [&](int32_t height) {
            // Once the table needs height cells each row gets one, also a row without a height of
            // its own, so that all rows have the same number of columns.
            if (rowHeights)
                Out += "<td class=\"td"
                    + std::to_string(EpubCellClass(
                        W, "width:0;height:" + TwipsToEm(std::abs(height), 22) + ";border:none"))
                    + "\"></td>\r\n";
        };
        bool fullRow = false; // some row has a cell in every grid column
        Out += "<table style=\"border-spacing:0;border-collapse:collapse\">\r\n";
        for (size_t r = 0; r < rows.size() && index <= end; ++r) {
            const TRowFormat& f = rows[r]->Format;
            const int32_t cells = UsableCellCount(f);
            Out += f.Height != 0 ? "<tr style=\"height:" + TwipsToEm(std::abs(f.Height), 22) + "\">\r\n"
                                 : std::string("<tr>\r\n");
            int32_t at = column(f.Left);
            gap(at);
            fullRow = fullRow || cells == columns;
            for (int32_t k = 0; k < cells && index <= end; ++k) {
                const TCellFormat& cell = f.Cells[k];
                // Each cell takes at least one column, even when its edges fall on the same grid
                // edge, since a colspan of 0 would be wrong here. `at` moves on before merged
                // cells are skipped, so the cells after them keep their columns.
                const int32_t to = std::max(column(cell.Right), at + 1);
                const int32_t span = to - at;
                at = to;
                const int32_t cellLast = std::min(std::max(doc.LastParOfCell(index), index), end);
                // The cell above covers this place through its rowspan, so no element is written,
                // and the cell's paragraphs are stepped over to keep `index` in line with the
                // cells.
                if (cell.Merged && !cell.MergeFirst) {
                    index = cellLast + 1;
                    continue;
                }
                // An unset padding falls back to the row's margin on that side. The sides are
                // stored as left, top, right, bottom but passed as left, right, top, bottom, hence
                // the order 0, 2, 1, 3; the borders below are passed the same way.
                std::string css = EpubPaddingCss(cell.Padding[0] == kUnset32 ? f.Margins[0] : cell.Padding[0],
                    cell.Padding[2] == kUnset32 ? f.Margins[2] : cell.Padding[2],
                    cell.Padding[1] == kUnset32 ? f.Margins[1] : cell.Padding[1],
                    cell.Padding[3] == kUnset32 ? f.Margins[3] : cell.Padding[3]);
                if (cell.BackColor != kAutoColor && cell.BackColor >= 0)
                    css += "background:" + ColorToCss(cell.BackColor) + ";";
                css += EpubBordersCss(cell.Borders[0], cell.Borders[2], cell.Borders[1], cell.Borders[3]);
                std::string tag = "<td valign=\"";
                tag += cell.VAlign == 0 ? "top" : cell.VAlign == 1 ? "middle" : "bottom";
                tag += "\"";
                if (cell.MergeFirst) {
                    int32_t rowSpan = 1;
                    // Counts the continuing cells below at the same place in their rows: two of
                    // them give a rowspan of 3. Cells are matched by their number within the row,
                    // not by grid column, and the first row without a continuing cell there ends
                    // the merge.
                    for (size_t below = r + 1; below < rows.size(); ++below) {
                        const TRowFormat& g = rows[below]->Format;
                        if (k >= UsableCellCount(g) || !(g.Cells[k].Merged && !g.Cells[k].MergeFirst))
                            break;
                        ++rowSpan;
                    }
                    if (rowSpan > 1)
                        tag += " rowspan=\"" + std::to_string(rowSpan) + "\"";
                }
                if (span > 1)
                    tag += " colspan=\"" + std::to_string(span) + "\"";
                tag += " class=\"td" + std::to_string(EpubCellClass(W, css)) + "\">\r\n";
                Out += tag;
                while (index <= cellLast)
                    Paragraph(index++);
                Out += "</td>\r\n";
            }
            gap(columns - at);
            heightCell(f.Height);
            Out += "</tr>\r\n";
            // The paragraph that ends the row belongs to no cell, so it is passed over without
            // being written.
            if (index <= end && doc.IsRowEndPar(index))
                ++index;
        }
        if (!fullRow && columns > 1) {
            // No row shows the grid: an empty one fixes it.
            Out += "<tr style=\"height:0;border:none\">\r\n";
            for (int32_t c = 0; c < columns; ++c)
                Out += "<td class=\"" + gapClass + "\"></td>\r\n";
            if (rowHeights)
                Out += "<td class=\"td" + std::to_string(EpubCellClass(W, "width:0;border:none"))
                    + "\"></td>\r\n";
            Out += "</tr>\r\n";
        }
        Out += "</table>\r\n";
        // However the rows came out, the caller goes on after the table and does not write its
        // paragraphs again.
        index = std::max(index, end + 1);
    }
};

} // namespace

std::string EpubText(std::u16string_view text, bool attribute)
{
    std::u16string clean;
    clean.reserve(text.size());
    // Tabs and line ends are dropped from attribute values, where an XML parser would turn them
    // into spaces anyway; in text they stay. Other control characters are forbidden in XML and
    // would make the whole chapter unreadable.
    for (char16_t c : text)
        if (c >= 0x20 || ((c == u'\t' || c == u'\n' || c == u'\r') && !attribute))
            clean += c;
    std::string out;
    AppendXmlEscaped(out, clean, attribute ? TXmlEscapeMode::Attribute : TXmlEscapeMode::Text);
    return out;
}

// Writes one chapter and returns the file's size in bytes. The chapters must be in document order,
// because a chapter's end is taken from the start of a later one. A file that cannot be written
// throws, which ends the export.
int64_t WriteEpubChapterFile(TEpubWriteState& w, size_t chapterIndex)
{
    const TEpubChapter& chapter = w.Chapters[chapterIndex];
    TChapterWriter c(w);
    c.File = chapter.Name;
    c.PicturePage = chapter.PicturePage;
    // The page is treated as the cover when the cover picture is in the chapter's first or second
    // paragraph. Such a page uses its own style sheet and none of the character classes.
    c.CoverMode = chapter.PicturePage && w.Cover && w.CoverPar >= chapter.FirstPar
        && w.CoverPar <= chapter.FirstPar + 1;
    if (c.CoverMode)
        w.CoverPage = chapter.Name;
    // Merged chapters have no file of their own and are written as part of this one. With this
    // chapter starting at 10, a merged one at 20 and the next separate one at 35, the text runs up
    // to 34.
    int32_t last = w.Doc.ParCount() - 1;
    for (size_t next = chapterIndex + 1; next < w.Chapters.size(); ++next)
        if (!w.Chapters[next].Merged) {
            last = w.Chapters[next].FirstPar - 1;
            break;
        }
    if (chapter.Notes || chapterIndex + 1 >= w.Chapters.size() || w.Chapters.back().FirstPar > last) {
        // The sentinel: the last chapter of its story ends with the story.
    }
    const int story = w.Doc.StoryOfPar(chapter.FirstPar);
    const int32_t storyLast = w.Doc.LastParOfStory(story);
    // A chapter does not run into the next story. A notes chapter may hold both footnotes and
    // endnotes, so its limit is the later end of the two.
    if (!chapter.Notes)
        last = std::min(last, storyLast);
    else
        last = std::min(last, std::max(w.Doc.LastParOfStory(stFootnotes), w.Doc.LastParOfStory(stEndnotes)));

    const std::u16string title = chapter.Label.empty() ? Utf8ToUtf16(chapter.Name) : chapter.Label;
    c.Out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
            "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\""
        + w.Language
        + "\">\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; "
          "charset=utf-8\"/>\r\n<meta name=\"Generator\" content=\"Velmoria Word Processor 5.0.0.10\"/>\r\n"
          "<link rel=\"stylesheet\" type=\"text/css\" href=\""
        + (c.CoverMode ? "cover" : "style") + ".css\"/>\r\n<title>" + EpubText(title)
        + "</title>\r\n</head>\r\n<body>\r\n";
    for (int32_t index = chapter.FirstPar; index <= last;) {
        const int s = w.Doc.StoryOfPar(index);
        // Paragraphs of other stories can lie between the chapter's first and last paragraph; they
        // are not part of the book's text.
        if (s != stMain && s != stFootnotes && s != stEndnotes) {
            ++index;
            continue;
        }
        if (w.Doc.Pars[size_t(index)]->Format.Get(ppInTable) == 1) {
            const int32_t before = index;
            c.Table(index, last);
            // Should the table not have moved the index, it is moved here, or the loop would never
            // end.
            if (index <= before)
                index = before + 1;
            continue;
        }
        c.Paragraph(index++);
    }
    c.CloseLists(0);
    // Anchors from skipped paragraphs at the chapter's end found no element to hold them. They get
    // a paragraph of their own, since links elsewhere in the book may point to them.
    if (!c.Pending.empty()) {
        c.Out += "<p>";
        for (const std::string& anchor : c.Pending)
            c.Out += "<a id=\"" + anchor + "\"></a>";
        c.Out += "</p>\r\n";
    } else if (!c.WroteAny) {
        // XHTML 1.1 wants at least one block element in the body, so a chapter of which nothing
        // was written gets an empty paragraph.
        c.Out += "<p></p>\r\n";
    }
    c.Out += "</body>\r\n</html>";
    std::error_code ec;
    if (!WriteFileAtomic(w.Ops / chapter.Name, c.Out, ec))
        throw std::runtime_error("Cannot create file \"" + (w.Ops / chapter.Name).string() + "\".");
    return int64_t(c.Out.size());
}

} // namespace vel
