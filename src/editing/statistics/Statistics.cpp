#include "editing/statistics/Statistics.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/ParDocument.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/events/ProgramEvents.h"
#include "services/numbers/NumberText.h"
#include "services/texts/UiTexts.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

namespace {

constexpr int kSelectedFragmentsText = 1381;
constexpr int kPagesText = 1379;
constexpr int kMainBlockText = 1380;
constexpr int kUnsavedText = 1382;
constexpr int kBytesText = 924;
constexpr int kFirstFormatName = 689;
constexpr int kDocumentCaption = 1375;
constexpr int kSelectionCaption = 1376;
constexpr int kHeaderFooterCaption = 1377;
constexpr int kCreatedText = 1383;
constexpr int kModifiedText = 1384;
constexpr int kLastSavedByText = 1386;
constexpr int kStatisticsEvent = 2160;
constexpr int kPreparingText = 1388;

// A date of the document's properties (days since 1899-12-30, local time) in the user's locale.
std::string LocalDateText(double date)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!format)
        return {};
    // The stored value is already local time: read it as it stands.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    icu::UnicodeString text;
    format->format(UDate((date - 25569.0) * 86400000.0), text);
    std::string out;
    text.toUTF8String(out);
    (void)status;
    return out;
}

bool IsBlank(char16_t c)
{
    return c == scNoBreakSpace || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B)
        || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsCounted(char16_t c)
{
    return c == scNoBreakSpace || c == scNoBreakHyphen || c >= 32;
}

// The template with each "%s" or "%d" replaced by the next argument in turn.
std::string FormatInTurn(std::string_view templ, const std::vector<std::string>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size() && (templ[i + 1] == 's' || templ[i + 1] == 'd')
            && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

template <typename T> int32_t DistinctCount(std::vector<T>& found)
{
    std::sort(found.begin(), found.end());
    return int32_t(std::unique(found.begin(), found.end()) - found.begin());
}

// Things found (words, sentences, lines, paragraphs), each counted once. Over one range they are met
// in order, so a repeat can only be of the last one met and they are counted as found; ranges of a
// selection may share them, so then they are collected and counted at the end.
template <typename T> struct TFound {
    bool Collect = false;
    std::vector<T> All;
    T Last {};
    bool Any = false;
    int32_t Counted = 0;

    void Add(const T& item)
    {
        if (Collect)
            All.push_back(item);
        else if (!Any || item != Last) {
            Last = item;
            Any = true;
            ++Counted;
        }
    }
    int32_t Distinct() { return Collect ? DistinctCount(All) : Counted; }
};

struct TCounter {
    TDoc& Doc;
    TDocStatistics& Out;
    TStatsMode Mode;
    // What was found. The idle count counts words as it finds them, skipping only a repeat of the
    // last one, whatever the ranges.
    TFound<int32_t> Pars;
    TFound<std::pair<int32_t, int32_t>> Lines;
    TFound<std::pair<int32_t, int32_t>> Words;
    TFound<std::pair<int32_t, int32_t>> Sentences;
    // Tables by their first paragraphs, each counted once at the end.
    std::vector<int32_t> Tables;
    // The last page a counted line stands on, -1 before any.
    int32_t LastPage = -1;

    void RecordWord(const TWordSpan& word, int32_t from, int32_t to)
    {
        if (word.Length <= 0 || word.Start >= to || word.Start + word.Length <= from)
            return;
        Words.Add({ word.Par, word.Start });
    }

    void CountPar(int32_t p, int32_t from, int32_t to)
    {
        // What a merged cell's continuation holds is shown in its first cell: it is not counted twice.
        if (Doc.IsRowEndPar(p) || Doc.IsInMergedCell(p))
            return;
        const TPar& par = *Doc.ParAt(p);
        if (to <= 0 || to > par.CharCount)
            to = par.CharCount;
        const bool structure = Mode == TStatsMode::Full;
        if (Mode != TStatsMode::Idle) {
            // A paragraph may run on over pages, and notes stand on the pages of their references:
            // the last page of the counted text is the last one any of its lines is on.
            const int32_t lastLine = LineOfOffset(par, std::max(from, to - 1), kNoLinePreference, false);
            for (int32_t line = std::max(LineOfOffset(par, from, kNoLinePreference, false), 0);
                 line <= lastLine && line < int32_t(par.Lines.size()); ++line) {
                const TLine* placed = par.Lines[size_t(line)];
                if (placed && placed->Box && placed->Box->Page())
                    LastPage = std::max(LastPage, placed->Box->Page()->PageIndex);
            }
        }
        if (structure) {
            Pars.Add(p);
            const int32_t lastLine = LineOfOffset(par, std::max(from, to - 1), kNoLinePreference, false);
            for (int32_t line = LineOfOffset(par, from, kNoLinePreference, false); line <= lastLine; ++line)
                if (line >= 0)
                    Lines.Add({ p, line });
            // A table is known by its first paragraph.
            if (Doc.IsParInTable(p))
                Tables.push_back(Doc.FirstParOfTable(p));
        }
        // Words: the one around the start, then from word start to word start.
        TWordSpan word = GetWordAt(Doc, { p, from, 0, 0 });
        RecordWord(word, from, to);
        int32_t at = word.Length > 0 ? word.Start : from;
        for (;;) {
            const int32_t next = NextWordStart(Doc, p, at);
            if (next <= at || next >= to || next >= par.CharCount - 1)
                break;
            at = next;
            RecordWord(GetWordAt(Doc, { p, at, 0, 0 }), from, to);
        }
        // Characters.
        TParText chars(par);
        bool anyLetter = false;
        for (int32_t i = from; i < to; ++i) {
            const char16_t c = chars[size_t(i)];
            if (c == scObject)
                ++Out.Pictures;
            if (!IsCounted(c))
                continue;
            ++Out.CharsWithSpaces;
            if (!IsBlank(c))
                ++Out.CharsNoSpaces;
            anyLetter = anyLetter || u_isalpha(c);
        }
        // Sentences with at least one letter.
        if (!anyLetter || !structure)
            return;
        int32_t pos = from;
        while (pos < to) {
            TTextRange sentence {};
            GetSentenceAt(Doc, { p, pos, 0, 0 }, sentence);
            if (IsRangeEmpty(sentence) || sentence.Start.Par != p)
                break;
            if (sentence.Start.Offset >= to || (sentence.End.Par == p && sentence.End.Offset <= from))
                break;
            const int32_t end = sentence.End.Par == p ? sentence.End.Offset : par.CharCount;
            bool letter = false;
            for (int32_t i = sentence.Start.Offset; i < end && i < par.CharCount; ++i)
                letter = letter || (chars[size_t(i)] >= 32 && u_isalpha(chars[size_t(i)]));
            if (letter)
                Sentences.Add({ p, sentence.Start.Offset });
            if (sentence.End.Par != p || end <= pos)
                break;
            pos = end;
        }
    }
};

} // namespace

void GatherStatistics(TDoc& doc, TDocStatistics& out, TStatsMode mode)
{
    if (mode != TStatsMode::Idle)
        PaginateToEnd(doc);
    out = {};
    std::vector<TTextRange> ranges;
    if (HasSelection(doc)) {
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            ranges.push_back((*doc.Selection)[i]);
    } else {
        TTextRange all {};
        const int32_t last = std::max(doc.LastParOfStory(2), doc.LastParOfStory(0));
        all.End.Par = last;
        all.End.Offset = doc.ParAt(last)->CharCount;
        ranges.push_back(all);
    }
    TCounter counter { doc, out, mode, {}, {}, {}, {}, {} };
    // A selection's ranges may share what they hold (the idle count counts words as it finds them).
    const bool collect = ranges.size() > 1;
    counter.Pars.Collect = counter.Lines.Collect = counter.Sentences.Collect = collect;
    counter.Words.Collect = collect && mode != TStatsMode::Idle;
    // Every word and sentence of a paragraph is looked at in turn: its characters are read once.
    const TParTextReuse reuse;
    std::set<int32_t> pages;
    for (const TTextRange& r : ranges) {
        // A selection that ends at the start of a paragraph (a whole line or paragraph selected) holds
        // nothing of that paragraph.
        int32_t lastPar = r.End.Par;
        if (r.End.Offset == 0 && lastPar > r.Start.Par)
            --lastPar;
        else if (r.End.Offset == 0 && r.Start.Offset == 0 && lastPar == r.Start.Par && ranges.size() > 1)
            continue;
        counter.LastPage = -1;
        for (int32_t p = r.Start.Par; p <= lastPar && p < doc.ParCount(); ++p)
            counter.CountPar(p, p == r.Start.Par ? r.Start.Offset : 0, p == r.End.Par ? r.End.Offset : 0);
        if (mode != TStatsMode::Idle) {
            // Every page from the one holding the range's (visible) start to the last one its text
            // stands on: the end's paragraph may begin pages earlier, and the range of the whole
            // document ends in the notes, which stand on the pages of their references.
            const int32_t first = PageOfPar(doc, GetVisiblePar(doc, r.Start.Par));
            const int32_t last = std::max(PageOfPar(doc, GetVisiblePar(doc, lastPar)), counter.LastPage);
            for (int32_t page = std::max(0, first); page <= last; ++page)
                pages.insert(page);
        }
    }
    out.Words = counter.Words.Distinct();
    if (mode == TStatsMode::Idle)
        return;
    out.Sentences = counter.Sentences.Distinct();
    out.Paragraphs = counter.Pars.Distinct();
    out.Lines = counter.Lines.Distinct();
    out.Tables = DistinctCount(counter.Tables);
    out.Pages = int32_t(pages.size());
    for (const auto& mark : doc.Marks) {
        if (mark->Kind != mkNoteReference || !mark->Partner)
            continue;
        const TTextPos at = mark->Range.Start;
        const bool inside = std::any_of(ranges.begin(), ranges.end(), [&](const TTextRange& r) {
            return ComparePositions(r.Start, at) <= 0 && ComparePositions(at, r.End) < 0;
        });
        if (inside)
            ++((mark->Partner->NoteFlags & 1) ? out.Endnotes : out.Footnotes);
    }
    out.Format = doc.FormatCode;
    std::error_code error;
    const std::filesystem::path file = doc.GetFileName();
    if (!file.empty()) {
        const auto size = std::filesystem::file_size(file, error);
        if (!error)
            out.FileSize = int32_t(std::min<uintmax_t>(size, INT32_MAX));
    }
}

std::string StatisticsReport(TDoc& doc, const TDocStatistics& s, bool printLayout)
{
    std::string text;
    if (HasSelection(doc))
        text += FormatTextInt(UiText(kSelectedFragmentsText), doc.Selection->Count());
    if (printLayout)
        text += FormatText(UiText(kPagesText), IntToStrGrouped(s.Pages));
    const std::string size = doc.GetFileName().empty()
        ? UiText(kUnsavedText)
        : FormatText(UiText(kBytesText), IntToStrGrouped(std::max(0, s.FileSize)));
    const std::string format = UiText(kFirstFormatName + std::clamp(s.Format, 0, 6));
    text += FormatInTurn(UiText(kMainBlockText),
        { IntToStrGrouped(s.Words), IntToStrGrouped(s.Sentences), IntToStrGrouped(s.CharsNoSpaces),
            IntToStrGrouped(s.CharsWithSpaces), IntToStrGrouped(s.Paragraphs), IntToStrGrouped(s.Lines),
            std::to_string(s.Footnotes), std::to_string(s.Endnotes), std::to_string(s.Tables),
            std::to_string(s.Pictures), size, format });
    // The dates and the last author, each on a line of its own.
    std::string dates;
    auto addLine = [&dates](const std::string& line) {
        if (!dates.empty())
            dates += '\r';
        dates += line;
    };
    const TDocProperties& props = doc.Properties;
    if (props.CreationTime != 0)
        addLine(FormatText(UiText(kCreatedText), LocalDateText(props.CreationTime)));
    if (props.RevisionTime != 0 && props.RevisionTime != props.CreationTime)
        addLine(FormatText(UiText(kModifiedText), LocalDateText(props.RevisionTime)));
    const std::u16string& by = props.LastSavedBy.empty() ? props.Author : props.LastSavedBy;
    if (!doc.Flag(TModeFlag::NoFileYet) && !by.empty())
        addLine(FormatText(UiText(kLastSavedByText), Utf16ToUtf8(by)));
    if (!dates.empty())
        text += "\r" + dates;
    return text;
}

std::string StatisticsCaption(const TDoc& doc)
{
    if (HasSelection(doc))
        return UiText(kSelectionCaption);
    TTextRange header;
    return UiText(GetEditedHeaderRange(doc, header) ? kHeaderFooterCaption : kDocumentCaption);
}

void ShowStatistics(TDoc& doc)
{
    TDocStatistics stats;
    {
        const TProgressPhase progress(UiText(kPreparingText), 0);
        GatherStatistics(doc, stats);
    }
    const std::string text = StatisticsReport(doc, stats, doc.ViewMode == TViewMode::PrintLayout);
    PlayEventSound(kStatisticsEvent);
    MessageBoxes().SetNextCaption(StatisticsCaption(doc));
    ShowMessageBox(text, TMessageKind::Silent, mbOK);
}

std::string DocumentsStatisticsReport(const std::vector<TCountedDoc>& docs)
{
    TDocStatistics sum {};
    bool anyPages = false;
    int64_t bytes = 0;
    std::vector<std::pair<int32_t, int>> formats; // in the order first met
    for (const TCountedDoc& counted : docs) {
        TDoc& doc = *counted.doc;
        TDocStatistics s {};
        TFragmentPtr selection = std::move(doc.Selection);
        try {
            GatherStatistics(doc, s);
        } catch (...) {
            doc.Selection = std::move(selection);
            throw;
        }
        doc.Selection = std::move(selection);
        if (doc.ViewMode == TViewMode::PrintLayout) {
            anyPages = true;
            sum.Pages += s.Pages;
        }
        sum.Words += s.Words;
        sum.Sentences += s.Sentences;
        sum.CharsNoSpaces += s.CharsNoSpaces;
        sum.CharsWithSpaces += s.CharsWithSpaces;
        sum.Paragraphs += s.Paragraphs;
        sum.Lines += s.Lines;
        sum.Footnotes += s.Footnotes;
        sum.Endnotes += s.Endnotes;
        sum.Tables += s.Tables;
        sum.Pictures += s.Pictures;
        bytes += std::max<int64_t>(0, counted.fileSize);
        const int32_t format = std::clamp(doc.FormatCode, 0, 6);
        const auto found = std::find_if(
            formats.begin(), formats.end(), [format](const auto& f) { return f.first == format; });
        if (found == formats.end())
            formats.emplace_back(format, 1);
        else
            ++found->second;
    }
    std::string formatLine;
    for (const auto& [format, count] : formats) {
        if (!formatLine.empty())
            formatLine += ", ";
        formatLine += UiText(kFirstFormatName + format);
        if (formats.size() > 1)
            formatLine += " (" + std::to_string(count) + ")";
    }
    std::string text;
    if (anyPages)
        text += FormatText(UiText(kPagesText), IntToStrGrouped(sum.Pages));
    text += FormatInTurn(UiText(kMainBlockText),
        { IntToStrGrouped(sum.Words), IntToStrGrouped(sum.Sentences), IntToStrGrouped(sum.CharsNoSpaces),
            IntToStrGrouped(sum.CharsWithSpaces), IntToStrGrouped(sum.Paragraphs), IntToStrGrouped(sum.Lines),
            std::to_string(sum.Footnotes), std::to_string(sum.Endnotes), std::to_string(sum.Tables),
            std::to_string(sum.Pictures), FormatText(UiText(kBytesText), IntToStrGrouped(bytes)),
            formatLine });
    return text;
}

void ShowDocumentsStatistics(const std::vector<TCountedDoc>& docs)
{
    std::string text;
    {
        const TProgressPhase progress(UiText(kPreparingText), 0);
        text = DocumentsStatisticsReport(docs);
    }
    PlayEventSound(kStatisticsEvent);
    MessageBoxes().SetNextCaption("Selected Documents Statistics");
    ShowMessageBox(text, TMessageKind::Silent, mbOK);
}

} // namespace vel
