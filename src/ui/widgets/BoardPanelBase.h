// What every side panel of the control board has in common: its place on the board (its number,
// which names its button and its settings bit), its title, the refresh the board runs when the
// active document or its selection changes, and the keyboard focus it hands back to the document
// window when it has nothing left to act on.
#pragma once

#include <QString>
#include <QVariantList>
#include <QWidget>

namespace vel {

class TDoc;

class TBoardPanelBase : public QWidget {
    Q_OBJECT
public:
    // `panel` is the panel's TBoardPanel number; `objectName` names the widget for tests and traces.
    TBoardPanelBase(int panel, const QString& objectName, QWidget* parent);
    int Panel() const { return panel_; }
    // The panel's name, as its button on the board shows it.
    QString Title() const;
    // Brings the panel up to date with the active document; the board calls it while the program
    // idles, so a panel rewrites only what changed.
    virtual void Refresh() = 0;
    // The document the panel shows and acts on: the command manager's target.
    static TDoc* ActiveDoc();

protected:
    // Gives the keyboard focus to the document's window.
    static void FocusDocument(TDoc& doc);
    // A panel whose list just became empty gives up the focus: to the board's window while a
    // deletion from the panel runs (the Delete key stays with the board), else to the document.
    void GiveUpFocus(QWidget& list, TDoc* doc, bool deleting);
    // Names the keys a list of the panel handles itself, so that the program's hot keys leave them
    // to it while it has the focus.
    static void SetPanelKeys(QWidget& list, const QVariantList& keys);

private:
    int panel_;
};

} // namespace vel
