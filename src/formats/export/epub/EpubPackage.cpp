// The EPUB package: chapter division (headings, forced breaks, picture pages, the size limit),
// the notes files, the OPF package document, the NCX table of contents and the OCF container,
// built in a private temporary folder and zipped with "mimetype" first and stored.
#include "containers/xml/Xml.h"
#include "containers/xml/XmlWriter.h"
#include "containers/zip/ZipWriter.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/flow/NoteNumbers.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "document/text/TextExtraction.h"
#include "editing/EditState.h"
#include "editing/content/InsertContent.h"
#include "editing/language/LanguageTags.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/epub/EpubWriteState.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/DateTime.h"
#include "services/Identity.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwctype>
#include <optional>
#include <stdexcept>

namespace vel {

namespace {

// This one goes into w.Limit and is compared with paragraph lengths in characters, while
// kLargestAllowed is compared with the byte sizes of written chapter files. Markup and multi-byte
// text make the two differ, which is why ExportEbook corrects the limit after measuring.
constexpr int64_t kFirstLimit = 245000;
constexpr int64_t kLargestAllowed = 250000;
constexpr int32_t kEpubPackageCoverSide = 431999; // twips x percent: both scaled sides at least 3 inches

// Whether the book gets notes files: a note story that holds paragraphs. A document can keep an empty
// note story (its first paragraph past its last), which makes none.
bool EpubHasNoteText(const TDoc& doc)
{
    for (int story : { stFootnotes, stEndnotes }) {
        const int32_t from = doc.FirstParOfStory(story);
        if (from >= 0 && doc.LastParOfStory(story) >= from)
            return true;
    }
    return false;
}

bool IsWordSeparator(char16_t c)
{
    return c == u' ' || c == u',';
}

std::u16string Upper(std::u16string text)
{
    for (char16_t& c : text)
        c = char16_t(std::towupper(wint_t(c)));
    return text;
}

bool ParStartsWithPageBreak(const TPar& par)
{
    if (par.CharCount < 1)
        return false;
    TParText chars(par);
    return chars[0] == scPageBreak;
}

bool ParStartsWithColumnBreak(const TPar& par)
{
    if (par.CharCount < 1)
        return false;
    TParText chars(par);
    return chars[0] == scColumnBreak;
}

bool IsLonePageBreak(const TPar& par)
{
    // The two characters are the page break and the paragraph end. A paragraph with anchored
    // shapes has something to show besides the break, so it does not count.
    return par.CharCount == 2 && ParStartsWithPageBreak(par) && par.Extras().ShapeAnchors.empty();
}

// The one picture that forms a paragraph's visible content, or null.
TShape* OnlyPicture(const TPar& par)
{
    TShape* found = nullptr;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        // Text ends the search at once. Of the codes, one picture, the paragraph end and codes
        // that take no character position are tolerated, so formatting around the picture does no
        // harm.
        if (!item.IsCode)
            return nullptr;
        const uint8_t code = item.Entry.Code;
        if (code == pcShape) {
            TShape* shape = ShapeOfHandle(item.Entry.Value);
            // A second picture, a shape without a graphic or a horizontal rule means the paragraph
            // is not a plain picture paragraph.
            if (found || !shape || !shape->Graphic || shape->IsHorizontalRule())
                return nullptr;
            found = shape;
        } else if (code == pcSpecialChar && (item.Entry.Value & 0xFF) != scParEnd) {
            return nullptr;
        } else if (code != pcSpecialChar && IsCharacterCode(code)) {
            return nullptr;
        }
    }
    return found;
}

bool EpubPackageIsCoverCandidate(const TShape& shape)
{
    if (shape.Props.FitToPage)
        return true;
    int32_t scaleX = 100, scaleY = 100;
    shape.GetScale(scaleX, scaleY);
    // The product stays in twips times percent: a side of 4320 twips (3 inches) at 100% gives
    // 432000 and passes, 4319 twips gives 431900 and fails, and 8640 twips at 50% passes again.
    // The 64-bit multiplication keeps large shapes from overflowing.
    return int64_t(shape.Props.NaturalWidth) * scaleX > kEpubPackageCoverSide
        && int64_t(shape.Props.NaturalHeight) * scaleY > kEpubPackageCoverSide;
}

// Where the preparation splits a paragraph: before a page break that does not open it, and around a
// horizontal rule or (main text, outside tables) a fit-to-page picture, so that each stands in a
// paragraph of its own. A page break opening a story's first paragraph leaves an empty paragraph
// before it, the page the printed document shows before the break. Offsets in character positions,
// ascending.
std::vector<int32_t> SplitOffsets(const TDoc& doc, int32_t index)
{
    const TPar& par = *doc.Pars[size_t(index)];
    std::vector<int32_t> offsets;
    // Offset 0 is pushed directly because add below refuses it. This must come before the length
    // test, since a first paragraph holding nothing but a page break has just two characters.
    if (ParStartsWithPageBreak(par) && index == doc.FirstParOfStory(doc.StoryOfPar(index)))
        offsets.push_back(0);
    if (par.CharCount <= 2)
        return offsets;
    const bool pictures = doc.StoryOfPar(index) == stMain && par.Format.Get(ppInTable) != 1;
    const int32_t end = par.CharCount - 1; // the paragraph end's position
    // Offset 0 and the paragraph end would split off an empty paragraph, so both are refused.
    // Positions arrive in ascending order, so comparing with the last entry is enough to drop
    // duplicates: two adjacent pictures at 2 and 3 ask for 2, 3, 3, 4 and get 2, 3, 4.
    auto add = [&](int32_t at) {
        if (at > 0 && at < end && (offsets.empty() || offsets.back() != at))
            offsets.push_back(at);
    };
    int32_t pos = 0;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode) {
            ++pos;
            continue;
        }
        // Codes that are not characters take no position, so pos must stay where it is for them.
        // The offsets would otherwise drift away from the positions InsertPlainText is given.
        const uint8_t code = item.Entry.Code;
        if (!IsCharacterCode(code))
            continue;
        // With the text "ab", a page break and "cd", the break is at position 2 and the split goes
        // there, so the break opens the new paragraph. ForcedBreakBefore looks for breaks at the
        // start of a paragraph.
        if (code == pcSpecialChar && (item.Entry.Value & 0xFF) == scPageBreak) {
            add(pos);
        } else if (code == pcShape) {
            const TShape* shape = ShapeOfHandle(item.Entry.Value);
            if (shape
                && (shape->IsHorizontalRule() || (pictures && shape->Graphic && shape->Props.FitToPage))) {
                add(pos);
                add(pos + 1);
            }
        }
        ++pos;
    }
    return offsets;
}

// The document made ready for the book inside an operation that is never committed: leaving the
// scope takes every split back, so the user's document, its undo history and its typing format are
// as they were.
class TBookPreparation {
public:
    explicit TBookPreparation(TDoc& doc)
        : doc_(doc)
    {
    }
    // Runs on the early returns of ExportEbook too, so a failed export also gives the document
    // back. After an explicit Restore the scope is empty and this does nothing.
    ~TBookPreparation() { Restore(); }
    TBookPreparation(const TBookPreparation&) = delete;
    TBookPreparation& operator=(const TBookPreparation&) = delete;

    // Splits the paragraphs of the main text and the notes; answers the paragraphs split off, which
    // keep the look of the paragraph they came from but none of its page-break-before.
    std::vector<int32_t> Prepare()
    {
        struct TSplit {
            int32_t Par;
            int32_t SplitsBefore;
        };
        std::vector<TSplit> splits;
        int32_t count = 0;
        // The work goes backwards through stories, paragraphs and offsets. A split moves what
        // follows it, so the indices and offsets still to be handled stay valid.
        for (int story : { stEndnotes, stFootnotes, stMain }) {
            const int32_t first = doc_.FirstParOfStory(story), last = doc_.LastParOfStory(story);
            if (first < 0)
                continue;
            for (int32_t index = last; index >= first; --index) {
                const std::vector<int32_t> offsets = SplitOffsets(doc_, index);
                for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
                    Begin();
                    const TTextPos at { index, *it, 0, 0 };
                    // The typing format is taken from the split position first, for the paragraph
                    // mark inserted next. This overwrites the user's typing format, which Begin
                    // has saved and Restore puts back.
                    UpdateTypingFormat(doc_, at, tfAtPosition);
                    InsertPlainText(doc_, u"\r", at, ifNoMerge);
                    splits.push_back({ index + 1, ++count });
                }
            }
        }
        // A later split moved the paragraphs recorded before it one place on.
        std::vector<int32_t> pars;
        // Example: paragraph 5 is split at offsets 4 and then 2. Both splits record paragraph 6,
        // with SplitsBefore 1 and 2. With a count of 2 they become 6 + 1 = 7 and 6 + 0 = 6, the
        // two new paragraphs. The sum relies on later splits lying earlier in the document.
        for (const TSplit& split : splits)
            pars.push_back(split.Par + (count - split.SplitsBefore));
        std::sort(pars.begin(), pars.end());
        return pars;
    }

    bool Changed() const { return scope_.has_value(); }

    void Restore()
    {
        if (!scope_)
            return;
        // The rollback comes first, and the saved typing format, caret and flags are written
        // afterwards, so whatever the rollback does to them is overwritten. Emptying the scope
        // also makes a second call harmless.
        scope_.reset(); // an operation left uncommitted is rolled back
        EditState(doc_).TypingFormat = typing_;
        doc_.Caret = caret_;
        doc_.SetModified(modified_);
        doc_.SetFlag(TModeFlag::ChangedSinceSafeguard, changedSinceSafeguard_);
        // The paragraphs that came back are laid out again, as the caller had them; a document the
        // caller never laid out (a conversion) stays without pages.
        TruncatePages(doc_, 0);
        DropAllLines(doc_);
        if (hadPages_)
            Paginate(doc_, 0, 0x7FFFFFFF);
    }

private:
    void Begin()
    {
        // The operation is opened by the first split and not before. A document that needs no
        // split is left alone entirely, and Restore then returns early without laying it out
        // again.
        if (scope_)
            return;
        // All of this is read before the operation opens, because it is the state Restore has to
        // bring back.
        hadPages_ = PageCount(doc_) > 0;
        typing_ = EditState(doc_).TypingFormat;
        caret_ = doc_.Caret;
        modified_ = doc_.Modified != 0;
        changedSinceSafeguard_ = doc_.Flag(TModeFlag::ChangedSinceSafeguard);
        scope_.emplace(doc_, uint8_t(okOperation));
    }

    TDoc& doc_;
    std::optional<TOperationScope> scope_;
    TCharFormat typing_ {};
    TTextPos caret_ {};
    bool modified_ = false;
    bool changedSinceSafeguard_ = false;
    bool hadPages_ = false;
};

// The labels of automatic note references follow the printed pages only where a section numbers its
// notes from its start or from every page; otherwise they run on through the document from the
// first section's start number, as the layout numbers them, and no page is needed.
bool NoteLabelsNeedPages(const TDoc& doc)
{
    // Without notes there are no labels to follow, so the cost of laying out the pages is avoided
    // whatever the sections say.
    if (!DocHasNotes(doc))
        return false;
    return std::any_of(doc.Sections.begin(), doc.Sections.end(), [](const auto& section) {
        return (section->FootnoteOptions.Restart & 0xFF) != 0
            || (section->EndnoteOptions.Restart & 0xFF) != 0;
    });
}

// Numbers every mark by its place in the text and remembers where it starts.
void NumberMarks(TEpubWriteState& w)
{
    // Walks all stories once. MarkIndex and MarkPar are filled together, so a mark found in one is
    // also in the other; MarkHref depends on that for its anchors. It has to run after the
    // paragraphs are split, since it records paragraph indices.
    int32_t counter = 0;
    TDoc& doc = w.Doc;
    for (int32_t index = 0; index < doc.ParCount(); ++index) {
        TContentReader reader(doc.Pars[size_t(index)]->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode || item.Entry.Code != pcMarkStart)
                continue;
            const TField* mark = MarkOfHandle(item.Entry.Value);
            // A mark whose start shows up again keeps its first number and paragraph.
            if (!mark || w.MarkIndex.count(mark))
                continue;
            w.MarkIndex[mark] = counter++;
            w.MarkPar[mark] = index;
            // With emplace, the first of several bookmarks with the same name wins.
            if (mark->Kind == mkBookmark)
                w.Bookmarks.emplace(mark->Text, mark);
            if (mark->Kind == mkField && mark->FieldType == ftToc && !w.TocField
                && doc.StoryOfPar(index) == stMain)
                w.TocField = mark;
        }
    }
    // Note numbers, per kind, in document order: from 1 when notes are numbered continuously, else
    // as the layout numbers them (taken from the pages when they restart).
    const bool continuous = w.Options.NumberNotesContinuously;
    // NoteLabels stays empty in this case: numbers that restart cannot be had by counting through
    // the text.
    if (!continuous && NoteLabelsNeedPages(doc))
        return;
    int32_t footnotes = 0, endnotes = 0;
    if (!continuous && !doc.Sections.empty()) {
        // One less than the start number, because the counters are raised before use: a start
        // number of 5 sets the counter to 4, and the first note gets 5.
        footnotes = doc.Sections.front()->FootnoteOptions.StartNumber - 1;
        endnotes = doc.Sections.front()->EndnoteOptions.StartNumber - 1;
    }
    for (int32_t index = doc.FirstParOfStory(stMain); index >= 0 && index <= doc.LastParOfStory(stMain);
         ++index) {
        TContentReader reader(doc.Pars[size_t(index)]->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode || item.Entry.Code != pcMarkStart)
                continue;
            const TField* mark = MarkOfHandle(item.Entry.Value);
            // References that are not numbered automatically neither get a label here nor use up a
            // number.
            if (!mark || mark->Kind != mkNoteReference || !(mark->MarkFlags & mfAutoNumbered))
                continue;
            // The lowest bit of the partner's note flags tells an endnote from a footnote. The two
            // kinds count separately.
            const bool endnote = mark->Partner && (mark->Partner->NoteFlags & 1);
            w.NoteLabels[mark] = endnote ? ++endnotes : ++footnotes;
        }
    }
}

// Finds the cover picture, either at the bookmark "_ebook_cover" or as a large picture at the
// start of the main text. It needs the bookmarks from NumberMarks and must run before
// DivideChapters, because IsPicturePage gives the cover paragraph a page of its own.
void FindCover(TEpubWriteState& w)
{
    TDoc& doc = w.Doc;
    if (const auto it = w.Bookmarks.find(u"_ebook_cover"); it != w.Bookmarks.end()) {
        // An empty cover bookmark says the book has no cover.
        const int32_t par = w.MarkPar[it->second];
        TShape* shape = OnlyPicture(*doc.Pars[size_t(par)]);
        // Two characters are the picture and the paragraph end.
        if (shape && doc.Pars[size_t(par)]->CharCount == 2) {
            w.Cover = shape;
            w.CoverPar = par;
        }
        // Once the bookmark exists the search stops here, even if it marks no usable picture.
        // Falling through would bring back a cover the bookmark has ruled out.
        return;
    }
    int32_t first = doc.FirstParOfStory(stMain);
    if (first < 0)
        return;
    // A lone page break or a struck-through heading at the very start is passed over once, so that
    // the picture after it can still become the cover.
    if (w.IsSkipped(first) && first + 1 <= doc.LastParOfStory(stMain))
        ++first;
    const TPar& par = *doc.Pars[size_t(first)];
    if (par.Format.Get(ppInTable) == 1)
        return;
    TShape* shape = OnlyPicture(par);
    if (shape && EpubPackageIsCoverCandidate(*shape)) {
        w.Cover = shape;
        w.CoverPar = first;
    }
}

int64_t ParLength(const TDoc& doc, int32_t index)
{
    return doc.Pars[size_t(index)]->CharCount;
}

bool InTableNotFirst(const TDoc& doc, int32_t index)
{
    if (doc.Pars[size_t(index)]->Format.Get(ppInTable) != 1)
        return false;
    // Looks at the paragraph before and not at the table itself, so two tables with no paragraph
    // between them count as one. The division uses this to keep a table in one file.
    return index > 0 && doc.Pars[size_t(index - 1)]->Format.Get(ppInTable) == 1;
}

// The name of a title page in the book's language.
std::u16string TitlePageLabel(int32_t language)
{
    // The low ten bits of a language identifier are the language without its region: 0x0407 and
    // 0x0807, German in Germany and in Switzerland, both give 7.
    switch (language & 0x3FF) {
    case 7:
        return u"Titelblatt";
    case 10:
        return u"T\u00EDtulo p\u00E1gina";
    case 12:
        return u"Page titre";
    case 16:
        return u"Titolo pagina";
    case 19:
        return u"Titelblad";
    case 20:
        return u"Tittelblad";
    case 22:
        return u"P\u00E1gina de t\u00EDtulo";
    case 29:
        return u"Titel siden";
    default:
        return u"Title page";
    }
}

// Works in stages: the main text is cut into candidate chapters, boundaries that need no file of
// their own are merged away, names are given, and the notes files are appended. A merged chapter
// stays in the list for the table of contents but points into the file of an earlier one. Calling
// it again with another w.Limit starts from scratch.
void DivideChapters(TEpubWriteState& w)
{
    TDoc& doc = w.Doc;
    w.Chapters.clear();
    w.MergedStarts.clear();
    const int32_t first = doc.FirstParOfStory(stMain);
    const int32_t last = doc.LastParOfStory(stMain);
    // A limit of zero means no limit. No run can then be too long, so all optional boundaries are
    // merged and files begin only at forced ones, while headings remain entries in the table of
    // contents.
    const int64_t limit = w.Limit > 0 ? w.Limit : INT64_MAX;
    std::vector<TEpubChapter> list;
    for (int32_t i = std::max(first, 0); i <= last;) {
        TEpubChapter c;
        c.FirstPar = i;
        c.Length = ParLength(doc, i);
        int32_t j = i + 1;
        if (w.IsPicturePage(i)) {
            c.PicturePage = true;
        } else {
            // The candidate grows until a heading, a picture page, a forced break or the limit
            // stops it. Paragraphs inside a table are taken even past the limit. Its first
            // paragraph is always taken, so a single paragraph longer than the limit makes an
            // oversized candidate but the loop still advances.
            while (j <= last && w.HeadingLevel(j) == 0 && !w.IsPicturePage(j) && !w.ForcedBreakBefore(j)
                && (c.Length + ParLength(doc, j) <= limit || InTableNotFirst(doc, j))) {
                c.Length += ParLength(doc, j);
                ++j;
            }
            // A skipped paragraph standing alone before a picture page joins that page; it would
            // otherwise become a chapter with nothing to show.
            if (j == i + 1 && w.IsSkipped(i) && j <= last && w.IsPicturePage(j)) {
                c.PicturePage = true;
                c.Length += ParLength(doc, j);
                ++j;
            }
        }
        if (!c.PicturePage && w.HeadingLevel(i) > 0)
            c.Label = GetParTextWithLabel(doc, i);
        list.push_back(std::move(c));
        i = j;
    }
    // A picture page is cut off on both sides, so the chapter after it is forced as well. The
    // first candidate has no boundary before it and keeps Forced unset.
    for (size_t k = 1; k < list.size(); ++k)
        list[k].Forced
            = list[k].PicturePage || list[k - 1].PicturePage || w.ForcedBreakBefore(list[k].FirstPar);
    std::vector<bool> merged(list.size(), false);
    // A subheading that directly follows its heading stays with it.
    for (size_t k = list.size(); k-- > 1;) {
        // The paragraph just before the boundary must itself be a heading of a higher rank. A
        // Heading 2 right below a Heading 1 is merged, while one that follows body text is left to
        // the rules below.
        const int32_t p = list[k].FirstPar;
        if (!list[k].Forced && w.HeadingLevel(p) > 0 && w.HeadingLevel(p - 1) > 0
            && w.HeadingDepth(p - 1) < w.HeadingDepth(p))
            merged[k] = true;
    }
    // The rest of the optional boundaries: all of them when no run of candidates between forced
    // boundaries exceeds the limit, else greedily within the limit.
    bool runTooLong = false;
    int64_t run = 0;
    // Example with a limit of 245000 and no forced boundaries: candidates of 100000, 90000 and
    // 80000 add up to 270000, so runTooLong becomes true. One such run switches the whole book to
    // the greedy rule, not just the run itself.
    for (size_t k = 0; k < list.size(); ++k) {
        run = k == 0 || list[k].Forced ? list[k].Length : run + list[k].Length;
        runTooLong = runTooLong || run > limit;
    }
    int64_t running = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        if (k == 0 || list[k].Forced) {
            running = list[k].Length;
            continue;
        }
        if (!runTooLong) {
            merged[k] = true;
        } else if (!merged[k]) {
            // In the greedy case a heading of the book's top level starts a file even if it would
            // still fit. With the lengths 100000, 90000 and 80000 and lower headings, the second
            // is merged at 190000 and the third starts a new file, as 270000 exceeds the limit.
            const bool groupStart = w.HeadingDepth(list[k].FirstPar) == 0;
            merged[k] = !groupStart && running + list[k].Length <= limit;
        }
        // Subheadings merged earlier also pass here, so their length counts toward the file they
        // went into.
        running = merged[k] ? running + list[k].Length : list[k].Length;
    }
    // Comes last and overrides even forced boundaries, because a file starting inside a table
    // would tear the table apart.
    for (size_t k = 1; k < list.size(); ++k)
        if (InTableNotFirst(doc, list[k].FirstPar))
            merged[k] = true;
    // Counts boundaries that are not forced, whether they were merged or not. ExportEbook uses the
    // figure to judge if a run without a limit could join anything.
    w.Figures.OptionalBoundaries = 0;
    for (size_t k = 1; k < list.size(); ++k)
        w.Figures.OptionalBoundaries += !list[k].Forced;
    int number = 0;
    std::string current;
    for (size_t k = 0; k < list.size(); ++k) {
        // Numbers go to files and not to list entries. If the second entry is merged, the third
        // becomes 002.html. A merged entry starting at paragraph 57 of the first file is named
        // "001.html#ncx57", which serves directly as a link target.
        if (k == 0 || !merged[k]) {
            char name[32];
            std::snprintf(name, sizeof name, "%.3d.html", ++number);
            current = name;
            list[k].Name = current;
        } else {
            list[k].Merged = true;
            list[k].Name = current + "#ncx" + std::to_string(list[k].FirstPar);
            // The index into the list stays valid in w.Chapters, since at most the last entry is
            // removed below and that one is not merged.
            w.MergedStarts[list[k].FirstPar] = int32_t(k);
        }
    }
    // The first chapter without a heading is the title page (the whole book when it is alone).
    if (!list.empty() && list.front().Label.empty() && !w.IsSkipped(list.front().FirstPar)
        && !list.front().PicturePage) {
        const bool alone = number == 1;
        list.front().Label = alone ? w.Meta[efTitle] : TitlePageLabel(w.MainLanguage);
    }
    // With notes, a last chapter of nothing but headings becomes the heading of the notes.
    TEpubChapter notesHead;
    // Set again on each run, since ChapterFileOf uses it to send main-text paragraphs from this
    // index on to the notes files.
    w.NotesFromMain = -1;
    const bool hasNotes = EpubHasNoteText(doc);
    // The only chapter of a book is never taken, nor is a merged one, which has no file of its
    // own. ForcedBreakBefore helps here: with notes present it puts a break before a heading that
    // ends the main text.
    if (hasNotes && list.size() > 1 && !list.back().Merged && !list.back().PicturePage) {
        bool headingsOnly = true;
        for (int32_t i = list.back().FirstPar; i <= last && headingsOnly; ++i)
            headingsOnly = w.HeadingLevel(i) > 0;
        if (headingsOnly) {
            notesHead = list.back();
            w.NotesFromMain = notesHead.FirstPar;
            list.pop_back();
        }
    }
    w.Chapters = std::move(list);
    // Notes: footnotes, then endnotes, in files of at most the limit (a note paragraph is never cut).
    int64_t chunk = 0;
    int notesFile = 0;
    for (int story : { stFootnotes, stEndnotes }) {
        const int32_t from = doc.FirstParOfStory(story), to = doc.LastParOfStory(story);
        if (from < 0 || to < from)
            continue;
        // The file counter and the chunk run on across both stories, so endnotes continue in the
        // last footnote file while they fit. The test for a chunk above zero gives a note longer
        // than the limit a file to itself instead of an empty file before it.
        for (int32_t i = from; i <= to; ++i) {
            const int64_t length = ParLength(doc, i);
            if (notesFile == 0 || (chunk + length > limit && chunk > 0)) {
                TEpubChapter c;
                c.Notes = true;
                c.FirstPar = i;
                c.Forced = true;
                // The first notes file starts at the heading taken from the main text and carries
                // its label, which is what brings the notes into the table of contents. Without
                // such a heading the label stays empty and NcxDocument leaves the notes out.
                if (notesFile == 0 && w.NotesFromMain >= 0) {
                    c.FirstPar = w.NotesFromMain;
                    c.Label = notesHead.Label;
                    chunk += notesHead.Length;
                }
                ++notesFile;
                c.Name = notesFile == 1 ? std::string("notes.html")
                                        : "notes" + std::to_string(notesFile) + ".html";
                w.Chapters.push_back(c);
                chunk = 0;
            }
            chunk += length;
        }
    }
}

std::string Indent(int depth)
{
    return std::string(size_t(depth) * 2, ' ');
}

std::string MarkHref(const TEpubWriteState& w, const TField* mark)
{
    // Gives links such as "002.html#a14", where 14 is the mark's number from NumberMarks. Both
    // lookups throw for an unknown mark, so callers must pass one that NumberMarks has seen, as
    // GuideTargets does.
    return w.ChapterFileOf(w.MarkPar.at(mark)) + "#a" + std::to_string(w.MarkIndex.at(mark));
}

// The guide's two places: the table of contents (the bookmark "toc", else the first table-of-contents
// field) and the beginning of the text (the bookmark "start" or "text", else the bookmark the first
// link of that table of contents goes to).
std::pair<const TField*, const TField*> GuideTargets(const TEpubWriteState& w)
{
    auto bookmark = [&](std::u16string_view name) -> const TField* {
        const auto it = w.Bookmarks.find(std::u16string(name));
        if (it == w.Bookmarks.end() || !w.MarkPar.count(it->second)
            || (it->second->MarkFlags & mfHiddenBookmark))
            return nullptr; // a hidden bookmark gets no anchor in the book
        return it->second;
    };
    const TField* toc = bookmark(u"toc");
    const TField* beginning = bookmark(u"start");
    if (!beginning)
        beginning = bookmark(u"text");
    // The field's range is searched even when a "toc" bookmark exists, because the beginning of
    // the text may still have to come from its first link. The loop does not start when a bookmark
    // has already given the beginning.
    if (w.TocField && w.MarkPar.count(w.TocField)) {
        if (!toc)
            toc = w.TocField;
        const TDoc& doc = w.Doc;
        const int32_t from = w.TocField->Range.Start.Par;
        // The end is clamped to the last paragraph, so a range reaching past the document cannot
        // index beyond it.
        const int32_t to = std::min(w.TocField->Range.End.Par, doc.ParCount() - 1);
        for (int32_t index = std::max(from, 0); index <= to && !beginning; ++index) {
            TContentReader reader(doc.Pars[size_t(index)]->Content);
            TContentItem item;
            while (!beginning && reader.Next(item)) {
                if (!item.IsCode || item.Entry.Code != pcMarkStart)
                    continue;
                const TField* link = MarkOfHandle(item.Entry.Value);
                if (!link || link->Kind != mkField || link->FieldType != ftHyperlink)
                    continue;
                std::u16string address, location, tip;
                ParseHyperlinkInstruction(link->Text, address, location, &tip);
                if (!location.empty())
                    beginning = bookmark(location);
                // Moving index to the end stops the outer loop as well. Nothing further is tried
                // even if this link has no location or names an unknown or hidden bookmark.
                index = to; // only the first link counts
                break;
            }
        }
    }
    return { toc, beginning };
}

// Builds the package document from what the run has collected: metadata, manifest, reading order
// and guide. It reads the picture and font lists, the cover page and the accessibility state, so
// it has to be called after the chapters are written.
std::string OpfDocument(const TEpubWriteState& w)
{
    const TEbookMetadata& m = w.Meta;
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    x += "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"BookId\">\r\n";
    x += "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:opf=\"http://www.idpf.org/2007/opf\">\r\n";
    auto element = [&](const std::string& name, const std::u16string& text, const std::string& attrs = {}) {
        x += "    <" + name + attrs + ">" + EpubText(text) + "</" + name + ">\r\n";
    };
    auto meta = [&](const std::string& name, const std::string& content) {
        x += "    <meta name=\"" + name + "\" content=\"" + EpubText(Utf8ToUtf16(content), true) + "\"/>\r\n";
    };
    element("dc:title", m[efTitle]);
    const std::u16string author = m[efAuthor].empty() ? std::u16string(u"Anonymous") : m[efAuthor];
    element("dc:creator", author,
        " opf:file-as=\"" + EpubText(MakeFileAsName(author), true) + "\" opf:role=\"aut\"");
    const std::pair<int, const char*> optional[]
        = { { efSubject, "dc:subject" }, { efDescription, "dc:description" }, { efPublisher, "dc:publisher" },
              { efDate, "dc:date" }, { efCoverage, "dc:coverage" }, { efRights, "dc:rights" } };
    for (const auto& [field, name] : optional)
        if (!m[field].empty())
            element(name, m[field]);
    element("dc:identifier", Utf8ToUtf16(w.Identifier), " id=\"BookId\"");
    element("dc:language", Utf8ToUtf16(w.Language));
    if (!m[efPrice].empty())
        meta("price", Utf16ToUtf8(m[efPrice]));
    // Claims about accessibility are made only when they hold: every picture described.
    if (w.AllPicturesDescribed) {
        meta("schema:accessibilitySummary", "This publication conforms to WCAG 2.0 Level AA.");
        meta("schema:accessibilityFeature", "structuralNavigation");
        meta("schema:accessibilityFeature", "alternativeText");
    } else {
        meta("schema:accessibilityFeature", "structuralNavigation");
    }
    meta("schema:accessibilityHazard", "noFlashingHazard");
    meta("schema:accessibilityHazard", "noSoundHazard");
    meta("schema:accessibilityHazard", "noMotionSimulationHazard");
    meta("schema:accessMode", "textual");
    if (w.HasPictures)
        meta("schema:accessMode", "visual");
    meta("schema:accessModeSufficient", w.HasPictures ? "textual,visual" : "textual");
    if (w.Cover && !w.CoverPage.empty())
        meta("cover", "cover");
    // Custom metadata went through the XML reader first (ExportEbook), so it cannot break the file.
    if (!m[efCustom].empty() && IsWellFormedCustomMetadata(m[efCustom])) {
        std::string custom;
        AppendXmlEscaped(custom, m[efCustom], TXmlEscapeMode::Raw);
        x += custom;
        if (!custom.ends_with("\n"))
            x += "\r\n";
    }
    x += "  </metadata>\r\n  <manifest>\r\n";
    auto item = [&](const std::string& id, const std::string& href, const std::string& type) {
        x += "    <item id=\"" + id + "\" href=\"" + href + "\" media-type=\"" + type + "\"/>\r\n";
    };
    item("ncx", "toc.ncx", "application/x-dtbncx+xml");
    item("style", "style.css", "text/css");
    if (w.Cover && !w.CoverPage.empty())
        item("coverstyle", "cover.css", "text/css");
    // Merged chapters live in another chapter's file, and listing them would name that file twice.
    // Cutting the five characters of ".html" turns "001.html" into "id001"; the prefix is needed
    // because an XML id may not begin with a digit.
    for (const TEpubChapter& c : w.Chapters)
        if (!c.Merged)
            item("id" + c.Name.substr(0, c.Name.size() - 5), c.Name, "application/xhtml+xml");
    for (const auto& font : w.FontItems)
        item(font.Id, font.Href, font.MediaType);
    for (const auto& picture : w.PictureItems)
        item(picture.Id, picture.Href, picture.MediaType);
    x += "  </manifest>\r\n  <spine toc=\"ncx\">\r\n";
    // The ids must be formed exactly as in the manifest, since the spine refers to its entries by
    // them. List order is reading order, and the cover page is marked as lying outside the linear
    // flow.
    for (const TEpubChapter& c : w.Chapters)
        if (!c.Merged)
            x += "    <itemref idref=\"id" + c.Name.substr(0, c.Name.size() - 5) + "\""
                + (c.Name == w.CoverPage ? " linear=\"no\"" : "") + "/>\r\n";
    x += "  </spine>\r\n";
    std::string guide;
    if (!w.CoverPage.empty())
        guide += "    <reference type=\"cover\" title=\"Cover\" href=\"" + w.CoverPage + "\"/>\r\n";
    const auto [toc, beginning] = GuideTargets(w);
    if (toc)
        guide += "    <reference type=\"toc\" title=\"Table of Contents\" href=\"" + MarkHref(w, toc)
            + "\"/>\r\n";
    if (beginning)
        guide += "    <reference type=\"text\" title=\"Beginning\" href=\"" + MarkHref(w, beginning)
            + "\"/>\r\n";
    if (!guide.empty())
        x += "  <guide>\r\n" + guide + "  </guide>\r\n";
    x += "</package>";
    return x;
}

// Turns the flat chapter list into nested navPoint elements. Write consumes entries through the
// shared Next, so a call returns with Next at the first entry that does not belong below its own.
// For depths 0, 1, 1, 0 the first call writes entry 0 with two children, and the caller's loop
// starts again at the last entry.
struct TNavBuilder {
    explicit TNavBuilder(const TEpubWriteState& w)
        : W(w)
    {
    }
    const TEpubWriteState& W;
    std::vector<size_t> Entries; // main-text chapters (merged included)
    size_t Next = 0;
    int Counter = 1;
    int MaxDepth = 1;
    std::string Out;

    int DepthOf(size_t entry) const { return W.HeadingDepth(W.Chapters[Entries[entry]].FirstPar); }

    void Write(int depth)
    {
        const size_t at = Next++;
        const TEpubChapter& c = W.Chapters[Entries[at]];
        // An entry without a label writes nothing, but its children are still written, at its own
        // level, so that their headings are not lost.
        const bool shown = !c.Label.empty();
        if (shown) {
            MaxDepth = std::max(MaxDepth, depth);
            Out += Indent(depth) + "<navPoint id=\"navpoint-" + std::to_string(Counter) + "\" playOrder=\""
                + std::to_string(Counter) + "\">\r\n";
            ++Counter;
            Out += Indent(depth + 1) + "<navLabel>\r\n" + Indent(depth + 2) + "<text>" + EpubText(c.Label)
                + "</text>\r\n" + Indent(depth + 1) + "</navLabel>\r\n";
            Out += Indent(depth + 1) + "<content src=\"" + c.Name + "\"/>\r\n";
        }
        // The depth is compared strictly, so an equal or higher heading ends the element. Depth
        // rises with each nested call, which also bounds the recursion. Body text has depth 9 and
        // therefore never takes a heading as a child.
        while (Next < Entries.size() && DepthOf(Next) > DepthOf(at))
            Write(shown ? depth + 1 : depth);
        if (shown)
            Out += Indent(depth) + "</navPoint>\r\n";
    }
};

std::string NcxDocument(const TEpubWriteState& w)
{
    TNavBuilder nav(w);
    // Main-text chapters are all entered, unlabelled ones included, since they can have children.
    // Of the notes files, just those with a label from the main text's last heading appear.
    for (size_t k = 0; k < w.Chapters.size(); ++k)
        if (!w.Chapters[k].Notes || !w.Chapters[k].Label.empty())
            nav.Entries.push_back(k);
    // The navigation is built before the header, because the header states the depth it reached.
    while (nav.Next < nav.Entries.size())
        nav.Write(1);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx "
                    "2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\r\n";
    x += "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" xml:lang=\"" + w.Language
        + "\" version=\"2005-1\">\r\n";
    x += "  <head>\r\n    <meta name=\"dtb:uid\" content=\"" + EpubText(Utf8ToUtf16(w.Identifier), true)
        + "\"/>\r\n    <meta name=\"dtb:totalPageCount\" content=\"0\"/>\r\n    <meta "
          "name=\"dtb:maxPageNumber\" "
          "content=\"0\"/>\r\n    <meta name=\"dtb:depth\" content=\""
        + std::to_string(nav.MaxDepth) + "\"/>\r\n  </head>\r\n";
    x += "  <docTitle>\r\n    <text>" + EpubText(w.Meta[efTitle]) + "</text>\r\n  </docTitle>\r\n";
    // This happens when no chapter has a label, for example when the book consists of a picture
    // page alone.
    if (nav.Out.empty()) {
        // A reader needs one entry: the book's beginning under its title.
        const std::string first = w.Chapters.empty() ? std::string("001.html") : w.Chapters.front().Name;
        nav.Out = "  <navPoint id=\"navpoint-1\" playOrder=\"1\">\r\n    <navLabel>\r\n      <text>"
            + EpubText(w.Meta[efTitle]) + "</text>\r\n    </navLabel>\r\n    <content src=\"" + first
            + "\"/>\r\n  </navPoint>\r\n";
    }
    x += "  <navMap>\r\n" + nav.Out + "  </navMap>\r\n</ncx>";
    return x;
}

void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Failure is thrown and not returned. ExportEbook catches it, shows its text as the error and
    // gives the document back.
    if (!WriteFileAtomic(file, text, ec))
        throw std::runtime_error("Cannot create file \"" + file.string() + "\".");
}

// Writes the complete package folder once. ExportEbook may call it several times with different
// limits, so everything an earlier run collected is cleared first. The result holds the figures
// from which the next limit is chosen.
TEpubRunFigures WriteEpubPackage(TEpubWriteState& w)
{
    w.Figures = {};
    w.PictureItems.clear();
    w.PictureByContent.clear();
    w.GlyphFiles.clear();
    w.ImageCounter = 0;
    w.FontItems.clear();
    w.FontFaces.clear();
    w.CellClasses.clear();
    w.RuleClasses.clear();
    w.CoverPage.clear();
    w.AllPicturesDescribed = true;
    w.HasPictures = false;
    for (TEpubLevel& level : w.Levels)
        level = {};
    std::error_code ec;
    // Files of an earlier run have to go, because the whole folder is zipped later: a run that
    // makes fewer chapters would otherwise leave old ones in the book.
    std::filesystem::remove_all(w.Ops, ec);
    std::filesystem::create_directories(w.Ops / "images", ec);
    if (ec)
        throw std::runtime_error("Cannot create folder \"" + w.Ops.string() + "\".");
    // The chapters are divided first, since the steps after it work on their list, and links need
    // the file names it gives.
    DivideChapters(w);
    CollectEpubClasses(w);
    CopyEpubFonts(w);
    for (size_t k = 0; k < w.Chapters.size(); ++k) {
        if (w.Chapters[k].Merged)
            continue;
        const int64_t size = WriteEpubChapterFile(w, k);
        w.Figures.TotalChapters += size;
        w.Figures.LargestChapter = std::max(w.Figures.LargestChapter, size);
    }
    WriteText(w.Ops / "style.css", EpubStyleSheet(w));
    if (w.Cover && !w.CoverPage.empty())
        WriteText(w.Ops / "cover.css", "body{margin:0}\r\n.p0{text-indent:0;margin:0;text-align:center}");
    WriteText(w.Folder / "META-INF" / "container.xml",
        "<?xml version=\"1.0\"?><container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
        "full-path=\"Ops/content.opf\" "
        "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    // The table of contents and the package document come last. The package document lists
    // pictures, fonts and the cover page, whose lists were emptied above and are filled by the
    // steps in between.
    WriteText(w.Ops / "toc.ncx", NcxDocument(w));
    WriteText(w.Ops / "content.opf", OpfDocument(w));
    return w.Figures;
}

// Removes the package folder however the export ends.
struct TTempFolder {
    std::filesystem::path Path;
    ~TTempFolder()
    {
        std::error_code ec;
        // The path stays empty when no folder was created, and nothing is removed then.
        if (!Path.empty())
            std::filesystem::remove_all(Path, ec);
    }
};

std::string ZipFailureMessage(const std::filesystem::path& file)
{
    return "Cannot create file \"" + file.string() + "\".";
}

} // namespace

TEpubWriteState::TEpubWriteState(TDoc& doc, const TEbookMetadata& metadata, const TEbookOptions& options)
    : Doc(doc)
    , Meta(metadata)
    , Options(options)
{
}

int TEpubWriteState::HeadingLevel(int32_t par) const
{
    const TPar& p = *Doc.Pars[size_t(par)];
    const TStyle* style = p.GetStyle();
    if (!style || !style->IsHeading())
        return 0;
    const int story = Doc.StoryOfPar(par);
    if (story != stMain)
        return 0;
    // The empty rest of a heading split by the preparation is ordinary text.
    if (SplitOff.count(par) && GetParTextWithLabel(Doc, par).empty())
        return 0;
    return int(style->BuiltInId);
}

int TEpubWriteState::HeadingDepth(int32_t par) const
{
    const int level = HeadingLevel(par);
    // Ranks are counted from the highest heading the book uses: with just Heading 2 and Heading 3,
    // SmallestHeading is 2 and the depths are 0 and 1. The value 9 for ordinary text places it
    // below the headings in comparisons.
    return level == 0 ? 9 : level - SmallestHeading;
}

bool TEpubWriteState::IsPicturePage(int32_t par) const
{
    const TPar& p = *Doc.Pars[size_t(par)];
    if (p.Format.Get(ppInTable) == 1 || Doc.StoryOfPar(par) != stMain)
        return false;
    // The cover counts as a picture page even if it is not set to fit the page, so FindCover has
    // to run before the chapters are divided.
    if (par == CoverPar && Cover)
        return true;
    TShape* shape = OnlyPicture(p);
    return shape && shape->Props.FitToPage;
}

bool TEpubWriteState::IsSkipped(int32_t par) const
{
    const TPar& p = *Doc.Pars[size_t(par)];
    // For ordinary text a lone page break is all that is skipped: its effect is the chapter
    // boundary, and there is nothing in it to show.
    if (HeadingLevel(par) == 0)
        return IsLonePageBreak(p);
    // A struck-through heading names its chapter but is not shown.
    const int32_t at = ParStartsWithPageBreak(p) ? 1 : 0;
    // Nothing but the paragraph end is left, so there is no character whose strike format could be
    // tested. Otherwise the first character after the break decides for the whole heading.
    if (at >= p.CharCount - 1)
        return false;
    return p.CharFormatAt(at)[csStrike] == 1;
}

bool TEpubWriteState::ForcedBreakBefore(int32_t index) const
{
    const int story = Doc.StoryOfPar(index);
    // The first paragraph of a story has nothing before it to break from. The return also guards
    // the access to the paragraph before.
    if (index <= Doc.FirstParOfStory(story))
        return false;
    const TPar& par = *Doc.Pars[size_t(index)];
    const TPar& before = *Doc.Pars[size_t(index - 1)];
    // Page and column breaks inside a table are ignored so that it stays in one piece. The section
    // test further down still applies to table paragraphs, and DivideChapters merges such a start
    // back.
    if (!InTableNotFirst(Doc, index)) {
        // A split-off paragraph may still carry the format of the one it came from. Its
        // page-break-before belongs to the first part, and obeying it again would add a chapter
        // that the document does not show.
        if ((par.Format.Get(ppPageBreakBefore) == 1 && !SplitOff.count(index))
            || ParStartsWithColumnBreak(par))
            return true;
        // A break followed by text opens the new chapter itself. A lone break stays with the
        // chapter before it and takes effect on the next paragraph, through the test below; at the
        // end of the story there is no next paragraph, so it counts right here.
        if (ParStartsWithPageBreak(par) && (par.CharCount > 2 || index == Doc.LastParOfStory(story)))
            return true;
        if (IsLonePageBreak(before))
            return true;
    }
    if (before.GetSectionBreak() != kNilHandle) {
        // A section's break kind is that of the break closing it; a continuous one goes on on the
        // same page, so no chapter starts there.
        const TSection* ended = SectionOfHandle(TSectionHandle(before.GetSectionBreak()));
        return !ended || ended->SectionFormat.BreakKind != sbContinuous;
    }
    const bool hasNotes = EpubHasNoteText(Doc);
    // Separates a closing heading such as "Notes" from the text before it, so that DivideChapters
    // can find it as a chapter of headings and move it to the notes file.
    return hasNotes && index == Doc.LastParOfStory(stMain) && HeadingLevel(index) > 0;
}

std::string TEpubWriteState::ChapterFileOf(int32_t par) const
{
    std::string file;
    const bool notes = Doc.StoryOfPar(par) == stFootnotes || Doc.StoryOfPar(par) == stEndnotes
        || (NotesFromMain >= 0 && par >= NotesFromMain);
    for (const TEpubChapter& c : Chapters) {
        // Merged entries are passed over because their name carries an anchor and their text lies
        // in the file of the chapter before. The last file starting at or before the paragraph is
        // therefore the one that holds it.
        if (c.Merged || c.Notes != notes)
            continue;
        if (c.FirstPar > par)
            break;
        file = c.Name;
    }
    // A paragraph before the first match falls back to the first chapter, so a link always gets
    // some file as long as the book has chapters.
    return file.empty() && !Chapters.empty() ? Chapters.front().Name : file;
}

TEbookOptions EbookOptionsFromSettings()
{
    TEbookOptions options;
    const TLoadSaveOptions& l = GetConfigMan().LoadSave();
    options.SaveMargins = (l.flags & kEbookFlagMargins) != 0;
    options.NumberNotesContinuously = (l.flags & kEbookFlagNoteContinuous) != 0;
    options.EncloseNoteRefs = (l.flags & kEbookFlagNoteBrackets) != 0;
    options.MarginUnit = l.ebookMargUnit;
    options.Margins = l.ebookMarg;
    options.FontSave = l.ebookFntSave;
    options.EmbedExceptions = l.ebookFntEmbedEx;
    options.ManualLists = (l.flags & kEbookFlagManualLists) != 0;
    options.Limit300 = (l.flags & kEbookFlagLimit300) != 0;
    return options;
}

void StoreEbookOptions(const TEbookOptions& options)
{
    TLoadSaveOptions& l = GetConfigMan().LoadSave();
    // The flags word is shared with other options of the program. Clearing exactly these bits
    // before setting them lets a switch be turned off without touching the rest.
    constexpr int32_t owned = kEbookFlagMargins | kEbookFlagNoteContinuous | kEbookFlagNoteBrackets
        | kEbookFlagManualLists | kEbookFlagLimit300;
    l.flags = (l.flags & ~owned) | (options.SaveMargins ? kEbookFlagMargins : 0)
        | (options.NumberNotesContinuously ? kEbookFlagNoteContinuous : 0)
        | (options.EncloseNoteRefs ? kEbookFlagNoteBrackets : 0)
        | (options.ManualLists ? kEbookFlagManualLists : 0) | (options.Limit300 ? kEbookFlagLimit300 : 0);
    l.ebookMargUnit = options.MarginUnit;
    l.ebookMarg = options.Margins;
    l.ebookFntSave = options.FontSave;
    l.ebookFntEmbedEx = options.EmbedExceptions;
}

bool ExportEbook(TDoc& doc, const std::filesystem::path& file, const TEbookMetadata& metadata,
    const TEbookOptions& options, std::string& error)
{
    // These checks come before anything is created or changed, so a refusal costs nothing and
    // leaves the document untouched.
    if (metadata[efTitle].empty()) {
        error = "The book needs a title.";
        return false;
    }
    if (!IsValidEbookDate(metadata[efDate])) {
        error = "Publication date must be in the form YYYY, YYYY-MM, or YYYY-MM-DD.";
        return false;
    }
    if (!IsWellFormedCustomMetadata(metadata[efCustom])) {
        error = "The custom data is not well-formed XML.";
        return false;
    }
    // The order of these locals matters on an early return: the preparation is destroyed first and
    // gives the document back, then the temporary folder is removed, then the write state goes.
    TEpubWriteState w(doc, metadata, options);
    TTempFolder temp;
    // The book needs no pages, except for note labels that restart with the printed pages.
    if (!options.NumberNotesContinuously && NoteLabelsNeedPages(doc))
        PaginateToEnd(doc);
    TBookPreparation preparation(doc);
    try {
        temp.Path = NewTempFolder();
        if (temp.Path.empty())
            throw std::runtime_error("Cannot create a temporary folder.");
        w.Folder = temp.Path;
        w.Ops = temp.Path / "Ops";
        // SplitOff has to be filled before the first call of HeadingLevel, which consults it. The
        // heading ranks, the marks and the cover below all build on it.
        for (const int32_t par : preparation.Prepare())
            w.SplitOff.insert(par);
        w.MainLanguage = MainLanguageId(doc);
        w.Language = EpubLanguageCode(doc);
        // Chosen once per export and not per run, so the package document and the table of
        // contents agree. Without an identifier from the user, each export gets a new one.
        w.Identifier
            = metadata[efIdentifier].empty() ? "VLM-" + NewGuidText() : Utf16ToUtf8(metadata[efIdentifier]);
        for (int32_t i = 0; i < doc.ParCount(); ++i)
            if (const int level = w.HeadingLevel(i); level > 0)
                w.SmallestHeading = std::min(w.SmallestHeading, level);
        NumberMarks(w);
        FindCover(w);
        if (!options.Limit300) {
            w.Limit = 0;
            WriteEpubPackage(w);
        } else {
            w.Limit = kFirstLimit;
            TEpubRunFigures figures = WriteEpubPackage(w);
            // The limit turned out to be needless: all chapters together stay within the allowed
            // size of one file. The package is written again without a limit, which joins the
            // optional boundaries. With at most one of them the second run is not considered worth
            // it.
            if (figures.TotalChapters <= kLargestAllowed && figures.OptionalBoundaries > 1) {
                w.Limit = 0;
                WriteEpubPackage(w);
            } else {
                // The character limit is scaled by how far the largest file overshot, aiming a
                // little below the allowed size. Example: a limit of 245000 that gave 300000 bytes
                // becomes (245000 * 249000 + 150000) / 300000 = 203350. The lower bound of 1
                // matters because zero would mean no limit.
                while (figures.LargestChapter > kLargestAllowed) {
                    const int64_t largest = figures.LargestChapter;
                    w.Limit = std::max<int64_t>(1, (w.Limit * 249000 + largest / 2) / largest);
                    figures = WriteEpubPackage(w);
                    // The largest file did not change, as happens with one very long paragraph or
                    // table that is never cut. The loop gives up and keeps the oversized chapter
                    // instead of running forever.
                    if (figures.LargestChapter == largest)
                        break;
                }
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // The chapter files are on disk by now, so the document is given back before zipping and a zip
    // failure cannot affect it.
    preparation.Restore();
    // The zip settings are globals shared with other callers. They are saved, set for the book and
    // put back afterwards; catching exceptions in between makes sure that the restoring lines are
    // reached.
    const std::string savedMimetype = ZipMimetype;
    const bool savedProgress = ZipShowProgress;
    ZipMimetype = "application/epub+zip";
    ZipShowProgress = false;
    bool zipped = false;
    try {
        zipped = ZipFolder(temp.Path, file);
    } catch (const std::exception&) {
        zipped = false;
    }
    ZipMimetype = savedMimetype;
    ZipShowProgress = savedProgress;
    if (!zipped)
        error = ZipFailureMessage(file);
    return zipped;
}

bool ExportEbook(
    TDoc& doc, const std::filesystem::path& file, const TEbookMetadata& metadata, std::string& error)
{
    return ExportEbook(doc, file, metadata, EbookOptionsFromSettings(), error);
}

namespace {

// The position in this list is the TEbookField value, so the order must follow the enum. The tags
// are part of the stored format: changing one would make older records read as unknown and drop
// that field.
constexpr std::array<std::string_view, kEbookFieldCount> kEbookTags
    = { "TTL", "AUT", "SUB", "DSC", "PBL", "IDN", "CVR", "RHT", "PRC", "DAT", "CUS" };

// The key a document's stored metadata goes under: its file, or its name when it has none.
std::filesystem::path EbookMetadataKey(const TDoc& doc)
{
    if (!doc.FileName.empty())
        return doc.FileName;
    // The result may be empty for an unsaved, untitled document; the callers test for that.
    return doc.Properties.Title.empty() ? std::filesystem::path()
                                        : std::filesystem::path(doc.Properties.Title);
}

} // namespace

std::string EncodeEbookMetadata(const TEbookMetadata& metadata)
{
    std::string out;
    for (int field = 0; field < kEbookFieldCount; ++field) {
        const std::u16string& text = metadata[field];
        if (text.empty())
            continue;
        out += kEbookTags[size_t(field)];
        // The length counts bytes, two per UTF-16 unit. A title "Ab" is stored as "TTL", the bytes
        // 4 0 0 0 and then 41 00 62 00 in hexadecimal, 11 bytes in all. Shifting the bytes out
        // makes the order independent of the machine.
        const uint32_t bytes = uint32_t(text.size() * 2);
        for (int i = 0; i < 4; ++i)
            out += char(uint8_t(bytes >> (8 * i)));
        for (const char16_t c : text) {
            out += char(uint8_t(c & 0xFF));
            out += char(uint8_t(c >> 8));
        }
    }
    return out;
}

TEbookMetadata DecodeEbookMetadata(std::string_view records)
{
    TEbookMetadata metadata;
    size_t at = 0;
    // Seven bytes are the tag and the length. The position never passes the end, so the unsigned
    // subtraction cannot wrap around.
    while (records.size() - at >= 7) {
        const std::string_view tag = records.substr(at, 3);
        uint32_t bytes = 0;
        for (int i = 0; i < 4; ++i)
            bytes |= uint32_t(uint8_t(records[at + 3 + size_t(i)])) << (8 * i);
        at += 7;
        // Compared with what is left and not added to the position, so a huge length cannot
        // overflow the test. Fields decoded before it are kept.
        if (bytes > records.size() - at)
            break;
        const auto field = std::find(kEbookTags.begin(), kEbookTags.end(), tag);
        if (field != kEbookTags.end()) {
            std::u16string text;
            // Reads whole pairs; an odd byte at the end of a record is dropped. If a tag occurs
            // twice, the later record wins.
            for (size_t i = 0; i + 1 < bytes; i += 2)
                text += char16_t(uint8_t(records[at + i]) | uint16_t(uint8_t(records[at + i + 1])) << 8);
            metadata[int(field - kEbookTags.begin())] = std::move(text);
        }
        // Advances past unknown tags too, which is how records with other tags are passed over.
        at += bytes;
    }
    return metadata;
}

bool RecallEbookMetadata(const TDoc& doc, TEbookMetadata& proposed)
{
    const TDocHistory& cache = DocHistories().ebookMeta;
    const std::filesystem::path key = EbookMetadataKey(doc);
    if (!key.empty())
        if (const auto it = cache.find(key); it != cache.end()) {
            proposed = DecodeEbookMetadata(it->second);
            return true;
        }
    const std::filesystem::path& last = GetConfigMan().LoadSave().ebookLastSavedDoc;
    // The iterator is looked up first but used only when the stored name is not empty. Publisher
    // and rights are carried over because they tend to stay the same from book to book, and an
    // empty stored value does not erase a proposed one.
    if (const auto it = cache.find(last); !last.empty() && it != cache.end()) {
        const TEbookMetadata before = DecodeEbookMetadata(it->second);
        for (const int field : { efPublisher, efRights })
            if (!before[field].empty())
                proposed[field] = before[field];
    }
    return false;
}

void RememberEbookMetadata(const TDoc& doc, const TEbookMetadata& metadata)
{
    const std::filesystem::path key = EbookMetadataKey(doc);
    // Without a key nothing is kept, and the document exported last stays the one recorded before.
    if (key.empty())
        return;
    DocHistories().ebookMeta[key] = EncodeEbookMetadata(metadata);
    GetConfigMan().LoadSave().ebookLastSavedDoc = key;
}

TEbookMetadata DocumentEbookMetadata(const TDoc& doc, const std::filesystem::path& source)
{
    // Properties holding only spaces count as none: a book's title and author may not be blank.
    const auto trimmed = [](std::u16string text) {
        const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        while (!text.empty() && blank(text.back()))
            text.pop_back();
        size_t start = 0;
        while (start < text.size() && blank(text[start]))
            ++start;
        return text.substr(start);
    };
    TEbookMetadata m;
    m[efTitle] = trimmed(doc.Properties.Title);
    if (m[efTitle].empty())
        m[efTitle] = trimmed(source.stem().u16string());
    // The title must not end up empty, because ExportEbook refuses a book without one and a batch
    // conversion has nobody to ask.
    if (m[efTitle].empty())
        m[efTitle] = u"Untitled";
    m[efAuthor] = trimmed(doc.Properties.Author);
    if (m[efAuthor].empty())
        m[efAuthor] = Utf8ToUtf16(GetUserNameText());
    m[efSubject] = trimmed(doc.Properties.Subject);
    m[efDescription] = trimmed(doc.Properties.Comments);
    const TDateTimeParts today = DecodeDateTime(Now());
    char date[16];
    // Zero padding gives the full YYYY-MM-DD form that IsValidEbookDate accepts.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
    m[efDate] = Utf8ToUtf16(date);
    return m;
}

bool IsValidEbookDate(std::u16string_view date)
{
    if (date.empty())
        return true;
    std::u16string text(date);
    // Missing parts are filled up so that one test serves all three forms: "2024" becomes
    // "2024-01" and then "2024-01-01". A wrong form misses the length or the dashes: "2024-2"
    // grows to 9 and then 12 characters and is refused.
    while (text.size() < 10)
        text += u"-01";
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    auto number = [&](size_t at, size_t count, int& value) {
        value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return false;
            value = value * 10 + (text[i] - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Century years are leap years only when divisible by 400, so February 29 is accepted for 2000
    // and refused for 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= days;
}

// Checks the text in three passes: tags must balance, entities must be known ones, and the XML
// reader must accept the whole inside a metadata element. The dialog's text goes into the package
// document unescaped, so ExportEbook refuses a book whose custom text fails here.
bool IsWellFormedCustomMetadata(std::u16string_view custom)
{
    if (custom.empty())
        return true;
    std::string body;
    AppendXmlEscaped(body, custom, TXmlEscapeMode::Raw);
    // The wrapper declares the same two prefixes as the package's own metadata element, so
    // elements such as dc:relation or opf attributes are read in the setting they will stand in.
    const std::string text = "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                             "xmlns:opf=\"http://www.idpf.org/2007/opf\">"
        + body + "</metadata>";
    // Our reader keeps what it can of broken XML; a well-formed text is one it reads whole, so the
    // text must also balance its tags.
    int depth = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '<')
            continue;
        const size_t end = body.find('>', i);
        if (end == std::string::npos)
            return false;
        const std::string_view tag(body.data() + i, end - i + 1);
        // Comments and processing instructions are jumped over up to their own end mark, since a
        // ">" or a tag inside them must not be counted.
        if (tag.starts_with("<!--") || tag.starts_with("<?")) {
            const size_t close = tag.starts_with("<!--") ? body.find("-->", i) : body.find("?>", i);
            if (close == std::string::npos)
                return false;
            i = close;
            continue;
        }
        // Other declarations, CDATA sections among them, are refused outright.
        if (tag.starts_with("<!"))
            return false;
        if (tag.starts_with("</"))
            --depth;
        else if (!tag.ends_with("/>"))
            ++depth;
        // Tested at each tag and not just at the end. The text "</metadata><metadata>" balances in
        // total, but its first tag would close the package's own metadata element.
        if (depth < 0)
            return false;
        i = end;
    }
    if (depth != 0)
        return false;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '&') {
            const size_t semi = body.find(';', i);
            if (semi == std::string::npos)
                return false;
            const std::string_view entity(body.data() + i + 1, semi - i - 1);
            // The five entities built into XML and numeric references are allowed. Others would
            // need a declaration, and the package document contains none.
            const bool known = entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot"
                || entity == "apos" || (entity.starts_with('#') && entity.size() > 1);
            if (!known)
                return false;
        } else if (body[i] == '<' && i + 1 < body.size() && body[i + 1] == ' ') {
            return false;
        }
    }
    TXmlTree root(ParseXML(text.c_str()));
    return root && root->name == "metadata";
}

std::u16string MakeFileAsName(std::u16string_view author)
{
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : author) {
        if (IsWordSeparator(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    // A single word is its own sort form. An author made of nothing but separators is returned
    // unchanged.
    if (words.size() <= 1)
        return words.empty() ? std::u16string(author) : words.front();
    if (words.size() > 2) {
        // A "La" or "Le" before the last word is joined to it: "Paul La Salle" becomes the words
        // "Paul" and "La Salle" and gives "La Salle, Paul". With just two words it is taken as a
        // first name and left alone.
        const std::u16string second = Upper(words[words.size() - 2]);
        if (second == u"LA" || second == u"LE") {
            words[words.size() - 2] += u" " + words.back();
            words.pop_back();
        }
    }
    // A suffix such as "Jr." is not the surname, so the word before it is used: "Ann Lee Hall Jr."
    // gives "Hall, Ann Lee Jr.". The suffix stays at the end because the remaining words keep
    // their order.
    size_t surname = words.size() - 1;
    const std::u16string lastWord = Upper(words.back());
    if (lastWord.size() <= 3
        && (lastWord == u"JR" || lastWord == u"JR." || lastWord == u"II" || lastWord == u"III"))
        surname = words.size() - 2;
    std::u16string result = words[surname] + u", ";
    size_t first = 0;
    // With two words and a suffix, as in "Hall Jr", the surname is word 0, so the part after the
    // comma has to start with word 1.
    if (first == surname)
        first = 1;
    result += words[first];
    for (size_t i = 0; i < words.size(); ++i)
        if (i != surname && i != first)
            result += u" " + words[i];
    return result;
}

int32_t MainLanguageId(const TDoc& doc)
{
    std::map<int32_t, int32_t> counts;
    const int32_t first = doc.FirstParOfStory(stMain), last = doc.LastParOfStory(stMain);
    for (int32_t i = std::max(first, 0); i <= last; ++i) {
        const int32_t language = doc.Pars[size_t(i)]->CharFormatAt(0)[csLanguage];
        if (language > 0 && language != kUnset32)
            ++counts[language];
    }
    int32_t best = 0, bestCount = 0;
    // The map is ordered by language and the comparison is strict, so on a tie the smallest
    // identifier wins and the result does not vary between exports. Zero means that no paragraph
    // names a language.
    for (const auto& [language, count] : counts)
        if (count > bestCount) {
            best = language;
            bestCount = count;
        }
    return best;
}

std::string EpubLanguageCode(const TDoc& doc)
{
    const int32_t best = MainLanguageId(doc);
    if (best <= 0)
        return "en";
    // Keeps the part before the dash in lower case, so "de-AT" gives "de". Three-letter codes pass
    // as well, and anything else falls back to "en" so that the language element is never empty or
    // malformed.
    std::string tag = LanguageTagFromId(best);
    const size_t dash = tag.find('-');
    if (dash != std::string::npos)
        tag.resize(dash);
    std::transform(
        tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool letters = (tag.size() == 2 || tag.size() == 3)
        && std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return letters ? tag : std::string("en");
}

} // namespace vel
