/*
 * Asks what to do with the old folder's files when the user folder moves.
 * TQtDataFolderMoveDialog::Ask builds the form, runs it modally and, if it is accepted, turns the
 * buttons' state into a TDataFolderMove through Choice. The form itself touches no files; acting
 * on the answer is left to the caller.
 */
#include "ui/services/DataFolderMoveDialog.h"

#include "services/texts/UiTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vel {

namespace {

// "Changing User Folder".
constexpr int kTextChangingUserFolder = 2468;

} // namespace

TChangeSysFolderForm::TChangeSysFolderForm(const fs::path& from, const fs::path& to, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(QString::fromUtf8(UiText(kTextChangingUserFolder)));
    auto* layout = new QVBoxLayout(this);
    auto* text
        = new QLabel(tr("The user folder moves from\n%1\nto\n%2\n\nWhat should happen to the files in the "
                        "old folder?")
                         .arg(QString::fromStdString(from.string()), QString::fromStdString(to.string())),
            this);
    // Keeps a path containing characters such as "<" from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    // Radio buttons with the same parent exclude each other, so no button group is needed.
    copy_ = new QRadioButton(tr("&Copy them to the new folder"), this);
    move_ = new QRadioButton(tr("&Move them to the new folder"), this);
    leave_ = new QRadioButton(tr("&Leave them where they are"), this);
    overwrite_ = new QCheckBox(tr("&Overwrite files that already exist in the new folder"), this);
    move_->setChecked(true);
    for (QWidget* control : std::initializer_list<QWidget*> { copy_, move_, leave_, overwrite_ })
        layout->addWidget(control);
    // The button row stands below the controls.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    adjustSize();
    DlgButtons().PlaceButtons();
}

TDataFolderMove TChangeSysFolderForm::Choice() const
{
    TDataFolderMove choice;
    // Leave is the answer when neither of the other two is checked.
    choice.action = move_->isChecked() ? TDataFolderMove::Move
        : copy_->isChecked()           ? TDataFolderMove::Copy
                                       : TDataFolderMove::Leave;
    choice.overwrite = overwrite_->isChecked();
    return choice;
}

std::optional<TDataFolderMove> TQtDataFolderMoveDialog::Ask(const fs::path& from, const fs::path& to)
{
    TChangeSysFolderForm form(from, to);
    // Any result but 1 gives nullopt, which the caller must tell apart from an accepted Leave.
    if (form.exec() != 1)
        return std::nullopt;
    return form.Choice();
}

} // namespace vel
