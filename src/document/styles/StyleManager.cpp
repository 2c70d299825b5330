/*
 * Builds name tables for the built-in styles and a default sheet, and uses the tables to recognise
 * built-in styles in other sheets. The single manager is created and destroyed by engine set-up
 * and teardown. Its constructor fills the tables first, because building the default sheet ends
 * with a recognition pass over that sheet.
 */
#include "document/styles/StyleManager.h"

#include "document/model/ModelFontServices.h"
#include "document/styles/BuiltInStyleNames.h"
#include "services/Engine.h"

#include <memory>

namespace vel {

namespace {

std::unique_ptr<TStyleManager> gManager;

void SetUpStyleManager()
{
    gManager = std::make_unique<TStyleManager>();
}
void TearDownStyleManager()
{
    gManager.reset();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::StyleManager, "style manager", SetUpStyleManager, TearDownStyleManager);

// Needs a live manager, since the pointer is not tested here; code that may run before set-up or
// after teardown asks HasStyleManager first.
TStyleManager& StyleManager()
{
    return *gManager;
}

bool HasStyleManager()
{
    return gManager != nullptr;
}

TStyleManager::TStyleManager()
{
    // The name lists are built once: the localised names come from the interface texts, which a
    // language pack has replaced by the time the managers are created.
    for (int32_t id = 0; id < kBuiltInStyleCount; ++id) {
        // If two ids share a folded name, emplace keeps the first, so the lower id wins.
        localized_.emplace(FoldCase(LocalizedStyleName(id)), id);
        canonical_.emplace(FoldCase(CanonicalStyleName(id)), id);
        if (!FrenchStyleName(id).empty())
            french_.emplace(FoldCase(FrenchStyleName(id)), id);
    }
    BuildDefaultSheet();
}

int32_t TStyleManager::FindBuiltInId(std::u16string_view name) const
{
    const std::u16string folded = FoldCase(name);
    // The order of the tables decides when a name stands for different styles: localised, then
    // canonical, then French.
    for (const auto* table : { &localized_, &canonical_, &french_ }) {
        const auto it = table->find(folded);
        if (it != table->end())
            return it->second;
    }
    return -1;
}

void TStyleManager::RecognizeBuiltInStyles(TStyleList& list) const
{
    if (SuspendRecognition)
        return;
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        TStyle& style = list[i];
        const int32_t id = FindBuiltInId(style.Name);
        if (id < 0) {
            // Also clears an id left from earlier, for example after the style was renamed.
            style.BuiltInId = -1;
            style.DisplayName = style.Name;
            continue;
        }
        style.BuiltInId = id;
        style.Name = CanonicalStyleName(id);
        style.DisplayName = LocalizedStyleName(id);
        if (id >= bs::kHeading1 && id <= bs::kHeading9)
            style.ParFormat.Set(ppOutlineLevel, id - 1);
    }
}

void TStyleManager::BuildDefaultSheet()
{
    TStyleList& sheet = DefaultSheet;
    // A style added here follows itself, because NewStyle sets that up; the headings below change
    // it to the normal style.
    auto add = [&](int32_t builtInId, int32_t basedOn) -> TStyle& {
        TStyle& s = sheet.AddStyle();
        s.Name = CanonicalStyleName(builtInId);
        s.DisplayName = s.Name;
        s.BasedOn = basedOn;
        return s;
    };

    // Must be added first: the other styles name their parent as index 0.
    TStyle& normal = add(bs::kNormal, -1);
    normal.CharFormat[csFont] = int32_t(ModelFontServices().DefaultFont());
    normal.CharFormat[csSize] = 20;

    for (int n = 1; n <= 9; ++n) {
        // Heading numbers run from 1 but levels from 0, so heading 3 gets outline and list level
        // 2.
        TStyle& h = add(bs::kHeading1 + n - 1, 0);
        h.NextStyle = 0;
        h.ParFormat.Set(ppOutlineLevel, n - 1);
        h.ParFormat.Set(ppListLevel, n - 1);
    }
    add(bs::kHeader, 0);
    add(bs::kFooter, 0);

    TStyle& tocTitle = add(bs::kTocTitle, -1);
    tocTitle.CharFormat[csSize] = 24;
    tocTitle.CharFormat[csBold] = 1;
    tocTitle.ParFormat.Set(ppAlignment, 1);
    tocTitle.ParFormat.Set(ppKeepWithNext, 1);
    tocTitle.ParFormat.Set(ppSpaceBefore, 120);

    // Each level is indented 240 further: level 1 gets 0, level 3 gets 480.
    for (int n = 1; n <= 9; ++n)
        add(bs::kToc1 + n - 1, -1).ParFormat.Set(ppLeftIndent, (n - 1) * 240);

    for (int n = 1; n <= 9; ++n) {
        TStyle& ix = add(bs::kIndex1 + n - 1, 0);
        ix.ParFormat.Set(ppFirstIndent, -240);
        // The negative first indent pulls the first line back by 240. Index level 1 has a left
        // indent of 480, so its first line starts at 240.
        ix.ParFormat.Set(ppLeftIndent, (n + 1) * 240);
        ix.ParFormat.Set(ppWidowControl, 1);
    }

    TStyle& indexHeading = add(bs::kIndexHeading, 0);
    indexHeading.CharFormat[csBold] = 1;
    indexHeading.ParFormat.Set(ppAlignment, 1);
    indexHeading.ParFormat.Set(ppKeepWithNext, 1);
    indexHeading.ParFormat.Set(ppSpaceBefore, 144);
    indexHeading.ParFormat.Set(ppSpaceAfter, 72);

    add(bs::kFootnoteText, 0).CharFormat[csSize] = 20;
    add(bs::kEndnoteText, 0).CharFormat[csSize] = 20;

    RecognizeBuiltInStyles(sheet);
}

} // namespace vel
