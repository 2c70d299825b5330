// Stories of their own in a DOCX package: footnotes and endnotes, headers and footers, text boxes
// (whose paragraphs join the text around them), the section properties that name the headers, and
// drop caps.
#include "containers/ooxml/OoxmlNames.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kMaxTwips = 31680;

// Whether a paragraph holds anything but formatting codes and the start of the mark given.
bool HoldsContent(const TPar& par, const TField* own)
{
    // Characters settle the matter at once; the walk through the content is needed only for a
    // paragraph that has codes alone.
    if (par.CharCount > 0)
        return true;
    TContentReader reader(par.Content);
    TContentItem item;
    // A marker code counts as content unless its value is the handle of `own`. ReadIntoList puts
    // that mark's start into the first paragraph, so without the exception an empty header would
    // look filled. With a null `own` every marker code counts.
    while (reader.Next(item))
        if (item.IsCode && IsMarkerCode(item.Entry.Code)
            && (!own || item.Entry.Value != uint32_t(own->Handle())))
            return true;
    return false;
}

// A story's last paragraph ends with a paragraph mark, unless it closes a table row.
void CloseLastParagraph(TPar& last)
{
    // Looking at the last character first keeps an existing end from being doubled.
    const char16_t c = last.GetLastChar();
    if (c != scParEnd && c != scRowEnd)
        last.AppendCode(pcSpecialChar, scParEnd);
}

// How deep below a drawing or a VML object the search for text boxes goes (groups in groups).
constexpr int kMaxTextBoxDepth = 32;

// A text box's content and the colour its shape is filled with (0x00BBGGRR), negative when the box
// shows the page through it.
struct TFoundTextBox {
    // Points into the parsed XML without owning it, so the part must stay loaded until the box has
    // been read.
    const TXML* content;
    int32_t fill;
};

// The fill of a shape that holds a text box, `outer` when the element says nothing about it. Only
// a fill of its own colour counts (not a theme's); white is the page's colour.
int32_t ShapeFill(const TXML* shape, int32_t outer)
{
    if (shape->name == "wps:wsp") {
        const TXML* properties = shape->FindChild("wps:spPr");
        // An explicit "no fill" hides the colour of a surrounding group, while a shape without a
        // solid fill further down takes over `outer`.
        if (properties->FindChild("a:noFill")->Exists())
            return kAutoColor;
        const TXML* solid = properties->FindChild("a:solidFill");
        if (!solid->Exists())
            return outer;
        // The shape's RGB value is tried first, then the last colour recorded for a system colour.
        // A theme colour has neither, so it ends as kAutoColor, the same as no fill.
        int32_t colour = ParseOoxmlColor(DocxAttrText(solid->FindChild("a:srgbClr"), "val"));
        if (colour == kAutoColor)
            colour = ParseOoxmlColor(DocxAttrText(solid->FindChild("a:sysClr"), "lastClr"));
        return colour == kAutoColor || colour == 0xFFFFFF ? kAutoColor : colour;
    }
    // Elements that are not VML pass the colour on, so it survives the wrappers between a shape
    // and its text.
    if (!shape->name.starts_with("v:"))
        return outer;
    // Switching the fill off outweighs any fillcolor given beside it.
    const std::string filled = DocxAttrAscii(shape, "filled");
    if (filled == "f" || filled == "false")
        return kAutoColor;
    // A shape that is filled but names no colour has VML's default, white, and so counts as
    // unfilled. An element with neither attribute passes on `outer`: in a navy v:rect the
    // v:textbox says nothing, and the text box inside still gets navy.
    if (!HasDocxAttr(shape, "fillcolor"))
        return HasDocxAttr(shape, "filled") ? kAutoColor : outer;
    const auto colour = ParseVmlColor(DocxAttrAscii(shape, "fillcolor"));
    return !colour || *colour == 0xFFFFFF ? kAutoColor : *colour;
}

// The text-box contents under a drawing's graphic data or a VML object, in document order: those of
// single shapes and those of the shapes of groups (and groups within groups). Of alternate content
// only one branch counts: the fallback, or the choice when the fallback holds none.
void FindTextBoxes(const TXML* node, std::vector<TFoundTextBox>& found, int32_t fill, int depth)
{
    // Every nested element uses up one level, not just every group. The limit bounds the recursion
    // on deeply nested input; anything deeper is left out.
    if (depth > kMaxTextBoxDepth)
        return;
    for (const TXML* child : node->Children()) {
        if (child->name == "w:txbxContent") {
            // The search does not go on inside the content found, so a box nested in this one is
            // not listed here.
            found.push_back({ child, fill });
        } else if (child->name == "mc:AlternateContent") {
            // Both branches describe the same drawing, so taking both would double its text. An
            // unchanged count shows that the fallback held no text box, and only then is the
            // choice searched.
            const size_t before = found.size();
            FindTextBoxes(child->FindChild("mc:Fallback"), found, fill, depth + 1);
            if (found.size() == before)
                FindTextBoxes(child->FindChild("mc:Choice"), found, fill, depth + 1);
        } else {
            // The colour is worked out for each child and handed down by value, so one shape's
            // fill cannot reach its siblings.
            FindTextBoxes(child, found, ShapeFill(child, fill), depth + 1);
        }
    }
}

void ReadColumns(const TXML* cols, TSectionFormat& format)
{
    // Columns count as equally wide unless the attribute says otherwise.
    uint8_t equalWidths = 1;
    ReadBoolAttr(cols, "w:equalWidth", equalWidths);
    const bool equal = equalWidths != 0;
    format.EvenlySpaced = equal ? 1 : 0;
    format.ColumnCount = std::clamp(DocxAttrInt(cols, "w:num", 1), 1, kMaxColumns);
    uint8_t line = 0;
    ReadBoolAttr(cols, "w:sep", line);
    format.LineBetween = line;
    format.Spacing = std::clamp(DocxAttrInt(cols, "w:space", 720), 0, kMaxTwips);
    if (equal)
        return;
    // For unequal columns the usable w:col elements decide the number and w:num is overruled. With
    // w:num 3 and widths 4000, 0 and 3000, the zero is skipped, entries 0 and 1 are filled and
    // ColumnCount becomes 2. No usable column gives 1.
    int32_t count = 0;
    for (const TXML* col : cols->Children()) {
        if (col->name != "w:col" || count >= kMaxColumns)
            continue;
        const int32_t width = std::clamp(DocxAttrInt(col, "w:w", 0), 0, kMaxTwips);
        if (width == 0)
            continue;
        format.Columns[count].Width = width;
        format.Columns[count].SpaceAfter = std::clamp(DocxAttrInt(col, "w:space", 720), 0, kMaxTwips);
        ++count;
    }
    format.ColumnCount = std::max(count, 1);
}

} // namespace

void ReadDocxNoteFormat(const TXML* node, TNoteOptions& options)
{
    // Only options whose element is present are changed, so the caller fills in the starting
    // values first: the settings begin with the first section's options, a section with the
    // settings' formats.
    for (const TXML* child : node->Children()) {
        const std::string value = DocxAttrAscii(child, "w:val");
        switch (LookupWmlElement(child->name)) {
        case wNumFmt:
            // A number format not listed here falls back to 0.
            options.NumberFormat = value == "upperRoman" ? 1
                : value == "lowerRoman"                  ? 2
                : value == "upperLetter"                 ? 3
                : value == "lowerLetter"                 ? 4
                : value == "chicago"                     ? 9
                                                         : 0;
            break;
        case wNumRestart:
            options.Restart = value == "eachSect" ? 1 : value == "eachPage" ? 2 : 0;
            break;
        case wNumStart:
            options.StartNumber = std::clamp(DocxAttrInt(child, "w:val", 1), 1, 16383);
            break;
        // Unlike the format and the restart, an unknown position leaves the option as it was.
        case wPos:
            if (value == "pageBottom")
                options.Position = 1;
            else if (value == "beneathText")
                options.Position = 2;
            else if (value == "docEnd")
                options.Position = 3;
            else if (value == "sectEnd")
                options.Position = 0;
            break;
        default:
            break;
        }
    }
}

// Reads a story into `pars` by pointing the reader's shared state at that list and walking the
// children of `parent`. On return there is at least one paragraph, which the callers rely on when
// they use front() and back(). With a mark given, its start code is written here; the end code is
// left to the caller, who may still have to add a paragraph end before it.
void TDocxReader::ReadIntoList(const TXML* parent, std::vector<std::unique_ptr<TPar>>& pars,
    const TDocxPart* part, TField* mark, bool flatten)
{
    // Everything the walker knows of the story it leaves waits until this one is read.
    struct TSaved {
        TDocxReader& r;
        std::vector<std::unique_ptr<TPar>>* story;
        TPar* par;
        const TDocxPart* part;
        TDocxParContext context;
        TDocxTableContext table;
        std::string cnf;
        std::vector<TDocxFieldLevel> fields;
        int dropped, contents;
        TField* pendingNote;
        bool flatten, readingProps;
        ~TSaved()
        {
            // The destructor does the restoring, so the outer story gets its state back on every
            // way out, an exception included.
            r.state_.ReadingStory = story;
            r.state_.CurPar = par;
            r.currentPart_ = part;
            r.par_ = context;
            r.table_ = std::move(table);
            r.cnf_ = std::move(cnf);
            r.fields_ = std::move(fields);
            r.droppedFieldLevels_ = dropped;
            r.contentsFields_ = contents;
            r.pendingNoteMark_ = pendingNote;
            r.flattenTables_ = flatten;
            r.readingParProps_ = readingProps;
            // This flag is cleared and not restored, because table_ has just changed back to the
            // outer story's table.
            r.tableFormatsValid_ = false;
        }
    } saved { *this, state_.ReadingStory, state_.CurPar, currentPart_, par_, std::move(table_),
        std::move(cnf_), std::move(fields_), droppedFieldLevels_, contentsFields_, pendingNoteMark_,
        flattenTables_, readingParProps_ };
    // table_, cnf_ and fields_ were moved into `saved`, so they need fresh values before anything
    // reads them.
    table_ = TDocxTableContext {};
    cnf_.clear();
    fields_.clear();
    droppedFieldLevels_ = 0;
    contentsFields_ = 0;
    pendingNoteMark_ = nullptr;
    flattenTables_ = flatten;
    readingParProps_ = false;
    tableFormatsValid_ = false;
    par_ = TDocxParContext {};
    par_.Emitted = state_.DefaultChar;
    currentPart_ = part;

    // The first paragraph is made before any element is read, so text has a place to go even if
    // the story's content does not begin with a paragraph, and an empty story still yields one.
    std::unique_ptr<TPar> first = doc_.NewPar();
    first->Format = state_.DefaultPar;
    pars.push_back(std::move(first));
    state_.ReadingStory = &pars;
    // The list owns its paragraphs through unique_ptr, so this pointer stays valid when the vector
    // grows.
    state_.CurPar = pars.back().get();
    if (mark)
        state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    ReadChildren(parent);
    // The note mark and the fields still open belong to this story and have to be closed while
    // CurPar points into it; afterwards `saved` brings back those of the outer story.
    ClosePendingNoteMark();
    CloseOpenFields();
    // An empty paragraph left at the end is dropped, but its mark codes first move to the
    // paragraph before it, or a mark could lose its start or end. A lone paragraph stays even when
    // empty.
    if (pars.size() > 1 && pars.back()->CharCount == 0) {
        KeepMarkCodes(*pars.back(), *pars[pars.size() - 2]);
        pars.pop_back();
    }
}

void TDocxReader::ReadNoteReference(const TXML* node, bool endnote)
{
    // Notes are read from the main part only. A reference inside a note, a header or a footer is
    // ignored, and so is one in a paste into another story.
    if (!InMainPart() || inNote_ || inHeaderFooter_ || doc_.Flag(TModeFlag::PasteIntoOtherStory))
        return;
    TField* reference = doc_.AddMark(NewMark(uint8_t(mkNoteReference)));
    // The run's formatting codes (the note-reference style among them) come before the reference
    // element: the reference starts ahead of them, as in every reader.
    TPar& par = *state_.CurPar;
    InsertCodeAt(par, FormatCodesStart(par, par.Content.Size()), pcMarkStart, uint32_t(reference->Handle()));
    uint8_t custom = 0;
    ReadBoolAttr(node, "w:customMarkFollows", custom);
    if (custom) {
        // The text that follows is the reference's mark.
        ClosePendingNoteMark();
        // The end code is still owed and is written by ClosePendingNoteMark. Reading the note's
        // text below does not disturb this, since ReadIntoList sets the pending mark aside and
        // brings it back.
        pendingNoteMark_ = reference;
    } else {
        // An automatic number is complete at once: the start code, the number character and the
        // end code follow each other in the current paragraph.
        reference->MarkFlags |= mfAutoNumbered;
        AppendSpecial(scAutoNoteNumber);
        state_.CurPar->AppendCode(pcMarkEnd, uint32_t(reference->Handle()));
    }

    TField* text = doc_.AddMark(NewMark(uint8_t(mkNoteText)));
    // The two marks point at each other, so the note's text can be reached from its reference and
    // the reference from the text.
    text->Partner = reference;
    reference->Partner = text;
    if (endnote)
        text->NoteFlags = 1;
    const TDocxPart& part = endnote ? endnotes_ : footnotes_;
    const TXML* note = FindNote(endnote, DocxAttrText(node, "w:id"));
    std::vector<std::unique_ptr<TPar>> pars;
    // While the flag is set, note references and headers met inside the note's text are turned
    // away. The old value is put back afterwards.
    const bool savedInNote = inNote_;
    inNote_ = true;
    ReadIntoList(note, pars, &part, text, false);
    inNote_ = savedInNote;
    TPar& last = *pars.back();
    // A note without any text gets one space, so that its mark encloses a character besides the
    // paragraph end.
    if (pars.size() == 1 && last.CharCount == 0)
        last.AppendText(u" ");
    // The paragraph end comes before the mark's end code, so that it lies inside the note's mark.
    CloseLastParagraph(last);
    last.AppendCode(pcMarkEnd, uint32_t(text->Handle()));
    auto& story = state_.StoryPars[size_t(endnote ? stEndnotes : stFootnotes)];
    // Notes are appended as their references are read, so the story follows the order of the
    // references and not that of the notes part.
    for (auto& par : pars)
        story.push_back(std::move(par));
}

void TDocxReader::ReadHeaderFooter(const TXML* reference, bool footer, TSection& section)
{
    if (doc_.Flag(TModeFlag::PasteIntoOtherStory) || doc_.Flag(TModeFlag::PasteIntoTable) || inHeaderFooter_
        || inNote_)
        return;
    const std::string type = DocxAttrAscii(reference, "w:type");
    // Headers use slot 0 for even pages, 1 for the default and 4 for the first page; footers use
    // 2, 3 and 5. A missing or unknown type counts as the default.
    const int slot = footer ? (type == "even"  ? 2
                             : type == "first" ? 5
                                               : 3)
                            : (type == "even"         ? 0
                                    : type == "first" ? 4
                                                      : 1);
    const TDocxPart part = LoadRelatedPart(DocxAttrText(reference, "r:id"), true, main_);
    if (!part.Exists())
        return;
    // The mark stays out of the document until the story proves to have content, yet its handle
    // can already be used in codes. If nothing is found, the mark and its paragraphs are dropped
    // and the section's slot is left alone.
    std::unique_ptr<TField> mark = NewMark(uint8_t(mkHeaderFooter));
    std::vector<std::unique_ptr<TPar>> pars;
    const bool saved = inHeaderFooter_;
    inHeaderFooter_ = true;
    ReadIntoList(part.Root, pars, &part, mark.get(), false);
    inHeaderFooter_ = saved;
    if (!std::any_of(
            pars.begin(), pars.end(), [&](const auto& par) { return HoldsContent(*par, mark.get()); }))
        return;
    TPar& last = *pars.back();
    CloseLastParagraph(last);
    last.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    // Ownership passes to the document here, so the end code above had to take the handle from
    // `mark` before the move.
    HeaderFooterSlot(section, slot) = doc_.AddMark(std::move(mark));
    auto& story = state_.StoryPars[stHeadersFooters];
    for (auto& par : pars)
        story.push_back(std::move(par));
}

void TDocxReader::ReadSectionProperties(const TXML* sectPr, TSection& section)
{
    // The document-wide note formats come first; a w:footnotePr or w:endnotePr in this section
    // then changes only what it names.
    section.FootnoteOptions = footnoteFormat_;
    section.EndnoteOptions = endnoteFormat_;
    TPageParams& page = section.PageSetup;
    for (const TXML* child : sectPr->Children()) {
        switch (LookupWmlElement(child->name)) {
        case wPgSz:
            // The defaults are Letter size, 8.5 by 11 inches, in twips.
            page.PageWidth = DocxAttrInt(child, "w:w", 12240);
            page.PageHeight = DocxAttrInt(child, "w:h", 15840);
            page.PageFlag = DocxAttrIs(child, "w:orient", "landscape") ? 1 : 0;
            break;
        case wPgMar:
            // A negative top or bottom margin keeps its size and loses its sign: -1440 becomes
            // 1440. Clamping comes first because std::abs cannot represent the result for the
            // smallest integer.
            page.TopMargin = std::abs(std::clamp(DocxAttrInt(child, "w:top", 1440), -kMaxTwips, kMaxTwips));
            page.BottomMargin
                = std::abs(std::clamp(DocxAttrInt(child, "w:bottom", 1440), -kMaxTwips, kMaxTwips));
            // These distances are taken as the file gives them; ClampPageSetup after the loop
            // deals with the whole page setup.
            page.LeftMargin = DocxAttrInt(child, "w:left", 1440);
            page.RightMargin = DocxAttrInt(child, "w:right", 1440);
            page.HeaderDistance = DocxAttrInt(child, "w:header", 720);
            page.FooterDistance = DocxAttrInt(child, "w:footer", 720);
            break;
        case wCols:
            ReadColumns(child, section.SectionFormat);
            break;
        case wPgNumType: {
            section.SetPageNumberStart(DocxAttrInt(child, "w:start", -1));
            const std::string format = DocxAttrAscii(child, "w:fmt");
            section.PageNumberFormat = format == "upperRoman" ? pnUpperRoman
                : format == "lowerRoman"                      ? pnLowerRoman
                : format == "upperLetter"                     ? pnUpperLetters
                : format == "lowerLetter"                     ? pnLowerLetters
                                                              : pnDecimal;
            break;
        }
        case wLnNumType: {
            const int32_t countBy = DocxAttrInt(child, "w:countBy", 0);
            // An interval outside 0 to 100 is discarded and not moved to the nearest limit: 150
            // gives 0, not 100. The distance below is treated likewise.
            page.LineNumberCountBy = countBy >= 0 && countBy <= 100 ? countBy : 0;
            const int32_t distance = DocxAttrInt(child, "w:distance", 0);
            page.LineNumberDistance = distance >= 0 && distance <= kMaxTwips ? distance : 0;
            const std::string restart = DocxAttrAscii(child, "w:restart");
            page.LineNumberRestart = restart == "newSection" ? lnrEachSection
                : restart == "continuous"                    ? lnrContinuous
                                                             : lnrEachPage;
            // The file counts from 0 where the first line shows 1.
            const int64_t start = int64_t(DocxAttrInt(child, "w:start", 0)) + 1;
            page.LineNumberStart = start >= 1 && start <= 32767 ? int32_t(start) : 1;
            break;
        }
        case wTitlePg:
            page.PageFlag2 = ReadBoolVal(child) ? 1 : 0;
            break;
        case wNoEndnote:
            page.PageFlag3 = ReadBoolVal(child) ? 1 : 0;
            break;
        case wFootnotePr:
            ReadDocxNoteFormat(child, section.FootnoteOptions);
            break;
        case wEndnotePr:
            ReadDocxNoteFormat(child, section.EndnoteOptions);
            break;
        case wHeaderReference:
            ReadHeaderFooter(child, false, section);
            break;
        case wFooterReference:
            ReadHeaderFooter(child, true, section);
            break;
        case wType: {
            // The kind of break that starts this section ends the one before it.
            auto& sections = doc_.Sections;
            // The search starts at index 1 because the first section has no section before it to
            // receive the break, so its type is ignored. A kind not listed gives a new page.
            for (size_t i = 1; i < sections.size(); ++i) {
                if (sections[i].get() != &section)
                    continue;
                const std::string kind = DocxAttrAscii(child, "w:val");
                sections[i - 1]->SectionFormat.BreakKind = kind == "continuous" ? sbContinuous
                    : kind == "evenPage"                                        ? sbEvenPage
                    : kind == "oddPage"                                         ? sbOddPage
                                                                                : sbNewPage;
            }
            break;
        }
        default:
            break;
        }
    }
    // Clamping waits for the end of the loop, when size and margins are both known in whatever
    // order the elements came.
    ClampPageSetup(page);
}

bool TDocxReader::ReadTextBoxesIn(const TXML* node)
{
    std::vector<TFoundTextBox> contents;
    // The search looks only at children, so the node's own fill has to be worked out here and
    // passed in.
    FindTextBoxes(node, contents, ShapeFill(node, kAutoColor), 0);
    for (const TFoundTextBox& box : contents)
        ReadTextBox(box.content, box.fill);
    // The answer tells whether any text box was found, even if each of them turned out to be
    // empty.
    return !contents.empty();
}

void TDocxReader::ReadTextBox(const TXML* content, int32_t fill)
{
    std::vector<std::unique_ptr<TPar>> pars;
    // No mark surrounds this story and its tables are flattened, since the paragraphs are going to
    // join the text around the box.
    ReadIntoList(content, pars, currentPart_, nullptr, true);
    // An empty box leaves the current paragraph as it is and does not split it.
    if (pars.size() == 1 && !HoldsContent(*pars.front(), nullptr))
        return;
    TPar& current = *state_.CurPar;
    // A copy, because the current paragraph's format is replaced below and the text after the box
    // needs the old one back.
    const TParFormat before = current.Format;
    const int32_t inTable = before.Get(ppInTable);
    // The box is not kept: its fill becomes the shading of its paragraphs, so that text coloured
    // for the box (white on navy) stays readable.
    for (auto& par : pars) {
        // The paragraphs take over the table state of the place they land in, so a box inside a
        // cell does not interrupt the table.
        par->Format.Set(ppInTable, inTable);
        // Shading that a paragraph brought along wins over the box's fill; a negative value means
        // that there is none.
        if (fill >= 0 && par->Format.Get(ppShading) < 0)
            par->Format.Set(ppShading, fill);
    }
    CloseLastParagraph(*pars.back());
    // The text box's first paragraph joins the current one, which takes its format; the others
    // follow it, and the text after the text box goes on in a paragraph of its own.
    current.Content.Append(pars.front()->Content.Data(), pars.front()->Content.Size());
    // The content was appended directly, so the character count has to be worked out again and the
    // paragraph told of the change.
    current.RecountChars();
    current.ContentChanged();
    current.Format = pars.front()->Format;
    // The remaining paragraphs go to the story being read, or to the main story when there is
    // none. With a box of three paragraphs, the first joins the current one, two are added here,
    // and the text after the box starts in another new one.
    for (size_t i = 1; i < pars.size(); ++i) {
        if (state_.ReadingStory) {
            state_.ReadingStory->push_back(std::move(pars[i]));
            state_.CurPar = state_.ReadingStory->back().get();
        } else {
            state_.CurPar = doc_.AppendPar(stMain, std::move(pars[i]));
        }
    }
    // The paragraph after the box returns to the format the text had before it.
    StartParagraph()->Format = before;
    // The new paragraph has none of the run's formatting codes yet, so the record of what was
    // emitted goes back to the default before the run's format is applied again.
    par_.Emitted = state_.DefaultChar;
    ApplyRunFormat();
}

void TDocxReader::MakeDropCap()
{
    MakeDropCapMark(doc_, *state_.CurPar, par_.DropCap.Kind, par_.DropCap.Lines, par_.DropCap.Distance);
    // Cleared once used, so that the same drop cap is not made a second time.
    par_.DropCap = {};
}

} // namespace vel
