// The two password dialogs without their windows: what they start with, the show-password switch and
// the checks OK runs before the dialog may close. The Qt dialogs (ui/formats/cod/EncPswdForms) show these
// models; tests drive them directly.
#pragma once

#include "services/MessageBox.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vel {

// A saving password must have at least this many characters.
inline constexpr size_t kMinSavePasswordLength = 8;

// Why OK cannot close a password dialog: the message and its kind, the edit that takes the focus and
// the edits that are emptied.
enum class TPasswordField : uint8_t { Password, Confirmation };
struct TPasswordRefusal {
    std::string Message;
    TMessageKind Kind = TMessageKind::Information;
    TPasswordField Focus = TPasswordField::Password;
    bool ClearPassword = false;
    bool ClearConfirmation = false;
};

// Characters of a text as the user counts them (a character outside the basic plane is one).
size_t PasswordLength(const std::u16string& text);

// "Specify Password" when an encrypted document is opened.
class TOpenPasswordModel {
public:
    TOpenPasswordModel() = default;
    TOpenPasswordModel(const TOpenPasswordModel&) = delete;
    TOpenPasswordModel& operator=(const TOpenPasswordModel&) = delete;
    ~TOpenPasswordModel();

    std::u16string Password;
    // "Try opening all encrypted documents with this password."
    bool TryForAll = false;

    // The eye button: the typed characters are shown while it is pressed.
    bool Shown() const { return shown_; }
    void ToggleShown() { shown_ = !shown_; }

    // Nothing when OK may close the dialog (any password of one character or more).
    std::optional<TPasswordRefusal> CheckOk() const;

private:
    bool shown_ = false;
};

// "Specify Password" when a document is saved in the password-protected format.
class TSavePasswordModel {
public:
    TSavePasswordModel() = default;
    TSavePasswordModel(const TSavePasswordModel&) = delete;
    TSavePasswordModel& operator=(const TSavePasswordModel&) = delete;
    ~TSavePasswordModel();

    std::u16string Password;
    std::u16string Confirmation;
    // "Suggest this password when creating other encrypted documents."
    bool Suggest = false;

    bool Shown() const { return shown_; }
    void ToggleShown() { shown_ = !shown_; }

    // Nothing when OK may close the dialog; otherwise the first check that failed, in the order: the
    // password is blank, shorter than 8 characters, the confirmation is blank, the two differ
    // (exactly, letter case included).
    std::optional<TPasswordRefusal> CheckOk() const;

private:
    bool shown_ = false;
};

} // namespace vel
