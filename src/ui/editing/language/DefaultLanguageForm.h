// The Default Language dialog (Tools > Default Language): whether all new text of the target
// document is associated with one language, and which. OK changes the document's default language
// as one undoable step; Cancel changes nothing.
#pragma once

#include "shell/dispatcher/LanguageCommands.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>

#include <cstdint>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vel {

class TDoc;

class TDefLangForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // Starts at `language`, or at the user's system language when it is 0 (no default language).
    TDefLangForm(int32_t language, QWidget* parent = nullptr);
    // The chosen language, 0 when the box is unchecked.
    int32_t ChosenLanguage() const;
    QCheckBox& AssociateBox() const { return *associate_; }
    QListWidget& Languages() const { return *languages_; }
    QPushButton& DefaultButton() const { return *defaultButton_; }
    // What "&Default..." does with the chosen default language (0: none), as the command gives it.
    void SetMakeDefault(TMakeDefaultLanguage makeDefault) { makeDefault_ = std::move(makeDefault); }
    // "&Default...": asks, then gives the user's default template the chosen default language (0:
    // none). True when the template was changed.
    bool ApplyAsDefault();

private:
    QCheckBox* associate_;
    QListWidget* languages_;
    QPushButton* defaultButton_;
    TMakeDefaultLanguage makeDefault_;
};

// The dialogs of the language commands.
class TQtLanguageDialogs final : public ILanguageDialogs {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<int32_t> DefaultLanguage(int32_t language, TMakeDefaultLanguage makeDefault) override;
    std::optional<int32_t> ChooseLanguage(int32_t language) override;

private:
    QPointer<QWidget> parent_;
};

// Registers the Default Language command (12445), the Language command (12440: the chooser, then the
// selection takes the language) and Clear Language History (12600) for the target document.
void InstallDefaultLanguageCommand(QWidget& mainWindow);

} // namespace vel
