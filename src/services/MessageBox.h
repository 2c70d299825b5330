// The one road for questions, warnings, errors and notices. The core decides what to ask and
// remembers optional answers; an IMessageBoxPresenter shows the window (Qt in the program, a fake
// in tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Kinds of message box. Each of the first four has its caption, icon and sound (event 1000 + kind).
enum TMsgKind : uint8_t { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirm = 3, mkSilent = 4 };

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
inline constexpr uint16_t mbYesNo = mbYes | mbNo;                 // 3
inline constexpr uint16_t mbOKOnly = mbOK;                        // 4
inline constexpr uint16_t mbYesNoCancel = mbYes | mbNo | mbCancel; // 11
inline constexpr uint16_t mbCancelRetry = mbCancel | mbRetry;     // 40
inline constexpr uint16_t mbNoIgnore = mbNo | mbIgnore;           // 66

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

inline constexpr uint8_t kNoButton = 255;
inline constexpr uint8_t kNoOptionalMessage = 255;
inline constexpr int kOptionalMessageSlots = 128;

// What the presenter is asked to show.
struct TMessageBoxRequest {
    std::string text;     // UTF-8; shown literally
    TMsgKind kind = mkInformation;
    uint16_t buttons = mbOK;
    uint8_t defaultButton = kNoButton; // index; kNoButton = choose automatically
    uint8_t lastButton = kNoButton;    // index of a button placed after the others
    std::string caption;               // empty = the kind's caption
    uint8_t optionalMessage = kNoOptionalMessage; // shows the "do not ask again" check box
    bool wideButtons = false;
};

// The answer of the presenter: the modal result and, for optional messages, whether the user
// asked for the answer to be remembered.
struct TMessageBoxAnswer {
    int result = mrCancel;
    bool remember = false;
};

class IMessageBoxPresenter {
public:
    virtual ~IMessageBoxPresenter() = default;
    virtual TMessageBoxAnswer Present(const TMessageBoxRequest& request) = 0;
};

// Plays the sound of a program event (1000 + kind for message boxes); the sound manager implements it.
class IEventSoundSink {
public:
    virtual ~IEventSoundSink() = default;
    virtual void PlayEventSound(int eventId) = 0;
};

// Process-wide message-box state: the presenter, the one-shot request fields, the suppression
// counter and the 128 remembered answers of optional messages (bit 7 = remembered, bits 0-6 = the
// button index), which the settings store loads and saves.
class TMessageBoxService {
public:
    void SetPresenter(IMessageBoxPresenter* presenter) { presenter_ = presenter; }
    IMessageBoxPresenter* Presenter() const { return presenter_; }
    void SetSoundSink(IEventSoundSink* sink) { sound_ = sink; }

    // One-shot fields, reset after every box.
    void SetNextCaption(std::string caption) { nextCaption_ = std::move(caption); }
    void SetNextDefaultButton(uint8_t index) { nextDefault_ = index; }
    void SetNextLastButton(uint8_t index) { nextLast_ = index; }
    void SetNextNonOptional() { nextNonOptional_ = true; }
    void SetWideButtons(bool wide) { wideButtons_ = wide; }

    // While above zero, every box answers Cancel at once without showing or sounding.
    void PushSuppression() { ++suppression_; }
    void PopSuppression()
    {
        if (suppression_ > 0)
            --suppression_;
    }
    int Suppression() const { return suppression_; }

    int Show(std::string_view text, TMsgKind kind, uint16_t buttons);
    int ShowOptional(std::string_view text, TMsgKind kind, int optionalMessage, uint16_t buttons);

    bool IsOptionalMessageEnabled(int n) const;
    // The remembered modal result of an optional message, or mrNone.
    int RememberedAnswer(int n) const;
    void ForgetAnswer(int n);
    void ForgetAllAnswers() { answers_.fill(0); }
    std::array<uint8_t, kOptionalMessageSlots>& Answers() { return answers_; }

private:
    int Present(TMessageBoxRequest request, int optionalMessage);

    IMessageBoxPresenter* presenter_ = nullptr;
    IEventSoundSink* sound_ = nullptr;
    std::string nextCaption_;
    uint8_t nextDefault_ = kNoButton;
    uint8_t nextLast_ = kNoButton;
    bool nextNonOptional_ = false;
    bool wideButtons_ = false;
    int suppression_ = 0;
    std::array<uint8_t, kOptionalMessageSlots> answers_ {};
};

TMessageBoxService& MessageBoxes();

// The wrappers the rest of the program calls.
int ShowMessageBox(std::string_view text, TMsgKind kind, uint16_t buttons);
// Every "%s" of the template receives the argument.
int ShowMessageBoxFmtW(std::string_view templ, std::u16string_view arg, TMsgKind kind, uint16_t buttons);
void ShowInfoBox(std::string_view text);
void ShowErrorBox(std::string_view text);
int ShowOptionalMessageBox(std::string_view text, TMsgKind kind, int optionalMessage, uint16_t buttons = mbYesNo);

// Replaces every "%s" (and "%d" with FormatTextInt) in a template; "%%" gives "%".
std::string FormatText(std::string_view templ, std::string_view arg);
std::string FormatTextInt(std::string_view templ, long long value);

} // namespace vel
