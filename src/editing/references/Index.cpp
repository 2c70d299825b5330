/*
 * Builds an index from the document's index-entry fields and puts it into the text as one index
 * field. GenerateIndex drives the work: it filters and sorts the entries by their keys, joins
 * equal keys into groups with ready-made page texts, removes an old index found at the place, and
 * writes the new paragraphs through TIndexWriter. Page and cross-reference texts carry bold,
 * italic and colour as inline markers, which the writer turns into format codes only when it emits
 * the text. Page numbers are worked out before the old index goes, so they follow the layout that
 * still holds it. With a column count the index also gets a section of its own, whose place in the
 * section list must match the breaks in the inserted block.
 */
#include "editing/references/Index.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/NumberFormats.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/Style.h"
#include "editing/content/InsertContent.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/references/TableOfContents.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/PostEdit.h"
#include "platform/TextConv.h"
#include "services/formatrecords/ContentCodes.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/texts/UiTexts.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>

namespace vel {

namespace {

constexpr int kNoEntriesText = 1811;
constexpr int kInvalidBookmarkText = 1829;
constexpr int32_t kErrorColour = 0xC0;
constexpr uint8_t kIndexRightTab = 2;
// Counted from zero: depth 8 is the ninth index style, and deeper parts of a key share that last
// style.
constexpr int kMaxIndexLevel = 8;

// Markers inside the texts the index is built from: a tab and one character change an attribute.
constexpr char16_t kMarker = u'\t';
// The codes come in on/off pairs. An "off" code goes back to the value of the paragraph's style,
// not to zero, so a marked word inside a style that is bold itself stays bold afterwards.
// TIndexWriter::MarkedText must know each code added here.
const std::u16string kBoldOn = u"\t0";
const std::u16string kBoldOff = u"\t1";
const std::u16string kItalicOn = u"\t2";
const std::u16string kItalicOff = u"\t3";
const std::u16string kRedOn = u"\t4";
const std::u16string kRedOff = u"\t5";

// Gives the cached collator of a language, or null when ICU can't create one. A failed language
// keeps an empty slot, so the next call tries again, and CompareText falls back to code-unit order
// meanwhile.
icu::Collator* CollatorFor(int32_t language)
{
    // One map per thread, so no lock is needed. The map owns the collators and nothing is erased
    // from it, so the returned pointer stays valid while the thread lives.
    static thread_local std::map<int32_t, std::unique_ptr<icu::Collator>> collators;
    auto& collator = collators[language];
    if (!collator) {
        const std::string name = LanguageIdToLocaleName(language);
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(
            name.empty() ? icu::Locale::getRoot() : icu::Locale::createFromName(name.c_str()), status));
        // Secondary strength tells accents apart but not case: "cat" and "Cat" compare as equal,
        // "cote" and "côte" do not.
        if (U_FAILURE(status))
            collator.reset();
        else
            collator->setStrength(icu::Collator::SECONDARY);
    }
    return collator.get();
}

int CompareText(std::u16string_view a, std::u16string_view b, int32_t language)
{
    if (icu::Collator* collator = CollatorFor(language)) {
        UErrorCode status = U_ZERO_ERROR;
        // The false argument makes read-only aliases of the views, which need not end in a null
        // character. The views must outlive the call, but the text isn't copied for each
        // comparison of a sort.
        const UCollationResult result
            = collator->compare(icu::UnicodeString(false, a.data(), int32_t(a.size())),
                icu::UnicodeString(false, b.data(), int32_t(b.size())), status);
        if (U_SUCCESS(status))
            return int(result);
    }
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// Splits a key at its colons, one part per index level: "Cats:food" gives "Cats" and "food". There
// is always at least one part, so callers can rely on a last one even for a key without colons.
std::vector<std::u16string> KeyParts(const std::u16string& key)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = key.find(u':', start);
        parts.push_back(
            key.substr(start, colon == std::u16string::npos ? std::u16string::npos : colon - start));
        if (colon == std::u16string::npos)
            return parts;
        start = colon + 1;
    }
}

std::u16string LowerCase(const std::u16string& text)
{
    icu::UnicodeString unicode(text.data(), int32_t(text.size()));
    unicode.toLower();
    return std::u16string(unicode.getBuffer(), size_t(unicode.length()));
}

// The entry type compared by the filter: lower case, "i." counting as no type.
std::u16string EntryTypeOf(const std::u16string& type)
{
    std::u16string lower = LowerCase(type);
    return lower == u"i." ? std::u16string() : lower;
}

// One page reference of an entry.
struct TPageRef {
    // First and last page, counted from zero and equal for a single page. FormatIndexPage turns
    // them into the numbers shown.
    int32_t Start = 0;
    int32_t End = 0;
    // Where the entry field stands; it only settles the order of references with the same pages,
    // and so whose bold and italic are kept.
    TTextPos At {};
    bool Bold = false;
    bool Italic = false;
};

// One line of the index to be: the full key with its colons, and the finished text of pages and
// cross-references, markers included. It holds no field pointers, so deleting the old index can't
// disturb it.
struct TIndexGroup {
    std::u16string Key;
    std::u16string Pages;
};

// The position is taken by value: LocatePos fills in the page on the copy and the caller's
// position stays as it was. The page counts from zero.
int32_t PageAt(TDoc& doc, TTextPos pos)
{
    LocatePos(doc, pos);
    return pos.Page;
}

// Puts a leading "See" or "Voir" in italics when it is the word of the index's language. The space
// after the word is part of the test, so "Seeds" isn't touched, and "See also Dogs" gets only its
// first word in italics.
std::u16string WithItalicWord(const std::u16string& text, int32_t language)
{
    const int32_t primary = PrimaryLanguage(language);
    for (const auto& [lang, word] : { std::pair<int32_t, std::u16string> { plEnglish, u"See" },
             std::pair<int32_t, std::u16string> { plFrench, u"Voir" } })
        if (primary == lang && text.rfind(word + u" ", 0) == 0)
            return kItalicOn + word + kItalicOff + text.substr(word.size());
    return text;
}

// Writes the index's paragraphs into a content block.
class TIndexWriter {
public:
    TIndexWriter(TDoc& doc, int32_t language, bool inTable)
        : doc_(doc)
        , language_(language)
        , inTable_(inTable)
    {
    }

    // Starts a paragraph's formatting: looks up the built-in style and writes its full character
    // format. Call it before the paragraph's text and end, because both use the formats stored
    // here. A style that isn't in the sheet gives the default formats with style index 0, which is
    // why GenerateIndex makes sure of the styles first.
    void Style(int32_t builtInId)
    {
        const int32_t index = doc_.Styles->FindByKind(builtInId);
        styleFormat_ = DefaultCharFormat();
        parFormat_ = DefaultParFormat();
        if (const TStyle* style = doc_.Styles->At(index))
            style->GetEffectiveFormat(&styleFormat_, &parFormat_);
        parFormat_.Set(ppStyle, std::max(index, 0));
        if (inTable_)
            parFormat_.Set(ppInTable, 1);
        styleFormat_[csLanguage] = language_;
        current_ = styleFormat_;
        AppendCharFormatCodes(Block, styleFormat_, nullptr);
    }

    // Writes text, turning the marker pairs into format codes. For "\t23\t3" it sets italic,
    // writes "3" and returns italic to the style's value. A tab at the very end has no code after
    // it; it joins the run and Flush drops it.
    void MarkedText(const std::u16string& text)
    {
        std::u16string run;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != kMarker || i + 1 >= text.size()) {
                run += text[i];
                continue;
            }
            // The text gathered so far must go out before the attribute changes, or it would take
            // on the new formatting.
            Flush(run);
            const char16_t code = text[++i];
            switch (code) {
            case u'0':
                Set(csBold, 1);
                break;
            case u'1':
                Set(csBold, styleFormat_[csBold]);
                break;
            case u'2':
                Set(csItalic, 1);
                break;
            case u'3':
                Set(csItalic, styleFormat_[csItalic]);
                break;
            case u'4':
                Set(csColor, kErrorColour);
                break;
            default:
                Set(csColor, styleFormat_[csColor]);
                break;
            }
        }
        Flush(run);
    }

    // A real tab has to be written as a special character: within MarkedText a tab would be read
    // as a marker.
    void Tab() { AppendContentCode(Block, pcSpecialChar, scTab); }

    void ParagraphEnd()
    {
        AppendContentCode(Block, pcSpecialChar, scParEnd);
        AppendParagraphEnd(Block, parFormat_);
        // The count must match the paragraph ends in the block, section breaks included:
        // GenerateIndex passes it to InsertContent and uses it to find where the index field ends.
        ++ParEnds;
    }

    // A section break ending a paragraph (the section is the document's).
    void SectionBreak(const TSection& section)
    {
        AppendContentCode(Block, pcSectionBreak, section.Handle());
        AppendParagraphEnd(Block, parFormat_);
        ++ParEnds;
    }

    TMemory Block;
    int32_t ParEnds = 0;

private:
    void Set(int slot, int32_t value)
    {
        // current_ mirrors the attributes in force in the block, so a code is written only for a
        // real change. Style resets it together with the full format.
        if (current_[slot] == value)
            return;
        current_[slot] = value;
        AppendContentCode(Block, uint8_t(slot), uint32_t(value));
    }
    void Flush(std::u16string& run)
    {
        if (run.empty())
            return;
        // Characters below 32 never stand in paragraph text.
        std::u16string clean;
        for (const char16_t c : run)
            if (c >= 32)
                clean += c;
        AppendContentText(Block, clean);
        run.clear();
    }

    TDoc& doc_;
    int32_t language_;
    bool inTable_;
    TCharFormat styleFormat_ {};
    TCharFormat current_ {};
    TParFormat parFormat_ {};
};

// The index styles get one right-aligned stop at the width, through a style-sheet snapshot.
void ApplyIndexTabs(TDoc& doc, int32_t width, uint8_t leader, int32_t depth)
{
    TTabTable table;
    AddTabStop(table, width, kIndexRightTab, leader);
    // Tab tables are interned, so equal tables share one number and the loop can compare stops by
    // that number alone.
    const int32_t tabs = TabManager().InternTable(table);
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    bool changed = false;
    // The depth is the number of colons in the deepest key: a depth of 2 covers three styles, from
    // the first index style to the third.
    for (int32_t id = bs::kIndex1; id <= bs::kIndex1 + std::min(kMaxIndexLevel, depth); ++id) {
        const int32_t index = info->Styles->FindByKind(id);
        if (index < 0 || (*info->Styles)[index].ParFormat.Get(ppTabs) == tabs)
            continue;
        (*info->Styles)[index].ParFormat.Set(ppTabs, tabs);
        (*info->Styles)[index].OwnParFormat.Set(ppTabs, tabs);
        info->MarkStyleChanged(index);
        changed = true;
    }
    // When the styles already have this stop, as after generating the same index again, the style
    // list isn't applied at all.
    if (!changed)
        return;
    info->Options = sloChangedIndexesOnly;
    TModeFlagHold hold(doc, TModeFlag::NoScrollToCaret);
    ApplyStyleList(doc, std::move(info));
}

// The width at which the right-aligned page numbers end. A table cell comes first, then the first
// column of a multi-column section, then the page between its margins; with no page section it is
// 12240 - 2880 = 9360. The columns argument carries the index's new section, which can't be found
// from the paragraph yet because its break isn't in the text.
int32_t IndexTabWidth(TDoc& doc, const TTextPos& at, bool inTable, const TSection* columns)
{
    if (inTable) {
        int32_t left = 0;
        int32_t right = 0;
        doc.GetCellBounds(at.Par, left, right);
        if (right != kNoCellEdge && right > left)
            return right - left;
    }
    const TSection* section = columns ? columns : SectionOfPar(doc, at.Par);
    if (section && section->SectionFormat.ColumnCount > 1) {
        TColumnGeometry geometry {};
        section->GetColumnGeometry(0, geometry);
        return geometry.Width;
    }
    // The page's width less its margins: the stored text width is the default page's.
    const TSection* pages = PageSectionOfPar(doc, at.Par);
    if (!pages)
        return 12240 - 2 * 1440;
    const TPageParams& page = pages->PageSetup;
    return std::max(0, page.PageWidth - page.LeftMargin - page.RightMargin);
}

// The sections keep the order of the breaks that end them: the newest `count` sections, whose breaks
// stand before the end of `section`, move in front of it.
void PlaceSectionsBefore(TDoc& doc, const TSection* section, size_t count)
{
    // With sections A, B, C and the new X, Y at the end, placing two before B gives A, X, Y, B, C.
    // A section that isn't in the list leaves the order alone.
    auto& sections = doc.Sections;
    const auto at = std::find_if(
        sections.begin(), sections.end(), [section](const auto& s) { return s.get() == section; });
    if (at == sections.end() || sections.size() < count)
        return;
    std::rotate(at, sections.end() - ptrdiff_t(count), sections.end());
}

} // namespace

// Brings an entry's text to the form the sort and the levels need: no empty levels and no colons
// at the ends. ":Cats::food:" becomes "Cats:food". An entry of nothing but colons gives an empty
// key, which GenerateIndex skips.
std::u16string IndexEntryKey(std::u16string_view entry)
{
    std::u16string key(entry);
    // Removes one colon at a time and searches again, so longer runs such as ":::" also shrink to
    // one.
    for (size_t at = key.rfind(u"::"); at != std::u16string::npos; at = key.rfind(u"::"))
        key.erase(at, 1);
    const size_t first = key.find_first_not_of(u':');
    if (first == std::u16string::npos)
        return {};
    const size_t last = key.find_last_not_of(u':');
    return key.substr(first, last - first + 1);
}

// Compares level by level rather than as whole strings, so the colon itself takes no part in the
// collation. "Cats" against "Cats:food" is equal on the first level and then ends first, so a main
// entry comes before its subentries.
int CompareIndexKeys(const std::u16string& a, const std::u16string& b, int32_t language)
{
    size_t ia = 0;
    size_t ib = 0;
    while (true) {
        const size_t ea = std::min(a.find(u':', ia), a.size());
        const size_t eb = std::min(b.find(u':', ib), b.size());
        const int result = CompareText(
            std::u16string_view(a).substr(ia, ea - ia), std::u16string_view(b).substr(ib, eb - ib), language);
        if (result != 0)
            return result;
        const bool endA = ea >= a.size();
        const bool endB = eb >= b.size();
        if (endA || endB)
            return endA && endB ? 0 : endA ? -1 : 1;
        ia = ea + 1;
        ib = eb + 1;
    }
}

// The heading an entry stands under: its first character in upper case, without accents, so that
// "école" comes under "E". The empty key gives an empty heading.
std::u16string IndexHeadingLetter(const std::u16string& key)
{
    if (key.empty())
        return {};
    // A surrogate pair is taken whole; half of one would not be a character.
    icu::UnicodeString first(key.data(), U16_IS_LEAD(key[0]) && key.size() > 1 ? 2 : 1);
    first.toUpper();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status) && nfd) {
        const icu::UnicodeString decomposed = nfd->normalize(first, status);
        // Decomposition puts the base letter first and its accents after it, so the first
        // character is enough. This also cuts an upper case that grew: "ß" becomes "SS" and then
        // "S". If normalizing fails, the upper-case text is used as it is.
        if (U_SUCCESS(status) && decomposed.length() > 0)
            first = decomposed.tempSubString(0, U16_IS_LEAD(decomposed.charAt(0)) ? 2 : 1);
    }
    return std::u16string(first.getBuffer(), size_t(first.length()));
}

// Gives the number shown for a page counted from zero, wrapped in markers for bold and italic. The
// number format comes from the section the page is in, but the count may come from an earlier
// section whose numbering it continues.
std::u16string FormatIndexPage(TDoc& doc, int32_t page, bool bold, bool italic)
{
    // The sort and the page lookups below read each section's first paragraph, so the ranges must
    // be up to date first.
    UpdateSectionRanges(doc);
    // The section the page belongs to, then back to the section whose numbering it continues.
    std::vector<TSection*> sections;
    for (const auto& section : doc.Sections)
        if (section)
            sections.push_back(section.get());
    std::sort(sections.begin(), sections.end(), SectionFirstParLess);
    size_t at = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const int32_t first = PageOfPar(doc, sections[i]->FirstPar);
        // The last match wins: when several sections start on or before the page, the page takes
        // the latest one in the text.
        if (first >= 0 && first <= page)
            at = i;
    }
    std::u16string text;
    if (sections.empty()) {
        text = FormatNumberAs(page + 1, pnDecimal);
    } else {
        const uint8_t format = sections[at]->PageNumberFormat;
        // A negative start means that the section has none of its own, so the search goes back to
        // one that has, or to the first section.
        while (at > 0 && sections[at]->UsablePageNumberStart() < 0)
            --at;
        const TSection& numbering = *sections[at];
        int64_t number = int64_t(page) + 1;
        // For page 6, a section that begins on page 4 and starts its numbering at 1 gives 6 - 4 +
        // 1 = 3. Without a start the number is simply 6 + 1 = 7.
        if (numbering.UsablePageNumberStart() >= 0)
            number
                = page - std::max(PageOfPar(doc, numbering.FirstPar), 0) + numbering.UsablePageNumberStart();
        text = FormatNumberAs(number, format);
    }
    if (italic)
        text = kItalicOn + text + kItalicOff;
    if (bold)
        text = kBoldOn + text + kBoldOff;
    return text;
}

// Generates the index at the selection's start or the caret, replacing an index field found there.
// The entries come from the given list, or from the document when it is null; null items and other
// field types are skipped. The list should be in document order, since entries whose keys compare
// as equal keep it.
void GenerateIndex(TDoc& doc, const std::u16string& instruction, const std::vector<TField*>* given)
{
    // 1. The place and the options.
    TTextPos at = HasSelection(doc) ? (*doc.Selection)[0].Start : doc.Caret;
    if (!doc.ParAt(at.Par))
        return;
    // Keeps the place in front of the paragraph's end mark.
    at.Offset = std::clamp(at.Offset, 0, std::max(doc.ParAt(at.Par)->CharCount - 1, 0));
    TTextRange oldRange {};
    TField* old = FindMarkAt(doc, at, &oldRange, nullptr, ftIndex, mkField);
    if (old)
        at = oldRange.Start;
    const bool inTable = doc.IsParInTable(at.Par);
    TIndexOptions options;
    ParseIndexInstruction(instruction, options);
    // Without a language in the instruction, the text at the place decides, and then US English.
    // The language steers the sorting, the italic word of cross-references and the punctuation of
    // run-in entries.
    if (options.Language == 0) {
        TCharFormat format;
        GetCharFormatAt(doc, at, format);
        options.Language = format[csLanguage] > 0 ? format[csLanguage] : kLanguageEnglishUs;
    }
    const int32_t language = options.Language;
    const int32_t primary = PrimaryLanguage(language);

    // 2. Collect.
    UpdateMarks(doc);
    TField* filter = options.Bookmark.empty() ? nullptr : BookmarkByName(doc, options.Bookmark);
    const TTextRange filterRange = filter ? MarkRange(doc, *filter) : TTextRange {};
    const std::vector<TField*> all = given ? *given : UpdateIndexEntryList(doc, false);
    const std::u16string wantedType = EntryTypeOf(options.EntryType);
    struct TKeyed {
        std::u16string Key;
        TField* Field;
    };
    std::vector<TKeyed> keyed;
    int32_t depth = 0;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        TField* entry = *it;
        if (!entry || entry->FieldType != ftIndexEntry)
            continue;
        TXEOptions xe;
        ParseXEInstruction(entry->Text, xe);
        if (EntryTypeOf(xe.EntryType) != wantedType)
            continue;
        // An entry counts when its start touches the bookmark's range; where the entry ends
        // doesn't matter.
        if (filter && !RangeTouchesPos(MarkRange(doc, *entry).Start, filterRange))
            continue;
        std::u16string key = IndexEntryKey(xe.Entry);
        if (key.empty())
            continue;
        // The colons give the deepest level: "Cats:food:dry" has a depth of 2. Run-in entries are
        // written in the first index style alone, so the depth stays 0 for them.
        if (!options.RunIn)
            depth = std::max(depth, int32_t(std::count(key.begin(), key.end(), u':')));
        keyed.push_back({ std::move(key), entry });
    }

    // 3. Sort (document order among equal keys).
    std::reverse(keyed.begin(), keyed.end());
    std::stable_sort(keyed.begin(), keyed.end(), [language](const TKeyed& a, const TKeyed& b) {
        return CompareIndexKeys(a.Key, b.Key, language) < 0;
    });

    // 4. Groups with their page texts.
    std::vector<TIndexGroup> groups;
    for (size_t i = 0; i < keyed.size();) {
        size_t j = i + 1;
        // Grouping asks for identical keys, which is stricter than the sort: "Cat" and "cat" sort
        // as equal but make separate groups.
        while (j < keyed.size() && keyed[j].Key == keyed[i].Key)
            ++j;
        std::vector<TPageRef> refs;
        std::vector<std::u16string> crossRefs;
        for (size_t k = i; k < j; ++k) {
            TXEOptions xe;
            ParseXEInstruction(keyed[k].Field->Text, xe);
            const TTextPos start = MarkRange(doc, *keyed[k].Field).Start;
            // An entry with a cross-reference text adds that text and no page; the same text is
            // listed once per group.
            if (!xe.SeeText.empty()) {
                const std::u16string text = WithItalicWord(xe.SeeText, language);
                if (std::find(crossRefs.begin(), crossRefs.end(), text) == crossRefs.end())
                    crossRefs.push_back(text);
                continue;
            }
            TPageRef ref;
            ref.At = start;
            ref.Bold = xe.Bold != 0;
            ref.Italic = xe.Italic != 0;
            ref.Start = ref.End = PageAt(doc, start);
            if (!xe.Bookmark.empty()) {
                TField* bookmark = BookmarkByName(doc, xe.Bookmark);
                if (!bookmark) {
                    std::u16string error = Utf8ToUtf16(UiText(kInvalidBookmarkText));
                    const size_t name = error.find(u"%s");
                    if (name != std::u16string::npos)
                        error.replace(name, 2, xe.Bookmark);
                    const size_t number = error.find(u"%d");
                    if (number != std::u16string::npos)
                        error.replace(number, 2, Utf8ToUtf16(std::to_string(ref.Start + 1)));
                    // A bookmark that can't be found doesn't stop the index: the message, with the
                    // entry's own page, stands in bold red among the cross-references.
                    crossRefs.push_back(kBoldOn + kRedOn + error + kRedOff + kBoldOff);
                    continue;
                }
                const TTextRange range = MarkRange(doc, *bookmark);
                ref.Start = PageAt(doc, range.Start);
                ref.End = PageAt(doc, range.End);
            }
            refs.push_back(ref);
        }
        std::stable_sort(refs.begin(), refs.end(), [](const TPageRef& a, const TPageRef& b) {
            if (a.Start != b.Start)
                return a.Start < b.Start;
            if (a.End != b.End)
                return a.End < b.End;
            return ComparePositions(a.At, b.At) < 0;
        });
        std::u16string pages;
        for (size_t k = 0; k < refs.size(); ++k) {
            // Equal page ranges are neighbours after the sort, so comparing with the one before is
            // enough; the first in the document keeps its bold and italic. With plain numbering,
            // pages 3, 3 and 5 to 7 give "4, 6-8".
            if (k > 0 && refs[k].Start == refs[k - 1].Start && refs[k].End == refs[k - 1].End)
                continue;
            if (!pages.empty())
                pages += u", ";
            pages += FormatIndexPage(doc, refs[k].Start, refs[k].Bold, refs[k].Italic);
            if (refs[k].End != refs[k].Start)
                pages += u"-" + FormatIndexPage(doc, refs[k].End, refs[k].Bold, refs[k].Italic);
        }
        std::stable_sort(
            crossRefs.begin(), crossRefs.end(), [](const std::u16string& a, const std::u16string& b) {
                return CompareText(a, b, kLanguageEnglishUs) < 0;
            });
        for (const std::u16string& cross : crossRefs) {
            if (!pages.empty())
                pages += u". ";
            pages += cross;
        }
        groups.push_back({ keyed[i].Key, pages });
        i = j;
    }

    // 5. The styles.
    if (!groups.empty()) {
        // The tab stops and the writer look the styles up in the sheet, so these have to exist
        // before the block is built. An index without entries needs only the normal style.
        for (int32_t id = bs::kIndex1; id <= bs::kIndex1 + std::min(kMaxIndexLevel, depth); ++id)
            EnsureBuiltInStyle(doc, id);
        if (options.Headings)
            EnsureBuiltInStyle(doc, bs::kIndexHeading);
    }
    EnsureBuiltInStyle(doc, bs::kNormal);

    // 6. The old index goes.
    if (old) {
        // The range is read while the field still exists; afterwards it is the only record of
        // which text to delete and where the new index goes.
        const TTextRange range = MarkRange(doc, *old);
        DeleteMark(doc, *old);
        if (ComparePositions(range.Start, range.End) < 0)
            DeleteText(doc, nullptr, range.Start, range.End, 0);
        at = range.Start;
    }

    // 7. The block.
    TIndexWriter writer(doc, language, inTable);
    TSection* columns = nullptr;
    TSection* own = SectionOfPar(doc, at.Par);
    if (!groups.empty()) {
        // A column layout needs two breaks: the first closes the text before the index, the second
        // closes the index and carries the column count. The text after it stays in the section it
        // had. In a table cell the column count is ignored.
        if (options.Columns > 0 && !inTable) {
            auto before = std::make_unique<TSection>(&doc);
            if (own)
                before->Assign(*own);
            before->SectionFormat.BreakKind = 0;
            auto after = std::make_unique<TSection>(&doc);
            // Copied after the break kind was set, so both new sections have kind 0 and differ
            // only in their columns.
            after->Assign(*before);
            after->SectionFormat.ColumnCount = options.Columns;
            after->SectionFormat.EvenlySpaced = 1;
            writer.Style(bs::kNormal);
            writer.SectionBreak(*doc.AddSection(std::move(before)));
            columns = doc.AddSection(std::move(after));
        }
        if (!options.RunIn && options.TabSeparator)
            ApplyIndexTabs(doc, IndexTabWidth(doc, at, inTable, columns), options.TabLeader, depth);
        std::u16string lastLetter;
        std::u16string previousKey;
        for (size_t g = 0; g < groups.size();) {
            const std::u16string& key = groups[g].Key;
            if (options.Headings) {
                const std::u16string letter = IndexHeadingLetter(key);
                if (letter != lastLetter) {
                    writer.Style(bs::kIndexHeading);
                    writer.MarkedText(letter);
                    writer.ParagraphEnd();
                    lastLetter = letter;
                }
            }
            if (options.RunIn) {
                std::u16string prefix = key;
                if (primary == plFrench)
                    prefix += u' ';
                prefix += u':';
                // Cuts the prefix after the first colon, which leaves the main entry: "Cats:food:"
                // becomes "Cats:". The groups after it that begin with the prefix go into the same
                // paragraph.
                prefix = prefix.substr(0, prefix.find(u':') + 1);
                size_t end = g + 1;
                while (end < groups.size() && (groups[end].Key + u":").rfind(prefix, 0) == 0
                    && (!options.Headings || IndexHeadingLetter(groups[end].Key) == lastLetter))
                    ++end;
                writer.Style(bs::kIndex1);
                for (size_t k = g; k < end; ++k) {
                    const std::vector<std::u16string> parts = KeyParts(groups[k].Key);
                    for (size_t j = 0; j < parts.size(); ++j) {
                        // The main entry is written once, by the first group. "Cats" on page 3 and
                        // "Cats:food" on page 5 give "Cats, 3; food, 5"; with no entry for "Cats"
                        // itself the start is "Cats: food, 5".
                        const bool lastPart = j + 1 == parts.size();
                        if (!lastPart && j == 0 && k != g)
                            continue;
                        if (j > 0)
                            writer.MarkedText(
                                k == g && j == 1 ? (primary == plFrench ? u" : " : u": ") : u"; ");
                        else if (k != g)
                            writer.MarkedText(u"; ");
                        writer.MarkedText(parts[j]);
                        if (lastPart && !groups[k].Pages.empty())
                            writer.MarkedText(u", " + groups[k].Pages);
                    }
                }
                writer.ParagraphEnd();
                previousKey = groups[end - 1].Key;
                g = end;
                continue;
            }
            const std::vector<std::u16string> parts = KeyParts(key);
            size_t shared = 0;
            {
                // Counts the leading levels that the entry before has already shown. After
                // "Cats:food", the key "Cats:toys" shares one level, so only "toys" is written.
                // The colon at the end of the prefix keeps "Cat" from matching "Cats".
                std::u16string prefix;
                for (size_t j = 0; j + 1 < parts.size(); ++j) {
                    prefix += parts[j] + u":";
                    if ((previousKey + u":").rfind(prefix, 0) == 0)
                        shared = j + 1;
                    else
                        break;
                }
            }
            for (size_t j = 0; j < parts.size(); ++j) {
                const int32_t style = bs::kIndex1 + std::min<int32_t>(int32_t(j), kMaxIndexLevel);
                if (j + 1 == parts.size()) {
                    writer.Style(style);
                    writer.MarkedText(parts[j]);
                    if (!groups[g].Pages.empty()) {
                        if (options.TabSeparator)
                            writer.Tab();
                        else
                            writer.MarkedText(u", ");
                        writer.MarkedText(groups[g].Pages);
                    }
                    writer.ParagraphEnd();
                } else if (j >= shared) {
                    writer.Style(style);
                    writer.MarkedText(parts[j]);
                    writer.ParagraphEnd();
                }
            }
            previousKey = key;
            ++g;
        }
    } else {
        writer.Style(bs::kNormal);
        writer.MarkedText(kBoldOn + kRedOn + Utf8ToUtf16(UiText(kNoEntriesText)) + kRedOff + kBoldOff);
        writer.ParagraphEnd();
    }
    // The closing break is a paragraph of its own after the last entry, and everything between the
    // two breaks is laid out in the index's columns.
    if (columns) {
        writer.Style(bs::kNormal);
        writer.SectionBreak(*columns);
    }
    const int32_t parEnds = writer.ParEnds;
    const TTextPos start = at;
    if (columns)
        PlaceSectionsBefore(doc, own, 2);
    // The new sections were moved in front of the old one just before this, so that the list has
    // the same order as the breaks arriving with the block.
    InsertContent(doc, std::move(writer.Block), at, 0, 0, parEnds);
    if (columns) {
        doc.SetFlag(TModeFlag::SectionRangesStale, true);
        doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
        RelayoutFromStart(doc);
    }
    // The field covers the index's paragraphs with their marks.
    TTextRange range;
    // The end is the start of the paragraph after the block: with three paragraph ends from
    // paragraph 10, the field reaches to paragraph 13, offset 0.
    MakeRange(start.Par, start.Offset, start.Par + parEnds, 0, range);
    auto field = NewField(ftIndex);
    // The instruction is kept as it was given, so the options can be parsed from the field again.
    field->Text = instruction;
    InsertMarkOverRange(doc, std::move(field), range);
}

void RegisterIndexCommands()
{
    // Without an instruction a plain INDEX is generated. The null list makes GenerateIndex collect
    // the document's own entries.
    RegisterCommandWorker<dcGenerateIndex>([](TDoc& doc, const TGenerateIndexArgs& args) {
        GenerateIndex(doc, args.Instruction ? *args.Instruction : std::u16string(u"INDEX"), nullptr);
        return true;
    });
}

} // namespace vel
