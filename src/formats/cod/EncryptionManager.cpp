#include "formats/cod/EncryptionManager.h"

#include "platform/Random.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"

#include <memory>

namespace vel {

namespace {

std::unique_ptr<TEncryptionManager> gManager;

void TearDownEncryption()
{
    gManager.reset();
}

} // namespace

// Remembered passwords and the run key go with the engine's teardown (and never leak into the next
// test). The unit sits with the readers and writers that use it.
VEL_ENGINE_UNIT(static_cast<TEngineUnitOrder>(int(TEngineUnitOrder::RtfKeywords) + 10), "encryption", nullptr,
    TearDownEncryption);

TEncryptionManager::TEncryptionManager()
{
    // The run seed is 16 bytes from the system's random source: the key differs in every run and
    // nothing about it can be guessed from the clock or the machine.
    TCodKey seed;
    RandomBytes(seed);
    runKey_ = CodHash(seed);
    seed.fill(0);
}

TCodCipher TEncryptionManager::RunKeyCipher() const
{
    TCodCipher cipher;
    cipher.Start(runKey_, runKey_);
    return cipher;
}

TScrambledPassword TEncryptionManager::ScramblePassword(std::string_view password) const
{
    TScrambledPassword scrambled;
    scrambled.bytes_.Assign(password);
    TCodCipher cipher = RunKeyCipher();
    cipher.Encipher(scrambled.bytes_.MutableBytes());
    return scrambled;
}

TSecret TEncryptionManager::UnscramblePassword(const TScrambledPassword& scrambled) const
{
    TSecret plain = scrambled.bytes_;
    TCodCipher cipher = RunKeyCipher();
    cipher.Decipher(plain.MutableBytes());
    return plain;
}

TEncryptionManager& EncryptionManager()
{
    if (!gManager)
        gManager = std::make_unique<TEncryptionManager>();
    return *gManager;
}

int32_t ReuseEncPass()
{
    return GetConfigMan().LoadSave().reuseEncPass & (rpTryForAllDocuments | rpSuggestSavePassword);
}

void SetReuseEncPassBit(int32_t bit, bool on)
{
    int32_t& value = GetConfigMan().LoadSave().reuseEncPass;
    value = on ? (value | bit) : (value & ~bit);
}

} // namespace vel
