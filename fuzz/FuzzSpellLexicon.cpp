// The spelling lexicon readers on outside bytes: a compressed lexicon (header, word stream and
// records checked) and a plain user dictionary, each then searched and, for the plain one, written
// back.
#include "FuzzEngine.h"
#include "proofing/spelling/SpellLexicon.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The lexicons' collation and code page converter, made on first use, live for the whole run: a
// small lexicon of each kind is read once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::WithoutLeakChecks([] {
        const std::string compressed
            = vel::WriteCompressedLexicon({ u"the", u"then", u"\u00E9t\u00E9" }, "windows-1252", false);
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(compressed.data()), compressed.size());
        const std::string plain = "the\r\nthen\r\n";
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    });
    return 0;
}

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
