/*
 * Turns a list of named searches into one line of RTF for the settings and back, and runs batches
 * of them as Replace All over documents. Writing builds a temporary document with five paragraphs
 * per search, the format criteria held in numbered styles, and passes it to the document writer;
 * reading loads such a document and walks it in the same groups. The list in gSearches is shared
 * by lookup, storing and batches; it loads on first use and stays until forgotten. A batch borrows
 * the caller's find session, applies its searches one after another and puts a captured search
 * back at the end.
 */
#include "find/SavedSearches.h"

#include "document/descriptions/FormatDescription.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace vel {

namespace {

// The header paragraph: the number of flag digits (4), the flags, then the name.
constexpr char16_t kFlagDigits = u'4';
// Header, find text, find style name, replace text, replace style name. Writer and reader both
// count on this number and order, so changing either makes lists already in the settings
// unreadable.
constexpr size_t kParsPerSearch = 5;

// No value means the setting has not been read yet. A list that was read and turned out empty is a
// value, so it is not read again.
std::optional<std::vector<TSavedSearch>> gSearches;

// Folds one UTF-16 unit at a time with the simple mapping, so the length stays the same and "ß"
// does not become "ss".
std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    return out;
}

// Takes off plain blanks only; tabs and no-break spaces stay. A text of blanks alone comes back
// empty.
std::u16string Trimmed(std::u16string_view text)
{
    size_t a = 0;
    size_t b = text.size();
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    return std::u16string(text.substr(a, b - a));
}

// Paragraph text without its end mark; special characters the writer cannot carry become blanks.
std::u16string ParString(const TPar& par)
{
    TParText text(par);
    std::u16string out;
    // The last character is the paragraph end, so the loop stops one short of it: a CharCount of 4
    // gives three characters, 0 or 1 an empty string.
    for (int32_t i = 0; i + 1 < par.CharCount; ++i) {
        const char16_t c = text[size_t(i)];
        out += c < 32 ? u' ' : c;
    }
    return out;
}

// Control characters become blanks, so a text with a line break in it still makes one paragraph
// and the groups of five stay aligned. The end mark goes in last, where ParString expects it.
void AddPar(TDoc& doc, std::u16string_view text, int32_t style)
{
    auto par = doc.NewPar();
    std::u16string clean;
    for (char16_t c : text)
        clean += c < 32 ? u' ' : c;
    par->Format.Set(ppStyle, style);
    par->AppendText(clean);
    par->AppendCode(pcSpecialChar, scParEnd);
    doc.AppendPar(stMain, std::move(par));
}

// Adds a style that carries the criteria and answers its index, or answers 0 and adds nothing when
// there are none. The index is that of the last style, so it counts on AddStyle appending. The
// criteria's style name is not looked at here, as it travels in a paragraph of its own.
int32_t AddCriteriaStyle(TDoc& doc, const std::u16string& name, const TFindFormat& criteria, int32_t number)
{
    if (IsCharFormatEmpty(criteria.Char) && IsParFormatEmpty(criteria.Par))
        return 0;
    TStyle& style = doc.Styles->AddStyle();
    style.Name = style.DisplayName = name;
    // A style's own records hold only what it sets: exactly the criteria.
    style.CharFormat = criteria.Char;
    TParFormat par = criteria.Par;
    // A style or list number in the criteria is overwritten here and so not carried over;
    // ReadCriteriaStyle unsets both properties again.
    par.Set(ppStyle, number);
    par.Set(ppList, 0);
    style.ParFormat = par;
    return doc.Styles->Count() - 1;
}

// Leaves the criteria as they are when no style has the name. That is how a search without formats
// comes back, since the writer adds no style for it.
void ReadCriteriaStyle(const TDoc& doc, const std::u16string& name, TFindFormat& criteria)
{
    // The style sheet written before the name's group may leave a blank in front of the name read.
    int32_t index = -1;
    for (int32_t k = 0; doc.Styles && k < doc.Styles->Count() && index < 0; ++k)
        if (Trimmed((*doc.Styles)[k].Name) == name)
            index = k;
    if (index < 0)
        return;
    const TStyle& style = (*doc.Styles)[index];
    criteria.Char = style.CharFormat;
    criteria.Par = style.ParFormat;
    // These two hold numbers the writer put in, not something to search for. Left set, they would
    // count as criteria.
    criteria.Par.Set(ppStyle, kUnset32);
    criteria.Par.Set(ppList, kUnset32);
}

std::u16string Number(size_t i)
{
    return Utf8ToUtf16(std::to_string(i));
}

// Keeps empty parts and gives at least one: "a||b" gives "a", "" and "b", and an empty text gives
// one empty part. ParseBatch relies on that when it takes the first part unchecked.
std::vector<std::u16string> Split(std::u16string_view text, char16_t sep)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        parts.emplace_back(
            text.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
        if (at == std::u16string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Appends one line, ended by CR LF, for each kind of criterion that is set. With nothing to tell,
// `out` stays as it was, which lets the caller drop the whole block.
void DescribeCriteria(std::string& out, const TFindFormat& f, bool replace)
{
    // A copy, so the language can be cleared here and described on its own line below without
    // touching the saved search.
    TCharFormat font = f.Char;
    font[csLanguage] = kUnset32;
    if (!IsCharFormatEmpty(font))
        out += FillTemplate(replace ? "Format found text with %s." : "Search for %s.",
                   { DescribeFormat(&font, nullptr, ", ", 0) })
            + "\r\n";
    if (f.Char[csLanguage] != kUnset32)
        out += FillTemplate(replace ? "Mark found text with the \"%s\" language."
                                    : "Search for text marked with the \"%s\" language.",
                   { GetLanguageName(f.Char[csLanguage]) })
            + "\r\n";
    TParFormat par = f.Par;
    // Style, list and outline level are not described from the paragraph format; criteria made of
    // these alone give no line here.
    par.Set(ppStyle, kUnset32);
    par.Set(ppList, kUnset32);
    par.Set(ppOutlineLevel, kUnset32);
    if (!IsParFormatEmpty(par))
        out += FillTemplate(replace ? "Format found text with %s." : "Search for %s.",
                   { DescribeFormat(nullptr, &par, ", ", 0) })
            + "\r\n";
    if (!f.Style.empty())
        out += FillTemplate(replace ? "Apply \"%s\" style to found text." : "Search for \"%s\" style.",
                   { Utf16ToUtf8(f.Style) })
            + "\r\n";
}

} // namespace

std::string SavedSearchesToRtf(const std::vector<TSavedSearch>& searches)
{
    if (searches.empty())
        return {};
    auto doc = NewDocWithoutForm();
    doc->InitNewDocument();
    // Any paragraph left from the new document would stand before the first header and shift every
    // group of five. The story counts have to go to zero together with the paragraphs.
    doc->Pars.clear();
    doc->StoryCounts = { 0, 0, 0, 0 };
    for (size_t i = 0; i < searches.size(); ++i) {
        const TSavedSearch& s = searches[i];
        // The flags stand in the order exact match, whole words, wildcards, ShowMore. Whole words
        // with ShowMore on and the name "Dates" give "40101Dates".
        std::u16string header(1, kFlagDigits);
        for (bool flag : { (s.Options & foExactMatch) != 0, (s.Options & foWholeWords) != 0,
                 (s.Options & foWildcards) != 0, s.ShowMore != 0 })
            header += flag ? u'1' : u'0';
        header += s.Name;
        // Numbering starts at 1, so the first search uses the styles "f1" and "r1". The reader
        // works out the same names from the position of the group.
        const int32_t findStyle
            = AddCriteriaStyle(*doc, u"f" + Number(i + 1), s.FindCriteria, int32_t(i + 1));
        const int32_t replaceStyle
            = AddCriteriaStyle(*doc, u"r" + Number(i + 1), s.ReplaceCriteria, int32_t(i + 1));
        AddPar(*doc, header, 0);
        AddPar(*doc, s.FindText, findStyle);
        // An empty style name still gets its paragraph, as do empty texts, because the reader goes
        // by position alone.
        AddPar(*doc, s.FindCriteria.Style, findStyle);
        AddPar(*doc, s.ReplaceText, replaceStyle);
        AddPar(*doc, s.ReplaceCriteria.Style, replaceStyle);
    }
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Format = dfRtf;
    options.Output = &out;
    options.Range = MainTextRange(*doc);
    if (SaveDocument(*doc, options) != srOk)
        return {};
    std::string rtf(reinterpret_cast<const char*>(out.Data()), out.Size());
    // One line for the settings file. A backslash ending a line stands for a paragraph end; a line
    // end after a control word ends the word, so it becomes a blank; any other line end is ignored
    // by readers and goes.
    std::string line;
    // Walks back over letters, digits and minus signs, then asks whether a backslash stands before
    // that run and a letter begins it. "\fs24" qualifies; "\'e9" does not, because an apostrophe
    // stands before the run.
    const auto afterControlWord = [&line] {
        size_t k = line.size();
        while (k > 0 && (std::isalnum(static_cast<unsigned char>(line[k - 1])) || line[k - 1] == '-'))
            --k;
        return k > 0 && k < line.size() && line[k - 1] == '\\'
            && std::isalpha(static_cast<unsigned char>(line[k]));
    };
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\' && i + 1 < rtf.size() && (rtf[i + 1] == '\r' || rtf[i + 1] == '\n')) {
            line += "\\par ";
            ++i;
            // CR LF counts as one line end, so its LF is skipped here; otherwise the next round
            // would handle it as a second one.
            if (rtf[i] == '\r' && i + 1 < rtf.size() && rtf[i + 1] == '\n')
                ++i;
        } else if (c == '\r' || c == '\n') {
            // Without the blank, "\b" at the end of one line and "old" on the next would join into
            // "\bold", a different control word.
            if (afterControlWord())
                line += ' ';
            if (c == '\r' && i + 1 < rtf.size() && rtf[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    return line;
}

// A text that does not load, or whose paragraphs do not fit into groups, gives an empty list.
// Damage found later in a header ends the loop and keeps the searches read before it.
std::vector<TSavedSearch> SavedSearchesFromRtf(std::string_view rtf)
{
    std::vector<TSavedSearch> searches;
    if (rtf.empty())
        return searches;
    auto doc = NewDocWithoutForm();
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = dfRtf;
    options.Block = &block;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    flags.WorkDocument = true;
    if (!LoadDocument(*doc, options, flags))
        return searches;
    std::vector<std::u16string> pars;
    for (int32_t p = 0; p < doc->StoryCounts[stMain]; ++p)
        pars.push_back(ParString(*doc->ParAt(p)));
    // The reader may leave an empty paragraph after the last one written.
    if (pars.size() % kParsPerSearch == 1 && pars.back().empty())
        pars.pop_back();
    // With a count such as 12 there is no telling where a group begins, so nothing is read at all.
    if (pars.size() % kParsPerSearch != 0)
        return searches;
    for (size_t i = 0; i + kParsPerSearch <= pars.size(); i += kParsPerSearch) {
        const std::u16string& header = pars[i];
        // Six is the shortest header: the digit, four flags and one character of name. Fewer than
        // four flags would leave one read below missing. More are accepted and the extra ones
        // skipped: in "6101100Name" the name begins at index 7.
        if (header.size() < 6 || header[0] < u'4' || header[0] > u'9')
            break;
        const size_t digits = size_t(header[0] - u'0');
        // A search is chosen by its name: a header without one (more flag digits than it has
        // room for, or blanks only) is damage, and a name the writer could not write back as read
        // would lose every search after it on the next rewrite.
        if (header.size() < digits + 1 || Trimmed(std::u16string_view(header).substr(digits + 1)).empty())
            break;
        TSavedSearch s;
        s.Options = uint8_t((header[1] == u'1' ? foExactMatch : 0) | (header[2] == u'1' ? foWholeWords : 0)
            | (header[3] == u'1' ? foWildcards : 0));
        s.ShowMore = header[4] == u'1';
        s.Name = header.substr(digits + 1);
        s.FindText = pars[i + 1];
        s.FindCriteria.Style = pars[i + 2];
        s.ReplaceText = pars[i + 3];
        s.ReplaceCriteria.Style = pars[i + 4];
        // Matches the writer's numbering: the group at paragraph 10 gives 10 / 5 + 1 = 3, hence
        // "f3" and "r3".
        const size_t number = i / kParsPerSearch + 1;
        ReadCriteriaStyle(*doc, u"f" + Number(number), s.FindCriteria);
        ReadCriteriaStyle(*doc, u"r" + Number(number), s.ReplaceCriteria);
        searches.push_back(std::move(s));
    }
    return searches;
}

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return Lower(a) == Lower(b);
}

// Stable, so names that differ only in case keep the order they had.
void SortSavedSearches(std::vector<TSavedSearch>& searches)
{
    std::stable_sort(searches.begin(), searches.end(),
        [](const TSavedSearch& a, const TSavedSearch& b) { return Lower(a.Name) < Lower(b.Name); });
}

// Gives the live list, not a copy: changes made through the reference show in later lookups at
// once, but reach the settings only through StoreSavedSearches.
std::vector<TSavedSearch>& SavedSearches()
{
    if (!gSearches) {
        gSearches = SavedSearchesFromRtf(GetConfigMan().General().savedSearches);
        SortSavedSearches(*gSearches);
    }
    return *gSearches;
}

// Goes through SavedSearches(), so a call before the first use loads the setting first instead of
// writing an empty list over it.
void StoreSavedSearches()
{
    GetConfigMan().General().savedSearches = SavedSearchesToRtf(SavedSearches());
}

// Changes not yet stored are lost, and references and pointers into the list must not be used
// afterwards.
void ForgetSavedSearches()
{
    gSearches.reset();
}

// Answers the first match or -1; of two names that differ only in case, the later one cannot be
// reached this way.
int IndexOfSavedSearch(const std::vector<TSavedSearch>& searches, std::u16string_view name)
{
    for (size_t i = 0; i < searches.size(); ++i)
        if (SameNameIgnoringCase(searches[i].Name, name))
            return int(i);
    return -1;
}

// The pointer leads into the shared list and holds only until that list is changed, sorted or
// forgotten. Copy the search if it has to last longer, as RunBatchOver does.
const TSavedSearch* FindSavedSearch(std::u16string_view name)
{
    const int index = IndexOfSavedSearch(SavedSearches(), name);
    return index < 0 ? nullptr : &SavedSearches()[size_t(index)];
}

// Gathers blocks that each end with CR LF and puts one more CR LF between them, which shows as an
// empty line. Line ends after the last block are cut off at the end.
std::string DescribeSavedSearch(const TSavedSearch& s)
{
    std::vector<std::string> blocks;
    if (!s.FindText.empty())
        blocks.push_back("Find what:\r\n" + Utf16ToUtf8(s.FindText) + "\r\n");
    std::string criteria;
    DescribeCriteria(criteria, s.FindCriteria, false);
    if (!criteria.empty())
        blocks.push_back(criteria);
    if (!s.ReplaceText.empty())
        blocks.push_back("Replace with:\r\n" + Utf16ToUtf8(s.ReplaceText) + "\r\n");
    criteria.clear();
    DescribeCriteria(criteria, s.ReplaceCriteria, true);
    if (!criteria.empty())
        blocks.push_back(criteria);
    std::vector<std::string> options;
    // Whole words is not listed together with wildcards, though the bit stays in the saved
    // options.
    if ((s.Options & foWholeWords) && !(s.Options & foWildcards))
        options.push_back("whole words");
    if (s.Options & foExactMatch)
        options.push_back("exact match");
    if (s.Options & foWildcards)
        options.push_back("use wildcards");
    if (!options.empty()) {
        std::string line = "Options: ";
        for (size_t i = 0; i < options.size(); ++i)
            line += (i ? ", " : "") + options[i];
        blocks.push_back(line + ".\r\n");
    }
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i)
        out += (i ? "\r\n" : "") + blocks[i];
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The name stays empty for the caller to fill in. Formats that are not checked, and the whole
// replacement while ShowMore is off, are left out, so such leftovers in the session do not count
// when SameSearch compares.
TSavedSearch CaptureSearch(const TFindSession& session)
{
    TSavedSearch s;
    s.ShowMore = session.ShowMore ? 1 : 0;
    s.Options = uint8_t(session.Options & (foExactMatch | foWholeWords | foWildcards));
    s.FindText = session.FindText;
    if (session.FindFormatChecked)
        s.FindCriteria = session.FindFormat;
    if (session.ShowMore) {
        s.ReplaceText = session.ReplaceText;
        if (session.ReplaceFormatChecked)
            s.ReplaceCriteria = session.ReplaceFormat;
    }
    return s;
}

void ApplySavedSearch(TFindSession& session, const TSavedSearch& s)
{
    session.ShowMore = s.ShowMore != 0;
    // Swaps the three saved bits and keeps the session's others, the direction among them.
    session.Options = uint8_t((session.Options & ~(foExactMatch | foWholeWords | foWildcards)) | s.Options);
    session.FindText = s.FindText;
    // A replacement saved in "Less" does not apply.
    session.ReplaceText = s.ShowMore ? s.ReplaceText : std::u16string();
    session.FindFormat = s.FindCriteria;
    session.ReplaceFormat = s.ReplaceCriteria;
    // The check marks are not saved but derived: a format is checked exactly when it holds
    // something.
    session.FindFormatChecked = !IsFindFormatEmpty(s.FindCriteria);
    session.ReplaceFormatChecked = !IsFindFormatEmpty(s.ReplaceCriteria);
}

// The name takes no part, so searches stored under different names can be the same.
bool SameSearch(const TSavedSearch& a, const TSavedSearch& b)
{
    const auto same = [](const TFindFormat& x, const TFindFormat& y) {
        return x.Char == y.Char && x.Par == y.Par && x.Style == y.Style;
    };
    return a.Options == b.Options && a.ShowMore == b.ShowMore && a.FindText == b.FindText
        && a.ReplaceText == b.ReplaceText && same(a.FindCriteria, b.FindCriteria)
        && same(a.ReplaceCriteria, b.ReplaceCriteria);
}

// `self` is the index of the search being named; with -1 every match counts as another search. The
// comparison ignores case and outer blanks of the new name.
std::string SavedSearchNameProblem(
    const std::vector<TSavedSearch>& searches, std::u16string_view name, int self, bool othersMustDiffer)
{
    const std::u16string trimmed = Trimmed(name);
    if (trimmed.empty())
        return "This value cannot be blank.";
    // Batches keep their searches as "batch|name|name": a name may not hold the separator.
    if (trimmed.find(u'|') != std::u16string::npos)
        return "'|' not allowed.";
    const int other = IndexOfSavedSearch(searches, trimmed);
    if (othersMustDiffer && other >= 0 && other != self)
        return "This name is already used by another saved search.";
    return {};
}

// Empty parts are dropped: "Clean||Dates|" gives the batch "Clean" with the single search "Dates".
// A text without a separator is a batch with no searches.
TBatch ParseBatch(std::u16string_view entry)
{
    std::vector<std::u16string> parts = Split(entry, u'|');
    TBatch batch;
    batch.Name = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        if (!parts[i].empty())
            batch.Searches.push_back(parts[i]);
    return batch;
}

// Nothing is escaped, so names must be free of "|", which the two name checks see to; one inside a
// name would split it when read back.
std::u16string BatchEntry(const TBatch& batch)
{
    std::u16string entry = batch.Name;
    for (const std::u16string& name : batch.Searches)
        entry += u"|" + name;
    return entry;
}

// The entry at `self` is passed over, so a batch can keep its name or change only its case.
std::string BatchNameProblem(const std::vector<TBatch>& batches, std::u16string_view name, int self)
{
    const std::u16string trimmed = Trimmed(name);
    if (trimmed.empty())
        return "This value cannot be blank.";
    if (trimmed.find(u'|') != std::u16string::npos)
        return "'|' not allowed.";
    for (size_t i = 0; i < batches.size(); ++i)
        if (int(i) != self && SameNameIgnoringCase(batches[i].Name, trimmed))
            return "A Batch Find & Replace with this name already exists.";
    return {};
}

// All names are looked up before any document is touched. A missing one answers true with a count
// of 0, just like a batch that found nothing, so the caller has to look at `missing`. It is not
// cleared here and should come in empty.
bool RunBatchOver(TFindSession& session, const TBatch& batch, const std::vector<TDoc*>& docs, int32_t& count,
    std::u16string& missing)
{
    count = 0;
    std::vector<TSavedSearch> searches;
    for (const std::u16string& name : batch.Searches) {
        const TSavedSearch* s = FindSavedSearch(name);
        if (!s) {
            missing = name;
            return true;
        }
        searches.push_back(*s);
    }
    const TSavedSearch captured = CaptureSearch(session);
    const uint8_t options = session.Options;
    // Each pass begins at the start of the editable text, so the direction is taken out for the
    // run.
    session.Options = uint8_t(session.Options & ~foBackward);
    bool stopped = false;
    for (auto it = docs.rbegin(); it != docs.rend() && !stopped; ++it) {
        TDoc& doc = **it;
        // This is also the index of the first operation the batch will add. With 3 before and 3
        // added, operations 4 and 5 get the flag below and 3 does not, as it begins the chain.
        const int32_t before = UndoHistoryCount(doc);
        for (const TSavedSearch& s : searches) {
            ApplySavedSearch(session, s);
            // ApplySavedSearch blanks the replacement of a search saved with ShowMore off. The
            // batch uses it all the same, so both are set again here.
            session.ShowMore = true;
            session.ReplaceText = s.ReplaceText;
            TTextRange editable;
            GetEditableTextRange(doc, editable);
            doc.Caret = editable.Start;
            Deselect(doc, ssNoBarRefresh);
            int32_t replaced = 0;
            // Replacements made before a stop still count, and the chaining below still runs, so a
            // document left half done also goes back as one.
            if (!session.FindOrReplaceAll(doc, true, true, replaced))
                stopped = true;
            count += replaced;
            if (stopped)
                break;
        }
        // Everything the batch added after its first operation undoes together with it.
        for (int32_t i = before + 1; i < UndoHistoryCount(doc); ++i)
            if (TOperation* op = OperationAt(doc, i))
                op->Flags |= ofChained;
    }
    ApplySavedSearch(session, captured);
    // ApplySavedSearch leaves the direction bit alone, so the one cleared above returns only
    // through this line.
    session.Options = options;
    return !stopped;
}

} // namespace vel
