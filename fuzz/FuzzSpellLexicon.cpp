// The spelling lexicon readers on outside bytes: a compressed lexicon (header, word stream and
// records checked) and a plain user dictionary, each then searched and, for the plain one, written
// back.
#include "proofing/spelling/SpellLexicon.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (std::optional<vel::TSpellcheckLexicon> lex
        = vel::TSpellcheckLexicon::ParseCompressed(bytes, "windows-1252", error)) {
        lex->Lookup(u"the");
        std::vector<std::u16string> found;
        lex->MatchOneLetter(u"t\x01e", 1, found);
    }
    vel::TSpellcheckLexicon plain = vel::TSpellcheckLexicon::ParsePlain(bytes, "windows-1252");
    plain.Lookup(u"the");
    (void)plain.PlainFileBytes();
    return 0;
}
