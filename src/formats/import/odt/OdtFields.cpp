// Fields, links, bookmarks and notes of an OpenDocument package, and the two fix-ups after the body:
// table-of-contents links bound to the headings they stand for, and chapter fields pointed at the
// heading styles the document uses.
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/StyleRefInstruction.h"
#include "document/model/ParContent.h"
#include "document/styles/StyleList.h"
#include "editing/marks/Hyperlinks.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/TextConv.h"
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>
#include <map>
#include <set>

namespace vel {

namespace {

// Says which attribute of the element, if present, adds a formatting switch to the field: the
// number format, the date style or none.
enum class TOdtSwitch : uint8_t { None, Number, Date };

// Ties an element to the field it becomes. Element is the number OdtName gives the element's name,
// so ReadField compares integers and not text.
struct TOdtFieldKind {
    int Element;
    uint8_t Type;
    const char16_t* Keyword;
    TOdtSwitch Switch;
};

// The date and the time element of one event share a keyword, as with CREATEDATE; only the picture
// taken from the element's data style tells them apart.
constexpr TOdtFieldKind kFieldKinds[] = {
    { OdtName("text:page-number"), ftPage, u"PAGE", TOdtSwitch::Number },
    { OdtName("text:page-count"), ftNumPages, u"NUMPAGES", TOdtSwitch::Number },
    { OdtName("text:word-count"), ftNumWords, u"NUMWORDS", TOdtSwitch::Number },
    { OdtName("text:character-count"), ftNumChars, u"NUMCHARS", TOdtSwitch::Number },
    { OdtName("text:date"), ftDate, u"DATE", TOdtSwitch::Date },
    { OdtName("text:time"), ftTime, u"TIME", TOdtSwitch::Date },
    { OdtName("text:creation-date"), ftCreateDate, u"CREATEDATE", TOdtSwitch::Date },
    { OdtName("text:creation-time"), ftCreateDate, u"CREATEDATE", TOdtSwitch::Date },
    { OdtName("text:modification-date"), ftSaveDate, u"SAVEDATE", TOdtSwitch::Date },
    { OdtName("text:modification-time"), ftSaveDate, u"SAVEDATE", TOdtSwitch::Date },
    { OdtName("text:print-date"), ftPrintDate, u"PRINTDATE", TOdtSwitch::Date },
    { OdtName("text:print-time"), ftPrintDate, u"PRINTDATE", TOdtSwitch::Date },
    { OdtName("text:title"), ftTitle, u"TITLE", TOdtSwitch::None },
    { OdtName("text:subject"), ftSubject, u"SUBJECT", TOdtSwitch::None },
    { OdtName("text:initial-creator"), ftAuthor, u"AUTHOR", TOdtSwitch::None },
    { OdtName("text:keywords"), ftKeywords, u"KEYWORDS", TOdtSwitch::None },
    { OdtName("text:description"), ftComments, u"COMMENTS", TOdtSwitch::None },
    { OdtName("text:creator"), ftLastSavedBy, u"LASTSAVEDBY", TOdtSwitch::None },
    { OdtName("text:file-name"), ftFileName, u"FILENAME", TOdtSwitch::None },
    { OdtName("text:chapter"), ftStyleRef, u"STYLEREF", TOdtSwitch::None },
};

// Indexed by the result of OdtPageNumberFormat, 0 to 4, so the order must match that function: "i"
// gives 3 and picks roman.
constexpr const char16_t* kNumberSwitches[] = { u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN" };

// Where a field's result begins: nothing was added when the paragraph and its length are the same.
struct TResultStart {
    // Only compared with the current paragraph, never read through.
    const TPar* Par;
    int32_t StoryPars;
    int32_t Chars;
};

TResultStart ResultStartOf(const TDocLoadState& state)
{
    return { state.CurPar, LoadStoryParCount(state), state.CurPar->CharCount };
}

bool NothingAdded(const TDocLoadState& state, const TResultStart& start)
{
    return state.CurPar == start.Par && LoadStoryParCount(state) == start.StoryPars
        && state.CurPar->CharCount == start.Chars;
}

} // namespace

// Asks leave for one more mark. The count limit is tested first, so nothing is charged to the byte
// budget once it is reached. On false the caller must not add its mark.
bool TOdtReader::MayAddMark()
{
    if (doc_.Marks.size() < kMaxOdtMarks)
        return Spend(kOdtMarkBytes);
    leftOut_ = true;
    return false;
}

// Returns null when no further mark is allowed; EndField accepts that null and reads the content
// as plain text. The free function needs its vel:: prefix because this method hides it.
TField* TOdtReader::BeginField(std::u16string instruction, int fieldType)
{
    if (!MayAddMark())
        return nullptr;
    return vel::BeginField(state_, std::move(instruction), fieldType, story_ == osHeadersFooters);
}

// Reads the element's children as the field's result, then closes the field behind them.
// BeginField has to run first, since the field's start must stand before the result.
void TOdtReader::EndField(const TXML* node, TField* field)
{
    const TResultStart start = ResultStartOf(state_);
    Walk(node);
    if (!field)
        return;
    EraseMarkFrom(state_.OpenMarks, field);
    // A field with nothing inside gets one space, so that there is a result between its start and
    // its end.
    if (NothingAdded(state_, start)) {
        LoadAppendChar(state_, u' ');
        lastBlank_ = false;
    }
    // If the content ended by opening a fresh, still empty paragraph, the end goes to the
    // paragraph before it, or the field would reach into a paragraph holding none of its result.
    // The starting paragraph is exempt, as stepping back from it would put the end before the
    // start.
    TPar* target = state_.CurPar;
    if (target->CharCount == 0 && target != start.Par)
        if (TPar* previous = LoadPreviousPar(state_))
            target = previous;
    target->AppendCode(pcMarkEnd, uint32_t(field->Handle()));
}

// Builds the instruction from the table's keyword and the element's attributes: text:page-number
// with the number format "i" becomes PAGE \* roman. Returns false, with nothing read, when the
// element has no row in the table.
bool TOdtReader::ReadField(int name, const TXML* node)
{
    if (name == OdtName("text:table-of-content")) {
        ReadTableOfContents(node);
        return true;
    }
    const auto kind = std::find_if(std::begin(kFieldKinds), std::end(kFieldKinds),
        [&](const TOdtFieldKind& k) { return k.Element == name; });
    if (kind == std::end(kFieldKinds))
        return false;
    std::u16string instruction = kind->Keyword;
    std::u16string value;
    if (kind->Switch == TOdtSwitch::Number && node->GetAttrW("style:num-format", value))
        instruction += std::u16string(u" \\* ") + kNumberSwitches[OdtPageNumberFormat(value)];
    if (kind->Switch == TOdtSwitch::Date && node->GetAttrW("style:data-style-name", value)) {
        // A data style that yields no format leaves the field without a picture, not with an empty
        // one.
        const std::u16string format = DateTimeFormat(value);
        if (!format.empty())
            instruction += u" \\@ \"" + EscapeFieldArgument(format) + u"\"";
    }
    if (kind->Type == ftFileName && OdtAttrIs(node, "text:display", "full"))
        instruction += u" \\p";
    // Level 2 gives STYLEREF "Heading 2". The level starts as 1 for an element that names none,
    // and at most four characters of the value are used. FixChapterFields later takes the level
    // back from the end of the style's name.
    if (kind->Type == ftStyleRef) {
        std::u16string level = u"1";
        node->GetAttrW("text:outline-level", level);
        instruction += u" \"Heading " + EscapeFieldArgument(level.substr(0, 4)) + u"\"";
        chapterFieldSeen_ = true;
    }
    EndField(node, BeginField(std::move(instruction), kind->Type));
    return true;
}

void TOdtReader::ReadTableOfContents(const TXML* node)
{
    const TXML* source = node->FindChild("text:table-of-content-source");
    // Held to 1 to 9 so that a single digit can stand for it: level 3 gives TOC \h \o "1-3", and a
    // missing attribute gives 9.
    tocLevel_ = std::clamp(OdtAttrInt(source, "text:outline-level", 9), 1, 9);
    std::u16string instruction = u"TOC \\h \\o \"1-";
    instruction.push_back(char16_t(u'0' + tocLevel_));
    instruction += u"\"";
    TField* field = BeginField(std::move(instruction), ftToc);
    // The former value is put back afterwards, not false, so a contents nested in another does not
    // end the outer one's state.
    const bool saved = inToc_;
    inToc_ = true;
    EndField(node, field);
    inToc_ = saved;
}

void TOdtReader::ReadLink(const TXML* node)
{
    std::u16string reference;
    if (!node->GetAttrW("xlink:href", reference) || reference.empty()) {
        Walk(node);
        return;
    }
    // Split at the first #: "a.odt#part" gives the address "a.odt" and the location "part",
    // "#part" gives an empty address, and a reference without # an empty location.
    const size_t hash = reference.find(u'#');
    const std::u16string address = reference.substr(0, hash);
    const std::u16string location
        = hash == std::u16string::npos ? std::u16string() : reference.substr(hash + 1);
    TField* field = BeginField(BuildHyperlinkInstruction(address, location, {}), ftHyperlink);
    if (field) {
        // BindOutlineLinks takes links_ in reading order and needs the depth that held when each
        // link was read, because a later table of contents overwrites tocLevel_.
        linkTocLevels_[field] = tocLevel_;
        links_.push_back(field);
    }
    // The link's look covers only its own content. Entries of a table of contents keep their look,
    // and so does text whose field was refused.
    const TOdtFormats saved = formats_;
    if (!inToc_ && field)
        OverlayCharFormat(formats_.Explicit, HyperlinkCharFormat());
    FlushCharFormat();
    EndField(node, field);
    // Only Explicit and Base go back. Emitted must go on recording what was really written to the
    // text, so that the flush starts from the true state.
    formats_.Explicit = saved.Explicit;
    formats_.Base = saved.Base;
    FlushCharFormat();
}

// A range arrives as two elements joined by name: the start leaves its mark in openBookmarks_, and
// the end takes it out and closes it. A plain text:bookmark is a point and gets both codes at
// once.
void TOdtReader::ReadBookmark(int kind, const TXML* node)
{
    if (story_ == osHeadersFooters)
        return;
    const std::u16string name = OdtAttr(node, "text:name");
    if (kind == OdtName("text:bookmark-end")) {
        const auto found = openBookmarks_.find(name);
        if (found == openBookmarks_.end() || found->second.empty())
            return;
        TField* mark = found->second.back();
        found->second.pop_back();
        if (found->second.empty())
            openBookmarks_.erase(found);
        // An end met in an empty paragraph belongs to the paragraph before, unless the bookmark
        // also starts here; moving it then would put the end ahead of the start.
        TPar* target = state_.CurPar;
        if (target->CharCount == 0 && !ParOpensMark(state_, *mark))
            if (TPar* previous = LoadPreviousPar(state_))
                target = previous;
        target->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
        return;
    }
    // A second bookmark of a name is left out (its end then finds no open bookmark of the name).
    if (name.empty() || !bookmarkNames_.insert(FoldBookmarkName(name)).second || !MayAddMark())
        return;
    // Reached only with a new name. The budget was asked last, so an empty or repeated name costs
    // nothing.
    TField* mark = doc_.AddMark(NewBookmark(name));
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    if (kind == OdtName("text:bookmark"))
        state_.CurPar->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    else
        openBookmarks_[name].push_back(mark);
}

// Writes the note's number or label into the current paragraph. ReadNote calls it for the
// reference and again for the number in front of the note, so both show the same. A label without
// content becomes "?", which keeps the reference visible.
void TOdtReader::ReadCitation(const TXML* citation, bool automatic)
{
    if (automatic) {
        AppendSpecial(scAutoNoteNumber);
        return;
    }
    const TResultStart start = ResultStartOf(state_);
    Walk(citation);
    if (NothingAdded(state_, start))
        AppendText(u"?");
}

// Makes three marks: the reference in the text, the note's text and the note's own number.
// Reference and text find each other through Partner. A note met outside the main story is dropped
// with its content.
void TOdtReader::ReadNote(const TXML* node)
{
    std::u16string noteClass;
    if (story_ != osMain || doc_.Flag(TModeFlag::PasteIntoOtherStory)
        || !node->GetAttrW("text:note-class", noteClass) || !MayAddMark())
        return;
    // Any class other than "footnote" counts as an endnote.
    const TOdtStory story = noteClass == u"footnote" ? osFootnotes : osEndnotes;
    const TXML* citation = node->FindChild("text:note-citation");
    std::u16string_view label;
    const bool automatic = !citation->FindAttr("text:label", label);
    // The body is a story of its own. With inParagraph_ still set, ReadList would defer the note's
    // lists and not read them.
    const bool savedInParagraph = inParagraph_;
    inParagraph_ = false;

    TField* reference = doc_.AddMark(NewMark(uint8_t(mkNoteReference)));
    if (automatic)
        reference->MarkFlags |= mfAutoNumbered;
    TPar& par = *state_.CurPar;
    par.AppendCode(pcMarkStart, uint32_t(reference->Handle()));
    // Text already in superscript needs no code, and must not be switched back after the
    // reference. Where the code was written, Emitted is set to 0 to match the closing one.
    const bool raise = formats_.Emitted[csVertPos] != 1;
    if (raise)
        par.AppendCode(csVertPos, 1);
    ReadCitation(citation, automatic);
    if (raise) {
        state_.CurPar->AppendCode(csVertPos, 0);
        formats_.Emitted[csVertPos] = 0;
    }
    state_.CurPar->AppendCode(pcMarkEnd, uint32_t(reference->Handle()));

    TField* text = doc_.AddMark(NewMark(uint8_t(mkNoteText)));
    text->Partner = reference;
    reference->Partner = text;
    if (story == osEndnotes)
        text->NoteFlags = 1;
    TField* number = doc_.AddMark(NewMark(uint8_t(mkNoteNumber)));

    // The note's first paragraph begins with its mark and its own number, in superscript.
    std::vector<uint8_t> prefix;
    {
        // ReadCitation writes to the current paragraph, so a scratch one stands in while the codes
        // are made. CurPar must be back on the real paragraph before the scratch one is destroyed;
        // only its copied bytes live on in prefix.
        std::unique_ptr<TPar> scratch = doc_.NewPar();
        TPar* const savedPar = state_.CurPar;
        state_.CurPar = scratch.get();
        scratch->AppendCode(pcMarkStart, uint32_t(text->Handle()));
        scratch->AppendCode(pcMarkStart, uint32_t(number->Handle()));
        scratch->AppendCode(csVertPos, 1);
        ReadCitation(citation, automatic);
        scratch->AppendCode(csVertPos, 0);
        scratch->AppendCode(pcMarkEnd, uint32_t(number->Handle()));
        state_.CurPar = savedPar;
        prefix.assign(scratch->Content.Data(), scratch->Content.Data() + scratch->Content.Size());
    }
    std::vector<std::unique_ptr<TPar>> pars;
    ReadStory(node->FindChild("text:note-body"), story, pars, nullptr, &prefix);
    inParagraph_ = savedInParagraph;
    if (pars.empty())
        return;
    // The mark opened in the prefix closes in the last paragraph and so spans the whole note.
    pars.back()->AppendCode(pcMarkEnd, uint32_t(text->Handle()));
    auto& target = state_.StoryPars[size_t(story == osFootnotes ? stFootnotes : stEndnotes)];
    for (auto& notePar : pars)
        target.push_back(std::move(notePar));
}

// Table-of-contents entries made by the other program link to "<heading text>|outline", a place
// that exists only there: each such link, in order, gets a bookmark at the next heading within the
// contents' levels.
void TOdtReader::BindOutlineLinks()
{
    // These names serve twice: a link that leads to a real bookmark is left alone, and the new
    // names keep clear of those in use.
    std::set<std::u16string> names;
    for (const auto& mark : doc_.Marks)
        if (mark && mark->Kind == uint8_t(mkBookmark))
            names.insert(FoldBookmarkName(mark->Text));
    std::vector<TField*> waiting;
    for (TField* link : links_) {
        std::u16string address, location, tip;
        ParseHyperlinkInstruction(link->Text, address, location, &tip);
        // The suffix has 8 characters, so a longer location has some heading text before it, as
        // "Intro|outline" does.
        if (location.size() > 8 && location.ends_with(u"|outline")
            && !names.count(FoldBookmarkName(location)))
            waiting.push_back(link);
    }
    if (waiting.empty())
        return;
    size_t next = 0;
    int counter = 1;
    const int32_t count = doc_.StoryCounts[stMain];
    for (int32_t i = 0; i < count && next < waiting.size(); ++i) {
        TPar& par = *doc_.Pars[size_t(i)];
        // Links and headings are paired by position, not by text. Outline levels count from 0, so
        // a depth of 2 admits levels 0 and 1. A heading that is too deep is passed over while the
        // same link waits; links left at the end keep their old target.
        TField* link = waiting[next];
        const int32_t level = par.Format.Get(ppOutlineLevel);
        const auto tocLevel = linkTocLevels_.find(link);
        if (level == kUnset32 || level >= (tocLevel == linkTocLevels_.end() ? 9 : tocLevel->second))
            continue;
        std::u16string name;
        do
            name = u"h" + Utf8ToUtf16(std::to_string(counter++));
        while (names.count(FoldBookmarkName(name)));
        names.insert(FoldBookmarkName(name));
        TField* bookmark = doc_.AddMark(NewBookmark(name));
        // Both codes go in at position 0, so the end is inserted first and the start then lands
        // before it.
        InsertContentCode(par.Content, 0, pcMarkEnd, uint32_t(bookmark->Handle()));
        InsertContentCode(par.Content, 0, pcMarkStart, uint32_t(bookmark->Handle()));
        par.RecountChars();
        par.ContentChanged();
        std::u16string address, location, tip;
        // Parsed again to keep the address and tip; only the location changes.
        ParseHyperlinkInstruction(link->Text, address, location, &tip);
        link->Text = BuildHyperlinkInstruction(address, name, tip);
        ++next;
    }
}

// Chapter fields name "Heading N"; a document whose headings use other styles gets its chapter
// fields pointed at the style used most at each level.
void TOdtReader::FixChapterFields()
{
    if (!doc_.Styles)
        return;
    const TStyleList& styles = *doc_.Styles;
    // Counts main-story paragraphs for each style that has an outline level; 9 and unset are no
    // heading. Only indexes with a style get in, so the next loop can use At without a check.
    std::map<int32_t, int32_t> uses;
    const int32_t count = doc_.StoryCounts[stMain];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = doc_.Pars[size_t(i)]->Format.Get(ppStyle);
        const TStyle* style = styles.At(index);
        if (style && style->ParFormat.Get(ppOutlineLevel) != 9
            && style->ParFormat.Get(ppOutlineLevel) != kUnset32)
            ++uses[index];
    }
    int32_t chosen[9];
    int32_t most[9];
    std::fill(std::begin(chosen), std::end(chosen), -1);
    std::fill(std::begin(most), std::end(most), 0);
    for (const auto& [index, used] : uses) {
        const int32_t level = styles.At(index)->ParFormat.Get(ppOutlineLevel);
        if (level < 0 || level > 8)
            continue;
        // The map runs in ascending order and a tie passes the test, so the higher index wins: of
        // styles 4 and 7, used five times each at one level, 7 is chosen.
        if (used >= most[level]) {
            most[level] = used;
            chosen[level] = index;
        }
    }
    for (const auto& mark : doc_.Marks) {
        if (!mark || mark->Kind != uint8_t(mkField) || mark->FieldType != ftStyleRef)
            continue;
        int32_t index = -1;
        bool numberSwitch = false;
        std::u16string name;
        ParseStyleRefInstruction(styles, mark->Text, index, numberSwitch, name);
        if (index < 0)
            continue;
        const TStyle* style = styles.At(index);
        if (!style || style->Name.empty())
            continue;
        // "Heading 2" gives '2' - '1' = 1, the second level. A name that does not end in 1 to 9,
        // or a level at which no style was used, leaves the field as it is.
        const int32_t level = int32_t(style->Name.back()) - u'1';
        if (level < 0 || level > 8 || chosen[level] < 0)
            continue;
        mark->Text = u"STYLEREF \"" + EscapeFieldArgument(styles.At(chosen[level])->Name) + u"\"";
    }
}

} // namespace vel
