// The saved searches come back from the settings file as an RTF text, which anyone can edit: the
// reader takes any bytes within its limits and gives a list (possibly empty), and the searches it
// gives write and read back unchanged. The find pattern compiler takes every text it gives.
#include "FuzzEngine.h"
#include "find/SavedSearches.h"
#include "find/SearchPattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine, and what the first list read and written sets up once for the whole run (the RTF
// reader's and writer's tables, the fonts of the default styles), are made before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    vel::fuzz::WithoutLeakChecks([] {
        TSavedSearch s;
        s.Name = u"Warm up";
        s.FindText = u"a";
        s.FindCriteria.Char[csBold] = 1;
        const std::string rtf = SavedSearchesToRtf({ s });
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    const std::vector<TSavedSearch> searches
        = SavedSearchesFromRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const TSavedSearch& s : searches) {
        TToken find;
        TToken replace;
        TPatternContext ctx;
        ctx.WholeWords = (s.Options & foWholeWords) != 0;
        if (CompilePattern(find, s.FindText, (s.Options & foWildcards) != 0, pmFind, ctx)) {
            ctx.FindPattern = &find;
            CompilePattern(replace, s.ReplaceText, (s.Options & foWildcards) != 0, pmReplace, ctx);
        }
    }
    if (!searches.empty()) {
        const std::vector<TSavedSearch> again = SavedSearchesFromRtf(SavedSearchesToRtf(searches));
        if (again.size() != searches.size())
            std::abort();
        for (size_t i = 0; i < searches.size(); ++i)
            if (!SameSearch(again[i], searches[i]) || again[i].Name != searches[i].Name)
                std::abort();
    }
    return 0;
}
