// Links, bookmarks and notes of the HTML writer: hyperlinks and the links of page and note references
// become "a" elements, bookmarks and notes get anchors named after their marks, and a note reference
// links to its note while the note's number links back.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/MarkRanges.h"
#include "document/fields/NumberFormats.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/HtmlWriteState.h"
#include "platform/TextConv.h"

#include <string>

namespace vel {

namespace {

bool StartsWithWww(std::u16string_view address)
{
    if (address.size() < 4)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (address[i] != u'w' && address[i] != u'W')
            return false;
    return address[3] == u'.';
}

std::string Anchor(int32_t index)
{
    // The same text serves as an id and, after a hash sign, as a link target, so both ends of a
    // note link must pass the index of the same mark.
    return "_" + std::to_string(index);
}

std::string DecorationValue(const TCharFormat& f)
{
    // An unset slot holds kUnset32, which would pass a plain test against zero, so it is ruled out
    // separately and counts as off.
    const bool underline = f[csUnderline] != 0 && f[csUnderline] != kUnset32;
    const bool strike = (f[csStrike] != 0 && f[csStrike] != kUnset32)
        || (f[csDoubleStrike] != 0 && f[csDoubleStrike] != kUnset32);
    if (!underline && !strike)
        return "none";
    if (!underline)
        return "line-through";
    if (!strike && f[csUnderline] == 1)
        return "underline";
    return "underline line-through";
}

// Starts the "a" element of a hyperlink, page-reference or note-reference field.
void StartFieldLink(THtmlParState& p, TField& field)
{
    // Page and note references become links when they have the hyperlink switch. While a link is
    // open no second one starts, because "a" elements cannot nest.
    const bool linkField = field.FieldType == ftHyperlink || field.HasHyperlinkSwitch();
    if (!linkField || p.OpenLink)
        return;
    THtmlWriteState& w = *p.W;
    // The text before the field must be written while OpenLink is still null, since FlushHtmlRun
    // drops the link colour and underline from a run once a link is open.
    FlushHtmlRun(p);
    p.OpenLink = &field;
    const TCharFormat remembered = p.Cur;
    // In a table of contents the entry takes the link's own colour and underline, so the
    // comparisons below find no difference in them.
    if (p.InToc) {
        p.Cur[csColor] = p.LinkColor;
        p.Cur[csUnderline] = HyperlinkUnderline();
    }
    std::u16string address, tip;
    bool hasAddress = false;
    const TField* note = nullptr;
    if (field.FieldType == ftHyperlink) {
        std::u16string location;
        ParseHyperlinkInstruction(field.Text, address, location, &tip);
        // Without a scheme a browser would take the address as a path relative to the page.
        if (StartsWithWww(address))
            address.insert(0, u"http://");
        AppendLinkLocation(address, location);
        hasAddress = !address.empty();
    } else if (field.FieldType == ftPageRef) {
        bool hyperlink = false, relative = false;
        std::u16string bookmark;
        ParsePageRefInstruction(field.Text, hyperlink, relative, bookmark);
        address = u"#" + bookmark;
        // The address has its hash sign in any case, so the test is on the bookmark name. The
        // target is the id that HandleHtmlMark writes for the bookmark.
        hasAddress = !bookmark.empty();
    } else {
        // The partner of a note's reference is its text mark, which gets this anchor in
        // HandleHtmlMark.
        note = field.FindReferencedNote(w.Doc);
        if (note && note->Partner) {
            address = Utf8ToUtf16("#" + Anchor(w.IndexOf(note->Partner)));
            hasAddress = true;
        }
    }
    if (hasAddress) {
        std::string tag = "<a href=\"" + HtmlAttrText(Utf8ToUtf16(ResolveLinkTarget(w, address))) + "\"";
        if (!tip.empty())
            tag += " title=\"" + HtmlAttrText(tip) + "\"";
        const bool colour = p.Cur[csColor] != p.LinkColor;
        const bool decoration = p.Cur[csUnderline] != HyperlinkUnderline()
            || (p.Cur[csStrike] != 0 && p.Cur[csStrike] != kUnset32)
            || (p.Cur[csDoubleStrike] != 0 && p.Cur[csDoubleStrike] != kUnset32);
        if (colour || decoration) {
            tag += " style=\"";
            if (colour)
                tag += "color:" + ColorToCss(p.Cur[csColor]) + ";";
            if (decoration)
                tag += "text-decoration:" + DecorationValue(p.Cur);
            tag += "\"";
        }
        w.Write(tag + ">");
    }
    // An automatic number is written from NoteNumberText, and SkippedMark then holds back the
    // field's stored result until the end mark; otherwise the number would show twice.
    if (note && (note->MarkFlags & mfAutoNumbered)) {
        ApplyFollowingFormatCodes(p);
        p.Run += NoteNumberText(w, *note);
        FlushHtmlRun(p);
        p.SkippedMark = &field;
    }
    // The changes to the format were for this tag and number; the paragraph loop reads the format
    // codes itself afterwards.
    p.Cur = remembered;
}

} // namespace

std::string NoteNumberText(THtmlWriteState& w, const TField& reference)
{
    // A number in NoteNumbers takes precedence over the one stored in the reference. The format
    // code comes from the first section for the whole document, and is 0 when there are no
    // sections.
    const auto it = w.NoteNumbers.find(&reference);
    const int32_t number = it == w.NoteNumbers.end() ? reference.NoteNumber : it->second;
    const bool endnote = reference.Partner && (reference.Partner->NoteFlags & 1);
    int32_t code = 0;
    if (!w.Doc.Sections.empty()) {
        const TSection& first = *w.Doc.Sections.front();
        code = endnote ? first.EndnoteOptions.NumberFormat : first.FootnoteOptions.NumberFormat;
    }
    return EscapeHtmlText(FormatNumberInStyle(number, code));
}

void WriteNoteNumberChar(THtmlParState& p)
{
    // Between the marks of an automatic note number HandleHtmlMark has already written the number,
    // so this character would repeat it.
    if (p.InNoteNumber || (p.Story != stFootnotes && p.Story != stEndnotes))
        return;
    THtmlWriteState& w = *p.W;
    const TField* noteText = NoteTextMarkAt(w.Doc, p.Index);
    const TField* reference = noteText ? noteText->Partner : nullptr;
    if (!reference || !(reference->MarkFlags & mfAutoNumbered))
        return;
    FlushHtmlRun(p);
    const bool linkOpen = p.OpenLink != nullptr;
    if (!linkOpen)
        w.Write("<a href=\"#" + Anchor(w.IndexOf(reference)) + "\">");
    p.Run += NoteNumberText(w, *reference);
    FlushHtmlRun(p);
    if (!linkOpen)
        w.Write("</a>");
}

void HandleHtmlMark(THtmlParState& p, uint8_t code, TField& mark)
{
    THtmlWriteState& w = *p.W;
    const bool start = code == pcMarkStart;
    const bool notesStory = p.Story == stFootnotes || p.Story == stEndnotes;
    switch (mark.Kind) {
    case mkField:
        if (mark.FieldType == ftToc) {
            if (start)
                p.InToc = true;
        } else if (mark.FieldType == ftPageRef || mark.FieldType == ftNoteRef
            || mark.FieldType == ftHyperlink) {
            if (start) {
                StartFieldLink(p, mark);
            } else {
                // The run is flushed before OpenLink is cleared, so the last text is still written
                // as link text. A field that opened no link leaves an outer one open.
                FlushHtmlRun(p);
                if (p.OpenLink == &mark) {
                    w.Write("</a>");
                    p.OpenLink = nullptr;
                }
                if (p.SkippedMark == &mark)
                    p.SkippedMark = nullptr;
            }
        } else if (mark.FieldType == ftSymbol) {
            if (start) {
                FlushHtmlRun(p);
                // Until the end mark, WriteStretch takes the face of the characters from this
                // field's instruction.
                p.OpenSymbol = &mark;
            } else if (p.OpenSymbol == &mark) {
                p.OpenSymbol = nullptr;
            }
        }
        break;
    case mkBookmark:
        if (!start || (mark.MarkFlags & mfHiddenBookmark))
            break;
        FlushHtmlRun(p);
        // Within an open link the anchor is a span, because an "a" may not hold another.
        w.Write(p.OpenLink ? "<span id=\"" + HtmlAttrText(mark.Text) + "\"></span>"
                           : "<a id=\"" + HtmlAttrText(mark.Text) + "\"></a>");
        break;
    case mkNoteText:
        if (!start)
            break;
        FlushHtmlRun(p);
        w.Write(p.OpenLink ? "<span id=\"" + Anchor(w.IndexOf(&mark)) + "\"></span>"
                           : "<a id=\"" + Anchor(w.IndexOf(&mark)) + "\"></a>");
        break;
    case mkNoteReference: {
        if (!start) {
            // A link is still open here if the note has no automatic number; with one, the link
            // was closed at the start mark.
            if (p.OpenLink == &mark) {
                FlushHtmlRun(p);
                w.Write("</a>");
                p.OpenLink = nullptr;
            }
            break;
        }
        FlushHtmlRun(p);
        const bool linkOpen = p.OpenLink != nullptr;
        // The reference gets an id of its own, as the target of the link back from the note's
        // number, and then links to its partner, the note text.
        if (linkOpen)
            w.Write("<span id=\"" + Anchor(w.IndexOf(&mark)) + "\"></span>");
        else
            w.Write("<a id=\"" + Anchor(w.IndexOf(&mark)) + "\"></a><a href=\"#"
                + Anchor(w.IndexOf(mark.Partner)) + "\">");
        if (mark.MarkFlags & mfAutoNumbered) {
            ApplyFollowingFormatCodes(p);
            p.Run += NoteNumberText(w, mark);
            FlushHtmlRun(p);
            if (!linkOpen)
                w.Write("</a>");
        } else if (!linkOpen) {
            // The text between the marks becomes the link text, so the link stays open until the
            // end mark.
            p.OpenLink = &mark;
        }
        break;
    }
    case mkNoteNumber: {
        if (!notesStory)
            break;
        // Set before the reference is looked up, so the flag follows the marks even when no
        // reference is found.
        p.InNoteNumber = start;
        TField* noteText = NoteTextMarkAt(w.Doc, p.Index);
        TField* reference = noteText ? noteText->Partner : nullptr;
        if (!reference)
            break;
        const bool auto_ = (reference->MarkFlags & mfAutoNumbered) != 0;
        if (!start) {
            if (!auto_) {
                FlushHtmlRun(p);
                if (p.OpenLink == &mark) {
                    w.Write("</a>");
                    p.OpenLink = nullptr;
                }
            }
            break;
        }
        FlushHtmlRun(p);
        const bool linkOpen = p.OpenLink != nullptr;
        if (!linkOpen)
            w.Write("<a href=\"#" + Anchor(w.IndexOf(reference)) + "\">");
        // The format codes after the mark apply to the number, which is written before the
        // paragraph loop reaches them.
        ApplyFollowingFormatCodes(p);
        if (auto_) {
            p.Run += NoteNumberText(w, *reference);
            FlushHtmlRun(p);
            if (!linkOpen)
                w.Write("</a>");
        } else if (!linkOpen) {
            p.OpenLink = &mark;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace vel
