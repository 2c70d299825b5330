// Insert > Symbol (3580): the modeless Symbol window, whose Insert button puts the chosen character
// in its font at the caret of the command's target document, one undo step each time.
#pragma once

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

class ISymbolWindow {
public:
    virtual ~ISymbolWindow() = default;
    // What the window's Insert button does from now on; set once, when the command is registered.
    virtual void SetInserter(TSymbolInserter insert) = 0;
    // Shows the window (made on first use) and brings it to the front.
    virtual void Show() = 0;
};

// Inserts the symbol at the caret of the manager's target document; false without one.
bool InsertChosenSymbol(TCommandManager& commands, const TSymbolChoice& symbol);

// The window must outlive the manager's handler.
void RegisterSymbolHandlers(TCommandManager& commands, ISymbolWindow& window);

} // namespace vel
