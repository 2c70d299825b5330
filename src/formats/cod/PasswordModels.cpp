/*
 * Measures passwords in characters and decides whether OK may close either password dialog. A
 * dialog fills a model, then calls its check; the first failing check returns a refusal with the
 * message, the edit to focus and the edits to empty, and an empty optional means the text is
 * accepted. Both models wipe their typed text when destroyed.
 */
#include "formats/cod/PasswordModels.h"

#include "formats/cod/Secret.h"
#include "services/texts/UiTexts.h"

namespace vel {

// A pair such as D83D DE00 is two units but counts as 1. A low half without a high half before it
// still counts, so malformed text is not undercounted.
size_t PasswordLength(const std::u16string& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair belongs to the character before it.
        if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800
                && text[i - 1] <= 0xDBFF))
            ++count;
    }
    return count;
}

TOpenPasswordModel::~TOpenPasswordModel()
{
    WipeString(Password);
}

std::optional<TPasswordRefusal> TOpenPasswordModel::CheckOk() const
{
    if (Password.empty())
        return TPasswordRefusal { UiText(kTextBlankValue), TMessageKind::Information,
            TPasswordField::Password, false, false };
    return std::nullopt;
}

TSavePasswordModel::~TSavePasswordModel()
{
    WipeString(Password);
    WipeString(Confirmation);
}

std::optional<TPasswordRefusal> TSavePasswordModel::CheckOk() const
{
    if (Password.empty())
        return TPasswordRefusal { UiText(kTextBlankValue), TMessageKind::Information,
            TPasswordField::Password, false, true };
    // Measured in characters, not UTF-16 units: seven emoji take 14 units and are still refused.
    if (PasswordLength(Password) < kMinSavePasswordLength)
        return TPasswordRefusal { FormatTextInt(UiText(kTextPasswordTooShort), int(kMinSavePasswordLength)),
            TMessageKind::Information, TPasswordField::Password, true, true };
    if (Confirmation.empty())
        return TPasswordRefusal { UiText(kTextReenterPassword), TMessageKind::Information,
            TPasswordField::Confirmation, false, false };
    // The comparison cannot tell which edit holds the typing mistake, so both are emptied.
    if (Confirmation != Password)
        return TPasswordRefusal { UiText(kTextPasswordsDiffer), TMessageKind::Warning,
            TPasswordField::Password, true, true };
    return std::nullopt;
}

} // namespace vel
