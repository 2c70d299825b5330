#include "services/MessageBox.h"

#include "platform/TextConv.h"

namespace vel {

namespace {
constexpr int kResults[kButtonCount] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll,
    mrNoToAll, mrYesToAll, mrNone};
} // namespace

int ButtonModalResult(int buttonIndex)
{
    return buttonIndex >= 0 && buttonIndex < kButtonCount ? kResults[buttonIndex] : mrNone;
}

int ButtonIndexOfResult(int modalResult)
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (kResults[i] == modalResult && modalResult != mrNone)
            return i;
    }
    return -1;
}

TMessageBoxService& MessageBoxes()
{
    static TMessageBoxService service;
    return service;
}

bool TMessageBoxService::IsOptionalMessageEnabled(int n) const
{
    if (n < 0 || n >= kOptionalMessageSlots)
        return true;
    return (answers_[size_t(n)] & 0x80) == 0;
}

int TMessageBoxService::RememberedAnswer(int n) const
{
    if (IsOptionalMessageEnabled(n))
        return mrNone;
    return ButtonModalResult(answers_[size_t(n)] & 0x7F);
}

void TMessageBoxService::ForgetAnswer(int n)
{
    if (n >= 0 && n < kOptionalMessageSlots)
        answers_[size_t(n)] = 0;
}

int TMessageBoxService::Present(TMessageBoxRequest request, int optionalMessage)
{
    request.caption = std::move(nextCaption_);
    request.defaultButton = nextDefault_;
    request.lastButton = nextLast_;
    request.wideButtons = wideButtons_;
    nextCaption_.clear();
    nextDefault_ = kNoButton;
    nextLast_ = kNoButton;
    if (suppression_ > 0)
        return mrCancel;
    if (sound_ && request.kind <= mkConfirm)
        sound_->PlayEventSound(1000 + request.kind);
    if (!presenter_) {
        // No way to ask anyone (a tool run without a window): the safe answer.
        return request.buttons & mbCancel ? mrCancel : (request.buttons & mbNo ? mrNo : mrOk);
    }
    const TMessageBoxAnswer answer = presenter_->Present(request);
    if (optionalMessage >= 0 && answer.remember) {
        const int index = ButtonIndexOfResult(answer.result);
        if (index >= 0)
            answers_[size_t(optionalMessage)] = uint8_t(0x80 | index);
    }
    return answer.result;
}

int TMessageBoxService::Show(std::string_view text, TMsgKind kind, uint16_t buttons)
{
    TMessageBoxRequest request;
    request.text = std::string(text);
    request.kind = kind;
    request.buttons = buttons;
    return Present(std::move(request), -1);
}

int TMessageBoxService::ShowOptional(std::string_view text, TMsgKind kind, int optionalMessage, uint16_t buttons)
{
    const bool nonOptional = nextNonOptional_;
    nextNonOptional_ = false;
    if (nonOptional || optionalMessage < 0 || optionalMessage >= kOptionalMessageSlots)
        return Show(text, kind, buttons);
    if (const int remembered = RememberedAnswer(optionalMessage); remembered != mrNone) {
        nextCaption_.clear();
        nextDefault_ = kNoButton;
        nextLast_ = kNoButton;
        return remembered;
    }
    TMessageBoxRequest request;
    request.text = std::string(text);
    request.kind = kind;
    request.buttons = buttons;
    request.optionalMessage = uint8_t(optionalMessage);
    return Present(std::move(request), optionalMessage);
}

namespace {

// Puts `arg` in place of every placeholder whose letter is in `letters`; "%%" gives "%".
std::string Substitute(std::string_view templ, std::string_view arg, std::string_view letters)
{
    std::string out;
    out.reserve(templ.size() + arg.size());
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size()) {
            const char next = templ[i + 1];
            if (letters.find(next) != std::string_view::npos) {
                out += arg;
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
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
    return Substitute(templ, std::to_string(value), "ds");
}

int ShowMessageBox(std::string_view text, TMsgKind kind, uint16_t buttons)
{
    return MessageBoxes().Show(text, kind, buttons);
}

int ShowMessageBoxFmtW(std::string_view templ, std::u16string_view arg, TMsgKind kind, uint16_t buttons)
{
    return MessageBoxes().Show(FormatText(templ, Utf16ToUtf8(arg)), kind, buttons);
}

void ShowInfoBox(std::string_view text)
{
    MessageBoxes().Show(text, mkInformation, mbOK);
}

void ShowErrorBox(std::string_view text)
{
    MessageBoxes().Show(text, mkError, mbOK);
}

int ShowOptionalMessageBox(std::string_view text, TMsgKind kind, int optionalMessage, uint16_t buttons)
{
    return MessageBoxes().ShowOptional(text, kind, optionalMessage, buttons);
}

} // namespace vel
