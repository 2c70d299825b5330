/*
 * Numbers the listed paragraphs of a document in one forward pass and fills their label
 * paragraphs. A run first sets the item count of the document's lists to zero; each paragraph then
 * looks back through the items already entered in its list to find its number, gets its label, and
 * is entered itself, so paragraphs must come in document order. Only a label whose content differs
 * is refilled, which also resets the paragraph's layout and raises a shared flag. Level samples
 * use the same number formatting, and assigning edited list definitions leaves the lists stale
 * until the next run.
 */
#include "editing/lists/ListNumbering.h"

#include "document/doc/Doc.h"
#include "document/interfaces/EditingServices.h"
#include "document/layout/lines/ParLayout.h"
#include "document/pictures/Shape.h"
#include "editing/lists/ListLabel.h"
#include "editing/undo/PostEdit.h"
#include "platform/TextConv.h"
#include "services/Engine.h"
#include "services/languages/LanguageIds.h"
#include "services/numbers/NumberText.h"
#include "services/numbers/NumberWords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace vel {

namespace {

// Template characters 0 to 8 stand for the number of the level with that index; higher ones are
// literal text.
constexpr char16_t kLastPlaceholder = 8;
// The label text of a picture bullet, one placeholder character that the picture replaces.
constexpr char16_t kPicturePlaceholder = 10;

bool gListsChanged = false;

std::u16string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return Utf8ToUtf16(text);
}

std::u16string FormatNumber(int32_t number, int32_t format, int32_t language)
{
    // Widened before abs, because the magnitude of the smallest int32_t does not fit in 32 bits.
    // The decimal, roman and letter formats get the signed number instead.
    const int64_t magnitude = std::abs(int64_t(number));
    switch (format) {
    case nfDecimal:
        return Utf8ToUtf16(std::to_string(number));
    case nfUpperRoman:
        return Utf8ToUtf16(NumberToRoman(number));
    case nfLowerRoman:
        return LowerAscii(NumberToRoman(number));
    case nfUpperLetter:
        return Utf8ToUtf16(NumberToLetters(number));
    case nfLowerLetter:
        return LowerAscii(NumberToLetters(number));
    case nfOrdinal:
        return Utf8ToUtf16(NumberToOrdinal(magnitude, PrimaryLanguage(language)));
    case nfCardinalText:
        return Utf8ToUtf16(NumberToCardinalText(magnitude, PrimaryLanguage(language)));
    case nfOrdinalText:
        return Utf8ToUtf16(NumberToOrdinalText(magnitude, PrimaryLanguage(language)));
    case nfDecimalZero: {
        char buffer[16];
        // Pads to two digits: 7 gives 07, while 12 and 123 stay as they are.
        std::snprintf(buffer, sizeof buffer, "%.2d", number);
        return Utf8ToUtf16(buffer);
    }
    default:
        // Any other format gives no text, so its placeholder vanishes from the label.
        return {};
    }
}

// One renumbering run over a document.
class TRenumbering {
public:
    explicit TRenumbering(TDoc& doc)
        : doc_(doc)
    {
        for (const auto& list : doc.Lists)
            if (list) {
                // Only the count is reset: pointers of an earlier run stay in Numbering, but Enter
                // overwrites each slot before the count makes it readable again.
                list->NumberingCount = 0;
                own_.insert(list.get());
            }
    }

    void Number(int32_t index)
    {
        TPar& par = *doc_.Pars[size_t(index)];
        TAutoList* list = ListOf(par);
        // Such a paragraph is not entered in its list either, so it uses up no number and the next
        // item counts on from the one before it.
        if (!list || par.CharCount <= 0 || (par.Format.Get(ppInTable) == 1 && doc_.IsInMergedCell(index))) {
            ShowNoLabel(par, index);
            return;
        }
        const int32_t stored = par.Format.Get(ppListLevel);
        const int level
            = list->IsSingleLevel() ? 0 : std::clamp(stored == kUnset32 ? 0 : stored, 0, kListLevelCount - 1);
        par.ListLevelUsed = uint8_t(level);
        const TListLevel& shown = list->Levels[size_t(level)];
        // Stands for templates without a placeholder for their own level: OwnNumberText does not
        // run for them, yet later items of the list still read this value.
        par.MutableExtras().ListStartValue = shown.UsableStartAt();

        std::u16string text;
        // Example with decimal levels starting at 1: the template 0, full stop, 1 on level 1 shows
        // 2.1 for the first sub-item after the second item of level 0.
        for (const char16_t c : shown.NumberText) {
            if (c > kLastPlaceholder)
                text += c;
            else if (c == level)
                text += OwnNumberText(*list, par, index);
            else
                text += OtherLevelText(*list, shown, c, index);
        }
        const bool picture = shown.PictureBullet != kNilHandle && ShapeOfHandle(shown.PictureBullet);
        if (picture)
            text = std::u16string(1, kPicturePlaceholder);

        if (!par.HasListLabel())
            par.SetLabelPar(std::make_unique<TAutoListPar>(par));
        auto& label = static_cast<TAutoListPar&>(*par.LabelPar());
        TLabelContent content = BuildLabelContent(par, shown, text, picture);
        // An unchanged label keeps its lines and its paragraph is not laid out again, so a run
        // that alters nothing causes no layout work.
        if (!LabelIsCurrent(label, par, content, shown.Alignment)) {
            FillLabel(label, par, std::move(content), shown, !text.empty());
            LabelChanged(par, index);
        }
        Enter(*list, par);
    }

private:
    TAutoList* ListOf(const TPar& par) const
    {
        const TListHandle handle = par.Format.List();
        if (handle == kNilHandle)
            return nullptr;
        // Only the document's own lists are numbered: a handle of another document's list (or a stale
        // one) shows no label rather than disturbing that list's working state.
        TAutoList* list = ListOfHandle(handle);
        return list && own_.count(list) ? list : nullptr;
    }

    void ShowNoLabel(TPar& par, int32_t index)
    {
        if (!par.HasListLabel())
            return;
        auto& label = static_cast<TAutoListPar&>(*par.LabelPar());
        // A label that is already empty is no change; without this test every run would reset the
        // paragraph's layout.
        if (label.CharCount == 0 && label.Content.Empty())
            return;
        EmptyLabel(label);
        LabelChanged(par, index);
    }

    void LabelChanged(TPar& par, int32_t index)
    {
        MarkRelayoutFrom(doc_, index);
        ResetLayout(par, false, 0);
        gListsChanged = true;
    }

    // The paragraph's own number: one more than the last item of its level, unless a shallower item
    // came in between (a restart); items of deeper levels alone count as items of an implied parent.
    std::u16string OwnNumberText(const TAutoList& list, TPar& par, int32_t index) const
    {
        const TListLevel& shown = list.Levels[par.ListLevelUsed];
        const int used = par.ListLevelUsed;
        bool sameMet = false, deeperMet = false;
        int32_t value = shown.UsableStartAt();
        // Example with start 1: after items of levels 0, 1, 1 the next item of level 1 finds 2 and
        // gets 3. After another item of level 0 the scan stops there and level 1 begins again at
        // 1, unless NoRestart lets the scan pass over shallower items.
        for (int32_t k = list.NumberingCount - 1; k >= 0; --k) {
            const TPar& item = *list.Numbering[size_t(k)];
            if (item.ListLevelUsed == used) {
                value = item.Extras().ListStartValue + 1;
                sameMet = true;
                break;
            }
            if (item.ListLevelUsed > used)
                deeperMet = true;
            else if (!shown.NoRestart)
                break;
        }
        // Example: an item of level 0 that follows only items of level 1 gets 2 when the level
        // starts at 1.
        if (!sameMet && deeperMet)
            ++value;
        par.MutableExtras().ListStartValue = value;
        int32_t format = shown.NumberFormat;
        if (shown.Legal && format != nfDecimalZero)
            format = nfDecimal;
        return FormatListNumber(doc_, index, par.Extras().ListStartValue, format);
    }

    // The current number of another level h: that of the last item of level h, unless a shallower
    // item came after it.
    std::u16string OtherLevelText(const TAutoList& list, const TListLevel& shown, int h, int32_t index) const
    {
        const TListLevel& other = list.Levels[size_t(h)];
        int32_t value = other.UsableStartAt();
        // Nothing is added here, because the number shown belongs to an item already entered.
        // Whether a shallower item ends the scan is decided by level h, not by the level whose
        // template is being filled.
        for (int32_t k = list.NumberingCount - 1; k >= 0; --k) {
            const TPar& item = *list.Numbering[size_t(k)];
            if (item.ListLevelUsed < h && !other.NoRestart)
                break;
            if (item.ListLevelUsed == h) {
                value = item.Extras().ListStartValue;
                break;
            }
        }
        int32_t format = other.NumberFormat;
        // Unlike in OwnNumberText, a bullet format is kept here and not turned into decimal.
        if (shown.Legal && format != nfDecimalZero && !IsBulletFormat(format))
            format = nfDecimal;
        return FormatListNumber(doc_, index, value, format);
    }

    static void Enter(TAutoList& list, TPar& par)
    {
        const size_t at = size_t(list.NumberingCount);
        // Slots left from earlier runs are reused before the vector grows. The list only points to
        // the paragraphs and does not own them.
        if (at < list.Numbering.size())
            list.Numbering[at] = &par;
        else
            list.Numbering.push_back(&par);
        ++list.NumberingCount;
    }

    TDoc& doc_;
    std::unordered_set<const TAutoList*> own_;
};

void ResetListNumbering()
{
    gListsChanged = false;
}

class TListNumberingService final : public IListNumbering {
public:
    // The qualified name reaches the free function; unqualified, the method would call itself.
    void RenumberLists(TDoc& doc) override { vel::RenumberLists(doc); }
};

} // namespace

bool& ListsChanged()
{
    return gListsChanged;
}

IListNumbering& ListNumberingService()
{
    static TListNumberingService service;
    return service;
}

void RenumberLists(TDoc& doc)
{
    if (!doc.Lists.empty()) {
        TRenumbering run(doc);
        for (int32_t i = 0; i < doc.ParCount(); ++i)
            run.Number(i);
        if (!doc.Flag(TModeFlag::PostEditUpdate))
            KeepSelectionAfterEdit(doc);
    }
    doc.SetFlag(TModeFlag::ListsStale, false);
}

std::u16string FormatListNumber(const TDoc& doc, int32_t par, int32_t number, int32_t format)
{
    int32_t language = DefaultLanguageId();
    // Only these three formats depend on the language, so for the others the paragraph is not
    // looked up.
    if (format == nfOrdinal || format == nfCardinalText || format == nfOrdinalText) {
        if (const TPar* p = doc.ParAt(par); p && p->CharCount > 0)
            language = p->CharFormatAt(p->CharCount - 1)[csLanguage];
    }
    return FormatNumber(number, format, language);
}

std::u16string GetListLevelSample(
    const TDoc& doc, const TAutoList& list, int level, std::vector<TListSamplePart>* parts)
{
    level = std::clamp(level, 0, kListLevelCount - 1);
    const TListLevel& shown = list.LevelFor(level);
    const int32_t par
        = doc.Selection && doc.Selection->Count() > 0 ? doc.Selection->GetRange(0).Start.Par : doc.Caret.Par;
    std::u16string text = shown.NumberText;
    // Going from the end keeps the indexes of the placeholders still to come valid when a number
    // longer than one character is put in.
    for (size_t i = text.size(); i-- > 0;) {
        const char16_t h = text[i];
        if (h > kLastPlaceholder)
            continue;
        int32_t value, format;
        // A single-level list shows consecutive items instead of levels: with start 1, level 2
        // gives 3.
        if (list.IsSingleLevel()) {
            value = list.Levels[0].UsableStartAt() + level;
            format = list.Levels[0].NumberFormat;
        } else {
            value = list.Levels[h].UsableStartAt();
            format = list.Levels[h].NumberFormat;
        }
        if (IsBulletFormat(format) || (shown.Legal && format != nfDecimalZero))
            format = nfDecimal;
        const std::u16string number = FormatListNumber(doc, par, value, format);
        if (parts)
            parts->push_back({ number, int(h) });
        text.replace(i, 1, number);
    }
    return text;
}

std::vector<std::unique_ptr<TAutoList>> CopyAutoLists(const TDoc& doc)
{
    std::vector<std::unique_ptr<TAutoList>> copies;
    copies.reserve(doc.Lists.size());
    for (const auto& list : doc.Lists)
        copies.push_back(list ? CloneAutoList(*list) : NewAutoList());
    return copies;
}

void AssignAutoLists(TDoc& doc, std::vector<std::unique_ptr<TAutoList>> copies)
{
    const size_t count = std::min(copies.size(), doc.Lists.size());
    for (size_t i = 0; i < count; ++i)
        if (doc.Lists[i] && copies[i])
            doc.Lists[i]->Assign(*copies[i]);
    doc.SetFlag(TModeFlag::ListsStale, true);
}

VEL_ENGINE_UNIT(static_cast<TEngineUnitOrder>(int(TEngineUnitOrder::DocumentEngine) + 50), "list numbering",
    ResetListNumbering, ResetListNumbering);

} // namespace vel
