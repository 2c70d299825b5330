// The Selection panel of the control board: the fragments of the current multi-range selection (or
// the locked fragments, when some are locked) as a numbered list. Resting the mouse on an item shows
// it in the document; a double click goes there.
#pragma once

#include "ui/widgets/BoardPanelBase.h"
#include "ui/widgets/ListBoxEx.h"

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;

namespace vel {

class TDoc;

class TSelPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TSelPanel(QWidget* parent = nullptr);
    void Refresh() override;
    void GoToItem(int index);
    void PreviewItem(int index);
    bool Locked() const { return locked_; }
    // The highlighted rows, in list order.
    std::vector<int> ChosenRows() const;

    QLabel* caption = nullptr;
    TListBoxEx* list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QString> texts_;
    bool locked_ = false;
    int hoverItem_ = -1;
};

// The panel's highlighted rows as the locked-fragment commands ask for them (none while the panel is
// hidden); registers those commands.
std::vector<int> SelectionPanelChosenRows();
void InstallSelectionPanelCommands();

} // namespace vel
