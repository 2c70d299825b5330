// The word-completion pop-up: a small stay-on-top list under the caret line that shows the
// proposals for the word being typed. It never takes the focus: the document keeps the keyboard,
// and while the list shows the document passes it Up, Down, Page Up, Page Down, Home and End;
// Enter or a double click accepts the highlighted proposal. A companion button beside it opens the
// word-completion options.
#pragma once

#include <QFont>
#include <QFrame>
#include <QString>
#include <cstdint>

class QListWidget;
class QToolButton;

namespace vel {

class TDoc;

class TRazedAridForm final : public QFrame {
    Q_OBJECT
public:
    TRazedAridForm();
    QListWidget* LstBx = nullptr;
    // True when the list opened above the caret line (its order is then reversed).
    bool Above = false;
};

class TCustomizeRazedAridForm final : public QFrame {
    Q_OBJECT
public:
    TCustomizeRazedAridForm();
    QToolButton* OptionsBtn = nullptr;
};

// After typed characters: proposes completions and shows, updates or hides the pop-up.
void WordCompletionAfterTyping(TDoc& doc);
void ShowRazedAridList(TDoc& doc);
void HideRazedAridList();
bool IsRazedAridListShown();
TRazedAridForm* RazedAridList();
TCustomizeRazedAridForm* RazedAridCompanion();
// The document window's keys while the list shows; true when taken.
bool RazedAridListKey(TDoc& doc, int qtKey);
// Accepts the highlighted proposal.
bool AcceptRazedAridSelection(TDoc& doc);
// The list's font: the document's at the caret, scaled by the zoom.
QFont ProposalFont(const TDoc& doc, const QFont& base);

} // namespace vel
