/*
 * Carries out the Spotlight commands, the conversion of text between keyboard layouts, and the
 * sample shown for the Spotlight settings. Whether the Spotlight is on belongs to each document,
 * while its flags and minimum height are global view settings. A handler looks up the target
 * document when it runs and hands it on; switching on first asks for settings if none were ever
 * chosen. Changed settings have to be stored before the windows are laid out again, since the
 * layout step reads them back from the configuration. The preview band is measured by putting
 * trial settings into that same configuration for a moment.
 */
#include "shell/dispatcher/SpotlightCommands.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/PreviewDocs.h"
#include "editing/language/KeyboardLayouts.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>

namespace vel {

namespace {

// Puts values into the global Spotlight settings for as long as it lives, then the old ones back.
class TSpotlightSettingsScope {
public:
    // The old values are taken in the initialiser list, before the body overwrites them; the
    // destructor puts them back on every way out of the scope.
    explicit TSpotlightSettingsScope(const TSpotlightSettings& settings)
        : flags_(GetConfigMan().View().spotlight)
        , height_(GetConfigMan().View().spotlightH)
    {
        GetConfigMan().View().spotlight = int32_t(settings.Flags);
        GetConfigMan().View().spotlightH = settings.MinHeight;
    }
    ~TSpotlightSettingsScope()
    {
        GetConfigMan().View().spotlight = flags_;
        GetConfigMan().View().spotlightH = height_;
    }
    // A copy would write the old values back a second time, perhaps over newer ones.
    TSpotlightSettingsScope(const TSpotlightSettingsScope&) = delete;
    TSpotlightSettingsScope& operator=(const TSpotlightSettingsScope&) = delete;

private:
    int32_t flags_;
    int32_t height_;
};

void RelayoutDocWindows()
{
    if (TDocDispatcher* docs = GetDocDispatcher())
        docs->RelayoutDocWindows();
}

// Suspends the Spotlight of every document window while it lives.
class TSpotlightSuspension {
public:
    // The earlier state is remembered so that suspensions can nest: an inner one puts back true,
    // and only the outermost puts back false.
    TSpotlightSuspension()
        : before_(IsSpotlightSuspended())
    {
        SuspendSpotlight(true);
        RelayoutDocWindows();
    }
    ~TSpotlightSuspension()
    {
        // The state is put back first, so that the layout which follows already reckons with it.
        SuspendSpotlight(before_);
        RelayoutDocWindows();
    }
    TSpotlightSuspension(const TSpotlightSuspension&) = delete;
    TSpotlightSuspension& operator=(const TSpotlightSuspension&) = delete;

private:
    bool before_;
};

TDoc* TargetDoc(TCommandManager& commands)
{
    return commands.GetTargetDoc();
}

void RelayoutWindows()
{
    // The page view has its own copy of the centring flag; it is brought up to date before the
    // layout.
    PageViewOptions().SpotlightCentring = (GetConfigMan().View().spotlight & sbCentre) != 0;
    RelayoutDocWindows();
}

TSpotlightSettings StoredSettings()
{
    const TViewOptions& view = GetConfigMan().View();
    return { uint32_t(view.spotlight), view.spotlightH };
}

void Store(const TSpotlightSettings& settings)
{
    TViewOptions& view = GetConfigMan().View();
    view.spotlight = int32_t(settings.Flags);
    view.spotlightH = settings.MinHeight;
}

void SwitchSpotlight(ISpotlightDialogs& dialogs, TDoc& doc, bool on)
{
    // Cancelling the first-time dialog leaves the document as it was.
    if (on && (GetConfigMan().View().spotlight & sbNeverChosen)) {
        TSpotlightSettings settings = StoredSettings();
        if (!AskSpotlightSettings(dialogs, settings))
            return;
        Store(settings);
    }
    // A close command on a document without Spotlight ends here, with no scrolling or layout.
    if (bool(doc.Spotlight) == on)
        return;
    doc.Spotlight = on ? 1 : 0;
    if (GetConfigMan().View().spotlight & sbCentre) {
        if (on)
            RequestSpotlightUpdate(doc);
        else
            ScrollTo(doc, doc.ScrollPos[0], std::max(0, doc.ScrollPos[1] - dialogs.ScreenHeight() / 2));
    }
    RelayoutWindows();
    RequestBarRefresh();
}

void ConvertBetweenLayouts(ISpotlightDialogs& dialogs, TCommandManager& commands)
{
    TDoc* doc = TargetDoc(commands);
    if (!doc)
        return;
    TLayoutManager& layouts = LayoutManager();
    layouts.Refresh();
    const int32_t count = int32_t(layouts.Layouts().size());
    TLayoutRequest request;
    if (count >= 2) {
        // From the layout of the language last typed in (else the active one) to the one before it.
        const int32_t typing = EditState(*doc).TypingFormat[csLanguage];
        const int32_t from
            = typing > 0 && typing != kUnset32 ? layouts.IndexOfLanguage(typing) : layouts.ActiveIndex();
        // The clamp keeps an index outside the list usable; with count at least 2 the range is
        // never empty.
        request.From = std::clamp(from, 0, count - 1);
        // The step back wraps round: of three layouts, 2 proposes 1 and 0 proposes 2, while two
        // layouts simply swap.
        request.To = request.From > 0 ? request.From - 1 : count - 1;
        const std::optional<TKeyLayoutPair> pair = dialogs.KeyLayouts({ request.From, request.To });
        // The target may have changed while the dialog was open, so the conversion goes on only if
        // it is still the same document.
        if (!pair || TargetDoc(commands) != doc)
            return;
        request.From = pair->Source;
        request.To = pair->Destination;
        request.Kind = 2;
    }
    // Fewer than two layouts: the conversion itself tells the user so.
    ExecuteCommand<dcConvertText>(*doc,
        TConvertTextArgs {
            .Mode = TCaseMode::KeyboardLayout, .Flags = kConvertKeepsSelection, .Layout = &request });
    // Kind is 2 only after a pair was chosen above; the keyboard then follows the text to its new
    // layout.
    if (request.Kind == 2)
        dialogs.ActivateKeyboardLayout(request.To);
}

} // namespace

// Returns true when the dialog was accepted, with the choice in settings; the caller has to Store
// it. After a cancel, settings keep their values apart from the sbNeverChosen bit.
bool AskSpotlightSettings(ISpotlightDialogs& dialogs, TSpotlightSettings& settings)
{
    std::optional<TSpotlightSettings> chosen;
    {
        // The inner block ends the suspension as soon as the dialog closes, before the result is
        // handled.
        TSpotlightSuspension suspended;
        if (settings.Flags & sbNeverChosen)
            ShowMessageBox("Before using it for the first time, please choose your desired settings for the "
                           "Spotlight mode.",
                TMessageKind::Information, mbOK);
        chosen = dialogs.SpotlightSettings({ settings.Flags & ~uint32_t(sbNeverChosen), settings.MinHeight });
    }
    if (chosen)
        settings = *chosen;
    settings.Flags &= ~uint32_t(sbNeverChosen);
    // The bit goes from the configuration even after a cancel, so the introductory message comes
    // once and the next switching on uses the stored settings without asking.
    GetConfigMan().View().spotlight &= ~int32_t(sbNeverChosen);
    return chosen.has_value();
}

std::unique_ptr<TDoc> MakeSpotlightPreviewDoc(
    const std::u16string& caret, int32_t widthTwips, int32_t heightTwips)
{
    auto doc = MakeBlankPreviewDoc(widthTwips, heightTwips, 0);
    const std::u16string previous = u"This is the previous paragraph. ";
    const std::u16string current = u"This is the current paragraph. ";
    const std::u16string line = u"This is the current paragraph line.";
    const std::u16string next = u"This is the next paragraph. ";
    // Each \r ends a paragraph and each \v only a line, so the empty paragraphs have the indexes 1
    // and 3 and the current one has 2.
    const std::u16string text = previous + previous + previous + u"\r\r" + current + u"\v" + line + caret
        + u"\v" + current + u"\r\r" + next + next + next;
    TypePreviewText(*doc, text);
    // The caret in the current line of the third paragraph.
    doc->Caret = { 2, int32_t(current.size() + 1 + line.size()), 0, kNoLinePreference };
    return doc;
}

// Gives the band in picture units, or nothing when the range has no laid-out lines. The sample is
// left with its Spotlight switched on.
std::optional<TRect> SpotlightPreviewBand(
    TDoc& sample, const TSpotlightSettings& settings, int32_t pictureWidth, double scale)
{
    // GetSpotlightRange takes no settings, so the trial ones have to be in the configuration while
    // it runs.
    TSpotlightSettingsScope scope(settings);
    sample.Spotlight = 1;
    const TTextRange range = GetSpotlightRange(sample);
    const TPar* first = sample.ParAt(range.Start.Par);
    const TPar* last = sample.ParAt(range.End.Par);
    if (!first || !last || first->Lines.empty() || last->Lines.empty())
        return std::nullopt;
    const TLine& top = *first->Lines[size_t(LineOfOffset(*first, range.Start.Offset, kLineStartHint, false))];
    const TLine& bottom = *last->Lines[size_t(LineOfOffset(*last, range.End.Offset, 0, false))];
    // The top is cut off and the bottom rounded: at scale 0.25, a top of 101 gives 25 and a bottom
    // of 203 gives 51.
    TRect band { 0, int32_t(top.Top * scale), pictureWidth,
        int32_t((bottom.Top + bottom.Height) * scale + 0.5) };
    const int32_t minimum = settings.MinHeight;
    if (minimum > band.Height()) {
        // The band grows about its middle. With height 26 and a minimum of 41, the top moves up by
        // 7, and the bottom is counted from the new top so that the height is exactly 41.
        const int32_t grow = (minimum - band.Height()) / 2;
        band.top -= grow;
        band.bottom = band.top + minimum;
    }
    return band;
}

// The handlers keep a pointer to the manager and a reference to dialogs, so both must live as long
// as the handlers can be called.
void RegisterSpotlightHandlers(TCommandManager& commands, ISpotlightDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Spotlight);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmSpotlight, [manager, &dialogs](int) {
        if (TDoc* doc = TargetDoc(*manager))
            SwitchSpotlight(dialogs, *doc, !doc->Spotlight);
    });
    commands.RegisterHandler(cmCloseSpotlight, [manager, &dialogs](int) {
        if (TDoc* doc = TargetDoc(*manager))
            SwitchSpotlight(dialogs, *doc, false);
    });
    // This one needs no target document, because the settings apply to all document windows.
    commands.RegisterHandler(cmSpotlightSettings, [&dialogs](int) {
        TSpotlightSettings settings = StoredSettings();
        if (AskSpotlightSettings(dialogs, settings)) {
            Store(settings);
            RelayoutWindows();
        }
    });
    commands.RegisterHandler(cmConvertTextBetweenKeyboardLayouts,
        [manager, &dialogs](int) { ConvertBetweenLayouts(dialogs, *manager); });
}

} // namespace vel
