/*
 * Offers a spelling menu for a misspelt word at a text position. SpellingMenuAt only tells whether
 * there would be one; ShowSpellingPopup repeats its tests, records the word, moves the caret and
 * opens the menu. Both need checking as you type and underlining switched on, and no print
 * preview.
 */
#include "ui/editing/spelling/SpellingPopup.h"

#include "commands/handlers/SpellingHandlers.h"
#include "document/doc/Doc.h"
#include "document/paint/caret/Caret.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/shell/docwindow/DocForm.h"

#include <QMenu>
#include <QPoint>

namespace vel {

namespace {

bool SpellingShown(const TDoc& doc)
{
    const uint32_t options = SpellcheckManager().Options();
    return !doc.PrintPreview && (options & scCheckAsYouType) && (options & scUnderline);
}

} // namespace

bool SpellingMenuAt(TDoc& doc, const TTextPos& pos)
{
    if (!SpellingShown(doc))
        return false;
    const TMisspeltWordAtCaret word = CheckWordAtPos(doc, pos);
    // A menu name alone isn't enough: an empty word gets no menu.
    return !SpellingMenuName(word).empty() && word.Word.Length > 0;
}

bool ShowSpellingPopup(TDocForm& form, const TTextPos& pos, const QPoint& globalPos)
{
    TDoc& doc = *form.Doc();
    if (!SpellingShown(doc))
        return false;
    TMisspeltWordAtCaret word = CheckWordAtPos(doc, pos);
    if (SpellingMenuName(word).empty() || word.Word.Length == 0)
        return false;
    // The menu's commands act on this word; the caret stands at its end, where a replacement leaves it.
    SpellingMenuWord() = word;
    // Start 10 with length 5 puts the caret at 15, just past the word.
    MoveCaret(doc, { word.Word.Par, word.Word.Start + word.Word.Length, 0, 0 }, 0);
    form.UpdateCaret();
    TQtMenu menu(SpellingMenuName(word), &form.View());
    AddSpellingMenuItems(menu.Model(), word);
    menu.Popup(globalPos);
    return true;
}

void ShowSpellingPopupAtCaret(TDoc& doc)
{
    TDocForm* form = DocFormOf(doc);
    if (!form)
        return;
    const TRect caret = GetCaretRect(doc);
    // The caret's lower left corner, in screen coordinates, so the menu opens below the caret.
    const QPoint at = form->View().mapToGlobal(QPoint(caret.left, caret.bottom));
    ShowSpellingPopup(*form, doc.Caret, at);
}

} // namespace vel
