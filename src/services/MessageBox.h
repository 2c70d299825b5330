// The one road for questions, warnings, errors and notices. The core decides what to ask, which
// button is the default and which one Escape presses, and remembers the answers of optional
// messages; an IMessageBoxPresenter shows the window (Qt in the program, a fake in tests).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Kinds of message box. Each of the first four has its caption, icon and sound (event 1000 + kind).
enum class TMessageKind : uint8_t { Warning = 0, Error = 1, Information = 2, Confirm = 3, Silent = 4 };

// Button bits: bit i is button i.
enum TMsgButton : uint16_t {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
inline constexpr uint16_t mbYesNo = mbYes | mbNo; // 3
inline constexpr uint16_t mbOKOnly = mbOK; // 4
inline constexpr uint16_t mbYesNoCancel = mbYes | mbNo | mbCancel; // 11
inline constexpr uint16_t mbCancelRetry = mbCancel | mbRetry; // 40
inline constexpr uint16_t mbNoIgnore = mbNo | mbIgnore; // 66

// Button indexes (the bit numbers above).
enum TMsgButtonIndex : uint8_t {
    mbiYes = 0,
    mbiNo = 1,
    mbiOK = 2,
    mbiCancel = 3,
    mbiAbort = 4,
    mbiRetry = 5,
    mbiIgnore = 6,
    mbiAll = 7,
    mbiNoToAll = 8,
    mbiYesToAll = 9,
    mbiHelp = 10,
};

// Modal results, as the buttons give them.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

inline constexpr int kButtonCount = 11;
// The modal result of button index i (0..10).
int ButtonModalResult(int buttonIndex);
// The index of the button that gives a modal result, or -1.
int ButtonIndexOfResult(int modalResult);
// "&Yes", "&No", "OK", "Cancel", ... (the mnemonic marked with "&").
std::string_view ButtonCaption(int buttonIndex);
// "Warning", "Error", "Information", "Confirm".
std::string_view KindCaption(TMessageKind kind);

inline constexpr uint8_t kNoButton = 255;
inline constexpr uint8_t kNoOptionalMessage = 255;
inline constexpr int kOptionalMessageSlots = 128;
// The optional messages the program asks (0-48); the other slots of the answers stay unused.
inline constexpr int kOptionalMessageCount = 49;
// The buttons of optional message n (Yes/No for most); 0 outside the table.
uint16_t OptionalMessageButtons(int n);

// The texts of the optional-message parts of the window.
inline constexpr std::string_view kDoNotAskAgainText = "Do not a&sk again";
inline constexpr std::string_view kDoNotShowAgainText = "Do not &show this message again";
inline constexpr std::string_view kChooseDefaultAnswerText
    = "Please click on the relevant button above to choose your default answer to this message.";
inline constexpr std::string_view kOptionalMessageDisabledText
    = "You have just disabled an optional message.\r\rTo re-enable it, choose the \"Tools | Options...\" "
      "menu command, and click the \"Optional Messages...\" button on the \"General\" tab.";
inline constexpr std::string_view kBlankValueText = "This value cannot be blank.";

// What the presenter is asked to show. Everything the window needs to decide is decided here.
struct TMessageBoxRequest {
    std::string text; // UTF-8; shown literally ("&" is no mnemonic)
    TMessageKind kind = TMessageKind::Information;
    uint16_t buttons = mbOK;
    uint8_t defaultButton = kNoButton; // index of the default button (chosen when not given)
    uint8_t escapeButton = kNoButton; // index of the button Escape presses
    uint8_t lastButton = kNoButton; // index of a button placed after the others
    std::string caption; // the one-shot caption, else the kind's caption
    uint8_t optionalMessage = kNoOptionalMessage; // shows the "do not ask again" check box
    std::string checkBoxCaption; // for optional messages
    std::string defaultAnswerHint; // shown while the check box is checked (not for OK alone)
    bool wideButtons = false;
    // Captions that replace the standard ones for this box only (empty: the standard caption).
    std::array<std::string, kButtonCount> buttonCaptions {};

    // The caption of a button: its own for this box, else the standard one.
    std::string_view CaptionOfButton(int buttonIndex) const;

    // The indexes of the shown buttons in the order they are placed (bit order, the last button at
    // the end).
    std::vector<int> ButtonOrder() const;
};

// The answer of the presenter: the modal result (2 when the window was closed with Escape or its
// close box) and, for optional messages, whether the user asked for the answer to be remembered.
struct TMessageBoxAnswer {
    int result = mrCancel;
    bool remember = false;
};

class IMessageBoxPresenter {
public:
    virtual ~IMessageBoxPresenter() = default;
    virtual TMessageBoxAnswer Present(const TMessageBoxRequest& request) = 0;
    // After the program's loop has ended, or when the window cannot be built: the text still
    // reaches the user through the plainest means there is. The caller's answer is Cancel.
    virtual void PresentFallback(std::string_view text) { (void)text; }
};

// What the running program does around every box: bring itself to the front and pause spellcheck
// as you type before, request a bars update and return the focus to the document after.
class IMessageBoxHost {
public:
    virtual ~IMessageBoxHost() = default;
    virtual void BeforeBox(bool willAppear) = 0;
    virtual void AfterBox() = 0;
};

// Process-wide message-box state: the presenter, the one-shot request fields, the suppression
// counter and the 128 remembered answers of optional messages (bit 7 = remembered, bits 0-6 = the
// button index), which the settings store loads and saves.
class TMessageBoxService {
public:
    void SetPresenter(IMessageBoxPresenter* presenter) { presenter_ = presenter; }
    IMessageBoxPresenter* Presenter() const { return presenter_; }
    void SetHost(IMessageBoxHost* host) { host_ = host; }

    // One-shot fields, reset after every box.
    void SetNextCaption(std::string caption) { nextCaption_ = std::move(caption); }
    void SetNextDefaultButton(uint8_t index) { nextDefault_ = index; }
    void SetNextLastButton(uint8_t index) { nextLast_ = index; }
    void SetNextNonOptional() { nextNonOptional_ = true; }
    void SetWideButtons(bool wide) { wideButtons_ = wide; }
    // A caption of its own for a button of the next box only.
    void SetNextButtonCaption(int buttonIndex, std::string caption);

    // While above zero, every box answers Cancel at once without showing or sounding.
    void PushSuppression() { ++suppression_; }
    void PopSuppression()
    {
        if (suppression_ > 0)
            --suppression_;
    }
    int Suppression() const { return suppression_; }

    // Set once the program's loop has ended: boxes then go through the presenter's fallback.
    void SetQuitFlag(bool quit) { quit_ = quit; }
    bool QuitFlag() const { return quit_; }

    int Show(std::string_view text, TMessageKind kind, uint16_t buttons);
    // The buttons come from the optional message's row; a remembered answer is returned without
    // showing anything.
    int ShowOptional(std::string_view text, TMessageKind kind, int optionalMessage);

    bool IsOptionalMessageEnabled(int n) const;
    // The remembered modal result of an optional message, or mrNone.
    int RememberedAnswer(int n) const;
    void ForgetAllAnswers() { answers_.fill(0); }
    std::array<uint8_t, kOptionalMessageSlots>& Answers() { return answers_; }

    // Back to the start-up state (the answers and the presenter stay).
    void ResetOneShots();

private:
    int Run(TMessageBoxRequest request, int optionalMessage);
    int RunWindow(const TMessageBoxRequest& request);

    IMessageBoxPresenter* presenter_ = nullptr;
    IMessageBoxHost* host_ = nullptr;
    std::string nextCaption_;
    uint8_t nextDefault_ = kNoButton;
    uint8_t nextLast_ = kNoButton;
    bool nextNonOptional_ = false;
    std::array<std::string, kButtonCount> nextButtonCaptions_ {};
    bool wideButtons_ = false;
    bool quit_ = false;
    int suppression_ = 0;
    std::array<uint8_t, kOptionalMessageSlots> answers_ {};
};

TMessageBoxService& MessageBoxes();

// The default button when none is given: OK, else Yes, else Retry, else Cancel (kNoButton when
// none of them is shown). The Escape button: Cancel, else No, else OK.
uint8_t AutoDefaultButton(uint16_t buttons);
uint8_t EscapeButton(uint16_t buttons);
// What a box closed with Escape or its close box answers: Cancel when it has a Cancel button, else
// No when it has one, else OK.
int ResultOfClosing(uint16_t buttons);

// The wrappers the rest of the program calls. The templates take their argument in the places
// "%s", "%d" or "%1:s".
int ShowMessageBox(std::string_view text, TMessageKind kind, uint16_t buttons);
int ShowMessageBoxFmt(std::string_view templ, std::string_view arg, TMessageKind kind, uint16_t buttons);
int ShowMessageBoxFmtW(std::string_view templ, std::u16string_view arg, TMessageKind kind, uint16_t buttons);
int ShowInfoBox(std::string_view text);
void ShowInfoBoxFmt(std::string_view templ, std::string_view arg);
void ShowInfoBoxFmtW(std::string_view templ, std::u16string_view arg);
void ShowInfoBoxFmtInt(std::string_view templ, long long value);
int ShowWarningBox(std::string_view text);
void ShowWarningBoxFmt(std::string_view templ, std::string_view arg);
void ShowWarningBoxFmtW(std::string_view templ, std::u16string_view arg);
int ShowErrorBox(std::string_view text);
void ShowErrorBoxFmtW(std::string_view templ, std::u16string_view arg);
// True when the answer is Yes.
bool AskYesNo(std::string_view text);
int ShowOptionalMessageBox(std::string_view text, TMessageKind kind, int optionalMessage);
int ShowOptionalMessageBoxFmtW(
    std::string_view templ, std::u16string_view arg, TMessageKind kind, int optionalMessage);

// A failed file operation: 0 cannot create a file, 1 cannot write it, 2 cannot create a folder,
// 3 cannot move a file. The text names the path, the program's folder and its executable; kinds 0
// and 1 offer Retry and Cancel, the others OK.
enum TFileErrorKind : int { fekCreateFile = 0, fekWriteFile = 1, fekCreateFolder = 2, fekMoveFile = 3 };
int ShowFileErrorBox(const std::filesystem::path& path, int kind);

// "This value cannot be blank.", then the focus goes where `focus` puts it (when given).
void ReportBlankValue(const std::function<void()>& focus = {});

// Replaces every "%s" and "%1:s" (and "%d" with FormatTextInt) in a template; "%%" gives "%".
std::string FormatText(std::string_view templ, std::string_view arg);
std::string FormatTextInt(std::string_view templ, long long value);

} // namespace vel
