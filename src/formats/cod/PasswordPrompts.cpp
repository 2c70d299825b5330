/*
 * Carries a password from the user's dialog to the caller as UTF-8 bytes. Each question fills a
 * model from the setting and the encryption manager, shows it through the window layer, and
 * touches the output, the setting and the remembered password after OK only. Every plain copy made
 * here is wiped: the models and TSecret do it themselves, the UTF-8 string is wiped by hand.
 */
#include "formats/cod/PasswordPrompts.h"

#include "document/interfaces/UiPresenters.h"
#include "formats/cod/CodFormat.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordModels.h"
#include "platform/TextConv.h"

namespace vel {

namespace {

// The typed text as the cipher takes it: its UTF-8 bytes, cut at the dialogs' limit.
void TakePassword(std::u16string& typed, TSecret& password)
{
    // The limit is in characters, so the cut walks the text and steps 2 units over a surrogate
    // pair, 1 over anything else. A plain resize to the limit could split a pair.
    if (PasswordLength(typed) > kMaxPasswordLength) {
        size_t cut = 0;
        for (size_t characters = 0; cut < typed.size() && characters < kMaxPasswordLength; ++characters)
            cut += (typed[cut] >= 0xD800 && typed[cut] <= 0xDBFF && cut + 1 < typed.size()) ? 2 : 1;
        typed.resize(cut);
    }
    std::string utf8 = Utf16ToUtf8(typed);
    password.Assign(utf8);
    // Assign made its own copy, and a std::string does not clear its buffer when freed.
    WipeString(utf8);
}

} // namespace

bool AskOpenPassword(TSecret& password)
{
    IPasswordPrompts* prompts = UiPresenters().Passwords;
    // The caller cannot tell this from Cancel; in both cases its password is left as it was.
    if (!prompts)
        return false;
    TOpenPasswordModel model;
    model.TryForAll = (ReuseEncPass() & rpTryForAllDocuments) != 0;
    if (!prompts->ShowOpenPasswordDialog(model))
        return false;
    TakePassword(model.Password, password);
    SetReuseEncPassBit(rpTryForAllDocuments, model.TryForAll);
    TEncryptionManager& manager = EncryptionManager();
    // Scrambles the converted and cut bytes, so the remembered password is the same one the caller
    // receives.
    if (model.TryForAll)
        manager.OpeningPassword = manager.ScramblePassword(password);
    return true;
}

bool AskSavePassword(TSecret& password)
{
    IPasswordPrompts* prompts = UiPresenters().Passwords;
    if (!prompts)
        return false;
    TEncryptionManager& manager = EncryptionManager();
    TSavePasswordModel model;
    model.Suggest = (ReuseEncPass() & rpSuggestSavePassword) != 0;
    // The setting may be on while nothing is remembered yet in this run, since the password itself
    // is held in memory only; the edits then start blank.
    if (model.Suggest && !manager.SavingPassword.Empty()) {
        const TSecret suggested = manager.UnscramblePassword(manager.SavingPassword);
        model.Password = Utf8ToUtf16(suggested.View());
        model.Confirmation = model.Password;
    }
    if (!prompts->ShowSavePasswordDialog(model))
        return false;
    TakePassword(model.Password, password);
    SetReuseEncPassBit(rpSuggestSavePassword, model.Suggest);
    if (model.Suggest)
        manager.SavingPassword = manager.ScramblePassword(password);
    return true;
}

} // namespace vel
