/*
 * Asks the user questions through a presenter and turns each answer into a modal result. The free
 * functions format their text and go through the single service to Show or ShowOptional, which
 * both end in Run; Run settles the buttons, suppression and remembered answers, and calls
 * RunWindow only when a box must really appear. Settings for the next box are held in the service
 * and used up by the call that follows. A button is known by one index throughout: its bit in the
 * mask, its place in the tables and its stored answer.
 */
#include "services/MessageBox.h"

#include "platform/TextConv.h"
#include "services/events/ProgramEvents.h"
#include "services/files/Restart.h"
#include "services/startup/ProgramTrace.h"

namespace vel {

namespace {

// Indexed like kButtonCaptions, so both tables must change together. The Help slot has mrNone
// because it gives no answer.
constexpr int kResults[kButtonCount]
    = { mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone };

constexpr std::string_view kButtonCaptions[kButtonCount] = { "&Yes", "&No", "OK", "Cancel", "&Abort",
    "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help" };

// In the order of TMessageKind, whose value is the index.
constexpr std::string_view kKindCaptions[4] = { "Warning", "Error", "Information", "Confirm" };

// The buttons of the 49 optional messages, by message number.
constexpr uint16_t kOptionalButtons[kOptionalMessageCount] = {
    mbYesNo, mbYesNo, mbYesNo, mbYesNoCancel, mbYesNo, mbNoIgnore, mbYesNo, mbYesNo, mbOK, mbYesNo, // 0-9
    mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNoCancel, // 10-18
    mbYesNoCancel, mbYesNoCancel, mbOK, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNoCancel, // 19-26
    mbYesNoCancel, mbYesNo, mbOK, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, mbYesNo, // 27-36
    mbYesNo, mbYesNo, mbOK, mbYesNo, mbYesNo, mbYesNo, mbOK, mbYesNo, mbOK, mbOK, mbOK, mbOK, // 37-48
};

// The texts of a failed file operation, by TFileErrorKind.
constexpr std::string_view kFileErrorTexts[4] = { "Cannot create file \"%s\".", "Error writing file \"%s\".",
    "Cannot create folder \"%s\".", "Error moving file \"%s\"." };
// ShowFileErrorBox fills one "%s" per value, so the number of places here must equal the number of
// values there.
constexpr std::string_view kFileErrorAdvice
    = "%s\r\rPlease make sure that Velmoria is not blocked by your security software (firewall/antivirus) in "
      "any way.\r\rYou might want to temporarily disable your security software and try again.\r\rOr you "
      "might "
      "need to whitelist the home folder and the main executable of Velmoria with your security "
      "software:\r\r%s\r%s";

bool HasButton(uint16_t buttons, int index)
{
    return (buttons >> index) & 1u;
}

} // namespace

int ButtonModalResult(int buttonIndex)
{
    return buttonIndex >= 0 && buttonIndex < kButtonCount ? kResults[buttonIndex] : mrNone;
}

int ButtonIndexOfResult(int modalResult)
{
    // mrNone is left out of the search, otherwise it would match the Help slot.
    for (int i = 0; i < kButtonCount; ++i) {
        if (kResults[i] == modalResult && modalResult != mrNone)
            return i;
    }
    return -1;
}

std::string_view ButtonCaption(int buttonIndex)
{
    return buttonIndex >= 0 && buttonIndex < kButtonCount ? kButtonCaptions[buttonIndex] : std::string_view();
}

// The text up to its first line break (boxes break lines with CR).
static std::string FirstLineOf(const std::string& text)
{
    // Without a line break find_first_of gives npos, and substr then returns the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string_view KindCaption(TMessageKind kind)
{
    const int index = int(kind);
    return index >= 0 && index < 4 ? kKindCaptions[index] : std::string_view();
}

uint16_t OptionalMessageButtons(int n)
{
    // An unknown number gives 0, which ShowOptional takes as a sign to show an ordinary box.
    return n >= 0 && n < kOptionalMessageCount ? kOptionalButtons[n] : 0;
}

uint8_t AutoDefaultButton(uint16_t buttons)
{
    // The order is the preference: Yes/No/Cancel defaults to Yes and Cancel/Retry to Retry. A mask
    // with none of the four has no default.
    for (int index : { mbiOK, mbiYes, mbiRetry, mbiCancel }) {
        if (HasButton(buttons, index))
            return uint8_t(index);
    }
    return kNoButton;
}

uint8_t EscapeButton(uint16_t buttons)
{
    // Escape takes the mildest choice on offer: Cancel before No, and OK only when neither is
    // there.
    for (int index : { mbiCancel, mbiNo, mbiOK }) {
        if (HasButton(buttons, index))
            return uint8_t(index);
    }
    return kNoButton;
}

int ResultOfClosing(uint16_t buttons)
{
    // Follows the same preference as EscapeButton but returns a modal result, and falls back to
    // mrOk where that one reports no button.
    if (buttons & mbCancel)
        return mrCancel;
    return buttons & mbNo ? mrNo : mrOk;
}

std::vector<int> TMessageBoxRequest::ButtonOrder() const
{
    // Buttons come in index order with lastButton moved to the end: Yes, No, Cancel with No as the
    // last one gives Yes, Cancel, No. A lastButton that is not in the mask is ignored.
    std::vector<int> order;
    for (int i = 0; i < kButtonCount; ++i) {
        if (HasButton(buttons, i) && i != lastButton)
            order.push_back(i);
    }
    if (lastButton < kButtonCount && HasButton(buttons, lastButton))
        order.push_back(lastButton);
    return order;
}

TMessageBoxService& MessageBoxes()
{
    static TMessageBoxService service;
    return service;
}

bool TMessageBoxService::IsOptionalMessageEnabled(int n) const
{
    // A number outside the slots counts as enabled, so its box is shown and the array is not read.
    if (n < 0 || n >= kOptionalMessageSlots)
        return true;
    // The high bit marks a message the user switched off; the low seven bits hold the index of the
    // chosen button.
    return (answers_[size_t(n)] & 0x80) == 0;
}

int TMessageBoxService::RememberedAnswer(int n) const
{
    // This test also covers the range, so the index below is valid whenever it is reached. A
    // stored 0x81 gives button 1, mrNo.
    if (IsOptionalMessageEnabled(n))
        return mrNone;
    return ButtonModalResult(answers_[size_t(n)] & 0x7F);
}

void TMessageBoxService::ResetOneShots()
{
    // Also ends a quit state and drops the whole suppression count, however deep it was.
    // Remembered answers, host and presenter stay.
    nextCaption_.clear();
    nextDefault_ = kNoButton;
    nextLast_ = kNoButton;
    nextNonOptional_ = false;
    nextButtonCaptions_ = {};
    wideButtons_ = false;
    quit_ = false;
    suppression_ = 0;
}

void TMessageBoxService::SetNextButtonCaption(int buttonIndex, std::string caption)
{
    if (buttonIndex >= 0 && buttonIndex < kButtonCount)
        nextButtonCaptions_[size_t(buttonIndex)] = std::move(caption);
}

std::string_view TMessageBoxRequest::CaptionOfButton(int buttonIndex) const
{
    // An empty override means none was set, so the standard caption is used.
    if (buttonIndex >= 0 && buttonIndex < kButtonCount && !buttonCaptions[size_t(buttonIndex)].empty())
        return buttonCaptions[size_t(buttonIndex)];
    return ButtonCaption(buttonIndex);
}

int TMessageBoxService::RunWindow(const TMessageBoxRequest& request)
{
    if (!presenter_) {
        // No way to ask anyone (a tool run without a window): the answer of closing the box.
        return ResultOfClosing(request.buttons);
    }
    TMessageBoxAnswer answer;
    try {
        answer = presenter_->Present(request);
    } catch (...) {
        // Whatever the presenter throws ends here: the text still goes out by the fallback, and
        // the caller gets mrCancel even if the box had no Cancel button.
        presenter_->PresentFallback(request.text);
        return mrCancel;
    }
    // Closing a box that has no Cancel must still give an answer it offers: a Yes/No box yields
    // mrNo.
    if (answer.result == mrCancel && !(request.buttons & mbCancel))
        answer.result = ResultOfClosing(request.buttons);
    const int optional = request.optionalMessage;
    // This comes after the mapping above, so a Yes/No box closed with the check box ticked
    // remembers No. A real Cancel is never remembered.
    if (optional != kNoOptionalMessage && answer.remember && answer.result != mrCancel) {
        const int index = ButtonIndexOfResult(answer.result);
        if (index >= 0) {
            // No is stored as 0x81 and OK as 0x82.
            answers_[size_t(optional)] = uint8_t(0x80 | index);
            // This notice passes through Run as an ordinary box, so it cannot be remembered itself
            // and the nesting stops there.
            Show(kOptionalMessageDisabledText, TMessageKind::Information, mbOK);
        }
    }
    return answer.result;
}

int TMessageBoxService::Run(TMessageBoxRequest request, int optionalMessage)
{
    // The settings for the next box are taken before any early return, so a suppressed or already
    // answered box uses them up too and they cannot leak into a later, unrelated one.
    request.caption = std::move(nextCaption_);
    request.defaultButton = nextDefault_ != kNoButton ? nextDefault_ : AutoDefaultButton(request.buttons);
    request.escapeButton = EscapeButton(request.buttons);
    request.lastButton = nextLast_;
    request.wideButtons = wideButtons_;
    request.buttonCaptions = std::move(nextButtonCaptions_);
    // Moved-from strings have unspecified contents, so they are emptied explicitly.
    nextButtonCaptions_ = {};
    nextCaption_.clear();
    nextDefault_ = kNoButton;
    nextLast_ = kNoButton;
    // A suppressed box leaves before the host, the sound and the trace are involved.
    if (suppression_ > 0)
        return mrCancel;

    const int remembered = optionalMessage >= 0 ? RememberedAnswer(optionalMessage) : mrNone;
    // mrNone means no usable stored answer, so a disabled message whose stored index has no result
    // still appears.
    const bool willAppear = remembered == mrNone;
    if (optionalMessage >= 0) {
        request.optionalMessage = uint8_t(optionalMessage);
        // With OK alone there is nothing to choose, so the check box speaks of showing rather than
        // asking and the hint about a default answer is left out.
        const bool okOnly = request.buttons == mbOK;
        request.checkBoxCaption = okOnly ? kDoNotShowAgainText : kDoNotAskAgainText;
        if (!okOnly)
            request.defaultAnswerHint = kChooseDefaultAnswerText;
    }
    // Kept in a local so that AfterBox reaches the host that got BeforeBox, even if host_ changes
    // while the box is open.
    IMessageBoxHost* host = host_;
    if (host)
        host->BeforeBox(willAppear && !quit_);
    if (willAppear && request.kind <= TMessageKind::Confirm)
        PlayEventSound(int(peWarningMessage) + int(request.kind));

    // Stands as the answer in the quit state, where the text is only passed to the fallback. A
    // remembered answer still wins over that state.
    int result = mrCancel;
    if (!willAppear) {
        result = remembered;
    } else if (quit_) {
        if (presenter_)
            presenter_->PresentFallback(request.text);
    } else {
        // The trace tells what the user was asked and answered (the texts hold no secrets: a
        // password is typed into a dialog of its own, never shown in a box).
        Trace("message box: " + FirstLineOf(request.text));
        result = RunWindow(request);
        Trace("message box answered " + std::to_string(result));
    }
    if (host)
        host->AfterBox();
    return result;
}

int TMessageBoxService::Show(std::string_view text, TMessageKind kind, uint16_t buttons)
{
    TMessageBoxRequest request;
    request.text = std::string(text);
    request.kind = kind;
    request.buttons = buttons;
    return Run(std::move(request), -1);
}

int TMessageBoxService::ShowOptional(std::string_view text, TMessageKind kind, int optionalMessage)
{
    // Read and cleared before anything is shown, so it affects this one call: the box appears
    // without a check box and ignores a remembered answer.
    const bool nonOptional = nextNonOptional_;
    nextNonOptional_ = false;
    const uint16_t buttons = OptionalMessageButtons(optionalMessage);
    // A message number without an entry is asked as a plain Yes/No box.
    const uint16_t shown = buttons ? buttons : mbYesNo;
    if (nonOptional || buttons == 0)
        return Show(text, kind, shown);
    TMessageBoxRequest request;
    request.text = std::string(text);
    request.kind = kind;
    request.buttons = shown;
    return Run(std::move(request), optionalMessage);
}

namespace {

// Puts `arg` in place of every placeholder whose letter is in `letters` (and of "%1:s" and
// "%0:s"); "%%" gives "%".
std::string Substitute(std::string_view templ, std::string_view arg, std::string_view letters)
{
    std::string out;
    out.reserve(templ.size() + arg.size());
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size()) {
            const char next = templ[i + 1];
            if (letters.find(next) != std::string_view::npos) {
                // The argument goes straight to the output and is not scanned again, so a "%"
                // inside it stays as it is.
                out += arg;
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            const std::string_view rest = templ.substr(i + 1);
            if (rest.starts_with("1:s") || rest.starts_with("0:s")) {
                out += arg;
                // Moves to the "s" of "%1:s"; the loop's own step then passes it.
                i += 3;
                continue;
            }
        }
        // A "%" at the end or before an unknown letter falls through to here and is kept.
        out += templ[i];
    }
    return out;
}

} // namespace

std::string FormatText(std::string_view templ, std::string_view arg)
{
    return Substitute(templ, arg, "s");
}

std::string FormatTextInt(std::string_view templ, long long value)
{
    // Both "%d" and "%s" take the number, so a template may use either.
    return Substitute(templ, std::to_string(value), "ds");
}

int ShowMessageBox(std::string_view text, TMessageKind kind, uint16_t buttons)
{
    return MessageBoxes().Show(text, kind, buttons);
}

int ShowMessageBoxFmt(std::string_view templ, std::string_view arg, TMessageKind kind, uint16_t buttons)
{
    return MessageBoxes().Show(FormatText(templ, arg), kind, buttons);
}

int ShowMessageBoxFmtW(std::string_view templ, std::u16string_view arg, TMessageKind kind, uint16_t buttons)
{
    return ShowMessageBoxFmt(templ, Utf16ToUtf8(arg), kind, buttons);
}

int ShowInfoBox(std::string_view text)
{
    return MessageBoxes().Show(text, TMessageKind::Information, mbOK);
}

void ShowInfoBoxFmt(std::string_view templ, std::string_view arg)
{
    ShowInfoBox(FormatText(templ, arg));
}

void ShowInfoBoxFmtW(std::string_view templ, std::u16string_view arg)
{
    ShowInfoBox(FormatText(templ, Utf16ToUtf8(arg)));
}

void ShowInfoBoxFmtInt(std::string_view templ, long long value)
{
    ShowInfoBox(FormatTextInt(templ, value));
}

int ShowWarningBox(std::string_view text)
{
    return MessageBoxes().Show(text, TMessageKind::Warning, mbOK);
}

void ShowWarningBoxFmt(std::string_view templ, std::string_view arg)
{
    ShowWarningBox(FormatText(templ, arg));
}

void ShowWarningBoxFmtW(std::string_view templ, std::u16string_view arg)
{
    ShowWarningBox(FormatText(templ, Utf16ToUtf8(arg)));
}

int ShowErrorBox(std::string_view text)
{
    return MessageBoxes().Show(text, TMessageKind::Error, mbOK);
}

void ShowErrorBoxFmtW(std::string_view templ, std::u16string_view arg)
{
    ShowErrorBox(FormatText(templ, Utf16ToUtf8(arg)));
}

bool AskYesNo(std::string_view text)
{
    // Only an explicit Yes counts; a closed, suppressed or failed box gives false.
    return MessageBoxes().Show(text, TMessageKind::Confirm, mbYesNo) == mrYes;
}

int ShowOptionalMessageBox(std::string_view text, TMessageKind kind, int optionalMessage)
{
    return MessageBoxes().ShowOptional(text, kind, optionalMessage);
}

int ShowOptionalMessageBoxFmtW(
    std::string_view templ, std::u16string_view arg, TMessageKind kind, int optionalMessage)
{
    return ShowOptionalMessageBox(FormatText(templ, Utf16ToUtf8(arg)), kind, optionalMessage);
}

int ShowFileErrorBox(const std::filesystem::path& path, int kind)
{
    // An unknown kind is reported as a failure to create a file, which also keeps the table index
    // in range.
    const int k = kind >= fekCreateFile && kind <= fekMoveFile ? kind : int(fekCreateFile);
    const std::string what = FormatText(kFileErrorTexts[k], path.string());
    const std::filesystem::path exe = CurrentExecutablePath();
    // The advice has three places, filled in order: the failure, the program's folder and its
    // executable. Each value is put in once, so a "%s" inside a path stays as it is.
    const std::string_view values[] = { what, exe.parent_path().native(), exe.native() };
    std::string text;
    std::string_view rest = kFileErrorAdvice;
    for (std::string_view value : values) {
        const size_t at = rest.find("%s");
        text += rest.substr(0, at);
        text += value;
        rest.remove_prefix(at + 2);
    }
    text += rest;
    // Creating and writing a file can be tried again, so those two kinds offer Retry and the
    // caller must act on mrRetry. The test relies on their coming first among the kinds.
    const uint16_t buttons = k <= fekWriteFile ? mbCancelRetry : uint16_t(mbOK);
    return MessageBoxes().Show(text, TMessageKind::Error, buttons);
}

void ReportBlankValue(const std::function<void()>& focus)
{
    // The box has been answered by the time this returns, so the focus moves only afterwards. An
    // empty callback is allowed.
    ShowInfoBox(kBlankValueText);
    if (focus)
        focus();
}

} // namespace vel
