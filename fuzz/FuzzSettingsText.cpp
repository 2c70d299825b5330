// The text files the program reads from outside: the settings file, a language pack's "General.txt"
// and its override tables. Every key is read back through the typed accessors as well.
#include "services/settings/IniFile.h"
#include "services/texts/LanguagePack.h"
#include "services/texts/ResourceTables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ini = vel::TIniFile::FromBytes(text);
    for (const std::string& section : ini->SectionNames()) {
        ini->OpenSection(section);
        for (const std::string& key : ini->KeyNames(section)) {
            ini->ReadInt(key, -5, 5, 0);
            ini->ReadWideStrDef(key, u"x");
            ini->ReadHexBinary(key);
            uint8_t b[4];
            ini->ReadPackedBytes(key, &b[0], &b[1], &b[2], &b[3], 0x01010101, 0x7F7F7F7F, 0x02020202);
            ini->ReadList(key);
        }
    }
    const vel::TGeneralTexts texts = vel::ParseGeneralTxt(text);
    for (const auto& [id, offset] : texts.entries) {
        if (offset >= texts.block.size() || texts.block.find('\0', offset) == std::string::npos)
            __builtin_trap();
    }
    vel::ParseOverrideFile(text);
    return 0;
}
