/*
 * Ties the spelling commands, the filled-in items of the spelling menus and the as-you-type
 * options to the spellcheckers and the document. Menu building and menu clicks share a coding: the
 * fill-in functions store a suggestion index, dictionary index or language id as a negative tag,
 * and SpellingMenuClick turns it back. The clicks and word commands act on the word
 * SpellingMenuWord() holds, so that must be set before they run. Changes to a lexicon or to
 * check-as-you-type end in Recheck, which drops old results and starts checking again.
 */
#include "commands/handlers/SpellingHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "editing/language/LanguageHistory.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/InteractiveCheck.h"
#include "formats/filecommands/DocFileState.h"
#include "platform/TextConv.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <string>

namespace vel {

namespace {

// Holds the one callback SetSpellingMenuAtCaret installs. It is empty until then, so the jump to
// the next misspelling tests it before the call.
std::function<void(TDoc&)>& MenuAtCaret()
{
    static std::function<void(TDoc&)> show;
    return show;
}

// Edit option bits of word completion (Razed Arid), which needs spellcheck as you type.
constexpr int32_t kEditWordCompletion = 0x1000;
// Remembers that word completion went off together with check as you type; the offer to bring it
// back is made only while this bit is set.
constexpr int32_t kEditWordCompletionOffBySpelling = 0x2000;
constexpr int kMsgWordCompletionNeedsSpelling = 33;
constexpr int kMsgAlsoEnableWordCompletion = 34;

void RunSpellcheck(TDoc& doc)
{
    IProofingService& proofing = EngineService<IProofingService>();
    proofing.SpellcheckPendingWord(doc, true);
    proofing.CheckDocument(doc, 0, {});
    if (doc.Form)
        doc.Form->Invalidate();
}

// Check as you type on or off; word completion goes with it as far as the user agrees.
void ToggleCheckAsYouType()
{
    int32_t& flags = GetConfigMan().General().scFlags;
    int32_t& edit = GetConfigMan().Edit().flags;
    const bool on = (flags & scCheckAsYouType) != 0;
    if (on && (edit & kEditWordCompletion)) {
        // Any answer but Yes leaves here before a flag has changed, so both features stay on.
        if (ShowOptionalMessageBox(
                "Spellcheck-As-You-Type is required by the Velmoria Razed Arid feature (Tools | "
                "Razed Arid). Disabling Spellcheck-As-You-Type will also disable Razed Arid.\r\r"
                "Do you still want to disable Spellcheck-As-You-Type?",
                TMessageKind::Confirm, kMsgWordCompletionNeedsSpelling)
            != mrYes)
            return;
        edit = (edit & ~kEditWordCompletion) | kEditWordCompletionOffBySpelling;
    }
    flags ^= int32_t(scCheckAsYouType);
    ApplySpellingOptions(uint32_t(flags));
    // Done here as well as in Recheck, because the command also runs without a target document,
    // and then Recheck is not called.
    SpellcheckManager().InvalidateResults();
    // `on` is false when checking has just been switched on. Any answer but Yes leaves the marker
    // bit, so switching on again later can ask once more.
    if (!on && !(edit & kEditWordCompletion) && (edit & kEditWordCompletionOffBySpelling)
        && ShowOptionalMessageBox("Spellcheck-As-You-Type is now enabled. Would you like to also enable the "
                                  "Velmoria Razed Arid feature (Tools | Razed Arid)?",
               TMessageKind::Confirm, kMsgAlsoEnableWordCompletion)
            == mrYes)
        edit = (edit | kEditWordCompletion) & ~kEditWordCompletionOffBySpelling;
}

// The checker of the menu's word, with a user dictionary (created on the user's Yes when it had none).
TSpellchecker* CheckerWithUserLexicon(const TMisspeltWordAtCaret& word)
{
    // A non-null result means the checker has at least one user dictionary, which is why the
    // callers may use dictionary 0 without a test.
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(word.Word.Language);
    return checker && EnsureUserLexicon(*checker, word.Word.Language) ? checker : nullptr;
}

// The menu word's text; for a doubled word the pair.
std::u16string MenuWordText(TDoc& doc, const TMisspeltWordAtCaret& word)
{
    if (!word.Doubled || word.Word.Par < 0 || size_t(word.Word.Par) >= doc.Pars.size())
        return word.Text;
    TParText chars(*doc.Pars[size_t(word.Word.Par)]);
    // The pair runs from the first word's start to the second's end: DoubledStart 10, Start 14 and
    // Length 3 give end 17 and a text of 7 characters, the space between included.
    const int32_t end = word.Word.Start + word.Word.Length;
    return std::u16string(chars.Data() + word.DoubledStart, size_t(end - word.DoubledStart));
}

void ToggleOption(uint32_t bit)
{
    int32_t& flags = GetConfigMan().General().scFlags;
    flags ^= int32_t(bit);
    ApplySpellingOptions(uint32_t(flags));
}

// Results of every document are checked again after a change of lexicon or option.
void Recheck(TDoc& doc)
{
    SpellcheckManager().InvalidateResults();
    EngineService<IProofingService>().RestartSpellcheckIfStarted(doc);
    if (doc.Form)
        doc.Form->Invalidate();
}

template <typename TAction> void On(TCommandManager& commands, int id, TAction action)
{
    // The handler looks up the target document on each run, not at registration, so the action
    // gets the one current then; with none the command does nothing. It keeps a pointer to the
    // manager, which must stay valid while the handler can be called.
    TCommandManager* manager = &commands;
    commands.RegisterHandler(id, [manager, action](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            action(*doc);
    });
}

} // namespace

void InstallChangeAllAutocorrect(std::function<void(int32_t, std::u16string_view, std::u16string_view)> add)
{
    // Tested before wrapping: the lambda below would make a hook that is itself not empty, and
    // calling an empty `add` inside it would throw.
    if (!add) {
        SetChangeAllAutocorrectHook(nullptr);
        return;
    }
    // Words of a password-protected document must not leave it for a list every other document
    // reads and the settings file keeps in the clear.
    SetChangeAllAutocorrectHook(
        [add](TDoc* doc, int32_t language, std::u16string_view word, std::u16string_view replacement) {
            if (!doc || word.empty() || word == replacement)
                return;
            if (const TDocFileState* state = FindDocFileState(*doc); state && !state->Password.Empty())
                return;
            add(language, word, replacement);
        });
}

void SetSpellingMenuAtCaret(std::function<void(TDoc&)> show)
{
    MenuAtCaret() = std::move(show);
}

namespace {

// Caps the recent languages only; the word's own language may come on top as a seventh item.
constexpr size_t kMenuLanguages = 6;

// A menu caption for a text: an ampersand is a letter, not an access key.
std::string MenuCaption(std::u16string_view text)
{
    std::string caption;
    // Going byte by byte is sound because in UTF-8 the byte of '&' never occurs inside a longer
    // character. "R&D" becomes "R&&D".
    for (const char c : Utf16ToUtf8(text))
        caption += c == '&' ? std::string("&&") : std::string(1, c);
    return caption;
}

void InsertSuggestions(TMenuItem& anchor, const TMisspeltWordAtCaret& word, TMenuClick click, bool boldFirst)
{
    // The anchor must have a parent. Its position is read before the first insertion and `at` then
    // moves on, so the suggestions stand right after it in their own order.
    TMenuItem& parent = *anchor.parent;
    size_t at = size_t(anchor.IndexInParent()) + 1;
    for (size_t i = 0; i < word.Suggestions.size(); ++i) {
        // The tag is the index negated less one: suggestion 0 gets -1, suggestion 2 gets -3. Tag 0
        // therefore never stands for a suggestion.
        TMenuItem& item = parent.Insert(at++, MenuCaption(word.Suggestions[i]), -int32_t(i) - 1);
        item.click = click;
        item.isDefault = boldFirst && i == 0;
    }
}

// Up to six recent languages and the word's own when it is not among them, the word's checked.
void InsertLanguages(TMenuItem& anchor, int32_t current)
{
    std::vector<int32_t> languages;
    for (const int32_t id : RecentLanguages())
        if (languages.size() < kMenuLanguages)
            languages.push_back(id);
    if (std::ranges::find(languages, current) == languages.end())
        languages.push_back(current);
    TMenuItem& parent = *anchor.parent;
    size_t at = size_t(anchor.IndexInParent()) + 1;
    for (const int32_t id : languages) {
        TMenuItem& item = parent.Insert(at++, GetLanguageName(id), -id);
        item.click = TMenuClick::SpellingLanguage;
        item.checked = id == current;
    }
}

// With several user dictionaries, Add and Edit ask which one: one sub-item per dictionary.
void InsertUserDictionaries(TMenu& menu, int32_t language)
{
    // No checker counts as no dictionaries. With none or one, Add and Edit stay plain commands and
    // work on dictionary 0; from two on, each gets a sub-item per dictionary.
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(language);
    const size_t count = checker ? checker->UserLexicons().size() : 0;
    for (const int32_t id : { int32_t(cmAddToSpellcheckDictionary), int32_t(cmSpellingEditDictionary) }) {
        TMenuItem* item = FindMenuItemById(menu.root, id);
        if (!item)
            continue;
        if (count == 1 && id == cmSpellingEditDictionary)
            item->caption += "...";
        if (count < 2)
            continue;
        for (size_t i = 0; i < count; ++i) {
            const std::string name = checker->UserLexicons()[i]->FileName().stem().string();
            // The tag codes the dictionary index as for suggestions, -1 being the first. It
            // doesn't tell Add from Edit; the click reads that from the parent item's tag.
            item->Add(MenuCaption(Utf8ToUtf16(name)), -int32_t(i) - 1).click = TMenuClick::UserDictionary;
        }
    }
}

} // namespace

void AddSpellingMenuItems(TMenu& menu, const TMisspeltWordAtCaret& word)
{
    // A doubled word gets no suggestion items; cmSpellingDeleteDoubledWord applies its first
    // suggestion instead. An anchor the menu doesn't have just leaves its group out.
    if (!word.Doubled) {
        if (TMenuItem* anchor = FindMenuItemById(menu.root, cmMisspeltSeparator812))
            InsertSuggestions(*anchor, word, TMenuClick::Suggestion, true);
        if (TMenuItem* anchor = FindMenuItemById(menu.root, cmMisspeltSeparator818))
            InsertSuggestions(*anchor, word, TMenuClick::AutocorrectSuggestion, false);
    }
    if (TMenuItem* anchor = FindMenuItemById(menu.root, cmMisspeltSeparator820))
        InsertLanguages(*anchor, word.Word.Language);
    InsertUserDictionaries(menu, word.Word.Language);
    if (TMenuItem* none = FindMenuItemById(menu.root, cmDownloadSpellchecker)) {
        const std::string language = GetLanguageName(word.Word.Language);
        const size_t at = none->caption.find("%s");
        if (at != std::string::npos)
            none->caption.replace(at, 2, language);
    }
}

void AddRecentLanguageItems(TMenu& menu)
{
    TSpellcheckManager& spelling = SpellcheckManager();
    size_t at = 0;
    for (const int32_t id : RecentLanguages()) {
        const std::string mark = spelling.HasSpellchecker(id) ? "\u2713 " : "";
        menu.root.Insert(at++, mark + GetLanguageName(id), -id).click = TMenuClick::Language;
    }
}

void SpellingSuggestionClick(TCommandManager& commands, int32_t index)
{
    TDoc* doc = commands.GetTargetDoc();
    const TMisspeltWordAtCaret& word = SpellingMenuWord();
    if (!doc || index < 0 || size_t(index) >= word.Suggestions.size() || word.Word.Length == 0)
        return;
    ReplaceMisspeltWord(*doc, word, word.Suggestions[size_t(index)]);
}

void SpellingMenuClick(TCommandManager& commands, const TMenuItem& item)
{
    TDoc* doc = commands.GetTargetDoc();
    // Language items act on the selection and need no misspelt word, so they are handled before
    // the test for one.
    if (item.click == TMenuClick::Language) {
        if (doc && !doc->IsReadOnly()) {
            SetSelectionLanguage(*doc, -item.tag);
            AddRecentLanguage(-item.tag);
        }
        return;
    }
    // A copy, so the replacements and selection changes below work from one unchanging word.
    const TMisspeltWordAtCaret word = SpellingMenuWord();
    if (!doc || word.Word.Length == 0)
        return;
    switch (item.click) {
    case TMenuClick::AutocorrectSuggestion: {
        // Undoes the tag's coding: -3 gives index 2, while a tag of 0 gives -1 and is refused.
        const int32_t index = -item.tag - 1;
        if (index < 0 || size_t(index) >= word.Suggestions.size())
            return;
        AutocorrectLangOptions(word.Word.Language).SetPair(word.Text, word.Suggestions[size_t(index)]);
        ReplaceMisspeltWord(*doc, word, word.Suggestions[size_t(index)]);
        break;
    }
    case TMenuClick::SpellingLanguage: {
        if (doc->IsReadOnly())
            return;
        const int32_t par = word.Word.Par;
        const int32_t end = word.Word.Start + word.Word.Length;
        // The language is set through the selection, so the word, or the whole pair when doubled,
        // is selected first; afterwards the caret goes to the word's end.
        SetSelection(*doc, par, word.Doubled ? word.DoubledStart : word.Word.Start, par, end, 0);
        SetSelectionLanguage(*doc, -item.tag);
        MoveCaret(*doc, { par, end, 0, 0 }, 0);
        break;
    }
    case TMenuClick::UserDictionary: {
        const int index = -item.tag - 1;
        TSpellchecker* checker = SpellcheckManager().FindSpellchecker(word.Word.Language);
        if (!checker || !item.parent || index < 0 || size_t(index) >= checker->UserLexicons().size())
            return;
        if (item.parent->tag == cmSpellingEditDictionary) {
            EditUserLexicon(*checker, index, MenuWordText(*doc, word));
        } else {
            std::string error;
            const bool added = checker->AddToUserLexicon(MenuWordText(*doc, word), index, error);
            ReportDictionarySave(*checker->UserLexicons()[size_t(index)], added, error);
        }
        Recheck(*doc);
        break;
    }
    default:
        break;
    }
}

void RegisterSpellingHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Spelling);
    On(commands, cmSpellcheck, [](TDoc& doc) { RunSpellcheck(doc); });
    On(commands, cmDownloadSpellchecker, [](TDoc& doc) {
        // Asked for again: a language offered before (or whose download failed) goes once more.
        const int32_t language = SpellingMenuWord().Word.Language;
        CancelDictionaryDownload(language);
        QueueDictionaryDownload(language);
        if (DownloadQueuedDictionary(false))
            Recheck(doc);
    });
    On(commands, cmSpellingIgnoreAll, [](TDoc& doc) {
        const TMisspeltWordAtCaret& word = SpellingMenuWord();
        if (TSpellchecker* checker = SpellcheckManager().FindSpellchecker(word.Word.Language)) {
            checker->IgnoreAll(MenuWordText(doc, word));
            Recheck(doc);
        }
    });
    On(commands, cmSpellIgnoredWords, [](TDoc& doc) {
        for (const auto& checker : SpellcheckManager().Checkers())
            checker->ClearIgnoreAll();
        Recheck(doc);
    });
    On(commands, cmAddToSpellcheckDictionary, [](TDoc& doc) {
        const TMisspeltWordAtCaret word = SpellingMenuWord();
        TSpellchecker* checker = CheckerWithUserLexicon(word);
        if (!checker)
            return;
        std::string error;
        // The word counts as spelt right from now on even when its dictionary could not be written;
        // the user hears once why it will not be kept.
        const bool added = checker->AddToUserLexicon(MenuWordText(doc, word), 0, error);
        ReportDictionarySave(*checker->UserLexicons()[0], added, error);
        Recheck(doc);
    });
    On(commands, cmSpellingEditDictionary, [](TDoc& doc) {
        const TMisspeltWordAtCaret word = SpellingMenuWord();
        if (TSpellchecker* checker = CheckerWithUserLexicon(word)) {
            EditUserLexicon(*checker, 0, MenuWordText(doc, word));
            Recheck(doc);
        }
    });
    On(commands, cmSpellingSpellcheckDialog, [](TDoc& doc) {
        const TMisspeltWordAtCaret word = SpellingMenuWord();
        if (word.Word.Length == 0)
            return;
        const int32_t start = word.Doubled ? word.DoubledStart : word.Word.Start;
        const int32_t end = word.Word.Start + word.Word.Length;
        SetSelection(doc, word.Word.Par, start, word.Word.Par, end, 0);
        // Any whole-document request left from before is cleared, so the test after the run sees
        // only one made during it.
        SpellRunFlags() = uint8_t((SpellRunFlags() | srfOneWord) & ~srfWholeDocumentAsked);
        RunSpellcheck(doc);
        // Cleared before the second run below, which would otherwise be limited to one word too.
        SpellRunFlags() &= uint8_t(~srfOneWord);
        // The run may have changed the text, so the remembered place is fitted to what is there
        // now: start 40 in a paragraph whose CharCount has become 31 gives position 30.
        const int32_t par = std::min<int32_t>(word.Word.Par, int32_t(doc.Pars.size()) - 1);
        MoveCaret(doc, { par, std::min(start, doc.Pars[size_t(par)]->CharCount - 1), 0, 0 }, 0);
        if (SpellRunFlags() & srfWholeDocumentAsked) {
            SpellRunFlags() &= uint8_t(~srfWholeDocumentAsked);
            RunSpellcheck(doc);
        }
    });
    On(commands, cmSpellingDeleteDoubledWord, [](TDoc& doc) {
        const TMisspeltWordAtCaret& word = SpellingMenuWord();
        if (word.Doubled && !word.Suggestions.empty())
            ReplaceMisspeltWord(doc, word, word.Suggestions.front());
    });
    // Registered without On, since the option can be toggled with no target document; only the
    // recheck needs one.
    commands.RegisterHandler(cmSpellingSpellcheckAsYouType, [manager = &commands](int) {
        ToggleCheckAsYouType();
        if (TDoc* doc = manager->GetTargetDoc())
            Recheck(*doc);
    });
    commands.RegisterHandler(cmSpellingUnderlineMisspellings, [](int) { ToggleOption(scUnderline); });
    On(commands, cmShowNextMisspelling, [](TDoc& doc) {
        // The jump comes first, so the caret already stands at the misspelling when the menu is
        // shown. With no callback installed the jump still happens.
        if (GoToNextMisspelling(doc) && MenuAtCaret())
            MenuAtCaret()(doc);
    });
}

} // namespace vel
