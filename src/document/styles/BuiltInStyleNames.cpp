/*
 * Maps built-in style ids to names and names back to ids. Two fixed tables, canonical English and
 * French, are indexed by id and built on first use; localised names come from the interface texts
 * instead. For look-ups by name, a table is turned into a map keyed by case-folded names, and the
 * searched name is folded the same way before the search. A French name thus leads to an id and
 * from there to the canonical name. FoldCase and the two comparison functions also serve callers
 * outside.
 */
#include "document/styles/BuiltInStyleNames.h"

#include "document/descriptions/ModelTexts.h"
#include "platform/TextConv.h"

#include <array>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unordered_map>

namespace vel {

namespace {

using TNameTable = std::array<std::u16string, kBuiltInStyleCount>;

// Fills ids first..first+count-1 with "<stem> 1" ... ; a numbered run of one stem.
void FillNumbered(TNameTable& t, int first, int count, const char16_t* stem, int firstNumber)
{
    // With first 48, count 4, stem "List" and firstNumber 2, ids 48 to 51 become "List 2" to "List
    // 5". Nothing checks the range, so first + count must not exceed kBuiltInStyleCount.
    for (int i = 0; i < count; ++i)
        t[first + i] = std::u16string(stem) + u" " + Utf8ToUtf16(std::to_string(firstNumber + i));
}

TNameTable BuildCanonical()
{
    // All entries start empty. The single names and the numbered runs together fill every id from
    // 0 to 91, so a new id needs an entry here as well as a larger kBuiltInStyleCount.
    TNameTable t;
    t[0] = u"Normal";
    FillNumbered(t, 1, 9, u"Heading", 1);
    FillNumbered(t, 10, 9, u"Index", 1);
    FillNumbered(t, 19, 9, u"TOC", 1);
    const std::pair<int, const char16_t*> named[] = {
        { 28, u"Normal Indent" },
        { 29, u"Footnote Text" },
        { 30, u"Annotation Text" },
        { 31, u"Header" },
        { 32, u"Footer" },
        { 33, u"Index Heading" },
        { 34, u"Caption" },
        { 35, u"Table of Figures" },
        { 36, u"Envelope Address" },
        { 37, u"Envelope Return" },
        { 38, u"Footnote Reference" },
        { 39, u"Annotation Reference" },
        { 40, u"Line Number" },
        { 41, u"Page Number" },
        { 42, u"Endnote Reference" },
        { 43, u"Endnote Text" },
        { 44, u"Table of Authorities" },
        { 45, u"Macro Text" },
        { 46, u"TOA Heading" },
        { 47, u"List" },
        { 52, u"List Bullet" },
        { 57, u"List Number" },
        { 62, u"Title" },
        { 63, u"Closing" },
        { 64, u"Signature" },
        { 65, u"Default Paragraph Font" },
        { 66, u"Body Text" },
        { 67, u"Body Text Indent" },
        { 68, u"List Continue" },
        { 73, u"Message Header" },
        { 74, u"Subtitle" },
        { 75, u"Salutation" },
        { 76, u"Date" },
        { 77, u"Body Text First Indent" },
        { 78, u"Body Text First Indent 2" },
        { 79, u"Note Heading" },
        { 80, u"Body Text 2" },
        { 81, u"Body Text 3" },
        { 82, u"Body Text Indent 2" },
        { 83, u"Body Text Indent 3" },
        { 84, u"Block Text" },
        { 85, u"Hyperlink" },
        { 86, u"Followed Hyperlink" },
        { 87, u"Strong" },
        { 88, u"Emphasis" },
        { 89, u"Document Map" },
        { 90, u"Plain Text" },
        { 91, u"TOC Title" },
    };
    for (const auto& [id, name] : named)
        t[id] = name;
    // The unnumbered "List" is id 47 in the array above, so its run continues at id 48 with number
    // 2. The other three stems follow the same pattern.
    FillNumbered(t, 48, 4, u"List", 2);
    FillNumbered(t, 53, 4, u"List Bullet", 2);
    FillNumbered(t, 58, 4, u"List Number", 2);
    FillNumbered(t, 69, 4, u"List Continue", 2);
    return t;
}

TNameTable BuildFrench()
{
    // Ids without a French name here keep the empty string: 0, 10 to 18, 64, 75 and 76. BuildIndex
    // skips them and FrenchStyleName returns them as empty.
    TNameTable t;
    FillNumbered(t, 1, 9, u"Titre", 1);
    FillNumbered(t, 19, 9, u"TM", 1);
    const std::pair<int, const char16_t*> named[] = {
        { 28, u"Retrait normal" },
        { 29, u"Note de bas de page" },
        { 30, u"Annotation" },
        { 31, u"En-tête" },
        { 32, u"Pied de page" },
        { 33, u"Titre d'index" },
        { 34, u"Légende" },
        { 35, u"Table des illustrations" },
        { 36, u"Adresse destinataire" },
        { 37, u"Adresse expéditeur" },
        { 38, u"Appel de note de bas de page" },
        { 39, u"Appel d'annotation" },
        { 40, u"Numéro de ligne" },
        { 41, u"Numéro de page" },
        { 42, u"Appel de note de fin" },
        { 43, u"Note de fin" },
        { 44, u"Table de références juridiques" },
        { 45, u"Texte de macro" },
        { 46, u"Titre de table de références" },
        { 47, u"Liste" },
        { 52, u"Liste à puces" },
        { 57, u"Liste à numéros" },
        { 62, u"Titre" },
        { 63, u"Salutations" },
        { 65, u"Police par défaut" },
        { 66, u"Corps de texte" },
        { 67, u"Retrait corps de texte" },
        { 68, u"Liste continue" },
        { 73, u"En-tête de message" },
        { 74, u"Sous-titre" },
        { 77, u"Retrait corps et 1re ligne" },
        { 78, u"Retrait corps et 1re ligne 2" },
        { 79, u"Titre de note" },
        { 80, u"Corps de texte 2" },
        { 81, u"Corps de texte 3" },
        { 82, u"Retrait corps de texte 2" },
        { 83, u"Retrait corps de texte 3" },
        { 84, u"Normal centré" },
        { 85, u"Lien hypertexte" },
        { 86, u"Lien hypertexte suivi" },
        { 87, u"Gras" },
        { 88, u"Italique" },
        { 89, u"Plan de document" },
        { 90, u"Texte brut" },
        { 91, u"Titre TM" },
    };
    for (const auto& [id, name] : named)
        t[id] = name;
    FillNumbered(t, 48, 4, u"Liste", 2);
    FillNumbered(t, 53, 4, u"Liste à puces", 2);
    FillNumbered(t, 58, 4, u"Liste à numéros", 2);
    FillNumbered(t, 69, 4, u"Liste continue", 2);
    return t;
}

const TNameTable& Canonical()
{
    // Built at the first call and kept until the program ends, which lets CanonicalStyleName hand
    // out references into it.
    static const TNameTable table = BuildCanonical();
    return table;
}

const TNameTable& French()
{
    static const TNameTable table = BuildFrench();
    return table;
}

// Folded name -> id, for one of the fixed tables. French "Titre" is both "Title" (62) and the stem of
// "Titre 1"; the exact name only ever means 62, so no collision arises.
std::unordered_map<std::u16string, int> BuildIndex(const TNameTable& table)
{
    std::unordered_map<std::u16string, int> index;
    // Empty entries are left out so that an empty search text finds nothing. If two ids had the
    // same folded name, emplace would keep the lower one.
    for (int id = 0; id < kBuiltInStyleCount; ++id)
        if (!table[id].empty())
            index.emplace(FoldCase(table[id]), id);
    return index;
}

const std::u16string& Empty()
{
    // Functions returning a reference need a string that outlives the call, even for an id out of
    // range.
    static const std::u16string empty;
    return empty;
}

} // namespace

std::u16string FoldCase(std::u16string_view text)
{
    if (text.empty())
        return {};
    // Full folding can lengthen a text: "ß" becomes "ss", and some single characters become three
    // units. Three units per input unit therefore always suffice, and one pass is enough without
    // asking ICU for the length first.
    std::u16string out(text.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // U_FOLD_CASE_DEFAULT folds "I" to "i" without the Turkic rules. EqualsFolded relies on this
    // when it lowers ASCII letters by itself.
    const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    // A text ICU can't fold is returned unchanged, so it then matches only by its exact spelling.
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(size_t(n));
    return out;
}

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // Identical texts are settled without folding. Different lengths prove nothing, because "ß"
    // and "SS" fold to the same text.
    if (a.size() == b.size() && a == b)
        return true;
    return FoldCase(a) == FoldCase(b);
}

bool EqualsFolded(std::u16string_view text, std::u16string_view folded)
{
    // Folding keeps an ASCII prefix in place, so it is compared directly; only a text with other
    // characters is folded in full.
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0x80)
            break;
        // Each ASCII character folds to exactly one unit, so a text that outlasts the folded one
        // can't match.
        if (i >= folded.size())
            return false;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != folded[i])
            return false;
    }
    // The text was ASCII throughout and matched so far. The lengths still decide: "List" against
    // "list 2" agrees on four characters but isn't equal.
    if (i == text.size())
        return folded.size() == text.size();
    // Reached at the first non-ASCII character, for example at index 1 of "Légende". From there
    // positions may shift, so the whole text is folded and compared.
    return FoldCase(text) == folded;
}

const std::u16string& CanonicalStyleName(int builtInId)
{
    if (builtInId < 0 || builtInId >= kBuiltInStyleCount)
        return Empty();
    return Canonical()[size_t(builtInId)];
}

std::u16string LocalizedStyleName(int builtInId)
{
    if (builtInId < 0 || builtInId >= kBuiltInStyleCount)
        return {};
    // The interface texts of the style names are numbered consecutively in id order, so the id is
    // simply added to the first number.
    return Utf8ToUtf16(ModelText(txt::kStyleNameFirst + builtInId));
}

const std::u16string& FrenchStyleName(int builtInId)
{
    if (builtInId < 0 || builtInId >= kBuiltInStyleCount)
        return Empty();
    return French()[size_t(builtInId)];
}

std::u16string GetBuiltInStyleName(std::u16string_view name)
{
    // "TITRE 1" folds to "titre 1", gives id 1 and returns "Heading 1"; "Titre" gives 62 and
    // returns "Title". "Normal" returns an empty string, since id 0 has no French entry.
    static const auto index = BuildIndex(French());
    const auto it = index.find(FoldCase(name));
    return it == index.end() ? std::u16string() : CanonicalStyleName(it->second);
}

int FindCanonicalStyleId(std::u16string_view name)
{
    // The map is built once, at the first call. "toc 3" gives 21, as the TOC run starts at 19.
    static const auto index = BuildIndex(Canonical());
    const auto it = index.find(FoldCase(name));
    return it == index.end() ? -1 : it->second;
}

} // namespace vel
