#include "formats/import/html/HtmlReader.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/ShellServices.h"
#include "document/paint/pdf/PdfSink.h"
#include "document/styles/StyleManager.h"
#include "formats/import/afterload/LinkAddresses.h"
#include "formats/import/html/ClipboardHtml.h"
#include "formats/import/html/HtmlReadState.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/TextConv.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace vel {

namespace {

// Mode flag of documents read for their properties only (a preview of the document information).
constexpr int32_t kPasteWidth = 12240;
constexpr int32_t kPasteHeight = 15840;

// Keeps the XML attribute pools open for one read.
class TXmlPoolsScope {
public:
    TXmlPoolsScope() { OpenXMLPools(); }
    ~TXmlPoolsScope() { CloseXMLPools(); }
    TXmlPoolsScope(const TXmlPoolsScope&) = delete;
    TXmlPoolsScope& operator=(const TXmlPoolsScope&) = delete;
};

bool ReadWholeFile(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (int64_t(bytes.size()) + n > kMaxHtmlFileBytes)
            return false;
        bytes.append(buffer, size_t(n));
        at += n;
    }
}

// The offset "StartHTML" names, or npos when the block has none that lies inside it.
size_t StartOfPage(const std::string& block)
{
    const size_t key = block.find("StartHTML:");
    if (key == std::string::npos)
        return std::string::npos;
    size_t at = key + 10;
    uint64_t value = 0;
    bool digits = false;
    while (at < block.size() && block[at] >= '0' && block[at] <= '9') {
        value = value * 10 + uint64_t(block[at] - '0');
        if (value >= block.size())
            return std::string::npos;
        digits = true;
        ++at;
    }
    return digits ? size_t(value) : std::string::npos;
}

void TextArea(const TDoc& doc, int32_t& width, int32_t& height)
{
    if (doc.Sections.empty())
        return;
    const TPageParams& page = doc.Sections.front()->PageSetup;
    width = std::max(page.PageWidth - page.LeftMargin - page.RightMargin, 720);
    height = std::max(page.PageHeight - page.TopMargin - page.BottomMargin, 720);
}

// The formats a paste starts from: those at the caret of the document it goes into (the active one);
// a file opened on its own starts from the program's defaults and its own page.
void SetBaseFormats(THtmlReadState& state)
{
    TDoc* active = nullptr;
    if (!state.Load.FromFile)
        active = EngineService<IDocShell>().ActiveDoc();
    if (active == &state.Doc)
        active = nullptr;
    TCharFormat base = DefaultCharFormat();
    if (active && !active->Pars.empty()) {
        const int32_t last = std::max(active->LastParOfStory(stMain), 0);
        const TPar& par = *active->Pars[size_t(std::clamp(active->Caret.Par, 0, last))];
        base = par.CharFormatAt(std::clamp(active->Caret.Offset, 0, std::max(par.CharCount - 1, 0)));
        FillUnsetCharProps(base, DefaultCharFormat());
        if (active->Styles && active->Styles->Count() > 0) {
            TCharFormat normal;
            (*active->Styles)[0].GetEffectiveFormat(&normal, nullptr);
            if (normal[csSize] > 0)
                state.RootSize = normal[csSize];
        }
        TextArea(*active, state.AvailableWidth, state.AvailableHeight);
    } else if (state.Load.FromFile) {
        TextArea(state.Doc, state.AvailableWidth, state.AvailableHeight);
    } else {
        state.AvailableWidth = kPasteWidth;
        state.AvailableHeight = kPasteHeight;
    }
    if (base[csSize] <= 0)
        base[csSize] = DefaultCharFormat()[csSize];
    state.BaseChar = base;
    state.BaseFont = base[csFont];
    if (!active)
        state.RootSize = base[csSize];
}

// Normal and the nine headings of the program's own style sheet, so headings become headings.
void ImportBuiltInStyles(TDoc& doc)
{
    if (!HasStyleManager() || !doc.Styles)
        return;
    const TStyleList& sheet = StyleManager().DefaultSheet;
    TImportStylesInfo info(&sheet);
    info.Requested.push_back(0);
    for (int32_t i = 0; i < sheet.Count(); ++i)
        if (sheet[i].IsHeading())
            info.Requested.push_back(i);
    doc.Styles->ImportStyles(info, nullptr, false);
}

// The first child of the node with the tag, read as far as needed; the search ends at a child with
// the tag `before` (the head is looked for before the body only, so that the page is not read to
// its end first; the root is no child, so by default the search ends with the children).
TXML* ChildOfTag(THtmlStream& stream, TXML* node, int32_t tag, int32_t before = kHtmlRootTag)
{
    if (!node)
        return nullptr;
    for (size_t i = 0; stream.ChildReady(node, i); ++i) {
        TXML* child = node->Item(int(i));
        if (HtmlTagOf(child) == tag)
            return child;
        if (HtmlTagOf(child) == before)
            return nullptr;
    }
    return nullptr;
}

void ReadStyleElements(THtmlReadState& state, const TXML* parent)
{
    if (!parent)
        return;
    for (const TXML* child : parent->Children()) {
        if (HtmlTagOf(child) != htStyle)
            continue;
        std::u16string text;
        for (const TXML* part : child->Children())
            if (IsHtmlText(part))
                text += part->text;
        HtmlReadStyleSheet(state, text);
    }
}

std::string FileAddress(const std::filesystem::path& file)
{
    return PercentEncodeUri(u"file://" + file.u16string());
}

} // namespace

bool HasHtmlExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".htm" || extension == ".html" || extension == ".xhtml" || extension == ".xht";
}

bool ReadClipboardHtml(TDocLoadState& load, bool& errorReported)
{
    (void)errorReported;
    TDoc& doc = load.Doc;
    if (doc.Flag(TModeFlag::PropertiesOnly))
        return true;
    try {
        std::string block;
        std::filesystem::path page;
        if (load.FromFile) {
            std::string bytes;
            if (!ReadWholeFile(load.Fd, bytes))
                return false;
            std::error_code ec;
            page = std::filesystem::absolute(load.Options.FileName, ec);
            block = WrapHtmlForClipboard(
                { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() }, FileAddress(page));
        } else {
            block.assign(reinterpret_cast<const char*>(load.In.pos), load.In.Available());
            // Programs of this desktop offer text/html as the page itself, without the header of
            // offsets that blocks of the program's own format begin with: it is added as for a file.
            if (block.find("StartHTML:") == std::string::npos)
                block
                    = WrapHtmlForClipboard({ reinterpret_cast<const uint8_t*>(block.data()), block.size() });
        }
        const size_t start = StartOfPage(block);
        if (start == std::string::npos)
            return true;

        THtmlReadState state(load, doc);
        std::string source;
        if (ClipboardHtmlHeaderValue(block, "SourceURL", source))
            state.SourceAddress = Utf8ToUtf16(source);
        std::filesystem::path sourceFile;
        if (!page.empty())
            state.PictureFolder = page.parent_path();
        else if (!state.SourceAddress.empty() && !IsWebAddress(state.SourceAddress)
            && AddressScheme(state.SourceAddress) == u"file"
            && LocalFileOfAddress(state.SourceAddress, sourceFile))
            state.PictureFolder = sourceFile.parent_path();
        state.FetchWebPictures = load.Options.FetchWebPictures;
        load.PasteSourceAddress = page.empty() ? state.SourceAddress : std::u16string();

        TXmlPoolsScope pools;
        // The element tree of a large page (a table of a million cells is two million nodes) goes
        // back to the system once the page is read, not into the node pool for the program's life.
        struct TNodePoolRelease {
            ~TNodePoolRelease() { FreeXMLNodePool(); }
        } releasePool;
        // The page is read as it is converted, and its bytes are held in pieces that go as they are
        // read: a table of a million cells never stands whole as a tree beside its document.
        THtmlStream stream(std::string_view(block).substr(start), state.Tags);
        std::string().swap(block);
        state.Stream = &stream;
        TXML* root = stream.Root();
        SetBaseFormats(state);
        ImportBuiltInStyles(doc);

        TXML* html = ChildOfTag(stream, root, htHtml);
        TXML* top = html ? html : root;
        ReadStyleElements(state, ChildOfTag(stream, top, htHead, htBody));
        TXML* body = ChildOfTag(stream, top, htBody);
        HtmlConvertElement(state, body ? body : root);
        if (state.PreviousBlock && state.ParHasContent())
            HtmlEndParagraph(state);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace vel
