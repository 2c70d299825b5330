// The style sheet after loading: Normal first, styles holding only what differs from their base,
// list and outline settings that paragraphs take from their styles.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/afterload/AfterLoadText.h"

#include <algorithm>

namespace vel {

namespace {

// Every field a style carries, its owner aside.
void CopyStyle(TStyle& target, const TStyle& source)
{
    // The target keeps its own list as owner, whatever Assign does to that field, because styles
    // are also copied through a temporary one.
    TStyleList* owner = target.Owner;
    target.Assign(source);
    target.Owner = owner;
    target.SourceNumber = source.SourceNumber;
    target.NewIndex = source.NewIndex;
    target.Changed = source.Changed;
    target.SourceKey = source.SourceKey;
    target.SourceBasedOnKey = source.SourceBasedOnKey;
    target.SourceNextKey = source.SourceNextKey;
    target.SourceMasterPage = source.SourceMasterPage;
    target.AltSourceNumber = source.AltSourceNumber;
    target.WriterAdded = source.WriterAdded;
    target.OwnCharFormat = source.OwnCharFormat;
    target.OwnParFormat = source.OwnParFormat;
    target.CopiedFromIndex = source.CopiedFromIndex;
}

// With Normal at 3, index 3 becomes 0, indexes 0 to 2 become 1 to 3, and 4 and above stay.
// Negative indexes also pass through unchanged.
int32_t MapAfterNormalMove(int32_t index, int32_t oldNormal)
{
    if (index == oldNormal)
        return 0;
    if (index >= 0 && index < oldNormal)
        return index + 1;
    return index;
}

// Moves the contents of the styles, not the objects: with Normal at 2, the order A, B, N, C
// becomes N, A, B, C. Every style and paragraph index handled below must then be mapped exactly
// once, or it would name a neighbouring style.
void MoveNormalFirst(TDoc& doc, TStyleList& styles, int32_t normal)
{
    auto saved = styles.NewStyle();
    CopyStyle(*saved, styles[normal]);
    // Runs downwards so that each slot is read before it is overwritten. The first step overwrites
    // Normal's slot, hence the saved copy.
    for (int32_t i = normal; i > 0; --i)
        CopyStyle(styles[i], styles[i - 1]);
    CopyStyle(styles[0], *saved);
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        if (!style.ParFormat.IsUnset(ppStyle))
            style.ParFormat.Set(ppStyle, MapAfterNormalMove(style.ParFormat.Get(ppStyle), normal));
        style.BasedOn = MapAfterNormalMove(style.BasedOn, normal);
        style.NextStyle = MapAfterNormalMove(style.NextStyle, normal);
    }
    for (auto& par : doc.Pars) {
        if (!par->Format.IsUnset(ppStyle))
            par->Format.Set(ppStyle, MapAfterNormalMove(par->Format.Get(ppStyle), normal));
    }
}

// Styles of a style sheet whose styles hold complete formats keep only what differs from their base.
void ReduceToDifferences(TStyleList& styles)
{
    // The effective formats of all styles are gathered before any style is reduced, so each
    // comparison uses the complete format of the base, even when the base stands earlier in the
    // list and has already been stripped.
    std::vector<TCharFormat> chars(size_t(styles.Count()));
    std::vector<TParFormat> pars(size_t(styles.Count()));
    for (int32_t i = 0; i < styles.Count(); ++i)
        styles[i].GetEffectiveFormat(&chars[size_t(i)], &pars[size_t(i)]);
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        const int32_t base = style.BasedOn;
        // A style without a valid base, or based on itself, is compared with the default formats.
        TCharFormat baseChar
            = styles.IsValidIndex(base) && base != i ? chars[size_t(base)] : DefaultCharFormat();
        TParFormat basePar = styles.IsValidIndex(base) && base != i ? pars[size_t(base)] : DefaultParFormat();
        // With these unset in the base, a style keeps its own style index, list and level even
        // where the base has the same ones. CompactStyleList reads the list straight from the
        // style, without looking at its base.
        basePar.Set(ppStyle, kUnset32);
        basePar.Set(ppList, kUnset32);
        basePar.Set(ppListLevel, kUnset32);
        RemoveEqualCharProps(style.CharFormat, baseChar);
        RemoveEqualParProps(style.ParFormat, basePar);
    }
}

// The first matching alias wins; an unknown number gives null, which the caller turns into no
// list.
TAutoList* ListOfAlias(const TAfterLoadContext& ctx, int32_t number)
{
    for (const auto& [alias, list] : ctx.ListAliases)
        if (alias == number)
            return list;
    return nullptr;
}

// Drops the attribute codes that stand before the row object of a row-end paragraph.
void StripRowEndFormatting(TPar& par)
{
    // The kept items go to a separate buffer because the reader is still walking the old content.
    // Codes that are not attribute codes survive even before the row object, and everything from
    // the row object on is copied as it is.
    TMemory kept;
    TContentReader reader(par.Content);
    TContentItem item;
    bool beforeRow = true;
    while (reader.Next(item)) {
        if (item.IsCode && item.Entry.Code == pcRowEnd)
            beforeRow = false;
        if (beforeRow && item.IsCode && IsAttributeCode(item.Entry.Code))
            continue;
        kept.Append(par.Content.Data() + item.Offset, item.Size());
    }
    par.Content = std::move(kept);
    par.ContentChanged();
}

} // namespace

// The order matters: Normal is moved and styles are reduced first, then the lists and outline
// levels of the styles are settled, and only then do paragraphs copy them.
void CompactStyleList(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    if (!doc.Styles)
        return;
    TStyleList& styles = *doc.Styles;
    styles.EnsureBuiltInStyles();
    const int32_t normal = styles.FindByKind(0);
    if (normal > 0)
        MoveNormalFirst(doc, styles, normal);
    if (!ctx.StyleFormatsComplete)
        ReduceToDifferences(styles);

    const bool listsAreAliases = (ctx.Format == dfRtf || ctx.Format == dfProtected) && ctx.ListsRead;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        if (!ctx.KeepStyleLanguages)
            style.CharFormat[csLanguage] = kUnset32;
        // Outline levels count from 0, so BuiltInId 1 gives level 0. Setting it after the
        // reduction keeps it on the style itself, where the paragraph loop reads it.
        if (style.IsHeading())
            style.ParFormat.Set(ppOutlineLevel, style.BuiltInId - 1);
        if (style.ParFormat.IsUnset(ppList))
            style.ParFormat.SetList(kNilHandle);
        else if (listsAreAliases && style.ParFormat.List() != kNilHandle) {
            // Up to here ppList holds the file's list number, not a handle, so it must be
            // translated before any paragraph takes it over.
            const TAutoList* list = ListOfAlias(ctx, style.ParFormat.Get(ppList));
            style.ParFormat.SetList(list ? list->Handle() : kNilHandle);
        }
        if (style.ParFormat.List() != kNilHandle) {
            // Levels run from 0 to 8; a value outside, such as 9 or an unset one, falls back to 0.
            const int32_t level = style.ParFormat.Get(ppListLevel);
            style.ParFormat.Set(ppListLevel, level >= 0 && level <= 8 ? level : 0);
        } else {
            style.ParFormat.Set(ppListLevel, kUnset32);
        }
    }

    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        TPar& par = *doc.Pars[size_t(i)];
        // Set before the row-end test, since that branch skips the rest of the loop.
        par.Index = i;
        // A paragraph holding nothing but the row-end character gets the table format whole and
        // takes no list or outline level from a style.
        if (par.CharCount == 1 && par.GetLastChar() == scRowEnd) {
            par.Format = TableParFormat();
            StripRowEndFormatting(par);
            continue;
        }
        const TStyle* style = styles.At(par.Format.Get(ppStyle));
        if (!style)
            continue;
        // The style's list and level replace those of the paragraph unless the context says that
        // paragraph lists are already complete. The outline level of a heading is copied in either
        // case.
        if (style->ParFormat.List() != kNilHandle && !ctx.ParListsComplete) {
            par.Format.SetList(style->ParFormat.List());
            par.Format.Set(ppListLevel, style->ParFormat.Get(ppListLevel));
        }
        if (style->IsHeading())
            par.Format.Set(ppOutlineLevel, style->ParFormat.Get(ppOutlineLevel));
    }
}

} // namespace vel
