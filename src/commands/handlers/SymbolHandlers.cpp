/*
 * Inserts symbols into the target document and copies them to the clipboard or the clip library.
 * Both kinds of copy first build a scratch document holding just the symbol, then use the ordinary
 * copy command or file save on it. The symbol window reaches this code through the two callbacks
 * set at registration. Commands that act on the target document need the scratch pushed as target
 * and popped again on every way out.
 */
#include "commands/handlers/SymbolHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/TypedCommands.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/filecommands/FileCommands.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <cstdio>
#include <system_error>

namespace vel {

namespace {

// A file name made safe to stay in its folder: no separators or control characters, no "..".
std::string SafeFileName(const std::string& name)
{
    std::string safe;
    // The cast matters: where char is signed, the bytes of non-ASCII UTF-8 text are negative and
    // would count as below 32.
    for (const char ch : name)
        safe += (ch == '/' || ch == '\\' || uint8_t(ch) < 32) ? '_' : ch;
    // "a/b..c" ends as "a_b__c". The replacement has no dots, so the loop ends.
    for (size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at))
        safe.replace(at, 2, "__");
    return safe;
}

// A document of its own holding only the symbol: the special character's command runs with it as
// the target, a symbol is inserted with its font.
std::unique_ptr<TDoc> SymbolScratchDoc(TCommandManager& commands, const TSymbolClipRequest& request)
{
    std::unique_ptr<TDoc> scratch = NewDocWithForm();
    scratch->InitNewDocument();
    scratch->FormatCode = dfRtf;
    if (request.SpecialCommand != 0) {
        commands.PushTargetDoc(scratch.get());
        try {
            commands.Execute(request.SpecialCommand);
        } catch (...) {
            // The scratch document dies as the exception leaves, so it must not stay behind as the
            // target.
            commands.PopTargetDoc();
            throw;
        }
        commands.PopTargetDoc();
    } else {
        ExecuteCommand<dcInsertSymbol>(
            *scratch, { .CharCode = request.Symbol.Code, .Font = &request.Symbol.Font });
    }
    return scratch;
}

} // namespace

std::string SymbolClipName(const std::string& font, char32_t code)
{
    // Room enough for a 32-bit number's ten digits and the end mark. Code 176 is padded to five
    // digits, "00176".
    char number[16];
    std::snprintf(number, sizeof number, "%05u", unsigned(code));
    return SafeFileName(font) + " (#" + number + ").rtf";
}

std::string SymbolClipName(const TSymbolClipRequest& request)
{
    if (request.SpecialCommand != 0)
        return SafeFileName(request.SpecialName) + ".rtf";
    return SymbolClipName(Utf16ToUtf8(request.Symbol.Font), request.Symbol.Code);
}

bool SendSymbolToClipboard(TCommandManager& commands, const TSymbolClipRequest& request)
{
    std::unique_ptr<TDoc> scratch = SymbolScratchDoc(commands, request);
    SelectAll(*scratch);
    // Nothing to select means the symbol put no text in, so the clipboard is left alone.
    if (!HasSelection(*scratch))
        return false;
    commands.PushTargetDoc(scratch.get());
    try {
        commands.Execute(cmCopy);
    } catch (...) {
        commands.PopTargetDoc();
        throw;
    }
    commands.PopTargetDoc();
    return true;
}

std::filesystem::path AddSymbolToClipLibrary(TCommandManager& commands, const TSymbolClipRequest& request)
{
    // Without a library folder there is nowhere to save: never the working folder.
    if (ClipLibrary().Folder().empty())
        return {};
    std::unique_ptr<TDoc> scratch = SymbolScratchDoc(commands, request);
    const std::filesystem::path folder = ClipLibrary().Folder() / std::string(kClipSymbolsFolder);
    std::error_code error;
    // With the error code given, a file system failure doesn't throw; it shows in the save and
    // existence test below.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path clip = folder / std::filesystem::path(SymbolClipName(request));
    // A clip that is not on disk afterwards is not announced to the library.
    if (SaveCopyToFile(*scratch, clip) != scSaved || !std::filesystem::exists(clip, error))
        return {};
    GetConfigMan().clipLib.recentClip = clip;
    RequestClipLibraryUpdate();
    return clip;
}

bool InsertChosenSymbol(TCommandManager& commands, const TSymbolChoice& symbol)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return false;
    ExecuteCommand<dcInsertSymbol>(*doc, { .CharCode = symbol.Code, .Font = &symbol.Font });
    return true;
}

void RegisterSymbolHandlers(TCommandManager& commands, ISymbolWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::Symbols);
    TCommandManager* manager = &commands;
    // The callbacks keep a pointer to the manager and the command handler a reference to the
    // window, so each must outlive the other's use of it.
    window.SetInserter([manager](const TSymbolChoice& symbol) { InsertChosenSymbol(*manager, symbol); });
    window.SetCopier([manager](const TSymbolClipRequest& request, TSymbolCopyTarget target) {
        if (target == TSymbolCopyTarget::Clipboard)
            return SendSymbolToClipboard(*manager, request);
        // An empty path means nothing was saved, so the window is told false.
        return !AddSymbolToClipLibrary(*manager, request).empty();
    });
    commands.RegisterHandler(cmInsertSymbol, [&window](int) { window.Show(); });
}

} // namespace vel
