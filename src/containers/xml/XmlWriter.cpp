/*
 * Turns a TXML tree into UTF-8 XML text and delivers it to memory, to a file or to the zip
 * writer's pending slot. One recursive writer emits the nodes, and character data passes through a
 * single escaping routine whose mode decides what becomes a reference. Saving builds the whole
 * document in a string first, so the destination is touched only after serialising has finished.
 * The pending zip name and data are shared state outside this code, and each save to zip
 * overwrites them.
 */
#include "containers/xml/XmlWriter.h"

#include "containers/xml/Xml.h"
#include "containers/zip/ZipWriter.h"
#include "platform/Files.h"
#include "platform/MarkupEscape.h"
#include "platform/Memory.h"

#include <system_error>

namespace vel {

namespace {

// Surrogates are not tested here, because AppendXmlEscaped deals with them before it asks.
bool IsForbiddenUnit(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// Expects a code point up to 0x10FFFF that is not a surrogate; nothing here checks it. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Names come from code or from a parsed document; bytes below 0x20 cannot stand in a name.
void AppendName(std::string& out, std::string_view name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20)
            out.push_back(c);
}

bool HasAttr(const TXML& node, std::string_view attrName)
{
    std::u16string_view ignored;
    return node.FindAttr(attrName, ignored);
}

// Keeps a reference to the caller's string and only appends, so that string must outlive the
// writer.
class TXmlWriter {
public:
    TXmlWriter(std::string& out, bool markSpace)
        : out_(out)
        , markSpace_(markSpace)
    {
    }

    // Recurses once per tree level, so stack use grows with the depth of the document.
    void WriteNode(const TXML& node)
    {
        if (XMLIndent)
            out_ += "\r\n";
        out_ += '<';
        // A nonzero low byte in the tag makes the node a comment of the form name=text; its
        // attributes and children are not written.
        if (node.tag & 0xFF) {
            out_ += "!-- ";
            AppendName(out_, node.name);
            out_ += '=';
            AppendXmlEscaped(out_, node.text, TXmlEscapeMode::Comment);
            out_ += " -->";
            return;
        }
        AppendName(out_, node.name);
        // Attributes are an inclusive index range into storage reached through XMLAttrName and
        // XMLAttrValue; a negative firstAttr means there are none.
        for (int i = node.firstAttr; node.firstAttr >= 0 && i <= node.lastAttr; ++i) {
            out_ += ' ';
            AppendName(out_, XMLAttrName(i));
            out_ += "=\"";
            AppendXmlEscaped(out_, XMLAttrValue(i), TXmlEscapeMode::Attribute);
            out_ += '"';
        }
        const std::u16string& text = node.text;
        // Only a space at either end counts, not TAB or a line break. An attribute the node
        // already has wins, since a repeated attribute would make the XML malformed.
        if (markSpace_ && !text.empty() && (text.front() == u' ' || text.back() == u' ')
            && !HasAttr(node, "xml:space"))
            out_ += " xml:space=\"preserve\"";
        if (text.empty() && node.Count() == 0) {
            out_ += "/>";
            return;
        }
        out_ += '>';
        // A leading U+0000 marks raw text. It is held back until the children are written, whereas
        // ordinary text goes before them.
        const bool raw = !text.empty() && text.front() == u'\0';
        if (!raw)
            AppendXmlEscaped(out_, text, TXmlEscapeMode::Text);
        for (const TXML* child : node.Children())
            WriteNode(*child);
        if (XMLIndent && node.Count() > 0)
            out_ += "\r\n";
        if (raw) {
            // Raw text is markup prepared by the caller; it runs to the next U+0000.
            std::u16string_view body(text);
            body.remove_prefix(1);
            body = body.substr(0, body.find(u'\0'));
            AppendXmlEscaped(out_, body, TXmlEscapeMode::Raw);
            if (body.empty() || body.back() != u'\n')
                out_ += "\r\n";
        }
        out_ += "</";
        AppendName(out_, node.name);
        out_ += '>';
    }

private:
    std::string& out_;
    bool markSpace_;
};

// Takes the error code by reference, so a call can run the write in its first argument and still
// have the resulting code read here. A failure that set no code is reported as io_error.
void ThrowIfFailed(bool ok, const std::error_code& ec, const std::filesystem::path& file)
{
    if (!ok)
        throw std::system_error(
            ec ? ec : std::make_error_code(std::errc::io_error), "cannot write " + file.string());
}

// What each mode writes as a reference besides "&" (Raw is copied before it gets here).
unsigned MarkupEscapes(TXmlEscapeMode mode)
{
    switch (mode) {
    case TXmlEscapeMode::Text:
        return meAngles;
    case TXmlEscapeMode::Attribute:
        return meAngles | meQuotes | meApostrophes | meLfAsReference;
    // Comment mode needs no flags, as its dashes are handled before this is consulted.
    default:
        return 0;
    }
}

} // namespace

void AppendXmlEscaped(std::string& out, std::u16string_view text, TXmlEscapeMode mode)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Plain ASCII that needs no escape is copied as one run.
        size_t run = i;
        // The run stops at every character that some mode treats specially, so quotes and dashes
        // leave it even in Text mode and are settled below.
        while (run < n) {
            const char16_t c = text[run];
            if (c >= 0x80 || c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\''
                || c == u'-')
                break;
            ++run;
        }
        for (; i < run; ++i)
            out.push_back(char(text[i]));
        if (i >= n)
            break;
        const char16_t c = text[i++];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The second unit is consumed too.
        if (c >= 0xD800 && c <= 0xDBFF && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i]) - 0xDC00));
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD); // an unpaired surrogate has no UTF-8 form
            continue;
        }
        // Stands before the Raw branch so that prepared markup loses forbidden characters as well.
        if (IsForbiddenUnit(c))
            continue;
        if (c >= 0x80) {
            AppendUtf8(out, c);
            continue;
        }
        if (mode == TXmlEscapeMode::Raw) {
            out.push_back(char(c));
            continue;
        }
        if (c == u'-') {
            // Inside a comment "--" may not appear; the first dash of each pair becomes a reference,
            // which the reader turns back into a dash.
            out += mode == TXmlEscapeMode::Comment && i < n && text[i] == u'-' ? "&#45;" : "-";
            continue;
        }
        AppendMarkupChar(out, char(c), MarkupEscapes(mode));
    }
}

void AppendXmlChildren(std::string& out, const TXML& node, bool markSpace)
{
    TXmlWriter writer(out, markSpace);
    for (const TXML* child : node.Children())
        writer.WriteNode(*child);
}

std::unique_ptr<TMemory> TXML::SaveDocument(
    TXML* root, std::string_view header, size_t capacity, unsigned flags)
{
    std::string out;
    out.reserve(std::max(header.size(), capacity));
    out.append(header);
    // Without an existing root the output is the header alone.
    if (root && root->Exists()) {
        TXmlWriter writer(out, root->space == 1);
        writer.WriteNode(*root);
    }
    auto block = std::make_unique<TMemory>();
    block->Append(out.data(), out.size());
    block->Seek(0);

    const std::filesystem::path file = root ? root->fileName.Path() : std::filesystem::path();
    if (!file.empty() && file.has_parent_path()) {
        std::error_code ignored; // a missing folder shows up as the write failure below
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    std::error_code ec;
    // Tested before xsfToMemory, so with both flags set the zip route is taken and the caller gets
    // null.
    if (flags & xsfToZip) {
        // The file stays an empty placeholder so that a folder listing finds it; the zip writer
        // takes the bytes from memory when it adds that path.
        ThrowIfFailed(WriteFileAtomic(file, std::string_view(), ec), ec, file);
        ZipPendingXmlName = file;
        ZipPendingXmlData = std::move(block);
        return nullptr;
    }
    if (flags & xsfToMemory)
        return block;
    ThrowIfFailed(WriteFileAtomic(file, block->Bytes(), ec), ec, file);
    return nullptr;
}

} // namespace vel
