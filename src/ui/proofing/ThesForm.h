// The thesaurus dialog: the meanings and synonyms of a word in a hyper box, the headwords sharing its
// first letters in a list, following synonyms with a way back, and Insert to put the chosen word in
// place of the document word.
#pragma once

#include "proofing/thesaurus/Thesaurus.h"
#include "ui/widgets/StdDlgForm.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

namespace vel {

class THyperBox;
struct THyperBoxHLink;

class TThesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TThesForm(const TThesData& data, int32_t language, const std::u16string& word, QWidget* parent = nullptr);

    QLineEdit& LookupEdt() const { return *lookupEdt_; }
    QListWidget& LookupBx() const { return *lookupBx_; }
    THyperBox& Definitions() const { return *defBox_; }
    const std::u16string& LookupWord() const { return lookup_; }
    const std::vector<std::u16string>& History() const { return history_; }
    // The definitions in the hyper box's markup for the current word.
    std::u16string DefinitionsText() const;
    // Follows a link of the definitions (a synonym, or "<-- Go back").
    void FollowLink(int32_t id, int32_t param);
    void Refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceDefinitions();

    const TThesData& data_;
    std::u16string documentWord_;
    std::u16string lookup_;
    std::vector<std::u16string> history_;
    std::vector<int32_t> matches_;
    bool ready_ = false;
    int scroll_ = 0;
    QLineEdit* lookupEdt_ = nullptr;
    QListWidget* lookupBx_ = nullptr;
    QLabel* defLbl_ = nullptr;
    THyperBox* defBox_ = nullptr;
};

// Runs the thesaurus for a word; true with the chosen word (trimmed) in `replacement`.
bool ShowThesaurus(
    const std::u16string& word, int32_t language, std::u16string& replacement, QWidget* parent);
// The dialog while it runs (for the tests).
TThesForm* ThesFormInstance();

} // namespace vel
