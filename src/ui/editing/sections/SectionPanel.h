// The Sections panel of the control board: the active document's sections in a list, and the
// highlighted one described as a hyperlinked text (its breaks, paper and margins, columns, page
// numbering, line numbers, headers and footers, notes). Each item opens the dialog that changes
// exactly that section, toggles its setting, or creates, shows and deletes its headers and footers.
#pragma once

#include "ui/widgets/BoardPanelBase.h"
#include "ui/widgets/ListBoxEx.h"

#include <QWidget>
#include <string>

class QLabel;

namespace vel {

class TDoc;
class TSection;
class TField;
class THyperBox;

class TSectionPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TSectionPanel(QWidget* parent = nullptr);
    // Brings the list and the text up to date with the active document.
    void Refresh() override;
    // The highlighted section of the active document (null when none).
    TSection* Highlighted() const;
    // Highlights a section of the active document.
    void Highlight(TSection* section);
    // The text as the hyper box holds it (markup included).
    const std::u16string& Text() const;
    // Runs a link of the text as a click does.
    void ActivateLink(int id);
    // The id of the first link whose visible text contains `text` (-1 when none).
    int FindLink(const std::u16string& text) const;

    QLabel* caption = nullptr;
    TListBoxEx* list = nullptr;
    QLabel* propsLabel = nullptr;
    THyperBox* box = nullptr;

    // Shows a row's whole section in the document for a moment (-1 ends the preview), as resting the
    // mouse on the row does.
    void PreviewRow(int row);
    // A header or footer no page shows, in the document preview window; false when it cannot be.
    bool ShowHeaderFooterPreview(TDoc& doc, TSection& section, int slot);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int hoverRow_ = -1;
    bool filling_ = false;
    TDoc* doc_ = nullptr;
    int formattedWidth_ = -1; // the box's width when its text was last laid out
};

TSectionPanel* SectionPanel();
// Registers the Sections panel's commands: show the panel (also from the caret's section), move the
// caret into the highlighted section or to its start, select it.
void InstallSectionPanelCommands();
// 1 + the index of the highlighted section while the panel shows; 0 otherwise.
int SectionPanelChosen();

} // namespace vel
