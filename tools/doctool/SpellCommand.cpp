/*
 * Turns one document into a text list of its misspelt words. The options are parsed first, then
 * message boxes are redirected to the console before loading, so one raised during the load is
 * answered without a user. The check fills in the spelling results, and the loop then reads them
 * back paragraph by paragraph, asking again at each word's start for its suggestions.
 */
#include "SpellCommand.h"

#include "ConsoleText.h"
#include "ReadOnlyLoad.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/text/SpellState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vel {

namespace {

// How many suggestions are listed per word.
constexpr size_t kListedSuggestions = 3;

class TConsoleBoxes final : public IMessageBoxPresenter {
public:
    // Yes wins over OK when both are offered; with neither, the answer is Cancel.
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        PrintMessageText(request.text);
        return { (request.buttons & mbYes) ? mrYes : (request.buttons & mbOK) ? mrOk : mrCancel, false };
    }
};

// Gives 0 for a tag it can't resolve, which the caller treats as a bad option. Names match
// exactly, case included.
int32_t LanguageOfTag(const char* tag)
{
    static const std::pair<const char*, int32_t> tags[] = { { "en-US", 1033 }, { "en", 1033 },
        { "en-GB", 2057 }, { "fr", 1036 }, { "fr-FR", 1036 }, { "de", 1031 }, { "de-DE", 1031 } };
    for (const auto& [name, id] : tags)
        if (std::strcmp(name, tag) == 0)
            return id;
    char* end = nullptr;
    const long id = std::strtol(tag, &end, 0);
    // Base 0 also takes hex, so "0x409" gives 1033. Trailing characters, as in "1033x", or a value
    // outside 1 to 65535 give 0.
    return end && *end == 0 && id > 0 && id < 0x10000 ? int32_t(id) : 0;
}

} // namespace

int RunSpellCommand(int argc, char** argv)
{
    if (argc < 1)
        return 2;
    int32_t language = 0;
    for (int i = 1; i < argc; ++i) {
        // A missing or unknown tag falls through to the error below, which names "--lang" and not
        // the tag.
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc
            && (language = LanguageOfTag(argv[i + 1])) != 0) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "doctool spell: bad option %s\n", argv[i]);
        return 2;
    }
    TConsoleBoxes boxes;
    MessageBoxes().SetPresenter(&boxes);
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Source = 0;
    opening.Format = 7; // detect
    opening.FileName = argv[0];
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    if (!LoadForReading(*doc, opening, flags))
        return 1;
    TSpellcheckManager& manager = SpellcheckManager();
    manager.SetForcedLanguage(language);
    SpellcheckWholeDocument(*doc);
    // Checker errors go to stderr and leave the exit code unchanged.
    for (const std::string& error : manager.Errors())
        std::fprintf(stderr, "%s\n", error.c_str());
    int misspelt = 0;
    for (size_t p = 0; p < doc->Pars.size(); ++p) {
        bool extra = false;
        const std::vector<TMisspelling> found = GetMisspellings(*doc->Pars[p], extra);
        for (const TMisspelling& m : found) {
            const TMisspeltWordAtCaret word = CheckWordAtPos(*doc, { int32_t(p), m.Start, 0, 0 });
            std::string line = std::to_string(p) + ":" + std::to_string(m.Start) + " ";
            std::u16string text;
            for (int32_t i = m.Start; i < m.Start + m.Length; ++i)
                text += doc->Pars[p]->GetChar(i);
            // Optional hyphens inside the word are no letters of it (and no text for a console).
            line += Utf16ToUtf8(WithoutOptionalHyphens(text));
            // A tab precedes the first suggestion and commas separate the rest, as in "2:5 teh",
            // tab, "the, ten".
            for (size_t s = 0; s < word.Suggestions.size() && s < kListedSuggestions; ++s)
                line += (s ? ", " : "\t") + Utf16ToUtf8(word.Suggestions[s]);
            std::printf("%s\n", line.c_str());
            ++misspelt;
        }
    }
    std::printf("%d misspelt, state %d\n", misspelt, int(DocSpelling(*doc).State));
    // The manager outlives this call, so the forced language is cleared again.
    manager.SetForcedLanguage(0);
    return 0;
}

} // namespace vel
