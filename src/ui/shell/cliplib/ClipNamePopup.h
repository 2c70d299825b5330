// The clip-name pop-up: while the user types one, two or three asterisks and the start of a name
// just before the caret, a small list of matching clips (or folders) of the clip library opens under
// the caret; Enter puts the highlighted clip in place of the typed text as one undo step (or lists
// the highlighted folder's clips), Escape closes the list.
//   "*" + name   the clips anywhere in the library whose names begin with it (three letters at least)
//   "**" + name  the folders whose names begin with it (three letters at least)
//   "***" + name the clips of the current folder (the panel's, or the last used clip's); may be empty
#pragma once

#include "document/model/TextPos.h"
#include "formats/cliplib/ClipLibrary.h"

#include <QFrame>
#include <filesystem>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace vel {

class TClipLibFolder;
class TDoc;

class TReplaceClipFileNameForm final : public QFrame {
    Q_OBJECT
public:
    TReplaceClipFileNameForm();
    QLabel* mainLbl = nullptr;
    QListWidget* lstBx = nullptr;
    QToolButton* previewBtn = nullptr;
    bool ThumbnailMode = false;
    TTextRange ReplaceRange {};
    std::vector<std::filesystem::path> Items;
    bool ItemIsFolder(int row) const;
};

// With a folder: lists its clips; without: looks at the text before the active document's caret.
void ShowClipNamePopup(TDoc& doc, TClipLibFolder* folder = nullptr);
void HideClipNamePopup();
bool IsClipNamePopupShown();
TReplaceClipFileNameForm* ClipNamePopup();
// The document window's keys while the pop-up shows (Enter, Escape, Up, Down); true when taken.
bool ClipNamePopupKey(TDoc& doc, uint8_t key);
// After typed characters: opens, updates or closes the pop-up when names as you type are on.
void ClipNamePopupAfterTyping(TDoc& doc);

} // namespace vel
