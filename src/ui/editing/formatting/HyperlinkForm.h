// The Insert Hyperlink and Edit Hyperlink dialog: the target (a file, a web or mail address, a
// bookmark), the text to display and the screen tip of a HYPERLINK field. OK checks the target the
// way the program reads it and inserts the link, or changes the edited one, in one step.
#pragma once

#include "commands/handlers/HyperlinkHandlers.h"
#include "ui/widgets/StdDlgForm.h"

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vel {

class TDoc;
class TField;

class THyperlinkForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // `doc` is the target document, whose bookmarks the dialog offers.
    THyperlinkForm(TDoc& doc, const THyperlinkRecord& record, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // After OK or Deactivate: the user's answer.
    const std::optional<THyperlinkAnswer>& Answer() const { return answer_; }

    QLineEdit* textEdit = nullptr;
    QLineEdit* targetEdit = nullptr;
    QLineEdit* tipEdit = nullptr;
    QPushButton* fileButton = nullptr;
    QPushButton* bookmarkButton = nullptr;
    QPushButton* otherBookmarkButton = nullptr;
    QPushButton* deactivateButton = nullptr;
    QCheckBox* relativePathsCheck = nullptr;
    // The file the File button links to (the "Link to File" dialog by default; empty: none chosen).
    std::function<QString()> askLinkFile;
    // The document the other-document button reads bookmarks from (the file dialog by default).
    std::function<QString()> askOtherDocument;

private:
    // The checks and the change of OK; false keeps the dialog open.
    bool Apply();
    void BookmarkOfOtherDocument();
    // A chosen file as the target names it: relative to the document's folder when the box is checked.
    std::u16string TargetPathOf(const QString& file) const;
    TDoc& doc_;
    THyperlinkRecord record_;
    std::optional<THyperlinkAnswer> answer_;
};

class TQtHyperlinkDialog final : public IHyperlinkDialog {
public:
    std::optional<THyperlinkAnswer> Hyperlink(TDoc& doc, const THyperlinkRecord& record) override;
};

// Registers Insert hyperlink (4540) and Edit hyperlink (4541).
void InstallHyperlinkCommandUi();

} // namespace vel
