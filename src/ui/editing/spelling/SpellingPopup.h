// The spelling menu over a marked word. A right click on a word that the background check marked
// (misspelt, doubled, or in a language no checker serves) shows the spelling menu in place of the
// ordinary context menus: the suggestions first, each replacing the word in one undoable step, then
// Ignore All, Add to Dictionary and the spelling options. This is the one place where the window's
// right click reaches the spelling menu.
#pragma once

#include "document/model/TextPos.h"

class QPoint;

namespace vel {

class TDocForm;
class TDoc;

// Shows the spelling menu when the word at the position needs one (check as you type with
// underlining on); false otherwise, and the ordinary context menus are the caller's.
bool ShowSpellingPopup(TDocForm& form, const TTextPos& pos, const QPoint& globalPos);
// Whether the word at the position gets the spelling menu rather than the context menus.
bool SpellingMenuAt(TDoc& doc, const TTextPos& pos);
// The same at the caret (the jump to the next misspelling opens the menu there).
void ShowSpellingPopupAtCaret(TDoc& doc);

} // namespace vel
