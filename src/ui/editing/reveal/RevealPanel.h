// The Reveal formatting panel of the control board: a hyperlinked report of how the whole document,
// the selection or the text at the caret is formatted (fonts, paragraphs, styles, languages, objects,
// fields, unused styles, broken bookmark links). Each fact selects its fragments or opens the dialog
// that changes them; the same panel walks the user through comparing the formatting of two fragments.
#pragma once

#include "document/model/TextPos.h"

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace vel {

class TDoc;
class THyperBox;
struct THyperBoxHLink;

class TRevealPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TRevealPanel(QWidget* parent = nullptr);
    void Refresh();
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
    std::u16string BuildText(TDoc& doc);
    void Hover();
    // Removes the direct formatting of the groups that cover exactly `source` (font or paragraph),
    // on `ranges`; or makes it part of their paragraph style.
    void RemoveDirectFormatting(TDoc& doc, const std::vector<TTextRange>& ranges,
        const std::vector<TTextRange>& source, bool paragraph);
    void IncludeIntoStyle(TDoc& doc, const std::vector<TTextRange>& source, bool paragraph);
    std::vector<std::vector<TTextRange>> fragments_; // link parameters index this table
    std::vector<std::vector<TTextRange>> sources_; // the group each fragment stands for (may be empty)
    std::vector<uint32_t> shapes_; // the floating shapes of the scope (handles)
    std::vector<std::string> keys_;
    std::vector<int32_t> unusedStyles_;
    bool filling_ = false;
    TDoc* doc_ = nullptr;
};

TRevealPanel* RevealPanel();
// Registers Find Similar (17000-17002), Compare formatting (17005) and the hyper-box menu commands.
void InstallRevealPanelCommands();

} // namespace vel
