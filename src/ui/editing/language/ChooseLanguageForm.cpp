/*
 * Builds a language list and runs it as a modal dialog that hands the chosen id back to the
 * caller. The list is filled once, when the form is constructed, and each row carries its language
 * id as item data, so the choice is read from that data and not from the displayed text. An
 * accepted choice is also recorded among the recent languages.
 */
#include "ui/editing/language/ChooseLanguageForm.h"

#include "editing/language/LanguageHistory.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"

#include <QCollator>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

// Means "no language": it adds no row when passed in, and it is the result when no row is current.
constexpr int32_t kNotSet = int32_t(0x80000000u);

// Draws a line under the last recent language, so the short list of the user's own languages stands
// apart from the long one of all languages.
class TRecentSeparator final : public QStyledItemDelegate {
public:
    TRecentSeparator(int lastRecentRow, QObject* parent)
        : QStyledItemDelegate(parent)
        , row_(lastRecentRow)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row is drawn first so that its background cannot cover the line.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.row() != row_)
            return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    int row_;
};

} // namespace

// Returns the number of recent rows at the top. With two recent languages and flag 1, rows 0 and 1
// are recent, row 2 is the neutral entry and the full list starts at row 3.
int FillLanguageList(QListWidget& list, int32_t language, uint32_t flags)
{
    list.clear();
    // The recent languages by their names, then the neutral entry when asked, then every language.
    const std::vector<int32_t>& recent = RecentLanguages();
    std::vector<std::pair<QString, int32_t>> all;
    for (const int32_t id : KnownLanguageIds())
        all.emplace_back(QString::fromStdString(GetLanguageName(id)), id);
    QCollator collator;
    const auto byName
        = [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; };
    // Each block is sorted before the blocks are joined; sorting the joined list would mix the
    // recent languages into the rest.
    std::sort(all.begin(), all.end(), byName);
    std::vector<std::pair<QString, int32_t>> items;
    for (const int32_t id : recent)
        items.emplace_back(QString::fromStdString(GetLanguageName(id)), id);
    std::sort(items.begin(), items.end(), byName);
    const int recentCount = int(items.size());
    if (flags & 1)
        items.emplace_back(QString::fromStdString(GetLanguageName(kLanguageNone)), kLanguageNone);
    items.insert(items.end(), all.begin(), all.end());
    const bool listed
        = std::any_of(items.begin(), items.end(), [language](const auto& i) { return i.second == language; });
    // An unlisted language still gets a row, at the very end and out of name order, so that it can
    // be preselected.
    if (!listed && language != 0 && language != kNotSet)
        items.emplace_back(QString::fromStdString(GetLanguageName(language)), language);

    TSpellcheckManager& spelling = SpellcheckManager();
    for (const auto& [name, id] : items) {
        // A spellchecker serves the marked languages.
        const bool served = id != kLanguageNone && spelling.HasSpellchecker(id);
        auto* item = new QListWidgetItem(
            (served ? QStringLiteral("\u2713 ") : QStringLiteral("    ")) + name, &list);
        item->setData(Qt::UserRole, id);
        // A recent language appears again in the full list; the first match wins, so its upper row
        // becomes current.
        if (id == language && !list.currentItem())
            list.setCurrentItem(item);
    }
    // The view does not own its delegate, so the list is made its parent and deletes it.
    if (recentCount > 0)
        list.setItemDelegate(new TRecentSeparator(recentCount - 1, &list));
    return recentCount;
}

TChooseLangForm::TChooseLangForm(int32_t language, uint32_t flags, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("ChooseLangForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 10, 9, DlgButtons().ReservedHeight());
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LangLstBx"));
    layout->addWidget(list_);
    recentCount_ = FillLanguageList(*list_, language, flags);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(this); });
    resize(320, 240);
}

int32_t TChooseLangForm::Selected() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : kNotSet;
}

bool ShowChooseLanguageDialog(
    int32_t& language, uint32_t flags, const QString& caption, uint32_t helpTopic, QWidget* parent)
{
    TChooseLangForm form(language, flags, parent);
    form.setWindowTitle(caption);
    form.SetHelpTopic(helpTopic);
    if (form.exec() != 1)
        return false;
    const int32_t chosen = form.Selected();
    // Recorded before the comparison, so confirming the same language also counts as recent use.
    AddRecentLanguage(chosen);
    // Flag 2 makes an unchanged choice return true.
    if (chosen == language && !(flags & 2))
        return false;
    language = chosen;
    return true;
}

} // namespace vel
