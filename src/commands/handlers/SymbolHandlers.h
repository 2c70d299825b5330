// Insert > Symbol (3580): the modeless Symbol window, whose Insert button puts the chosen character
// in its font at the caret of the command's target document, one undo step each time. Its clipboard
// and clip library buttons put the symbol (or a special character) into a scratch document of its
// own and copy that, or save it as a clip under "Symbols" in the clip library.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vel {

class TCommandManager;

// A character and the font it is shown in.
struct TSymbolChoice {
    char32_t Code = 0;
    std::u16string Font;
};

using TSymbolInserter = std::function<void(const TSymbolChoice&)>;

// What "Send to Clipboard" and "Add to Clip Library" take: a special character's insert command and
// its name, or (command 0) the symbol.
struct TSymbolClipRequest {
    TSymbolChoice Symbol;
    int SpecialCommand = 0;
    std::string SpecialName;
};

enum class TSymbolCopyTarget { Clipboard, ClipLibrary };
// True when the symbol reached its target.
using TSymbolCopier = std::function<bool(const TSymbolClipRequest&, TSymbolCopyTarget)>;

class ISymbolWindow {
public:
    virtual ~ISymbolWindow() = default;
    // What the window's Insert button does from now on; set once, when the command is registered.
    virtual void SetInserter(TSymbolInserter insert) = 0;
    // What its clipboard and clip library buttons do; set with the inserter.
    virtual void SetCopier(TSymbolCopier copy) = 0;
    // Shows the window (made on first use) and brings it to the front.
    virtual void Show() = 0;
};

// Inserts the symbol at the caret of the manager's target document; false without one.
bool InsertChosenSymbol(TCommandManager& commands, const TSymbolChoice& symbol);

// The clip name of a symbol: "font (#code).rtf" with every character a file name cannot hold, and
// any "..", replaced, so that the clip stays in its folder. A special character's clip is named after
// it, with "/" made "_" ("1_4 Em Space.rtf").
std::string SymbolClipName(const std::string& font, char32_t code);
std::string SymbolClipName(const TSymbolClipRequest& request);

// Copies the symbol to the clipboard through a scratch document; false when nothing was copied.
bool SendSymbolToClipboard(TCommandManager& commands, const TSymbolClipRequest& request);
// Saves the symbol as an RTF clip in the library's "Symbols" folder, makes it the recent clip and asks
// the library to be read again; the clip's file, or empty when it was not written.
std::filesystem::path AddSymbolToClipLibrary(TCommandManager& commands, const TSymbolClipRequest& request);

// The window must outlive the manager's handler.
void RegisterSymbolHandlers(TCommandManager& commands, ISymbolWindow& window);

} // namespace vel
