/*
 * Runs small modal dialogs that each edit one kind of search criterion, turns criteria into
 * readable text and asks for a character by its code. An editor fills its controls from the value
 * passed by reference and writes to it only after OK, so Cancel leaves the caller's value as it
 * was. In the formats and the language kUnset32 means no criterion, and it shows as a grey check
 * box, a size of 0 or the first entry of a list. Real values in those lists therefore sit one
 * place further down, and the code shifts by one in both directions.
 */
#include "ui/find/FindFormatDialogs.h"

#include "document/descriptions/FormatDescription.h"
#include "document/doc/Doc.h"
#include "document/styles/StyleList.h"
#include "services/languages/LanguageNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace vel {

namespace {

// A check box of three states: checked sets the attribute, unchecked clears it, grey leaves it alone.
QCheckBox* TriState(QWidget* parent, const QString& caption, int32_t value)
{
    auto* box = new QCheckBox(caption, parent);
    box->setTristate(true);
    box->setCheckState(value == kUnset32 ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
    return box;
}

// Reads a box back in the terms TriState takes: grey gives kUnset32, checked 1, unchecked 0.
// Another non-zero value that went in comes back as 1.
int32_t ValueOf(const QCheckBox* box)
{
    return box->checkState() == Qt::PartiallyChecked ? kUnset32 : box->checkState() == Qt::Checked ? 1 : 0;
}

// The dialog's layout takes over the body, and the dialog itself lives on the caller's stack. The
// controls therefore still exist after exec returns, and the caller can read them before its own
// return.
bool RunDialog(QDialog& dialog, QLayout* body)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(body);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}

// Languages offered for the criteria (Windows language ids).
constexpr std::array<int32_t, 12> kLanguages
    = { 1033, 2057, 3081, 4105, 1031, 1036, 3082, 1040, 1043, 1046, 2070, 1049 };

} // namespace

bool EditFindFont(QWidget* parent, TCharFormat& format, bool replaceSide)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(replaceSide ? QObject::tr("Replacement Font") : QObject::tr("Find Font"));
    auto* form = new QFormLayout;
    const struct {
        int slot;
        const char* caption;
    } flags[] = { { csBold, "&Bold" }, { csItalic, "&Italic" }, { csStrike, "S&trikethrough" },
        { csDoubleStrike, "&Double strikethrough" }, { csSmallCaps, "S&mall caps" },
        { csAllCaps, "&All caps" }, { csShadow, "S&hadow" }, { csOutline, "&Outline" } };
    // Each box is kept with its slot, so the loop after OK can write the answers back without a
    // second table.
    std::vector<std::pair<int, QCheckBox*>> boxes;
    for (const auto& f : flags) {
        QCheckBox* box = TriState(&dialog, QObject::tr(f.caption), format[f.slot]);
        form->addRow(box);
        boxes.emplace_back(f.slot, box);
    }
    // The slot is compared with 0 instead of being passed as it is, so a value such as 3 counts as
    // underlined and comes back as 1 after OK.
    QCheckBox* underline = TriState(&dialog, QObject::tr("&Underline"),
        format[csUnderline] == kUnset32 ? kUnset32 : format[csUnderline] != 0);
    form->addRow(underline);
    auto* size = new QSpinBox(&dialog);
    // The format keeps the size in half points and the box shows points: 24 appears as 12 and goes
    // back as 24. Zero is the box's minimum, the value for which Qt shows the special text, so it
    // can stand for no criterion.
    size->setRange(0, 1638);
    size->setSpecialValueText(QObject::tr("(any)"));
    size->setValue(format[csSize] == kUnset32 ? 0 : format[csSize] / 2);
    form->addRow(QObject::tr("&Size (points):"), size);
    auto* position = new QComboBox(&dialog);
    position->addItems({ QObject::tr("(any)"), QObject::tr("Normal"), QObject::tr("Superscript"),
        QObject::tr("Subscript") });
    // Superscript, stored as 1, selects entry 2, and entry 2 is written back as 1.
    position->setCurrentIndex(format[csVertPos] == kUnset32 ? 0 : format[csVertPos] + 1);
    form->addRow(QObject::tr("&Position:"), position);
    if (!RunDialog(dialog, form))
        return false;
    for (const auto& [slot, box] : boxes)
        format[slot] = ValueOf(box);
    format[csUnderline] = ValueOf(underline);
    format[csSize] = size->value() == 0 ? kUnset32 : size->value() * 2;
    format[csVertPos] = position->currentIndex() == 0 ? kUnset32 : position->currentIndex() - 1;
    return true;
}

bool EditFindParagraph(QWidget* parent, TParFormat& format)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Paragraph"));
    auto* form = new QFormLayout;
    auto* alignment = new QComboBox(&dialog);
    alignment->addItems({ QObject::tr("(any)"), QObject::tr("Left"), QObject::tr("Centered"),
        QObject::tr("Right"), QObject::tr("Justified") });
    // Stored alignments 0 to 3 select entries 1 to 4, so Justified, stored as 3, is entry 4.
    alignment->setCurrentIndex(format.IsUnset(ppAlignment) ? 0 : format.Get(ppAlignment) + 1);
    form->addRow(QObject::tr("&Alignment:"), alignment);
    QCheckBox* keepNext = TriState(&dialog, QObject::tr("Keep with &next"),
        format.IsUnset(ppKeepWithNext) ? kUnset32 : format.Get(ppKeepWithNext));
    QCheckBox* keepTogether = TriState(&dialog, QObject::tr("&Keep lines together"),
        format.IsUnset(ppKeepTogether) ? kUnset32 : format.Get(ppKeepTogether));
    QCheckBox* pageBreak = TriState(&dialog, QObject::tr("&Page break before"),
        format.IsUnset(ppPageBreakBefore) ? kUnset32 : format.Get(ppPageBreakBefore));
    form->addRow(keepNext);
    form->addRow(keepTogether);
    form->addRow(pageBreak);
    if (!RunDialog(dialog, form))
        return false;
    format.Set(ppAlignment, alignment->currentIndex() == 0 ? kUnset32 : alignment->currentIndex() - 1);
    format.Set(ppKeepWithNext, ValueOf(keepNext));
    format.Set(ppKeepTogether, ValueOf(keepTogether));
    format.Set(ppPageBreakBefore, ValueOf(pageBreak));
    return true;
}

// Without a document or its style list the dialog still opens, with "(none)" as the one entry to
// pick.
bool EditFindStyle(QWidget* parent, TDoc* doc, std::u16string& style)
{
    QStringList names { QObject::tr("(none)") };
    if (doc && doc->Styles) {
        std::vector<std::pair<std::u16string, int32_t>> list;
        doc->Styles->GetDisplayNames(list);
        for (const auto& [name, index] : list)
            names << QString::fromUtf16(name.data(), qsizetype(name.size()));
    }
    bool ok = false;
    // indexOf gives -1 for a name that is not in the list, and max turns that into entry 0.
    const int current
        = std::max<int>(0, int(names.indexOf(QString::fromUtf16(style.data(), qsizetype(style.size())))));
    const QString chosen = QInputDialog::getItem(
        parent, QObject::tr("Style"), QObject::tr("&Style:"), names, current, true, &ok);
    if (!ok)
        return false;
    // The list is editable, so the answer may be a name it does not hold, which is passed on as
    // typed. The text of the first entry becomes the empty string.
    style = chosen == names.front()
        ? std::u16string()
        : std::u16string(reinterpret_cast<const char16_t*>(chosen.utf16()), size_t(chosen.size()));
    return true;
}

bool EditFindLanguage(QWidget* parent, int32_t& language)
{
    QStringList names { QObject::tr("(none)") };
    for (int32_t id : kLanguages)
        names << QString::fromStdString(LanguageNameOf(id));
    int current = 0;
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i] == language)
            current = int(i) + 1;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        parent, QObject::tr("Language"), QObject::tr("&Language:"), names, current, false, &ok);
    if (!ok)
        return false;
    // The dialog returns the text and not the position, so the lookup relies on the language names
    // being distinct. Entry 1 is kLanguages[0], which is 1033.
    const qsizetype index = names.indexOf(chosen);
    language = index <= 0 ? kUnset32 : kLanguages[size_t(index - 1)];
    return true;
}

// Asks for the code as a number. The range leaves out the control codes below 32 and ends within
// 16 bits, so the cast to char16_t loses nothing: 65 gives "A".
QString PickSymbolText(QWidget* parent, char16_t start)
{
    bool ok = false;
    const int code = QInputDialog::getInt(parent, QObject::tr("Symbols & Characters"),
        QObject::tr("Character code (decimal):"), start, 32, 0xFFFD, 1, &ok);
    return ok ? QString(QChar(char16_t(code))) : QString();
}

std::string DescribeFindFont(const TCharFormat& format)
{
    return DescribeFormat(&format, nullptr, ", ", 0);
}

// Works on a copy, because the style, list and outline level are to be missing from the text while
// the caller's criteria keep them.
std::string DescribeFindParagraph(const TParFormat& format)
{
    TParFormat shown = format;
    shown.Set(ppStyle, kUnset32);
    shown.Set(ppList, kUnset32);
    shown.Set(ppOutlineLevel, kUnset32);
    return DescribeFormat(nullptr, &shown, ", ", 0);
}

std::string LanguageNameOf(int32_t language)
{
    return GetLanguageName(language);
}

} // namespace vel
