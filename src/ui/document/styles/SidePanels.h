// The Styles and Lists panels, shown in a dock of the main window with their command bars: the
// active document's styles as a tree by based-on style or a list of formatted names, and the
// document's lists as thumbnails by kind. Each keeps a highlighted item per document that the
// panels' commands (new, modify, delete, apply, select, import a style; select, include, new, use as
// template, edit, remove a list) act on.
#pragma once

#include "document/model/HandleRegistry.h"

#include "ui/widgets/BoardPanelBase.h"
#include "ui/widgets/ListBoxEx.h"

#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDockWidget;
class QListWidget;
class QMainWindow;
class QRadioButton;
class QTimer;
class QToolButton;

namespace vel {

class TDoc;
class TStyle;
class TTreeView;
class TStyleList;
class TAutoList;

class TStylePanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TStylePanel(QWidget* parent = nullptr);
    // Brings the panel up to date with the active document; cheap when nothing changed.
    void Refresh() override;
    // The highlighted style of the active document (-1 none).
    int32_t ChosenStyle() const;
    void ChooseStyle(int32_t index);
    // The number of paragraphs of the highlighted style; with `select` they become the selection.
    int SelectStyleParagraphs(bool select);
    int RebuildCount() const { return rebuilds_; }

    QRadioButton* treeRadio = nullptr;
    QRadioButton* listRadio = nullptr;
    // The styles by based-on style; each row's data is the style's index.
    TTreeView* tree = nullptr;
    TListBoxEx* list = nullptr;
    QCheckBox* hintsBox = nullptr;
    std::vector<QToolButton*> buttons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild(TDoc& doc);
    void ItemChosen(int32_t index);
    TDoc* cachedDoc_ = nullptr;
    const TStyleList* cachedList_ = nullptr;
    std::vector<const TStyle*> cachedStyles_;
    // The hint of each style's row in the tree (by style index), and the closed nodes' names.
    std::vector<QString> treeHints_;
    std::vector<std::u16string> collapsed_;
    // The tree's scroll positions, kept across its rebuilds.
    int treeOffset_ = 0;
    int treeFirstRow_ = 0;
    QWidget* viewArea_ = nullptr;
    bool filling_ = false;
    int rebuilds_ = 0;
};

class TListPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TListPanel(QWidget* parent = nullptr);
    void Refresh() override;
    // The highlighted list, or null.
    TAutoList* ChosenList() const;
    void ChooseList(const TAutoList* list);
    // 0 bulleted, 1 numbered, 2 outline, 3 all kinds.
    int Mode() const;
    void SetMode(int mode);

    QComboBox* modeBox = nullptr;
    TListBoxEx* lists = nullptr;
    std::vector<QToolButton*> buttons;

private:
    void Rebuild(TDoc& doc, const std::vector<TAutoList*>& used);
    TDoc* cachedDoc_ = nullptr;
    std::vector<TListHandle> cachedLists_;
    int cachedMode_ = -1;
    bool filling_ = false;
};

// Creates the panels' dock in the main window, registers their commands and the commands that show
// them, and keeps them up to date while the program idles.
void InstallSidePanels(QMainWindow& window);
TStylePanel* StylePanel();
TListPanel* ListPanel();

} // namespace vel
