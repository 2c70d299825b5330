// The Reveal formatting panel of the control board: it shows the engine's report
// (commands/panels/RevealReport.h), a hyperlinked report of how the whole document,
// the selection or the text at the caret is formatted (fonts, paragraphs, styles, languages, objects,
// fields, unused styles, broken bookmark links). Each fact selects its fragments or opens the dialog
// that changes them; the same panel walks the user through comparing the formatting of two fragments.
#pragma once

#include "commands/panels/RevealReport.h"

#include "ui/widgets/BoardPanelBase.h"

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace vel {

class TDoc;
class THyperBox;
struct THyperBoxHLink;

class TRevealPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TRevealPanel(QWidget* parent = nullptr);
    void Refresh() override;
    // The report as the hyper box holds it (markup included).
    const std::u16string& Text() const;
    // Runs a link of the report as a click does.
    void ActivateLink(int id, int param, bool ctrl = false);
    // The id and parameter of the first link whose visible text contains `text` (id -1 when none).
    std::pair<int, int> FindLink(const std::u16string& text) const;

    QLabel* caption = nullptr;
    QComboBox* scopeBox = nullptr;
    QLabel* compareLabel = nullptr;
    THyperBox* box = nullptr;

private:
    void Hover();
    TRevealReport report_;
    bool filling_ = false;
    TDoc* doc_ = nullptr;
};

TRevealPanel* RevealPanel();
// Registers Find Similar, Compare formatting and the hyper-box menu commands
// (commands/panels/RevealHandlers.h).
void InstallRevealPanelCommands();

} // namespace vel
