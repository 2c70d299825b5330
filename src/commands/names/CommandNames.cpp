// Command names, hot-key texts and composed hints.
#include "commands/CommandTexts.h"
#include "commands/enabling/Enabling.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "commands/manager/CommandRows.h"
#include "commands/names/CommandGroups.h"
#include "document/doc/Doc.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/texts/ResourceTables.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <clocale>

namespace vel {

namespace {

// The mixed-selection note of a paragraph command: its index after ctHintMixedAlign, the brush
// attribute, and whether the attribute differs across the selection; -1 for commands without one.
struct TAttributeNote {
    int note = -1;
    uint32_t brush = 0;
    bool mixed = false;
};

// The range tests rely on the ids of each family being consecutive and in the expected order. An
// unset property in the selection's format is what counts as mixed.
TAttributeNote ParagraphNote(int id, const TParFormat& f)
{
    if (id >= cmLeftAlign && id <= cmJustifiedAlign)
        return { 0, baAlignment, f.IsUnset(ppAlignment) };
    // Line spacing is stored as a value and a rule, so a difference in either one makes it mixed.
    if (id == cmSingleLineSpacing || id == cmLineSpacing1_5 || id == cmDoubleLineSpacing)
        return { 1, baLineSpacing, f.IsUnset(ppLineSpacing) || f.IsUnset(ppLineRule) };
    if (id >= cmKeepWithNextParagraph && id <= cmDontAddSpaceBetweenSameStyle) {
        // The entries must follow the order of the command ids, because the same offset picks both
        // the property and the note. The third command of the range has offset 2, which gives
        // ppPageBreakBefore and note 4. A sixth id in the range would need a sixth entry.
        static constexpr int kProps[5]
            = { ppKeepWithNext, ppKeepTogether, ppPageBreakBefore, ppWidowControl, ppContextualSpacing };
        return { 2 + (id - cmKeepWithNextParagraph), baParFlags,
            f.IsUnset(kProps[id - cmKeepWithNextParagraph]) };
    }
    if (id >= cmBullets && id <= cmOutlineList)
        return { 7, baList, f.IsUnset(ppList) || f.IsUnset(ppListLevel) };
    if (id == cmStyle)
        return { 8, baStyle, f.IsUnset(ppStyle) };
    return {};
}

TAttributeNote FontNote(int id, const TCharFormat& f)
{
    auto mixed = [&f](int slot) { return f[slot] == kUnset32; };
    switch (id) {
    case cmBold:
        return { 0, baBold, mixed(csBold) };
    case cmItalic:
        return { 1, baItalic, mixed(csItalic) };
    case cmStrikeout:
        return { 3, baStrikeout, mixed(csStrike) };
    case cmDoubleStrikeout:
        return { 4, baDoubleStrikeout, mixed(csDoubleStrike) };
    case cmSuperscript:
    case cmSubscript:
        return { 5, baVertical, mixed(csVertPos) };
    case cmSmallCaps:
        return { 6, baSmallCaps, mixed(csSmallCaps) };
    case cmAllCaps:
        return { 7, baAllCaps, mixed(csAllCaps) };
    case cmTextShadow:
        return { 8, baShadow, mixed(csShadow) };
    case cmFont:
        return { 9, baFont, mixed(csFont) };
    case cmFontSize:
        return { 10, baFontSize, mixed(csSize) };
    default:
        break;
    }
    // All underline kinds share one attribute and note 2, so the whole id range is handled here
    // rather than by separate cases.
    if (id >= cmUnderline && id <= cmHeavyWaveUnderline)
        return { 2, baUnderline, mixed(csUnderline) };
    return {};
}

std::string DecimalSeparator()
{
    // localeconv returns storage that later locale calls may overwrite, so the separator is copied
    // into a string at once. A null or empty value falls back to a point.
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
}

} // namespace

std::string TCommandManager::GetHotKeyText(int id)
{
    if (!hotKeys_)
        return {};
    return HotKeyToText(hotKeys_->FirstHotKey(id));
}

std::string TCommandManager::GetCommandName(int id, int flags)
{
    id = NameIdOf(id);
    std::string name;
    if (const TNameRule rule = NameRuleOf(id); rule != TNameRule::Table) {
        // A name that says what the command does here: the shell's fact picks one of the rule's texts.
        const TNameTexts texts = NameTextsOf(rule);
        // The fact is clamped to the texts the rule has: with count 3, a fact of 5 picks firstText
        // + 2 and a negative one picks firstText. The texts of a rule must therefore have
        // consecutive ids, and count must be at least 1.
        name = UiText(texts.firstText + std::clamp(host_->Fact(texts.fact, 0), 0, texts.count - 1));
    } else {
        name = GetResourceText(CommandsTable(), uint32_t(id), roCommands);
    }
    // Returning here also keeps a hot key from being attached to a missing name.
    if (name.empty())
        return (flags & cnEmptyWhenUnknown) ? std::string() : std::string(UiText(ctUnknownCommand));
    if (flags & cnWithHotKey) {
        if (const std::string key = GetHotKeyText(id); !key.empty())
            name += " (" + key + ")";
    }
    return name;
}

std::string TCommandManager::GetCommandHint(int id, uint32_t& helpTopic)
{
    helpTopic = 0;
    // From here on the mapped id is used for everything, including the hint text, the enabled test
    // and the notes.
    id = NameIdOf(id);
    std::string hint = "^b" + GetCommandName(id) + "^d";
    if (const std::string key = GetHotKeyText(id); !key.empty())
        hint += "     ^b^C" + key + "^d";

    std::string text = GetResourceText(CommandHintsTable(), uint32_t(id), roCommandHints);
    if (!text.empty()) {
        std::string digits;
        // The help topic is stored at the end of the hint. For "Text#123" the loop takes 3, 2 and
        // 1, putting each in front, which gives "123"; the "#" is then dropped, leaving "Text" and
        // topic 123.
        while (!text.empty() && text.back() >= '0' && text.back() <= '9') {
            digits.insert(digits.begin(), text.back());
            text.pop_back();
        }
        if (!digits.empty()) {
            if (!text.empty())
                text.pop_back(); // the "#" before the topic number
            // Nine digits give at most 999999999, which fits in 32 bits, so stoul cannot throw for
            // a long run of digits.
            helpTopic = uint32_t(std::stoul(digits.substr(0, 9)));
        }
        if (id == cmFontSize) {
            const std::string separator = DecimalSeparator();
            // In this one hint "%" marks the place of the decimal separator. The search resumes
            // behind the inserted text, so a separator is never scanned again.
            for (size_t at = text.find('%'); at != std::string::npos;
                 at = text.find('%', at + separator.size()))
                text.replace(at, 1, separator);
        }
        hint += "^p^p" + text;
    }

    TDoc* doc = GetTargetDoc();
    // The test for a null doc matters: without it, no target document and no Clip Bank document
    // would compare equal.
    if ((id == cmSaveDocument || id == cmSaveAllDocuments) && doc && doc == host_->ClipBankDoc()) {
        const int minutes = host_->Fact(THostFact::SafeguardMinutes, 0);
        hint += "^p^p"
            + (minutes != 0 ? FormatTextInt(UiText(ctHintClipBankSaved), minutes)
                            : std::string(UiText(ctHintClipBankSavedAtClose)));
    }

    const bool customizing = host_->Fact(THostFact::CustomizeToolbarsOpen, 0) != 0;
    if (IsCommandEnabled(id)) {
        const bool selection = doc && cmdq::HasSelection(*doc);
        const bool brushOn = toolMode == tmFormatBrush;
        const uint32_t excluded = formatBrush.excluded;
        auto note = [&hint](int text) { hint += "^p^p" + std::string(UiText(text)); };
        if (id == cmFormatBrush && !brushOn) {
            note(selection ? ctHintBrushStartSelection : ctHintBrushStart);
        } else if (id == cmHighlight || id == cmFontColor) {
            const bool highlight = id == cmHighlight;
            // The font color texts repeat the highlight texts in the same order, so one distance
            // leads from each highlight text to its counterpart. If the two Include texts were 100
            // and 110, offset would be 10 for every note below.
            const int offset = highlight ? 0 : ctHintFontColorInclude - ctHintHighlightInclude;
            if (brushOn) {
                note(ctHintFormatBrush);
                if (excluded & (highlight ? baHighlight : baFontColor)) {
                    note(ctHintExcluded);
                    // Added without "^p^p", so this text continues the paragraph begun by
                    // ctHintExcluded.
                    hint += UiText(ctHintHighlightInclude + offset);
                } else {
                    note(ctHintHighlightExclude + offset);
                }
            } else if (toolMode == (highlight ? tmHighlight : tmFontColor)) {
                note(ctHintHighlightMode + offset);
            } else {
                note((selection ? ctHintHighlightSelection : ctHintHighlightStart) + offset);
            }
        } else if (HintRuleOf(id) == THintRule::Paragraph) {
            const bool brushNote = brushOn && IsFormatBrushCommand(id);
            note(brushNote ? ctHintFormatBrush : selection ? ctHintParSelected : ctHintParCurrent);
            const TAttributeNote attr
                = ParagraphNote(id, doc ? cmdq::SelectionParFormat(*doc) : DefaultParFormat());
            if (attr.note >= 0) {
                // Exclusion from the brush takes precedence over the mixed note, so at most one of
                // the two appears.
                if (brushOn && (excluded & attr.brush))
                    note(ctHintExcluded);
                else if (attr.mixed)
                    note(ctHintMixedAlign + attr.note);
            }
        } else if (HintRuleOf(id) == THintRule::Font) {
            const bool brushNote = brushOn && IsFormatBrushCommand(id);
            if (brushNote)
                note(ctHintFormatBrush);
            else if (selection)
                note(ctHintFontSelection);
            else
                note(host_->Fact(THostFact::FormatWithoutSelection, 0) ? ctHintFontWord : ctHintFontNoEffect);
            const TAttributeNote attr
                = FontNote(id, doc ? cmdq::SelectionCharFormat(*doc) : DefaultCharFormat());
            if (attr.note >= 0) {
                if (brushOn && (excluded & attr.brush))
                    note(ctHintExcluded);
                else if (attr.mixed)
                    note(ctHintMixedBold + attr.note);
            }
        } else if (id == cmRepeatAsHeaderRow && GetCommandState(id) == 2) {
            note(ctHintMixedHeaderRows);
        }
    } else if (!customizing) {
        hint += "^p^p" + FormatText(UiText(ctHintUnavailable), GetReasonText());
    }
    if (helpTopic != 0)
        hint += "^p^p" + std::string(UiText(ctHintPressF1));
    return hint;
}

void TCommandManager::AddGroupCommands(std::vector<std::pair<std::string, int>>& list, uint32_t groupBits)
{
    // Rising group order decides where a command shared by several groups lands. The unsigned 1u
    // keeps the shift valid up to bit 31.
    for (int group = 0; group < kCommandGroupCount; ++group) {
        if (!(groupBits & (1u << group)))
            continue;
        for (const int id : CommandGroup(group)) {
            // The check covers entries the caller had already put in the list, and it compares
            // ids, not names. A command without a name is still added, with an empty string.
            const bool present
                = std::any_of(list.begin(), list.end(), [id](const auto& e) { return e.second == id; });
            if (!present)
                list.emplace_back(GetCommandName(id, cnEmptyWhenUnknown), id);
        }
    }
}

} // namespace vel
