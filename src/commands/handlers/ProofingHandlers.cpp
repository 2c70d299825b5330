/*
 * Each handler takes the target document, gathers what a dialog needs, asks through
 * IProofingDialogs and turns the answer into an edit or a changed setting. Since the document may
 * be closed or replaced while a dialog is open, the handlers that edit it afterwards first compare
 * the target document with the one they started from. The simple switches skip the dialogs and
 * flip a flag in the configuration. All handlers keep pointers to the command manager and the
 * dialogs, not copies.
 */
#include "commands/handlers/ProofingHandlers.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "editing/executor/TypedCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/InteractiveCheck.h"
#include "editing/spelling/WordCompletion.h"
#include "editing/typing/TypeText.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"

namespace vel {

namespace {

void Hyphenation(TCommandManager& commands, IProofingDialogs& ask)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const int32_t language = SpellcheckManager().LanguageAt(*doc, doc->Caret);
    const std::optional<THyphenationChoice> choice = ask.Hyphenation(HyphenationOptionsOf(*doc), language);
    // The document may have gone while the dialog was open.
    if (!choice || commands.GetTargetDoc() != doc || doc->CheckReadOnly())
        return;
    // Without the manual pass the options are the whole edit and go through the executor. With it
    // they are handed to HyphenateManually, which asks about each word through the callback.
    if (!choice->Manual) {
        ExecuteCommand<dcChangeHyphOptions>(*doc, { .Options = &choice->Options });
        return;
    }
    const TManualHyphResult result = HyphenateManually(
        *doc, choice->Options, [&ask](const TManualHyphQuestion& q) { return ask.ManualHyphenation(q); });
    // The redraw comes before the test for Cancelled, so that a pass stopped halfway is drawn
    // again too.
    if (doc->Form)
        doc->Form->Invalidate();
    if (result.Cancelled)
        return;
    if (result.Skipped == 0)
        ShowInfoBox("Hyphenation is complete.");
    else
        ShowInfoBoxFmtInt(
            "Hyphenation is complete.\r\rVelmoria skipped over %d paragraph(s) which had the \"Do not "
            "hyphenate\" attribute set. If you now want to hyphenate these paragraphs either "
            "automatically or manually, you must first toggle the \"Do not hyphenate\" attribute off "
            "for these paragraphs (\"Format | Paragraph...\" dialog, \"Line and Page Breaks\" tab).",
            result.Skipped);
}

void ToggleAutomaticHyphenation(TCommandManager& commands)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || doc->CheckReadOnly())
        return;
    // The command takes a complete set of options, so the current ones are read first and only the
    // automatic switch is turned over; the rest go back unchanged.
    THyphenationOptions options = HyphenationOptionsOf(*doc);
    options.Automatic = options.Automatic ? 0 : 1;
    ExecuteCommand<dcChangeHyphOptions>(*doc, { .Options = &options });
}

// The thesaurus for the selected word, or the word at (or just before) the caret; the replacement
// takes the word's place, or the selection's when there is no word.
void Thesaurus(TCommandManager& commands, IProofingDialogs& ask)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    TSpellcheckManager& manager = SpellcheckManager();
    // With a selection the lookup starts at its beginning, not at the caret, which may stand at
    // either end.
    const TTextPos at = HasSelection(*doc) ? SelStartOrCaret(*doc) : doc->Caret;
    TSpellWord word = manager.WordAt(*doc, at);
    // With the caret right behind a word there may be none at its own position: after "word" at
    // offset 4 the second try looks at offset 3. At offset 0 there is nothing before the caret to
    // try.
    if (word.Length == 0 && at.Offset > 0)
        word = manager.WordAt(*doc, { at.Par, at.Offset - 1, 0, 0 });
    std::u16string text;
    if (word.Length > 0) {
        TParText chars(*doc->Pars[size_t(word.Par)]);
        text.assign(chars.Data() + word.Start, size_t(word.Length));
    }
    // The word's own language is preferred. Without a word the dialog still opens, with an empty
    // text and the language at that position.
    const int32_t language = word.Length > 0 ? word.Language : manager.LanguageAt(*doc, at);
    const std::optional<std::u16string> replacement = ask.Thesaurus(text, language);
    // An empty replacement counts as no answer; otherwise it would delete the word.
    if (!replacement || replacement->empty() || commands.GetTargetDoc() != doc || doc->CheckReadOnly())
        return;
    // This widens a partial selection, or a bare caret, to the whole word, so that the replacement
    // does not leave parts of it behind.
    if (word.Length > 0)
        SetSelection(*doc, word.Par, word.Start, word.Par, word.Start + word.Length, 0);
    // With neither a word nor a selection there is nothing to replace, and the chosen text is
    // dropped.
    if (HasSelection(*doc))
        ReplaceSelectionForSpelling(*doc, *replacement);
}

// The typed words of the selection's (or the caret's) language: the list the user keeps replaces
// them, phrases going with their words, and the list is saved at once.
void WordCompletion(TCommandManager& commands, IProofingDialogs& ask)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    TSpellcheckManager& manager = SpellcheckManager();
    const int32_t language
        = HasSelection(*doc) ? manager.LanguageAt(*doc, SelStartOrCaret(*doc)) : CurrentLanguage(*doc);
    // The list belongs to a language's spellchecker, so without one there is nothing to show and
    // the user is told which language lacks it.
    TSpellchecker* checker = manager.FindSpellchecker(language);
    if (!checker) {
        ShowErrorBox(MissingCheckerMessage(language));
        return;
    }
    TWordUsage& usage = checker->WordUsage();
    // The entries are read only after the word cache is ready; otherwise the dialog could show a
    // partial list, and confirming it would replace the full one.
    usage.WaitForWordCache();
    std::vector<std::u16string> words;
    for (const TWordCounts::TEntry& e : usage.Words.Entries())
        words.push_back(e.Text);
    const std::optional<std::vector<std::u16string>> kept = ask.WordCompletion(*checker, words);
    // Cancel leaves here, before the list, the flags or the saved file have been touched.
    if (!kept)
        return;
    usage.Words.SetTexts(*kept);
    // Phrases are cleared here only when no word is left; otherwise SetTexts has just the words to
    // work on.
    if (usage.Words.Empty())
        usage.Phrases.Clear();
    // The change is marked before Save is called, and it stays in memory even when saving fails
    // and the error is shown.
    usage.Modified = true;
    GetConfigMan().Edit().flags &= ~kEfRazedAridParked;
    std::string error;
    if (!usage.Save(error))
        ShowErrorBox(error);
}

} // namespace

void RegisterProofingHandlers(TCommandManager& commands, IProofingDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Proofing);
    TCommandManager* manager = &commands;
    IProofingDialogs* ask = &dialogs;
    commands.RegisterHandler(cmHyphenation, [manager, ask](int) { Hyphenation(*manager, *ask); });
    commands.RegisterHandler(
        cmToggleAutomaticHyphenation, [manager](int) { ToggleAutomaticHyphenation(*manager); });
    commands.RegisterHandler(cmThesaurus, [manager, ask](int) { Thesaurus(*manager, *ask); });
    commands.RegisterHandler(cmRazedArid, [manager, ask](int) { WordCompletion(*manager, *ask); });
    commands.RegisterHandler(cmAddToRazedArid, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // An empty string means success; any other is the message to show.
        if (const std::string error = AddSelectionToCompletion(*doc); !error.empty())
            ShowErrorBox(error);
    });
    commands.RegisterHandler(cmAutoCorrectOptions, [manager, ask](int) {
        // The options can be opened without a document. They then start with the list for US
        // English, and the empty second argument means no new entry is begun.
        TDoc* doc = manager->GetTargetDoc();
        ask->AutocorrectOptions(doc ? CurrentLanguage(*doc) : kLanguageEnglishUs, {});
    });
    // Add to AutoCorrect, More...: the word the spelling menu was opened over becomes the entry to
    // write a replacement for, in its own language's list.
    commands.RegisterHandler(cmMisspeltMore, [ask](int) {
        const TMisspeltWordAtCaret& word = SpellingMenuWord();
        // The menu's word is kept outside this handler, so a length of 0, meaning no word, has to
        // be ruled out before the dialog is asked.
        if (word.Word.Length > 0)
            ask->AutocorrectOptions(word.Word.Language, word.Text);
    });
    commands.RegisterHandler(cmAutoCorrectItem861, [](int) {
        TAutocorrectDisplay& display = GetConfigMan().autocorrect.display;
        display.UserFirst = !display.UserFirst;
    });
    commands.RegisterHandler(cmAutoCorrectDisplayUserAddedItemsInBold, [](int) {
        TAutocorrectDisplay& display = GetConfigMan().autocorrect.display;
        display.UserBold = !display.UserBold;
    });
    commands.RegisterHandler(
        cmAutoCorrectSpellcheckersChangeAllAddsNewItems, [](int) { AutocorrectFlags() ^= afChangeAllAdds; });
    // Five consecutive ids share this handler, and each one's distance from the first is its bit
    // number: the third id has distance 2 and flips the bit of value 4.
    commands.RegisterHandler(cmAutoBulletAsterisk, cmAutoBulletAsterisk + 4,
        [](int id) { AutoBulletFlags() ^= 1u << (id - cmAutoBulletAsterisk); });
    commands.RegisterHandler(cmOverusedWords, [ask](int) { ask->OverusedWords(); });
    // Previous and Next by repetition or overlong sentence: the window's own buttons do it.
    const auto ready = [ask] { return ask->OverusedWordsAvailable(); };
    // The two entries differ only in the first argument: false browses repetitions, true overlong
    // sentences. Availability is asked each time through `ready`, since the window can go away
    // after registration.
    SetBrowseRoad(10, { ready, [ask](TDoc&, bool next) { ask->BrowseOverused(false, next); } });
    SetBrowseRoad(11, { ready, [ask](TDoc&, bool next) { ask->BrowseOverused(true, next); } });
}

} // namespace vel
