/*
 * Answers the command manager's questions from whatever the running program holds at that moment:
 * the dispatcher, the settings, the clipboard manager and the registered panels. Nothing is cached
 * here, so each call looks its sources up again and copes with one that does not exist. Fact is a
 * chain: ViewFact comes first, then SpellingFact, then the side panels, then the clipboard facts,
 * and the base class takes what is left. A negative answer hands the question to the next link,
 * while 0 is a real answer and ends the search.
 */
#include "shell/ShellCommandHost.h"
#include "commands/toolbars/ToolbarTables.h"

#include "editing/spelling/DocSpellcheck.h"
#include "services/languages/LanguageIds.h"

#include "document/colors/ColorModes.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "document/paint/view/SplitView.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/clipboard/ClipFormats.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/dispatcher/ComparedScrolling.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/FileMenuCommands.h"
#include "shell/mainwin/ShellFlags.h"
#include "shell/statusbar/StatusCells.h"

#include <algorithm>

namespace vel {

bool TShellCommandHost::OpenDocument(const std::filesystem::path& path)
{
    // The running dispatcher, wherever it was made (the program's managers or a window of its own).
    IDocDispatcher* dispatcher = GetDocDispatcher();
    // The managers' slot is typed by the interface, so it can hold a dispatcher that
    // GetDocDispatcher does not report. With neither, the base class decides what happens.
    if (!dispatcher)
        dispatcher = ShellManagers().dispatcher.get();
    if (!dispatcher)
        return TNoWindowsHost::OpenDocument(path);
    // Opening reports no result, so success is read from the next call: a document that can be
    // activated by this path did open. The false means the file is not printed and closed.
    dispatcher->OpenHandedOverFile(path, false);
    return dispatcher->ActivateOpenDocument(path);
}

// The pointers are borrowed, as the dispatcher keeps the ownership. The list is a snapshot in the
// dispatcher's order, empty without a dispatcher, and an entry must not be used after its document
// closes.
std::vector<TDoc*> TShellCommandHost::OpenDocs()
{
    std::vector<TDoc*> docs;
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    return docs;
}

TDoc* TShellCommandHost::ActiveDoc()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    return dispatcher ? dispatcher->GetActiveDoc() : nullptr;
}

TDoc* TShellCommandHost::ClipBankDoc()
{
    TClipboardManager* clipboard = GetClipboardManager();
    return clipboard ? &clipboard->ClipBank().Doc() : nullptr;
}

// Facts outside the switch give -1, which sends Fact on to its next source. A case listed here
// that gives 0 or more settles the question, so a new case also hides that fact from the later
// sources.
int TShellCommandHost::ViewFact(THostFact fact, int arg)
{
    TConfigMan& cm = GetConfigMan();
    const TDoc* doc = ActiveDoc();
    switch (fact) {
    // The argument is a command id. Ids that stand for a plain view flag get their bit from the
    // table; the others get 0 there and are picked out by the tests that follow.
    case THostFact::ToggleSetting: {
        // The view flags that the View menu's toggles switch: special symbols, margin borders and
        // hidden white space.
        const int32_t flag = arg == cmSpecialSymbols     ? 0x40
            : arg == cmPageMarginBorders                 ? 0x20
            : arg == cmHideShowWhiteSpace                ? 0x8
            : arg == cmGridlines                         ? 0x4
            : arg == cmStatusBarMaximumWidth             ? kViewStatusBarMaximumWidth
            : arg == cmSplitDimInactivePane              ? kViewDimInactivePane
            : arg == cmSplitFollowHyperlinksIntoNextPane ? kViewFollowLinksIntoNextPane
                                                         : 0;
        // The clip bank's collecting switch and its plain-text option.
        if (arg == cmClipBankCollectsClipboardData) {
            const TClipboardManager* clipboard = GetClipboardManager();
            return clipboard && clipboard->BankCollects() ? 1 : 0;
        }
        if (arg == cmClipBankCollectPlainText)
            return (cm.Edit().flags & kEditFlagBankCollectsPlainText) != 0 ? 1 : 0;
        // The find panel stands in for the find and replace window.
        if (arg == cmFindPanelUseInsteadOfFindReplaceDialog)
            return (cm.Edit().flags & kEfSearchWithPanel) != 0 ? 1 : 0;
        // Side by side: scrolling one document scrolls the other.
        if (arg == cmSynchronizedScrolling) {
            return ComparedScrollingSynchronized() ? 1 : 0;
        }
        // A nonzero result means that the id belongs to a Document Bar option, and it is the bit
        // to test. With the bit clear, cmDocBarVerticalButtons answers 1 and another option
        // answers 0.
        if (const uint32_t docBar = DocBarOptionFlag(arg)) {
            const bool set = (uint32_t(cm.View().flags) & docBar) != 0;
            // Vertical tabs are on while their bit is clear.
            return (arg == cmDocBarVerticalButtons ? !set : set) ? 1 : 0;
        }
        // An id that none of the tests knew still has flag 0 and gives -1, so a toggle unknown
        // here can be answered further down the chain.
        return flag ? ((cm.View().flags & flag) != 0 ? 1 : 0) : -1;
    }
    case THostFact::RulerShown:
        // Argument 0 asks about the first entry, and any other value about the second.
        return cm.toolStateNormal[arg == 0 ? 0 : 1] != 0 ? 1 : 0;
    // The toolbars and the Document Bar: the bytes of the View section's "Toolbars" and "DocBar".
    case THostFact::CustomizeToolbarsOpen:
        return ShellRequests().customizeToolbarsOpen ? 1 : 0;
    case THostFact::InstallationKind:
        // The menu offers the other kind of copy than the one running, as its dialog does.
        return IsPortableCopy() ? 1 : 0;
    case THostFact::ToolbarMode:
        return cm.View().toolbars[0];
    case THostFact::ToolbarStyle:
        return cm.View().toolbars[1];
    case THostFact::ToolbarPosition:
        return cm.View().toolbars[2];
    case THostFact::ToolbarOption:
        // Without a toolbar manager the answer is -1, which means "not known here" and not "off".
        return ToolbarManagerInUse() ? ToolbarManagerInUse()->ToolbarOption(arg) : -1;
    case THostFact::DocBarShown:
        return cm.View().docBar[0];
    // The documents chosen on the Document Bar (Ctrl and Shift clicks, Select All Documents).
    case THostFact::DocBarChosenCount:
    case THostFact::DocBarChosenReadOnly:
    // These three facts share one look at the chosen documents, and all are 0 without a
    // dispatcher.
    case THostFact::DocBarChosenDeletable: {
        TDocDispatcher* dispatcher = GetDocDispatcher();
        if (!dispatcher)
            return 0;
        const std::vector<TDoc*>& chosen = dispatcher->SelectedDocs();
        if (fact == THostFact::DocBarChosenCount)
            return int(chosen.size());
        if (fact == THostFact::DocBarChosenDeletable)
            return DeletableDocuments(*dispatcher, chosen).empty() ? 0 : 1;
        int readOnly = 0;
        int counted = 0;
        for (const TDoc* chosenDoc : chosen) {
            // The clip bank's document counts neither as read-only nor as writable, so choosing it
            // along with others cannot turn a uniform answer into a mixed one.
            if (chosenDoc->Flag(TModeFlag::ClipBankDocument))
                continue;
            ++counted;
            readOnly += chosenDoc->Flag(TModeFlag::ReadOnly) ? 1 : 0;
        }
        // 0 means none is read-only, 1 all of them, 2 a mixture. With the clip bank and two
        // documents chosen, one of them read-only, counted is 2 and readOnly is 1, which gives 2.
        // The test for 0 must come first: with nothing counted both numbers are 0, and the second
        // test would answer 1.
        return readOnly == 0 ? 0 : readOnly == counted ? 1 : 2;
    }
    case THostFact::DocBarPlacement:
        return cm.View().docBar[1];
    case THostFact::DocBarHidesWithSingleDoc:
        return (cm.View().flags & kViewDocBarHidesWithSingleDoc) != 0 ? 1 : 0;
    case THostFact::ScrollBars:
        // Only the two low bits are used, so the answer lies between 0 and 3.
        return cm.toolStateNormal[2] & 3;
    case THostFact::FullScreen: {
        const TDocDispatcher* dispatcher = GetDocDispatcher();
        return dispatcher && dispatcher->fullScreen ? 1 : 0;
    }
    case THostFact::StatusBarShown:
        return cm.toolStateNormal[3] != 0 ? 1 : 0;
    case THostFact::SplitView:
        return doc && DocSplitState(*doc).SplitOn ? 1 : 0;
    case THostFact::WindowNotMinimizedExists:
    case THostFact::MinimizedByMinimizeAll:
    case THostFact::DocWindowState:
    case THostFact::SideBySide:
    case THostFact::SideBySideVertical:
    case THostFact::DocProjectOpen:
        // WindowFact answers 0 for a fact it does not know, where the other helpers answer -1.
        // That is why its facts are listed by name here: calling it for anything else would end
        // the chain too early.
        return WindowFact(fact, arg);
    case THostFact::SplitHorizontal:
        return doc && DocSplitState(*doc).SplitOn && !DocSplitState(*doc).SideBySide ? 1 : 0;
    // The colour modes: the one in force, and whether the desktop chooses between Light and Dark.
    case THostFact::ColorMode:
        return cm.colorScheme.currentMode;
    case THostFact::AutoColorMode:
        return FollowsDesktopScheme(cm.colorScheme) ? 1 : 0;
    case THostFact::AutoColorAvailable:
        return DesktopReportsColorScheme() ? 1 : 0;
    default:
        return -1;
    }
}

// The word facts describe the word SpellingMenuWord holds at the time of the call, not one passed
// in by the caller.
int TShellCommandHost::SpellingFact(THostFact fact, int arg)
{
    const TMisspeltWordAtCaret& word = SpellingMenuWord();
    switch (fact) {
    case THostFact::SpellWordMisspelt:
        return word.Misspelt && word.Word.Length > 0 ? 1 : 0;
    case THostFact::SpellLanguageKnown:
        return word.Word.Language != 0 && word.Word.Language != kLanguageNone ? 1 : 0;
    // An option id other than these two answers 0, not -1, so SpellOptionSet is always settled
    // here.
    case THostFact::SpellOptionSet: {
        const uint32_t options = SpellcheckManager().Options();
        if (arg == cmSpellingSpellcheckAsYouType)
            return (options & scCheckAsYouType) ? 1 : 0;
        if (arg == cmSpellingUnderlineMisspellings)
            return (options & scUnderline) ? 1 : 0;
        return 0;
    }
    // One checker with ignored words is enough, whichever language it serves.
    case THostFact::SpellIgnoredWords: {
        for (const auto& checker : SpellcheckManager().Checkers())
            if (checker->HasIgnoredWords())
                return 1;
        return 0;
    }
    default:
        return -1;
    }
}

int TShellCommandHost::WindowFact(THostFact fact, int arg)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return 0;
    const auto& docs = dispatcher->OpenDocs();
    // A document without a window counts as Normal, so it also makes WindowNotMinimizedExists
    // true.
    auto stateOf
        = [](const TDoc& doc) { return doc.Form ? doc.Form->WindowState() : TDocWindowState::Normal; };
    switch (fact) {
    case THostFact::WindowNotMinimizedExists:
        return std::any_of(docs.begin(), docs.end(),
                   [&](const auto& doc) { return stateOf(*doc) != TDocWindowState::Minimized; })
            ? 1
            : 0;
    case THostFact::MinimizedByMinimizeAll:
        return std::any_of(docs.begin(), docs.end(),
                   [&](const auto& doc) {
                       const TOpenDocInfo* info = dispatcher->InfoOf(*doc);
                       // The mark alone does not suffice: a marked window that is no longer
                       // minimised is not counted.
                       return info && info->minimizedByAll && stateOf(*doc) == TDocWindowState::Minimized;
                   })
            ? 1
            : 0;
    case THostFact::DocWindowState:
        // The argument is an index into the dispatcher's open documents. With three documents, 0
        // to 2 are valid, and 3 or a negative value answers 0 without touching the list.
        return arg >= 0 && size_t(arg) < docs.size() ? int(stateOf(*docs[size_t(arg)])) : 0;
    case THostFact::SideBySide:
        return (DispatcherState() & dsSideBySide) ? 1 : 0;
    case THostFact::SideBySideVertical:
        // Vertical is true only while a comparison runs; compareStacked by itself says nothing
        // about that.
        return (DispatcherState() & dsSideBySide) && !dispatcher->compareStacked ? 1 : 0;
    case THostFact::DocProjectOpen:
        return dispatcher->Project() ? 1 : 0;
    default:
        return 0;
    }
}

// False covers both a missing clipboard manager and a text that the manager could not place.
bool TShellCommandHost::CopyText(const std::string& text)
{
    IClipboardManager* clipboard = ShellManagers().clipboard.get();
    return clipboard && clipboard->CopyText(text);
}

int TShellCommandHost::Fact(THostFact fact, int arg)
{
    // The test is for 0 or more and not for nonzero, because "off" is also a final answer.
    if (const int view = ViewFact(fact, arg); view >= 0)
        return view;
    if (const int spelling = SpellingFact(fact, arg); spelling >= 0)
        return spelling;
    // The panels take the fact as a plain number and follow the same rule, a negative value
    // meaning that the fact is not theirs.
    if (ISidePanelFacts* panels = UiPresenters().Panels)
        if (const int panel = panels->Fact(int(fact), arg); panel >= 0)
            return panel;
    if (fact == THostFact::ClipBankHoldsContent) {
        TClipboardManager* manager = GetClipboardManager();
        return manager && manager->ClipBank().HasContent() ? 1 : 0;
    }
    if (fact == THostFact::ClipBankVisible)
        return ShownClipBank() ? 1 : 0;
    // From here on only ClipboardPasteable remains. Facts that need no clipboard must be answered
    // above this line, or they end up with the base class.
    if (fact != THostFact::ClipboardPasteable)
        return TNoWindowsHost::Fact(fact, arg);
    // A clipboard-history entry being pasted stands in for the clipboard.
    if (const TClipboardManager* manager = GetClipboardManager(); manager && manager->PastingItem())
        return ClassifyClip(*manager->PastingItem(), std::chrono::milliseconds(200)) != ckNone ? 1 : 0;
    IClipboard* clipboard = UiPresenters().Clipboard;
    if (!clipboard)
        return 0;
    // The offer belongs to this call and is released on return. A clipboard that yields no offer
    // counts as having nothing to paste.
    std::unique_ptr<IClipOffer> offer = clipboard->Open(std::chrono::milliseconds(0));
    return offer && ClassifyClip(*offer, std::chrono::milliseconds(200)) != ckNone ? 1 : 0;
}

std::string TShellCommandHost::StyleChosenName()
{
    ISidePanelFacts* panels = UiPresenters().Panels;
    return panels ? panels->StyleChosenName() : std::string();
}

} // namespace vel
