/*
 * Turns paragraphs into plain-text bytes in three stages: MapChar replaces the document's special
 * characters, EncodePlainText converts the UTF-16 result to the chosen encoding, and the save
 * state takes the bytes. WritePlainText checks the range, writes the byte order mark and goes
 * through the paragraphs, handing each to WritePlainTextPar. Files differ from other destinations:
 * only they get a byte order mark and list labels, and only they lose the final paragraph mark.
 */
#include "formats/export/text/PlainTextWriter.h"

#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/import/text/TextDecoding.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

// The units of a line break in a style.
std::u16string_view LineBreakUnits(int32_t style)
{
    // Any style not listed gives CR LF.
    switch (style) {
    case lbCr:
        return u"\r";
    case lbLf:
        return u"\n";
    case lbLfCr:
        return u"\n\r";
    default:
        return u"\r\n";
    }
}

bool IsRowEndPar(const TDoc& doc, int32_t index)
{
    const TPar* par = doc.ParAt(index);
    return par && par->GetLastChar() == scRowEnd;
}

// Appends one paragraph character as plain text.
void MapChar(
    const TDoc& doc, int32_t parIndex, char16_t c, std::u16string_view lineBreak, std::u16string& out)
{
    switch (c) {
    case scParEnd:
    case scSectionBreak:
    case scColumnBreak:
    case scLineBreak:
        out += lineBreak;
        break;
    case scCellEnd:
        // The row end follows a row's last cell, so that cell closes the line and the others give
        // tabs: cells a and b become a, tab, b, line break. The row end itself then adds nothing.
        if (parIndex + 1 < doc.ParCount() && IsRowEndPar(doc, parIndex + 1))
            out += lineBreak;
        else
            out += u'\t';
        break;
    case scRowEnd:
    case scAutoNoteNumber:
        break;
    case scPageBreak:
        out += u'\f';
        break;
    case scObject:
        out += u' ';
        break;
    case scNoBreakSpace:
        out += u'\u00A0';
        break;
    case scNoBreakHyphen:
        out += char16_t(16);
        break;
    case scOptionalHyphen:
        out += u'\u00AD';
        break;
    default:
        out += c;
        break;
    }
}

// The lead byte's high bits tell the sequence length and each following byte carries six bits:
// U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC.
void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

void EncodePlainText(std::u16string_view text, int32_t encoding, std::string& out)
{
    switch (encoding) {
    case teUtf8:
    case teUtf8Bom:
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // A high surrogate followed by a low one is one character of four bytes; an unpaired
            // surrogate keeps its three-byte form so nothing of the text is dropped.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                && text[i + 1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the low surrogate is then
                // skipped, or it would be written again on its own.
                AppendUtf8(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00), out);
                ++i;
            } else {
                AppendUtf8(c, out);
            }
        }
        break;
    case teUtf16LE:
        // The units are split by shifting, so the byte order in the output does not depend on the
        // machine's.
        for (const char16_t c : text) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        }
        break;
    case teUtf16BE:
        for (const char16_t c : text) {
            out += char(c >> 8);
            out += char(c & 0xFF);
        }
        break;
    default: {
        // An encoding that is neither handled above nor a code page falls back to 1252.
        const int codePage = IsCodePageEncoding(encoding) ? CodePageOfEncoding(encoding) : 1252;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] < 128) {
                out += char(text[i++]);
                continue;
            }
            // Neighbouring units from 128 up are converted in one call, so a surrogate pair
            // reaches the conversion unsplit; ASCII is copied directly.
            size_t j = i;
            while (j < text.size() && text[j] >= 128)
                ++j;
            out += Utf16ToCodePage(text.substr(i, j - i), codePage, '?');
            i = j;
        }
        break;
    }
    }
}

namespace {

// Writes one paragraph from `first` to `end` (character positions).
void WritePlainTextPar(TDocSaveState& state, int32_t parIndex, int32_t first, int32_t end, bool whole,
    std::u16string& units, std::string& bytes)
{
    const TDoc& doc = state.Doc;
    const TPar& par = *doc.ParAt(parIndex);
    const std::u16string_view lineBreak = LineBreakUnits(state.Settings.LineBreakStyle);
    units.clear();
    // Labels belong to files; the clipboard gets the text alone.
    if (first == 0 && whole && state.ToFile() && par.HasListLabel()) {
        const TAutoList* list = ListOfHandle(par.Format.List());
        // Clamped so that a stored level outside the range still asks for an existing list level.
        const int32_t level = std::clamp(par.Format.Get(ppListLevel), 0, kListLevelCount - 1);
        if (list && IsBulletFormat(list->LevelFor(level).NumberFormat))
            units += u"* ";
        else
            units += par.GetListNumberText();
    }
    {
        TParText text(par);
        // Both bounds are limited to the paragraph, so a negative start or an end beyond the last
        // character reads nothing outside the text.
        for (int32_t i = std::max(first, 0); i < end && i < par.CharCount; ++i)
            MapChar(doc, parIndex, text[size_t(i)], lineBreak, units);
    }
    bytes.clear();
    EncodePlainText(units, state.Options.TextEncoding, bytes);
    state.WriteBytes(bytes.data(), bytes.size());
}

} // namespace

int WritePlainText(TDocSaveState& state)
{
    const TDoc& doc = state.Doc;
    TTextRange range = state.Options.Range;
    // An invalid or reversed range returns 0 with nothing written, not even a byte order mark.
    if (range.Start.Par < 0 || range.End.Par >= doc.ParCount()
        || ComparePositions(range.Start, range.End) > 0)
        return 0;
    const int32_t encoding = state.Options.TextEncoding;
    bool lastWhole = false;
    if (state.ToFile()) {
        if (encoding == teUtf8Bom)
            state.WriteText("\xEF\xBB\xBF");
        else if (encoding == teUtf16LE)
            state.WriteText("\xFF\xFE");
        else if (encoding == teUtf16BE)
            state.WriteText("\xFE\xFF");
        // A file does not end with a line break; the last paragraph still counts as whole.
        const TPar* last = doc.ParAt(range.End.Par);
        // With 6 characters and an end offset of 6, the end becomes 5 and the closing mark is left
        // out. lastWhole records this, since 5 alone would look like a partial paragraph and cost
        // it its list label.
        if (range.End.Offset >= last->CharCount && last->CharCount > 0
            && ComparePositions(range.Start, range.End) < 0) {
            range.End.Offset = last->CharCount - 1;
            lastWhole = true;
        }
    }
    std::u16string units;
    std::string bytes;
    for (int32_t p = range.Start.Par; p <= range.End.Par; ++p) {
        const TPar& par = *doc.ParAt(p);
        const int32_t first = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t end = p == range.End.Par ? range.End.Offset : par.CharCount;
        const bool whole = end >= par.CharCount || (p == range.End.Par && lastWhole);
        WritePlainTextPar(state, p, first, end, whole, units, bytes);
        state.EmitProgressStep();
    }
    return 0;
}

} // namespace vel
