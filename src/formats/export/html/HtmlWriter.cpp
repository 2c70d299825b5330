// The HTML writer's document level: the head, the style rule made of the most common formats, the
// body with the main text and the notes, and the text routines the other parts share.
#include "formats/export/html/HtmlWriter.h"

#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/flow/NoteNumbers.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/view/Zoom.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "document/paint/pdf/PdfSink.h"
#include "document/tables/TableRow.h"
#include "document/text/TextExtraction.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/HtmlWriteState.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/import/afterload/LinkAddresses.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MarkupEscape.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

namespace vel {

namespace {

constexpr std::string_view kGenerator = "Velmoria Word Processor 5.0.0.10";
constexpr std::string_view kCrLf = "\r\n";

// Records with use counts; the most used is the first to reach the highest count.
template <typename T> class TFrequencyList {
public:
    void Add(const T& record, int64_t weight)
    {
        const std::string key(reinterpret_cast<const char*>(&record), sizeof(T));
        const auto [it, added] = index_.try_emplace(key, records_.size());
        if (added) {
            records_.push_back(record);
            weights_.push_back(0);
        }
        weights_[it->second] += weight;
    }
    bool Empty() const { return records_.empty(); }
    const T& MostUsed() const
    {
        size_t best = 0;
        for (size_t i = 1; i < weights_.size(); ++i)
            if (weights_[i] > weights_[best])
                best = i;
        return records_[best];
    }

private:
    std::map<std::string, size_t> index_;
    std::vector<T> records_;
    std::vector<int64_t> weights_;
};

bool HasTab(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scTab)
            return true;
    return false;
}

bool HoldsTab(const TPar& par)
{
    if (HasTab(par))
        return true;
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    return label && HasTab(*label);
}

// Whether any paragraph or list label holds a tab: the writer measures tabs on their laid-out lines,
// and on nothing else.
bool AnyTab(const TDoc& doc)
{
    for (const auto& par : doc.Pars)
        if (HoldsTab(*par))
            return true;
    return false;
}

bool HasNoteReference(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcMarkStart)
            if (const TField* mark = MarkOfHandle(item.Entry.Value); mark && mark->Kind == mkNoteReference)
                return true;
    return false;
}

// Gives the note references of the main text the numbers the Draft flow gives them: it never
// restarts them, so they run on through the text from the start numbers of the first page's
// section, each paragraph's taken in order from the counters the paragraphs before it left.
void NumberNoteReferences(TDoc& doc, int32_t mainEnd)
{
    const int32_t first = doc.FirstParOfStory(stMain);
    const TSection* section = PageSectionOfPar(doc, first);
    if (!section && !doc.Sections.empty())
        section = doc.Sections.front().get();
    int32_t nextFootnote = section ? section->FootnoteOptions.StartNumber : 1;
    int32_t nextEndnote = section ? section->EndnoteOptions.StartNumber : 1;
    for (int32_t i = first; i < mainEnd; ++i)
        if (TPar* par = doc.ParAt(i); par && HasNoteReference(*par))
            RenumberNoteReferences(doc, *par, 0, nextFootnote, nextEndnote);
}

// Lays out, in Draft view, only the paragraphs whose tabs the writer measures: a paragraph of the
// main text outside tables is broken into lines against its section's text width, exactly as the
// page flow of Draft view breaks it, since nothing around it changes its lines there. The lines of
// a cell depend on the table's layout, a drop cap or a floating shape on the page, and a note's on its
// reference (the references themselves are numbered first, as the Draft flow numbers them): when a paragraph
// with a tab meets any of these, false, and the caller lays the whole document out instead. Paragraphs the
// Draft flow leaves without lines (headers and footers) are left so here too.
bool LayOutTabParagraphs(TDoc& doc, std::vector<TPar*>& laidOut)
{
    if (doc.ViewMode != TViewMode::Draft || PageCount(doc) > 0 || HasCollapsedBlocks(doc))
        return false;
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == mkShapeAnchor)
            return false;
    const bool notes = DocHasNotes(doc);
    const int32_t mainEnd = doc.FirstParOfStory(stMain) + doc.StoryCounts[stMain];
    const int32_t notesEnd = mainEnd + doc.StoryCounts[stFootnotes] + doc.StoryCounts[stEndnotes];
    std::vector<std::pair<TPar*, int32_t>> todo;
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        TPar* par = doc.ParAt(i);
        if (!par || !HoldsTab(*par))
            continue;
        if (i >= notesEnd)
            continue;
        if (i >= mainEnd || doc.IsParInTable(i))
            return false;
        par->Analyze();
        if (par->Flags & (pfHasDropCap | pfWrapsAround | pfHasShapeAnchors))
            return false;
        const TSection* section = SectionOfPar(doc, i);
        if (!section)
            return false;
        todo.emplace_back(par, section->PageSetup.TextWidth);
    }
    if (notes)
        NumberNoteReferences(doc, mainEnd);
    for (const auto& [par, width] : todo) {
        ResetLayout(*par, true, width);
        laidOut.push_back(par);
    }
    return true;
}

// The layout the writer measures tabs against: the document in Draft view, where a paragraph's
// lines are as wide as its section's text; the view the document had comes back afterwards.
class TTemporaryDraftView {
public:
    explicit TTemporaryDraftView(TDoc& doc)
        : doc_(doc)
        , saved_(doc.ViewMode)
    {
        if (saved_ == TViewMode::PrintLayout) {
            doc_.ViewMode = TViewMode::Draft;
            FreeLayout(doc_);
        }
        if (AnyTab(doc_) && !LayOutTabParagraphs(doc_, laidOut_))
            PaginateToEnd(doc_);
    }
    ~TTemporaryDraftView()
    {
        if (saved_ != doc_.ViewMode) {
            doc_.ViewMode = saved_;
            FreeLayout(doc_);
            return;
        }
        // Lines that stand in no page would only confuse the view's own layout later.
        for (TPar* par : laidOut_)
            ResetLayout(*par, false, 0);
    }
    TTemporaryDraftView(const TTemporaryDraftView&) = delete;
    TTemporaryDraftView& operator=(const TTemporaryDraftView&) = delete;

private:
    TDoc& doc_;
    TViewMode saved_;
    std::vector<TPar*> laidOut_;
};

std::string FormatGeneral(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 5);
    return std::string(text, result.ptr);
}

void ComputeHtmlBaseFormats(THtmlWriteState& w)
{
    TDoc& doc = w.Doc;
    RefreshMarkRanges(doc);
    for (size_t i = 0; i < doc.Marks.size(); ++i)
        w.MarkIndex[doc.Marks[i].get()] = int32_t(i);

    TFrequencyList<TParFormat> parFormats;
    TFrequencyList<TCharFormat> charFormats;
    int32_t noteCounts[2] = { 0, 0 };
    for (int story = stMain; story <= stEndnotes; ++story) {
        const int32_t first = doc.FirstParOfStory(story);
        const int32_t last = doc.LastParOfStory(story);
        for (int32_t i = first; i >= 0 && i <= last; ++i) {
            const TPar& par = *doc.Pars[size_t(i)];
            TParFormat format = par.Format;
            format.Set(ppSpaceBefore,
                i == first && format.Get(ppSpaceBefore) == kAutoSpace ? 0 : DraftSpaceBefore(doc, par));
            format.Set(ppSpaceAfter, DraftSpaceAfter(doc, par));
            parFormats.Add(format, 1);

            TCharFormat current = DefaultCharFormat();
            current[csColor] = ResolveAutoTextColor(w, current[csColor], i);
            int64_t count = 0;
            TContentReader reader(par.Content);
            TContentItem item;
            while (reader.Next(item)) {
                if (!item.IsCode) {
                    ++count;
                    continue;
                }
                const uint8_t code = item.Entry.Code;
                if (IsAttributeCode(code)) {
                    charFormats.Add(current, count);
                    count = 0;
                    const int32_t value = int32_t(item.Entry.Value);
                    current[code] = code == csColor ? ResolveAutoTextColor(w, value, i) : value;
                } else if (IsCharacterCode(code)) {
                    ++count;
                } else if (code == pcMarkStart) {
                    const TField* mark = MarkOfHandle(item.Entry.Value);
                    if (mark && mark->Kind == mkNoteReference && (mark->MarkFlags & mfAutoNumbered)
                        && !w.NoteNumbers.count(mark)) {
                        const bool endnote = mark->Partner && (mark->Partner->NoteFlags & 1);
                        w.NoteNumbers[mark] = ++noteCounts[endnote ? 1 : 0];
                    }
                }
            }
            charFormats.Add(current, count);
        }
    }

    w.BasePar = parFormats.Empty() ? DefaultParFormat() : parFormats.MostUsed();
    for (int prop : { ppSpaceBefore, ppSpaceAfter })
        if (w.BasePar.Get(prop) == kAutoSpace)
            w.BasePar.Set(prop, 0);
    TParFormat ruleFormat = w.BasePar;
    RemoveEqualParProps(ruleFormat, DefaultParFormat());
    // Browsers give paragraphs margins of their own: the rule always states the spacing.
    for (int prop : { ppSpaceBefore, ppSpaceAfter })
        if (ruleFormat.IsUnset(prop))
            ruleFormat.Set(prop, w.BasePar.Get(prop));
    w.StyleRule = HtmlParFormatCss(ruleFormat);

    w.BaseChar = charFormats.Empty() ? DefaultCharFormat() : charFormats.MostUsed();
    w.BaseChar[csStrike] = 0;
    w.BaseChar[csDoubleStrike] = 0;
    w.BaseChar[csUnderline] = 0;
    w.BaseChar[csHighlight] = kAutoColor;
    TCharFormat ruleChar = w.BaseChar;
    // The automatic colour is compared as it shows on the page.
    TCharFormat reference = DefaultCharFormat();
    reference[csColor] = ResolveAutoTextColor(w, kAutoColor, -1);
    RemoveEqualCharProps(ruleChar, reference);
    if (ruleChar[csFont] == kUnset32)
        ruleChar[csFont] = int32_t(ModelFontServices().DefaultFont());
    if (ruleChar[csSize] == kUnset32)
        ruleChar[csSize] = DefaultCharFormat()[csSize];
    const std::string declarations = HtmlRunDeclarations(ruleChar);
    if (!declarations.empty()) {
        if (!w.StyleRule.empty())
            w.StyleRule += ';';
        w.StyleRule += declarations;
    }
}

// The paragraphs from the current one to `last`, tables written whole.
void WriteHtmlRange(THtmlWriteState& w, int32_t last)
{
    while (w.CurPar <= last) {
        const TPar& par = *w.Doc.Pars[size_t(w.CurPar)];
        if (par.Format.Get(ppInTable) == 1) {
            const int32_t before = w.CurPar;
            WriteHtmlTable(w);
            if (w.CurPar <= before)
                w.CurPar = before + 1;
            continue;
        }
        WriteHtmlParagraph(w);
    }
}

void WriteHtmlBody(THtmlWriteState& w)
{
    TDoc& doc = w.Doc;
    for (int story = stMain; story <= stEndnotes; ++story) {
        const int32_t first = doc.FirstParOfStory(story);
        const int32_t last = story == stMain ? std::min(w.LastMainPar, doc.LastParOfStory(stMain))
                                             : doc.LastParOfStory(story);
        if (first < 0 || last < first)
            continue;
        if (story != stMain) {
            w.WriteLine("<p>&nbsp;</p>");
            w.WriteLine("<hr align=\"left\" size=\"1\" width=\"33%\">");
        }
        w.CurPar = std::max(first, story == stMain ? std::max(w.Out.Options.Range.Start.Par, 0) : first);
        WriteHtmlRange(w, last);
    }
}

void WriteBackground(THtmlWriteState& w)
{
    const THtmlWebPage& page = HtmlWebPage();
    if (page.Background != kUnset32 && page.Background >= 0)
        w.Write(" bgcolor=" + ColorToCss(page.Background));
    std::error_code ec;
    if (page.BackgroundPicture.empty() || !std::filesystem::is_regular_file(page.BackgroundPicture, ec)
        || page.PictureNames.empty() || w.PageFolder.empty())
        return;
    const std::filesystem::path target = HtmlPictureFile(w.PageFolder, page.PictureNames.front());
    std::filesystem::create_directories(target.parent_path(), ec);
    // The page links the background only when its copy is there; a copy that cannot be written
    // fails the save.
    std::string bytes;
    if (!ReadFileBytes(page.BackgroundPicture, bytes, ec))
        return;
    if (!WriteFileAtomic(target, bytes, ec))
        w.Out.FailWrite(w.PageFolder / page.PictureNames.front(), ec);
    w.Write(" background=\"" + HtmlAttrText(Utf8ToUtf16(UrlForHtml(Utf8ToUtf16(page.PictureNames.front()))))
        + "\"");
}

} // namespace

THtmlWebPage& HtmlWebPage()
{
    static THtmlWebPage page;
    return page;
}

void ResetHtmlWebPage()
{
    HtmlWebPage() = THtmlWebPage {};
}

std::filesystem::path HtmlPictureFile(const std::filesystem::path& pageFolder, const std::string& relative)
{
    const THtmlWebPage& page = HtmlWebPage();
    if (!page.PicturesStaging.empty() && !page.PicturesFolder.empty()
        && relative.starts_with(page.PicturesFolder))
        return page.PicturesStaging / relative.substr(page.PicturesFolder.size());
    return pageFolder / relative;
}

THtmlWriteState::THtmlWriteState(TDocSaveState& out, TDoc& doc)
    : Out(out)
    , Doc(doc)
{
    // A page named relative to the working folder still needs a folder for its pictures: an empty
    // parent would leave them unwritten.
    std::error_code ec;
    if (out.ToFile())
        PageFolder = std::filesystem::absolute(out.Options.FileName, ec).parent_path();
    if (!doc.FileName.empty())
        DocFolder = doc.FileName.parent_path();
    Tick = uint32_t(Clock().TickMs() & 0x7FFFFFFF);
}

void THtmlWriteState::Write(std::string_view text)
{
    Out.WriteText(text);
}

void THtmlWriteState::WriteLine(std::string_view text)
{
    Out.WriteText(text);
    Out.WriteText(kCrLf);
}

int32_t THtmlWriteState::IndexOf(const TField* mark) const
{
    const auto it = MarkIndex.find(mark);
    return it == MarkIndex.end() ? -1 : it->second;
}

void AddCssDeclaration(std::string& buffer, std::string_view name, std::string_view value)
{
    buffer += name;
    buffer += ':';
    buffer += value;
    buffer += ';';
}

std::string EscapeHtmlText(std::u16string_view text)
{
    std::u16string prepared;
    prepared.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // In a run of blanks every blank but the last is a no-break space, so the run survives.
        const bool blankFollows = i + 1 < text.size() && text[i + 1] == u' ';
        prepared += text[i] == u' ' && blankFollows ? u'\u00A0' : text[i];
    }
    return MarkupEscaped(Utf16ToUtf8(prepared), meAngles);
}

std::string HtmlAttrText(std::u16string_view text)
{
    // An ampersand is written as a reference, so that what follows it is never read as one.
    return MarkupEscaped(Utf16ToUtf8(text), meQuotes | meCrAsReference);
}

void WriteHtmlAttrFormat(THtmlWriteState& w, std::string_view format, std::u16string_view text)
{
    const size_t at = format.find("%s");
    if (at == std::string_view::npos) {
        w.Write(format);
        return;
    }
    std::string line(format.substr(0, at));
    line += HtmlAttrText(text);
    line += format.substr(at + 2);
    w.Write(line);
}

std::string TwipsToCssPt(int32_t twips)
{
    if (twips == 0)
        return "0";
    return FormatGeneral(twips / 20.0) + "pt";
}

std::string UrlForHtml(std::u16string_view address)
{
    std::u16string slashes(address);
    std::replace(slashes.begin(), slashes.end(), u'\\', u'/');
    return PercentEncodeUri(slashes);
}

int32_t HyperlinkColor()
{
    return GetConfigMan().Edit().hLinkColor;
}

int32_t HyperlinkUnderline()
{
    return GetConfigMan().Edit().hLinkULine;
}

int32_t ResolveAutoTextColor(THtmlWriteState& w, int32_t colour, int32_t parIndex)
{
    if (colour != kAutoColor)
        return colour;
    int32_t background = kUnset32;
    const TPar* par = w.Doc.ParAt(parIndex);
    if (par && par->Format.Get(ppShading) >= 0 && !par->Format.IsUnset(ppShading)) {
        background = par->Format.Get(ppShading);
    } else if (par && par->Format.Get(ppInTable) == 1) {
        if (TTableRow* row = w.Doc.GetRowOfPar(parIndex)) {
            const int32_t cell = w.Doc.CellIndexOfPar(parIndex);
            if (cell >= 0 && cell < UsableCellCount(row->Format)
                && row->Format.Cells[cell].BackColor != kAutoColor && row->Format.Cells[cell].BackColor >= 0)
                background = row->Format.Cells[cell].BackColor;
            else if (row->Format.BackColor != kAutoColor && row->Format.BackColor >= 0)
                background = row->Format.BackColor;
        }
    }
    if (background == kUnset32 && HtmlWebPage().Background != kUnset32 && HtmlWebPage().Background >= 0)
        background = HtmlWebPage().Background;
    if (background == kUnset32)
        return 0;
    return int32_t(contrast::EnsureContrastColor(0, TColor(background), 255));
}

std::string ResolveLinkTarget(THtmlWriteState& w, std::u16string_view address)
{
    if (!address.empty() && address[0] == u'#')
        return UrlForHtml(address);
    const std::u16string scheme = AddressScheme(address);
    if (scheme.size() > 1)
        return UrlForHtml(address);
    if (LooksLikeWebAddress(address)) {
        const bool mail = address.find(u'@') != std::u16string_view::npos && address.substr(0, 4) != u"www.";
        return UrlForHtml((mail ? u"mailto:" : u"http://") + std::u16string(address));
    }
    // A file: absolute against the document's folder, then relative to the page's.
    std::u16string path(address);
    std::replace(path.begin(), path.end(), u'\\', u'/');
    std::filesystem::path file(Utf16ToUtf8(path));
    if (file.is_relative() && !w.DocFolder.empty())
        file = w.DocFolder / file;
    file = file.lexically_normal();
    if (!w.PageFolder.empty() && file.is_absolute()) {
        const std::filesystem::path relative = file.lexically_relative(w.PageFolder);
        if (!relative.empty())
            file = relative;
    }
    return UrlForHtml(file.generic_u16string());
}

int WriteHtmlDocument(TDocSaveState& out)
{
    TDoc& doc = out.Doc;
    const THtmlWebPage& page = HtmlWebPage();
    THtmlWriteState w(out, doc);
    w.LastMainPar = out.Options.Range.End.Par;
    try {
        TTemporaryDraftView draft(doc);
        ComputeHtmlBaseFormats(w);
        if (!page.ClipboardMode)
            w.WriteLine("<!DOCTYPE html>");
        w.WriteLine("<html>");
        w.WriteLine("<head>");
        w.WriteLine("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
        std::string generator(kGenerator);
        const std::string site = GetConfigMan().webServer.Url(GetConfigMan().webServer.homePagePath);
        if (!site.empty())
            generator += ", " + site;
        w.WriteLine("<meta name=Generator content=\"" + HtmlAttrText(Utf8ToUtf16(generator)) + "\">");
        const TSaveAsWebInfo& info = doc.WebPageInfo;
        if (info.TitleSet() && !info.Title.empty())
            w.WriteLine("<title>" + EscapeHtmlText(info.Title) + "</title>");
        if (!info.Author.empty()) {
            WriteHtmlAttrFormat(w, "<meta name=\"Author\" content=\"%s\">", info.Author);
            w.Write(kCrLf);
        }
        if (!info.Keywords.empty()) {
            WriteHtmlAttrFormat(w, "<meta name=\"keywords\" content=\"%s\">", info.Keywords);
            w.Write(kCrLf);
        }
        if (!w.StyleRule.empty())
            w.WriteLine("<style>p{" + w.StyleRule + "}</style>");
        w.WriteLine("</head>");
        w.Write("<body");
        WriteBackground(w);
        w.WriteLine(">");
        if (page.ClipboardMode) {
            w.WriteLine("<!--StartFragment-->");
            w.Write(kCrLf);
        }
        WriteHtmlBody(w);
        if (page.ClipboardMode) {
            w.Write(kCrLf);
            w.WriteLine("<!--EndFragment-->");
        }
        w.WriteLine("</body>");
        w.Write("</html>");
        return 0;
    } catch (const ESaveRetry&) {
        throw;
    } catch (const std::exception&) {
        return 2;
    }
}

} // namespace vel
