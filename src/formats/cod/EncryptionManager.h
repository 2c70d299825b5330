// TEncryptionManager: the program's keeper of typed passwords. A password is kept only scrambled,
// enciphered under a run key that comes from the system's random source when the manager is made and
// never leaves memory; it is unscrambled for the moment it is used. The manager also remembers, for
// the rest of the run and in memory only, the passwords the user asked it to remember: the password
// tried on every encrypted document opened, the password suggested when saving one, and the file whose
// password the save dialog's preview may use.
//
// Passwords are never written to the settings file, logs or file names: only the two choices
// ("ReuseEncPass" bits 0 and 1) are settings.
#pragma once

#include "formats/cod/CodCipher.h"
#include "formats/cod/Secret.h"

#include <filesystem>

namespace vel {

// A password enciphered under the run key.
class TScrambledPassword {
public:
    bool Empty() const { return bytes_.Empty(); }
    void Clear() { bytes_.Clear(); }
    bool operator==(const TScrambledPassword& other) const = default;

private:
    friend class TEncryptionManager;
    TSecret bytes_;
};

// Bits of the setting "ReuseEncPass".
enum TReuseEncPass : int32_t {
    rpTryForAllDocuments = 1 << 0, // try the remembered opening password on every encrypted document
    rpSuggestSavePassword = 1 << 1, // fill the saving dialog with the remembered saving password
};

class TEncryptionManager {
public:
    TEncryptionManager();

    // The password's UTF-8 bytes, enciphered under the run key.
    TScrambledPassword ScramblePassword(std::string_view password) const;
    TScrambledPassword ScramblePassword(const TSecret& password) const
    {
        return ScramblePassword(password.View());
    }
    TSecret UnscramblePassword(const TScrambledPassword& scrambled) const;

    // Remembered for the run (scrambled).
    TScrambledPassword OpeningPassword; // tried on every encrypted document when the user chose so
    TScrambledPassword SavingPassword; // suggested in the saving dialog when the user chose so
    // The file whose save dialog is open, with its password, so that the dialog's preview of that
    // encrypted file (and opening it afterwards) needs no second prompt.
    std::filesystem::path PairFile;
    TScrambledPassword PairPassword;

    void ForgetPair()
    {
        PairFile.clear();
        PairPassword.Clear();
    }

private:
    // Both passes keyed with the hash of the run seed, registers cleared.
    TCodCipher RunKeyCipher() const;

    TCodKey runKey_ {};
};

// The program's one manager, made on first use and dropped with the engine's teardown.
TEncryptionManager& EncryptionManager();

// The choices of the setting "ReuseEncPass".
int32_t ReuseEncPass();
void SetReuseEncPassBit(int32_t bit, bool on);

} // namespace vel
