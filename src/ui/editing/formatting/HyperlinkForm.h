// The Insert Hyperlink and Edit Hyperlink dialog: the target (a file, a web or mail address, a
// bookmark), the text to display and the screen tip of a HYPERLINK field. OK checks the target the
// way the program reads it and inserts the link, or changes the edited one, in one step.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace vel {

class TDoc;
class TField;

class THyperlinkForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // id: Insert hyperlink or Edit hyperlink.
    THyperlinkForm(TDoc& doc, int id, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // The link being edited, or null when a new one is inserted.
    TField* EditedLink() const { return link_; }

    QLineEdit* textEdit = nullptr;
    QLineEdit* targetEdit = nullptr;
    QLineEdit* tipEdit = nullptr;
    QPushButton* fileButton = nullptr;
    QPushButton* bookmarkButton = nullptr;
    QPushButton* otherBookmarkButton = nullptr;
    QPushButton* deactivateButton = nullptr;
    // The document the other-document button reads bookmarks from (the file dialog by default).
    std::function<QString()> askOtherDocument;

private:
    // The checks and the change of OK; false keeps the dialog open.
    bool Apply();
    void BookmarkOfOtherDocument();
    TDoc& doc_;
    TField* link_ = nullptr;
    bool textEditable_ = true;
};

// Registers Insert hyperlink (4540) and Edit hyperlink (4541).
void InstallHyperlinkCommandUi();

} // namespace vel
