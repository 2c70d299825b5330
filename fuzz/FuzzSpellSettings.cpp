// The spellchecker settings reader (".asc" ini files) on outside bytes, and the writer on what it read.
#include "proofing/spelling/Spellchecker.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::TSpellcheckerSettings settings;
    std::string error;
    if (vel::ParseSpellcheckerSettings(
            std::string_view(reinterpret_cast<const char*>(data), size), settings, error))
        (void)vel::SpellcheckerSettingsBytes(settings);
    return 0;
}
