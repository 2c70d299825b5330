// The Find/Replace panel of the control board: quick find. What the user types is searched at once
// in every document of the chosen scope, in short slices between keystrokes; every hit is
// highlighted in the document and listed with its context as a link that selects it (and, with the
// replacement box shown, a link that replaces it). Select All and Replace All act on all hits.
#pragma once

#include "find/QuickFindPanel.h"
#include "ui/widgets/BoardPanelBase.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace vel {

class TDoc;

class TFindPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TFindPanel(QWidget* parent = nullptr);
    // The board's refresh: takes over the find window's texts and options, restarts the search when
    // they changed and rebuilds the results when due.
    void UpdateState();
    // The board's refresh: the state of the search and of the buttons.
    void Refresh() override { UpdateState(); }
    // One slice of the background search; false once every scoped document is done.
    bool SearchSlice();
    // The documents the scope covers.
    std::vector<TDoc*> ScopeDocs() const;
    // "Search selected documents" is offered while an open project has more than one document.
    static bool ProjectScopeOffered();
    void SyncScopeChoices();
    bool SearchComplete() const;
    int64_t HitCount() const;
    void SetFindText(const QString& text);
    void SetReplaceText(const QString& text);
    void SetMore(bool more);
    // The panel stands in for the find and replace window that Find or Replace would have opened:
    // it takes the session's search text, selected whole in its search box, which gets the keys;
    // for Replace its replacement box shows.
    void StandIn(bool replace);
    void SelectAll();
    void ReplaceAll();
    // The link of a hit (what a click or hover on it does).
    void OpenLink(const QUrl& url);
    void HoverLink(const QUrl& url);
    void RebuildResults();

    QComboBox* scopeBox = nullptr;
    QToolButton* optionsButton = nullptr;
    QComboBox* findBox = nullptr;
    QToolButton* moreButton = nullptr;
    QLabel* replaceLabel = nullptr;
    QComboBox* replaceBox = nullptr;
    QLabel* caption = nullptr;
    QToolButton* cancelButton = nullptr;
    QTextBrowser* results = nullptr;
    QPushButton* selectAllButton = nullptr;
    QPushButton* replaceAllButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextEdited();
    void RestartSearch();
    void UpdateCaption();
    void UpdateButtons();
    bool WindowShown() const;

    QPointer<QTimer> sliceTimer_;
    TQuickFindPanelModel model_;
    QString shownHtml_;
};

} // namespace vel
