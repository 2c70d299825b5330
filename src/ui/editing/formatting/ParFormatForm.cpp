/*
 * Runs the paragraph format dialog, the tabs dialog it opens and the small prompt for one tab
 * position. In the paragraph form the record is the truth and the controls are a view of it: a
 * user's change goes to ControlChange, which writes the record and then has UpdateControls redraw
 * the controls from it. kUnset32 marks a property without a value. The tabs form works in a
 * similar way on its own copy of a tab table. The Show functions run the forms and hand the
 * results back through the caller's variables.
 */
#include "ui/editing/formatting/ParFormatForm.h"

#include "commands/handlers/FormatHandlers.h"
#include "document/doc/Doc.h"
#include "document/measurement/MeasureUnits.h"
#include "editing/formatting/FormatParsStep.h"
#include "formats/export/save/DocSave.h"
#include "services/MessageBox.h"
#include "services/formatrecords/CopiedFormats.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "ui/editing/formatting/BorderForm.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace vel {

namespace {

// Line-spacing box entries.
enum : int { lsSingle = 0, lsOneAndHalf = 1, lsDouble = 2, lsAtLeast = 3, lsExactly = 4, lsMultiple = 5 };
// First-line box entries.
enum : int { flNone = 0, flIndent = 1, flOutdent = 2 };
// Half an inch in twips, used when a first-line indent is chosen with no amount typed.
constexpr int32_t kDefaultFirstLine = 720;
// 22 inches in twips; it also limits tab positions and the default tab width.
constexpr int32_t kMaxIndent = 31680;
// The stored outline level of body text; levels 1 to 9 are stored as 0 to 8.
constexpr int kBodyTextLevel = 9;

int32_t DivFive(int value)
{
    // Turns hundredths of a point into twips. A point is 20 twips, so a twip is five hundredths:
    // 1250, or 12.50 pt, gives 250.
    return int32_t(std::lround(double(value) / 5.0));
}

QString Measure(int32_t twips)
{
    return QString::fromStdString(FormatMeasure(twips));
}

TDecimalEdit* MeasureEdit(QWidget* parent, int32_t minTwips, int32_t maxTwips)
{
    auto* edit = new TDecimalEdit(parent);
    edit->Decimals = 2;
    // The limits come in twips and are converted to the user's measuring unit, so a value read
    // from this edit has to go back through UnitsToTwips.
    edit->SetRange(TwipsToUnits(minTwips), TwipsToUnits(maxTwips));
    edit->Increment = 10;
    edit->Suffix = QString::fromStdString(GetUnitName());
    edit->MeasureUnits = true;
    return edit;
}

TDecimalEdit* PointEdit(QWidget* parent)
{
    auto* edit = new TDecimalEdit(parent);
    edit->Decimals = 2;
    // Values are hundredths of a point, up to 1584 pt or 31680 twips. The lowest value, -100,
    // stands for automatic spacing and is shown as "Auto".
    edit->SetRange(-100, 158400);
    edit->Increment = 100;
    edit->Suffix = QStringLiteral(" pt");
    edit->SpecialText = QStringLiteral("Auto");
    edit->SpecialValue = -100;
    return edit;
}

} // namespace

int& LastParFormatPage()
{
    // Shared by later dialogs for the program's run; ShowParFormatDialog stores the page here
    // after OK.
    static int page = 0;
    return page;
}

// --- Paragraph Format

TParFormatForm::TParFormatForm(const TParFormat& record, uint8_t options, QWidget* parent)
    : TStdDlgForm(parent)
    , record_(record)
    , options_(options)
{
    setWindowTitle(QStringLiteral("Paragraph Format"));
    // A width of 0 makes the tabs dialog hide its default-width row, and -1 asks for no particular
    // stop, so the first one is selected.
    editTabs = [](int32_t& tabIndex) {
        int32_t width = 0;
        return ShowTabsDialog(width, tabIndex, -1);
    };
    editBorders = [](int32_t& borders, int32_t& shading, bool allowUnset) {
        return ShowParBorderDialog(borders, shading, allowUnset);
    };
    // The controls must exist before they are connected, and both steps read options_. ready_
    // comes last: until then ControlChange returns at once, so filling the controls cannot write
    // to the record.
    Build();
    ConnectControls();
    pageControl->setCurrentIndex(std::clamp(LastParFormatPage(), 0, 1));
    UpdateControls();
    ready_ = true;
}

void TParFormatForm::Build()
{
    auto* layout = new QVBoxLayout(this);
    pageControl = new QTabWidget(this);
    auto* intervals = new QWidget;
    auto* breaks = new QWidget;
    pageControl->addTab(intervals, QStringLiteral("  Indents && Intervals  "));
    pageControl->addTab(breaks, QStringLiteral("  Line && Page Breaks  "));
    layout->addWidget(pageControl);

    auto* grid = new QGridLayout(intervals);
    auto label = [](const char* caption, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(caption), buddy->parentWidget());
        l->setBuddy(buddy);
        return l;
    };
    alignBox = new QComboBox(intervals);
    // The item order is the stored ppAlignment value, 0 to 3, because ControlChange writes the
    // index straight into the record.
    alignBox->addItems({ QStringLiteral("Left"), QStringLiteral("Centered"), QStringLiteral("Right"),
        QStringLiteral("Justified") });
    outlineBox = new QComboBox(intervals);
    // Body text comes first in the list but is stored as 9, so index and value differ; the value
    // travels as item data.
    outlineBox->addItem(QStringLiteral("Body text"), kBodyTextLevel);
    for (int level = 1; level <= 9; ++level)
        outlineBox->addItem(QStringLiteral("Level %1").arg(level), level - 1);
    outlineBox->setEnabled((options_ & pfoNoOutline) == 0);
    grid->addWidget(label("&Alignment:", alignBox), 0, 0);
    grid->addWidget(alignBox, 0, 1);
    grid->addWidget(label("&Outline level:", outlineBox), 0, 2);
    grid->addWidget(outlineBox, 0, 3);

    auto* indents = new QGroupBox(QStringLiteral("Indents"), intervals);
    auto* indentGrid = new QGridLayout(indents);
    leftEdit = MeasureEdit(indents, -kMaxIndent, kMaxIndent);
    rightEdit = MeasureEdit(indents, -kMaxIndent, kMaxIndent);
    firstLineBox = new QComboBox(indents);
    firstLineBox->addItems({ QStringLiteral("(none)"), QStringLiteral("Indent"), QStringLiteral("Outdent") });
    firstLineEdit = MeasureEdit(indents, 0, kMaxIndent);
    indentGrid->addWidget(label("&Left:", leftEdit), 0, 0);
    indentGrid->addWidget(leftEdit, 0, 1);
    indentGrid->addWidget(label("&First line:", firstLineBox), 0, 2);
    indentGrid->addWidget(firstLineBox, 0, 3);
    indentGrid->addWidget(label("&Right:", rightEdit), 1, 0);
    indentGrid->addWidget(rightEdit, 1, 1);
    indentGrid->addWidget(label("a&t:", firstLineEdit), 1, 2);
    indentGrid->addWidget(firstLineEdit, 1, 3);
    grid->addWidget(indents, 1, 0, 1, 4);

    auto* spacing = new QGroupBox(QStringLiteral("Spacing"), intervals);
    auto* spacingGrid = new QGridLayout(spacing);
    beforeEdit = PointEdit(spacing);
    afterEdit = PointEdit(spacing);
    lineSpacingBox = new QComboBox(spacing);
    // The order must match the line-spacing enum and the two tables in ControlChange, which are
    // indexed by this box.
    lineSpacingBox->addItems(
        { QStringLiteral("Single"), QStringLiteral("1.5 lines"), QStringLiteral("Double"),
            QStringLiteral("At least"), QStringLiteral("Exactly"), QStringLiteral("Multiple") });
    lineSpacingEdit = new TDecimalEdit(spacing);
    lineSpacingEdit->Decimals = 2;
    spacingGrid->addWidget(label("&Before:", beforeEdit), 0, 0);
    spacingGrid->addWidget(beforeEdit, 0, 1);
    spacingGrid->addWidget(label("Line &spacing:", lineSpacingBox), 0, 2);
    spacingGrid->addWidget(lineSpacingBox, 0, 3);
    spacingGrid->addWidget(label("Aft&er:", afterEdit), 1, 0);
    spacingGrid->addWidget(afterEdit, 1, 1);
    spacingGrid->addWidget(lineSpacingEdit, 1, 3);
    contextBox
        = new QCheckBox(QStringLiteral("Don't add space between paragraphs of the same st&yle"), spacing);
    spacingGrid->addWidget(contextBox, 2, 0, 1, 4);
    grid->addWidget(spacing, 2, 0, 1, 4);
    // The edit starts in lines; UpdateControls switches it to points when the record's rule calls
    // for that.
    SetLineSpacingMode(true);

    auto* breakLayout = new QVBoxLayout(breaks);
    keepNextBox = new QCheckBox(QStringLiteral("Keep with &next paragraph"), breaks);
    keepTogetherBox = new QCheckBox(QStringLiteral("Keep lines &together"), breaks);
    breakBox = new QCheckBox(QStringLiteral("Page &break before"), breaks);
    widowBox = new QCheckBox(QStringLiteral("&Widow/Orphan control"), breaks);
    hyphenBox = new QCheckBox(QStringLiteral("Do not &hyphenate"), breaks);
    lineNumbersBox = new QCheckBox(QStringLiteral("&Suppress line numbers"), breaks);
    for (QCheckBox* box : { keepNextBox, keepTogetherBox, breakBox, widowBox, hyphenBox, lineNumbersBox })
        breakLayout->addWidget(box);
    breakLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    moreButton = new QPushButton(QStringLiteral("More"), this);
    auto* moreMenu = new QMenu(moreButton);
    QAction* tabs = moreMenu->addAction(QStringLiteral("&Tabs..."));
    QAction* borders = moreMenu->addAction(QStringLiteral("&Borders && Shading..."));
    moreButton->setMenu(moreMenu);
    connect(tabs, &QAction::triggered, this, [this, tabs] { ControlChange(tabs); });
    connect(borders, &QAction::triggered, this, [this, borders] { ControlChange(borders); });
    // ControlChange tells the two actions apart by the name TabMItem; an action with another name
    // opens the borders dialog.
    tabs->setObjectName(QStringLiteral("TabMItem"));
    borders->setObjectName(QStringLiteral("BrdMItem"));
    defaultButton = new QPushButton(QStringLiteral("&Default..."), this);
    // Hidden until ShowParFormatDialog finds that its caller can take new defaults.
    defaultButton->setVisible(false);
    copyButton = new QPushButton(QStringLiteral("Copy"), this);
    pasteButton = new QPushButton(QStringLiteral("Paste"), this);
    buttons->addWidget(defaultButton);
    buttons->addWidget(moreButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(pasteButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(DlgButtons().ReservedHeight());
}

void TParFormatForm::ConnectControls()
{
    // Qt sends textEdited, activated and clicked for the user's actions, not for setText,
    // setCurrentIndex or setChecked, so a refresh made through those does not come back as a
    // change.
    for (TDecimalEdit* edit : { leftEdit, rightEdit, firstLineEdit, beforeEdit, afterEdit, lineSpacingEdit })
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChange(edit); });
    for (QComboBox* box : { alignBox, outlineBox, firstLineBox, lineSpacingBox })
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, box] { ControlChange(box); });
    for (QCheckBox* box :
        { contextBox, keepNextBox, keepTogetherBox, breakBox, widowBox, hyphenBox, lineNumbersBox })
        connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
    connect(copyButton, &QPushButton::clicked, this, [this] { ControlChange(copyButton); });
    connect(defaultButton, &QPushButton::clicked, this, [this] {
        // Takes a snapshot of the record and leaves the dialog open; later edits do not reach
        // asDefault_ unless the button is used again.
        if (Validate()
            && ConfirmDefaultTemplateChange(
                "Do you want the current paragraph settings to become the default paragraph settings?"))
            asDefault_ = record_;
    });
    connect(pasteButton, &QPushButton::clicked, this, [this] { ControlChange(pasteButton); });

    // The tag links a control to its property for ClearProperty and for the check box branch of
    // ControlChange. Controls can share a property: the first-line box and its edit both carry
    // ppFirstIndent.
    const std::array<std::pair<QWidget*, int>, 17> tags
        = { { { firstLineBox, ppFirstIndent }, { firstLineEdit, ppFirstIndent }, { leftEdit, ppLeftIndent },
            { lineSpacingEdit, ppLineSpacing }, { lineSpacingBox, ppLineRule }, { rightEdit, ppRightIndent },
            { alignBox, ppAlignment }, { keepNextBox, ppKeepWithNext }, { keepTogetherBox, ppKeepTogether },
            { breakBox, ppPageBreakBefore }, { widowBox, ppWidowControl }, { hyphenBox, ppNoHyphenation },
            { beforeEdit, ppSpaceBefore }, { afterEdit, ppSpaceAfter }, { contextBox, ppContextualSpacing },
            { lineNumbersBox, ppNoLineNumbers }, { outlineBox, ppOutlineLevel } } };
    for (const auto& [control, prop] : tags)
        control->setProperty("prop", prop);
    // These controls get a menu for going back to unset. The check boxes are not in the list,
    // because UpdateControls gives them a third state for that.
    if (options_ & pfoAllowUnset)
        for (QWidget* control : { static_cast<QWidget*>(alignBox), static_cast<QWidget*>(outlineBox),
                 static_cast<QWidget*>(leftEdit), static_cast<QWidget*>(rightEdit),
                 static_cast<QWidget*>(firstLineBox), static_cast<QWidget*>(firstLineEdit),
                 static_cast<QWidget*>(beforeEdit), static_cast<QWidget*>(afterEdit),
                 static_cast<QWidget*>(lineSpacingBox), static_cast<QWidget*>(lineSpacingEdit) })
            AttachClearMenu(*control, [this](QWidget& c) { ClearProperty(c); });
}

void TParFormatForm::SetLineSpacingMode(bool multiple)
{
    // The flag has to change together with the range, because ControlChange reads the same edit as
    // hundredths of a line or of a point depending on it.
    multipleMode_ = multiple;
    if (multiple) {
        // From 0.10 to 20.00 lines, in steps of a quarter line.
        lineSpacingEdit->SetRange(10, 2000);
        lineSpacingEdit->Suffix.clear();
        lineSpacingEdit->Increment = 25;
    } else {
        // From 0.05 pt, a single twip, to 1584 pt, in steps of one point.
        lineSpacingEdit->SetRange(5, 158400);
        lineSpacingEdit->Suffix = QStringLiteral(" pt");
        lineSpacingEdit->Increment = 100;
    }
}

// With an outdent the left edit shows where the first line starts; the record keeps the other
// lines' indent. This puts the shown value back into the record before the first line changes.
void TParFormatForm::BackToShownLeft()
{
    // Left 1440 with first line -720 becomes left 720, the position shown. ppFirstIndent still
    // holds -720 afterwards, so the caller has to write a new value next; a second call before
    // that would move the left indent again.
    if (Get(ppLeftIndent) != kUnset32 && Get(ppFirstIndent) != kUnset32 && Get(ppFirstIndent) < 0)
        Set(ppLeftIndent, Get(ppLeftIndent) + Get(ppFirstIndent));
}

void TParFormatForm::ClearProperty(QWidget& control)
{
    const int prop = control.property("prop").toInt();
    // Line spacing lives in two properties. The box is tagged with the rule, so the amount is
    // cleared here and the rule by the general Set below.
    if (&control == lineSpacingBox)
        Set(ppLineSpacing, kUnset32);
    // Clearing an outdent moves the left indent back to where the first line starts, so the left
    // edit goes on showing the same value: left 1080 with first line -360 becomes 720.
    if (prop == ppFirstIndent && firstLineBox->currentIndex() == flOutdent && Get(ppLeftIndent) != kUnset32
        && Get(ppFirstIndent) != kUnset32)
        Set(ppLeftIndent, Get(ppLeftIndent) + Get(ppFirstIndent));
    Set(prop, kUnset32);
    UpdateControls();
}

void TParFormatForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    if (sender == leftEdit) {
        // An edit without a value leaves the record as it was. With an outdent the typed number is
        // the first line's place, so the outdent is added: 720 typed with first line -360 stores
        // 1080.
        if (const auto value = leftEdit->Value()) {
            const int32_t twips = UnitsToTwips(*value);
            const int32_t first = Get(ppFirstIndent);
            Set(ppLeftIndent, first != kUnset32 && first < 0 ? twips - first : twips);
        }
    } else if (sender == rightEdit) {
        if (const auto value = rightEdit->Value())
            Set(ppRightIndent, UnitsToTwips(*value));
    } else if (sender == firstLineBox) {
        // The old outdent is taken out first; otherwise choosing Outdent again would add to the
        // left indent a second time.
        BackToShownLeft();
        const auto typed = firstLineEdit->Value();
        const int32_t amount = typed && *typed > 0 ? UnitsToTwips(*typed) : kDefaultFirstLine;
        switch (firstLineBox->currentIndex()) {
        case flNone:
            Set(ppFirstIndent, 0);
            break;
        case flIndent:
            Set(ppFirstIndent, amount);
            break;
        default:
            Set(ppFirstIndent, -amount);
            // The other lines move right by the amount, so the first line stays in place: left 720
            // with an outdent of 360 is stored as left 1080 and first line -360.
            if (Get(ppLeftIndent) != kUnset32)
                Set(ppLeftIndent, Get(ppLeftIndent) + amount);
            break;
        }
    } else if (sender == firstLineEdit) {
        if (const auto value = firstLineEdit->Value()) {
            BackToShownLeft();
            const int32_t twips = UnitsToTwips(*value);
            if (firstLineBox->currentIndex() == flOutdent) {
                Set(ppFirstIndent, -twips);
                if (Get(ppLeftIndent) != kUnset32)
                    Set(ppLeftIndent, Get(ppLeftIndent) + twips);
            } else {
                Set(ppFirstIndent, twips);
            }
            // UpdateControls leaves the box alone when this edit is the sender, so the box is kept
            // in step here. An index of -1, nothing selected, counts as none and turns to Indent
            // for a nonzero amount.
            QSignalBlocker block(firstLineBox);
            if (twips == 0)
                firstLineBox->setCurrentIndex(flNone);
            else if (firstLineBox->currentIndex() <= flNone)
                firstLineBox->setCurrentIndex(flIndent);
        }
    } else if (sender == beforeEdit || sender == afterEdit) {
        auto* edit = static_cast<TDecimalEdit*>(sender);
        if (const auto value = edit->Value()) {
            int32_t twips = DivFive(*value);
            // A small negative amount is no real spacing: -50, or -0.50 pt, gives -10 twips and is
            // stored as automatic spacing.
            if (twips >= -19 && twips <= -1)
                twips = kAutoSpace;
            Set(sender == beforeEdit ? ppSpaceBefore : ppSpaceAfter, twips);
        }
    } else if (sender == lineSpacingBox) {
        // Both tables are indexed by the box entry. With rule 1 the amount is in 240ths of a line,
        // so 360 is one and a half; with rule 0 it is in twips, positive for At least and negative
        // for Exactly. The two point modes start at 12 pt and Multiple at three lines.
        static constexpr std::array<int32_t, 6> kSpacing = { 240, 360, 480, 240, -240, 720 };
        static constexpr std::array<int32_t, 6> kRule = { 1, 1, 1, 0, 0, 1 };
        const int index = lineSpacingBox->currentIndex();
        if (index >= 0) {
            Set(ppLineSpacing, kSpacing[size_t(index)]);
            Set(ppLineRule, kRule[size_t(index)]);
        }
    } else if (sender == lineSpacingEdit) {
        if (const auto value = lineSpacingEdit->Value()) {
            if (multipleMode_) {
                // 1.15 lines arrive as 115 and are stored as 276.
                Set(ppLineSpacing, int32_t(std::lround(*value * 240.0 / 100.0)));
                Set(ppLineRule, 1);
            } else {
                const int32_t twips = DivFive(*value);
                // The sign carries the choice: 12 pt gives 240 for At least and -240 otherwise.
                Set(ppLineSpacing, lineSpacingBox->currentIndex() == lsAtLeast ? twips : -twips);
                Set(ppLineRule, 0);
            }
        }
    } else if (sender == alignBox) {
        Set(ppAlignment, alignBox->currentIndex());
    } else if (sender == outlineBox) {
        Set(ppOutlineLevel, outlineBox->currentData().toInt());
    } else if (auto* box = qobject_cast<QCheckBox*>(sender)) {
        Set(box->property("prop").toInt(), CheckValue(*box));
    } else if (sender == copyButton) {
        // A record that fails Validate is not copied. After a copy, the refresh at the end of this
        // method enables Paste.
        if (!Validate())
            return;
        std::array<uint8_t, kParFormatSize> bytes {};
        // The record travels as raw bytes, so the array must be at least as large as TParFormat.
        std::memcpy(bytes.data(), &record_, sizeof(record_));
        StoreCopiedParFormat(bytes, u"");
    } else if (sender == pasteButton) {
        if (const auto copied = CopiedParFormat()) {
            TParFormat pasted;
            std::memcpy(&pasted, copied->record.data(), sizeof(pasted));
            // Where the paragraph stands (style, outline level, list, table) is not its look.
            for (int prop = 0; prop < kParPropCount; ++prop)
                if (prop != ppStyle && prop != ppOutlineLevel && prop != ppList && prop != ppListLevel
                    && prop != ppInTable && prop != ppCollapsed)
                    Set(prop, pasted.Get(prop));
        }
    } else if (auto* action = qobject_cast<QAction*>(sender)) {
        if (action->objectName() == QLatin1String("TabMItem")) {
            // The record holds the index of a pooled tab table, not the stops themselves. An unset
            // property opens the dialog with index 0 and stays unset if that dialog is cancelled.
            int32_t tabs = Get(ppTabs) == kUnset32 ? 0 : Get(ppTabs);
            if (editTabs && editTabs(tabs))
                Set(ppTabs, tabs);
        } else if (editBorders) {
            // The dialog works on local values, so cancelling it leaves the record's borders and
            // shading untouched.
            int32_t borders = Get(ppBorders);
            int32_t shading = Get(ppShading);
            if (editBorders(borders, shading, (options_ & pfoAllowUnset) != 0)) {
                Set(ppBorders, borders);
                Set(ppShading, shading);
            }
        }
    }
    // The sender is passed on so that the edit being typed in is not rewritten in the middle of a
    // number.
    UpdateControls(sender);
}

void TParFormatForm::UpdateControls(QObject* sender)
{
    // The old value is restored at the end, not true, since the constructor calls this method
    // before the form is ready.
    const bool wasReady = ready_;
    ready_ = false;
    const bool allowUnset = (options_ & pfoAllowUnset) != 0;
    auto select = [](QComboBox* box, int index) {
        QSignalBlocker block(box);
        box->setCurrentIndex(index);
    };
    // An index of -1 leaves a combo box without a selection, which is how an unset property looks.
    select(alignBox, Get(ppAlignment) == kUnset32 ? -1 : Get(ppAlignment));
    select(outlineBox, Get(ppOutlineLevel) == kUnset32 ? -1 : outlineBox->findData(Get(ppOutlineLevel)));
    const int32_t first = Get(ppFirstIndent);
    const int32_t left = Get(ppLeftIndent);
    // For an outdent the edit shows where the first line starts: left 1080 with first line -360 is
    // shown as the measure of 720 twips.
    if (sender != leftEdit) {
        if (left == kUnset32)
            leftEdit->clear();
        else
            leftEdit->SetValue(TwipsToUnits(first != kUnset32 && first < 0 ? left + first : left));
    }
    if (sender != rightEdit) {
        if (Get(ppRightIndent) == kUnset32)
            rightEdit->clear();
        else
            rightEdit->SetValue(TwipsToUnits(Get(ppRightIndent)));
    }
    if (sender != firstLineEdit) {
        // The sign of the stored indent picks the entry, and the edit shows the amount without its
        // sign.
        select(firstLineBox, first == kUnset32 ? -1 : first < 0 ? flOutdent : first > 0 ? flIndent : flNone);
        if (first == kUnset32 || first == 0)
            firstLineEdit->clear();
        else
            firstLineEdit->SetValue(TwipsToUnits(std::abs(first)));
    }
    for (TDecimalEdit* edit : { beforeEdit, afterEdit }) {
        if (edit == sender)
            continue;
        // Twips times five are hundredths of a point, so 240 is shown as 12.00 pt; automatic
        // spacing is shown through the edit's special value.
        const int32_t space = Get(edit == beforeEdit ? ppSpaceBefore : ppSpaceAfter);
        if (space == kUnset32)
            edit->clear();
        else
            edit->SetValue(space == kAutoSpace ? edit->SpecialValue : space * 5);
    }
    const int32_t spacing = Get(ppLineSpacing);
    const int32_t rule = Get(ppLineRule);
    // Amount and rule have a meaning only together, so if one of them is unset the spacing is
    // shown as unset.
    if (spacing == kUnset32 || rule == kUnset32) {
        select(lineSpacingBox, -1);
        SetLineSpacingMode(true);
        if (sender != lineSpacingEdit)
            lineSpacingEdit->clear();
    } else if (rule == 1) {
        SetLineSpacingMode(true);
        int index = lsMultiple;
        // Once Multiple is shown it stays while the user types, so 2.00 on the way to 2.25 does
        // not turn the box to Double. A choice made in the box itself is matched against the
        // amount again.
        if (lineSpacingBox->currentIndex() != lsMultiple || sender == lineSpacingBox)
            index = spacing == 240 ? lsSingle
                : spacing == 360   ? lsOneAndHalf
                : spacing == 480   ? lsDouble
                                   : lsMultiple;
        select(lineSpacingBox, index);
        if (sender != lineSpacingEdit) {
            if (index == lsMultiple)
                lineSpacingEdit->SetValue(int(std::lround(spacing * 100.0 / 240.0)));
            else
                lineSpacingEdit->clear();
        }
    } else {
        SetLineSpacingMode(false);
        // -240 is shown as Exactly with 1200 in the edit, or 12.00 pt.
        select(lineSpacingBox, spacing <= 0 ? lsExactly : lsAtLeast);
        if (sender != lineSpacingEdit)
            lineSpacingEdit->SetValue(std::abs(spacing) * 5);
    }
    const std::array<std::pair<QCheckBox*, int>, 7> checks = { { { contextBox, ppContextualSpacing },
        { keepNextBox, ppKeepWithNext }, { keepTogetherBox, ppKeepTogether }, { breakBox, ppPageBreakBefore },
        { widowBox, ppWidowControl }, { hyphenBox, ppNoHyphenation }, { lineNumbersBox, ppNoLineNumbers } } };
    for (const auto& [box, prop] : checks) {
        const int32_t value = Get(prop);
        // An unset property needs the third state to be shown. Without pfoAllowUnset that state
        // goes away at the refresh after the property has received a value.
        box->setTristate(allowUnset || value == kUnset32);
        SetCheckValue(*box, value == kUnset32 ? kUnset32 : value != 0 ? 1 : 0);
    }
    pasteButton->setEnabled(CopiedParFormat().has_value());
    ready_ = wasReady;
}

void TParFormatForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
}

bool ShowParFormatDialog(
    TParFormat& record, uint8_t options, uint32_t helpTopic, std::optional<TParFormat>* asDefault)
{
    TParFormatForm form(record, options, nullptr);
    form.SetHelpTopic(helpTopic);
    form.defaultButton->setVisible(asDefault != nullptr);
    const bool ok = form.exec() == 1;
    // Copied before the result is tested: defaults confirmed with the Default button are returned
    // even if the dialog is then cancelled.
    if (asDefault)
        *asDefault = form.AsDefault();
    // Cancel leaves the caller's record and the remembered page as they were.
    if (!ok)
        return false;
    record = form.Record();
    LastParFormatPage() = form.pageControl->currentIndex();
    return true;
}

// --- Tab position prompt

TEditTabStopForm::TEditTabStopForm(QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(QStringLiteral("Tab position"));
    auto* layout = new QVBoxLayout(this);
    positionEdit = MeasureEdit(this, kMinTabPosition, kMaxIndent);
    auto* label = new QLabel(QStringLiteral("&Tab position:"), this);
    label->setBuddy(positionEdit);
    layout->addWidget(label);
    layout->addWidget(positionEdit);
    layout->addSpacing(DlgButtons().ReservedHeight());
}

void TEditTabStopForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // An invalid position puts the result back to 0, which keeps the prompt open. The blank test
    // comes after ValidateOrBlank, so it sees the state that call leaves.
    if (ModalResult() == 1 && !positionEdit->IsValid()) {
        positionEdit->ValidateOrBlank();
        if (positionEdit->IsBlank())
            ReportBlankValue([this] { positionEdit->setFocus(); });
        SetModalResult(0);
    }
}

bool ShowTabStopDialog(int32_t& position)
{
    TEditTabStopForm form(nullptr);
    // kUnset32 means a new stop and leaves the edit empty.
    if (position != kUnset32)
        form.positionEdit->SetValue(TwipsToUnits(position));
    if (form.exec() != 1)
        return false;
    // The value is used without a test because DlgButtonClick turns OK back for an edit that fails
    // IsValid.
    position = UnitsToTwips(*form.positionEdit->Value());
    return true;
}

// --- Tabs

TEditTabsForm::TEditTabsForm(
    int32_t defaultTabWidth, const TTabTable& table, int32_t selectIndex, QWidget* parent)
    : TStdDlgForm(parent)
    , table_(table)
    , defaultWidth_(defaultTabWidth)
{
    setWindowTitle(QStringLiteral("Tabs"));
    askPosition = [](int32_t& position) { return ShowTabStopDialog(position); };
    auto* layout = new QGridLayout(this);
    defaultEdit = MeasureEdit(this, kMinTabPosition, kMaxIndent);
    defaultLabel = new QLabel(QStringLiteral("Default tab &positions:"), this);
    defaultLabel->setBuddy(defaultEdit);
    layout->addWidget(defaultLabel, 0, 0);
    layout->addWidget(defaultEdit, 0, 1);
    // Zero means that the caller has no default width to edit. The hidden edit is given no value,
    // and DlgButtonClick skips its check.
    if (defaultTabWidth != 0) {
        defaultEdit->SetValue(TwipsToUnits(defaultTabWidth));
    } else {
        defaultLabel->hide();
        defaultEdit->hide();
    }
    stopList = new QListWidget(this);
    layout->addWidget(stopList, 1, 0, 4, 1);
    auto* alignment = new QGroupBox(QStringLiteral("Alignment"), this);
    auto* alignLayout = new QVBoxLayout(alignment);
    auto* leader = new QGroupBox(QStringLiteral("Leader"), this);
    auto* leaderLayout = new QVBoxLayout(leader);
    const std::array<const char*, 9> captions = { "&left", "&center", "&right", "d&ecimal", "&bar", "&1 none",
        "&2 ..........", "&3 ----------", "&4 _____" };
    // Buttons 0 to 4 are alignments and 5 to 8 leaders. RefreshRadios and ControlChange take these
    // positions as the stored codes, less 5 for a leader, so the order must not change.
    for (size_t i = 0; i < radios.size(); ++i) {
        radios[i] = new QRadioButton(QString::fromUtf8(captions[i]), i < 5 ? alignment : leader);
        (i < 5 ? alignLayout : leaderLayout)->addWidget(radios[i]);
        QRadioButton* radio = radios[i];
        connect(radio, &QRadioButton::clicked, this, [this, radio] { ControlChange(radio); });
    }
    layout->addWidget(alignment, 1, 1);
    layout->addWidget(leader, 2, 1);
    auto* buttons = new QHBoxLayout;
    addButton = new QPushButton(QStringLiteral("&Add..."), this);
    modifyButton = new QPushButton(QStringLiteral("&Modify..."), this);
    deleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    buttons->addWidget(addButton);
    buttons->addWidget(modifyButton);
    buttons->addWidget(deleteButton);
    layout->addLayout(buttons, 5, 0, 1, 2);
    layout->setRowMinimumHeight(6, DlgButtons().ReservedHeight());
    connect(addButton, &QPushButton::clicked, this, &TEditTabsForm::AddTabStopBtnClick);
    connect(modifyButton, &QPushButton::clicked, this, &TEditTabsForm::EditTabStopBtnClick);
    connect(deleteButton, &QPushButton::clicked, this, &TEditTabsForm::DelTabStopBtnClick);
    connect(stopList, &QListWidget::currentRowChanged, this, &TEditTabsForm::TabStopLstBxClick);
    connect(stopList, &QListWidget::itemDoubleClicked, this, &TEditTabsForm::EditTabStopBtnClick);
    // Sorting comes first because a list row is also an index into table_. selectIndex is read in
    // the sorted table and turned into a position, which Refill then looks for.
    SortTabStops(table_);
    Refill(selectIndex >= 0 && selectIndex < table_.Count()
            ? TabStopPosition(table_.Stops[size_t(selectIndex)])
            : kUnset32);
}

int32_t TEditTabsForm::SelectedIndex() const
{
    const int row = stopList->currentRow();
    return row >= 0 && row < table_.Count() ? row : -1;
}

void TEditTabsForm::Refill(int32_t selectPosition)
{
    // Clearing and filling the list moves its current row while rows and table do not match yet,
    // so TabStopLstBxClick is kept quiet until the list is complete.
    updating_ = true;
    stopList->clear();
    // If no stop has the asked position, the first row is selected, or none in an empty table.
    // Stops are found by position because adding and sorting shifts their indexes.
    int select = table_.Count() > 0 ? 0 : -1;
    for (int32_t i = 0; i < table_.Count(); ++i) {
        const int32_t position = TabStopPosition(table_.Stops[size_t(i)]);
        stopList->addItem(Measure(position));
        if (position == selectPosition)
            select = i;
    }
    stopList->setCurrentRow(select);
    updating_ = false;
    RefreshRadios();
}

void TEditTabsForm::RefreshRadios()
{
    const int32_t index = SelectedIndex();
    modifyButton->setEnabled(index >= 0);
    deleteButton->setEnabled(index >= 0);
    for (QRadioButton* radio : radios) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // switched off. A click then no longer clears the neighbouring buttons; ControlChange gets
        // that done by calling this method again.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setEnabled(index >= 0);
    }
    if (index < 0)
        return;
    const uint32_t stop = table_.Stops[size_t(index)];
    // A code beyond the last button of its group is shown as that last button, which keeps the
    // index inside radios.
    const uint8_t align = std::min<uint8_t>(TabStopAlignment(stop), 4);
    const uint8_t leader = std::min<uint8_t>(TabStopLeader(stop), 3);
    radios[align]->setChecked(true);
    // The leader buttons are disabled for a bar stop, though its stored leader stays marked.
    for (size_t i = 5; i < radios.size(); ++i)
        radios[i]->setEnabled(align != taBar);
    radios[5 + leader]->setChecked(true);
}

void TEditTabsForm::TabStopLstBxClick()
{
    if (!updating_)
        RefreshRadios();
}

void TEditTabsForm::ControlChange(QObject* sender)
{
    const int32_t index = SelectedIndex();
    if (index < 0)
        return;
    // A reference into the table, so packing the stop again changes it in place. The position and
    // whichever of alignment and leader was not clicked are kept.
    uint32_t& stop = table_.Stops[size_t(index)];
    uint8_t align = TabStopAlignment(stop);
    uint8_t leader = TabStopLeader(stop);
    for (size_t i = 0; i < radios.size(); ++i)
        if (radios[i] == sender) {
            if (i < 5)
                align = uint8_t(i);
            else
                leader = uint8_t(i - 5);
        }
    stop = PackTabStop(TabStopPosition(stop), align, leader);
    RefreshRadios();
}

void TEditTabsForm::AddTabStopBtnClick()
{
    // The limit is tested before the prompt, so the user is not asked for a position that could
    // not be added.
    if (table_.Count() >= MaxTabStops()) {
        ShowInfoBox("Too many tab stops.");
        return;
    }
    int32_t position = kUnset32;
    if (!askPosition || !askPosition(position))
        return;
    // A stop already at this position keeps its alignment and leader and is merely selected.
    if (!HasTabStop(table_, position)) {
        AddTabStop(table_, position, taLeft, tlNone);
        SortTabStops(table_);
    }
    Refill(std::max(position, kMinTabPosition));
}

void TEditTabsForm::EditTabStopBtnClick()
{
    const int32_t index = SelectedIndex();
    if (index < 0)
        return;
    // Copied by value before the erase below, because its alignment and leader are needed for the
    // new stop.
    const uint32_t old = table_.Stops[size_t(index)];
    int32_t position = TabStopPosition(old);
    if (!askPosition || !askPosition(position))
        return;
    // The moved stop takes the place of a stop already standing there, with its own alignment and
    // leader: the user moved this stop, not the other.
    table_.Stops.erase(table_.Stops.begin() + index);
    // The moved stop is already out of the table, so what is found here are other stops;
    // confirming an unchanged position puts the same stop back.
    while (HasTabStop(table_, position))
        DeleteTabStop(table_, position);
    AddTabStop(table_, position, TabStopAlignment(old), TabStopLeader(old));
    SortTabStops(table_);
    Refill(std::max(position, kMinTabPosition));
}

void TEditTabsForm::DelTabStopBtnClick()
{
    const int32_t index = SelectedIndex();
    if (index < 0)
        return;
    table_.Stops.erase(table_.Stops.begin() + index);
    // No particular stop is asked for, so the first remaining one is selected.
    Refill(kUnset32);
}

int32_t TEditTabsForm::DefaultWidth() const
{
    const auto value = defaultEdit->Value();
    // An edit without a value falls back to the width the form was opened with.
    return value ? UnitsToTwips(*value) : defaultWidth_;
}

void TEditTabsForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // With a width of 0 the edit is hidden and blank, and checking it would keep the dialog from
    // closing with OK.
    if (ModalResult() == 1 && defaultWidth_ != 0 && !defaultEdit->IsValid()) {
        if (defaultEdit->IsBlank())
            ReportBlankValue([this] { defaultEdit->setFocus(); });
        else
            defaultEdit->ValidateOrBlank();
        SetModalResult(0);
    }
}

bool ShowTabsDialog(int32_t& defaultTabWidth, int32_t& tabIndex, int32_t selectIndex)
{
    // The form edits a copy, so the pooled table stays as it is for other users of the same index.
    // An index without a table starts with no stops.
    TTabTable table;
    if (const TTabTable* pooled = TabManager().Table(tabIndex))
        table = *pooled;
    TEditTabsForm form(defaultTabWidth, table, selectIndex, nullptr);
    if (form.exec() != 1)
        return false;
    if (defaultTabWidth != 0)
        defaultTabWidth = form.DefaultWidth();
    TTabTable edited = form.Table();
    SortTabStops(edited);
    // The edited table goes into the pool and the caller gets its index. After a cancel both of
    // the caller's values are unchanged.
    tabIndex = TabManager().InternTable(edited);
    return true;
}

} // namespace vel
