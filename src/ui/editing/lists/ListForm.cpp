/*
 * Lets the user edit a list definition in a dialog and returns the outcome through a request
 * object. The form keeps one working copy for each kind of list; current_ points at the copy in
 * use, or is null when there is no list. ControlChange writes the controls' values into the
 * current level, and Refresh carries the level back into the controls and redraws the thumbnails,
 * with filling_ marking the time when the form itself sets them. Gallery commands change the
 * shared gallery at once, while the edited list reaches the caller when DlgButtonClick clones it
 * on OK. InstallListCommandUi connects this dialog and the bullet choosers to the engine and the
 * command manager.
 */
#include "ui/editing/lists/ListForm.h"
#include "ui/editing/lists/BulletPictureSizeForm.h"
#include "ui/editing/lists/FullListPreview.h"
#include "ui/editing/lists/LevelTextEdit.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/handlers/ReferenceHandlers.h"
#include "commands/manager/CommandManager.h"
#include "containers/pictures/Raster.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/interfaces/ServiceRelays.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "editing/EditState.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/insert/PictureLoader.h"
#include "editing/lists/ListCommands.h"
#include "editing/lists/ListNumbering.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/lists/ListGallery.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocFormats.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/insert/SymbolForm.h"
#include "ui/formats/filecommands/ExFileDialog.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/LabelBuddies.h"
#include "ui/widgets/UpDownEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr uint32_t kListFormHelp = 15010;
constexpr uint32_t kLabelFontHelp = 9000;
// Gallery items carry their list under this role as a bare pointer without ownership. When gallery
// lists are deleted or freed, the items have to be rebuilt before the pointers are read again.
constexpr int kListRole = Qt::UserRole;
// Indents are stored in twips and shown in whole points by integer division, so 370 twips appear
// as 18. The stored remainder survives until the user edits that box.
constexpr int kTwipsPerPoint = 20;
// In points this is 31680 / 20 = 1584, which IndentEdit uses as the limit in both directions.
constexpr int kMaxIndentTwips = 31680;

// Optional message 29, shown once a style is associated with another style's list.
constexpr int kAssociationCautionMessage = 29;
// The single %s takes the style's name when the association is made, so a changed text must keep
// exactly that one placeholder.
constexpr const char* kAssociationCaution
    = "A word of caution. You have associated the \"%s\" style with the highlighted list format. From now "
      "on, the list-formatting properties of the target style will automatically be used in combination "
      "with those of any other style(s) already associated with the chosen list format.\r\rOf course, you "
      "can use the top panel in this dialog to make changes to any level belonging to this list format. "
      "But be aware that such changes might affect other styles already associated with this list "
      "format.\r\rIf you want to adjust the list formatting options of the target style without "
      "affecting other related styles, you must first dissociate the target style from the highlighted "
      "list format. Use the dedicated buttons on the right (bottom half of this dialog).";

// The number style box: code and entry.
struct TNumberStyle {
    // Stored as the combo box item's data. Refresh finds the row by this code and ControlChange
    // reads it back, so rows can change places without changing what they mean.
    int32_t Code;
    const char* Text;
};
constexpr TNumberStyle kNumberStyles[] = { { nfNone, "(None)" }, { nfDecimal, "1, 2, 3, ..." },
    { nfUpperRoman, "I, II, III, ..." }, { nfLowerRoman, "i, ii, iii, ..." },
    { nfUpperLetter, "A, B, C, ..." }, { nfLowerLetter, "a, b, c, ..." }, { nfOrdinal, "1st, 2nd, 3rd, ..." },
    { nfCardinalText, "One, Two, Three, ..." }, { nfOrdinalText, "First, Second, Third, ..." },
    { nfDecimalZero, "01, 02, 03, ..." } };

// Indexed by KindOf, in the same order as the tabs: 0 bulleted, 1 numbered, 2 outline.
const char* const kKindNames[] = { "simple bulleted", "simple numbered", "outline" };

// The gallery commands in the order of their buttons, with their texts.
struct TGalleryButton {
    int Id;
    const char* Text;
};
// Positions matter here. UpdateCommandStates keeps entry 0 visible on the style tab and writes the
// kind-dependent tooltip on entry 5, and the grid puts entry i in row i / 2, column i % 2. Moving
// an entry means adapting those places.
constexpr std::array<TGalleryButton, 9> kGalleryButtons { { { cmAddToListGallery, "Add to List Gallery" },
    { cmLoadHighlightedListFormat, "Load" }, { cmAddNewListFormat, "New..." },
    { cmEditHighlightedListFormatInPanel, "Edit..." }, { cmDeleteHighlightedListFormat, "Delete" },
    { cmSetHighlightedListFormatAsDefault, "Default" }, { cmMoveHighlightedItemLeft, "<" },
    { cmMoveHighlightedItemRight, ">" }, { cmRestoreDefaultListGallery, "Restore" } } };

// The parent window for dialogs the engine opens. QPointer turns null when the widget is
// destroyed, so a late call opens a dialog without a parent instead of using a dead pointer.
QPointer<QWidget>& ListUiParent()
{
    static QPointer<QWidget> parent;
    return parent;
}

// The clamp makes the result usable as an index into copies_, the kind names and the mark colours,
// even if a list reports a kind out of range.
int KindOf(const TAutoList& list)
{
    return std::clamp(list.GetKind(), 0, kListKindCount - 1);
}

// The placeholder of a level's own number: its index in an outline list, 0 in a simple list.
char16_t OwnPlaceholder(const TAutoList& list, int level)
{
    // level_ can still hold an outline position, say 4, while a simple list is shown. Its own
    // number is nevertheless code 0, since a simple list works with its first level.
    return char16_t(list.IsSingleLevel() ? 0 : level);
}

// An unset indent counts as 0. The first-line indent is relative to the left indent, so callers
// add the two to find where the label starts.
int32_t Indent(const TListLevel& level, int slot)
{
    const int32_t value = level.ParFormat.Get(slot);
    return value == kUnset32 ? 0 : value;
}

// Gives the name used to draw the label, falling back to a fixed font when the level sets none or
// the handle finds no font.
QString LabelFontName(const TListLevel& level)
{
    TFontManager* fonts = FontManager();
    const TRegFont* font
        = fonts && level.CharFormat[csFont] != kUnset32 ? fonts->Font(level.CharFormat.Font()) : nullptr;
    return font ? Q16(font->Name) : QStringLiteral("DejaVu Sans");
}

// Used when a missing own number has to be put back into a label: it tells whether the text ends
// in punctuation that should stay behind the number.
bool IsDelimiter(char16_t ch)
{
    return ch == u'.' || ch == u')' || ch == u'(' || ch == u':' || ch == u'-' || ch == u' ' || ch == u']';
}

// A picture bullet drawn to fit the box, keeping its shape.
QPixmap BulletPixmap(const TShape& shape, QSize box)
{
    // A missing graphic or an empty box gives a null pixmap. Its width and height are 0, so
    // callers can still do their layout arithmetic with it.
    if (!shape.Graphic || box.width() <= 0 || box.height() <= 0)
        return {};
    // The request is for twice the longer side, for example 80 for a 40 by 30 box, which leaves
    // the smooth scaling below detail to work with.
    TRaster raster = shape.Graphic->CreateBitmap(2 * std::max(box.width(), box.height()));
    if (raster.Empty() || raster.Format() != TPixelFormat::Rgb24)
        return {};
    // QImage wraps the raster's rows without owning them, so raster has to stay alive until the
    // pixmap has been made from the image.
    const QImage image(
        raster.Row(0), raster.Width(), raster.Height(), int(raster.Stride()), QImage::Format_RGB32);
    // The picture fits inside the box and need not fill it: 100 by 50 in a 40 by 40 box becomes 40
    // by 20. Callers therefore centre it by its real size.
    return QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TUpDownEdit* IndentEdit(QWidget* parent)
{
    auto* edit = new TUpDownEdit(parent);
    edit->SetRange(-kMaxIndentTwips / kTwipsPerPoint, kMaxIndentTwips / kTwipsPerPoint);
    return edit;
}

} // namespace

// Computes what one placeholder shows in a preview. In a simple list the rows are successive
// items, so a start of 3 gives 5 in row 2; in an outline the rows are different levels and the
// start value is shown as it is.
std::u16string PlaceholderSample(const TDoc& doc, const TAutoList& list, int level, char16_t code, int row)
{
    const TListLevel& own = list.LevelFor(level);
    const TListLevel& source = list.LevelFor(code);
    const bool isOwn = code == OwnPlaceholder(list, level);
    const int32_t number = source.UsableStartAt() + (isOwn ? row * list.IsSingleLevel() : 0);
    // Legal numbering turns the numbers of other levels into decimals but leaves the level's own
    // style alone: under a legal level, an upper-roman level 1 starting at 1 shows "1" instead of
    // "I". It also makes a foreign level without a number style show a number.
    const int32_t format = own.Legal && !isOwn ? nfDecimal : source.NumberFormat;
    return format == nfNone ? std::u16string() : FormatListNumber(doc, -1, number, format);
}

// The background that marks a level's placeholder in the text editor and its entry in the level
// box, so that the two can be matched by eye. Out-of-range levels take the nearest colour.
QColor LevelColour(int level)
{
    static const QColor kColours[kListLevelCount] = { QColor(192, 192, 192), QColor(255, 255, 0),
        QColor(0, 255, 0), QColor(255, 128, 255), QColor(204, 153, 255), QColor(153, 204, 255),
        QColor(255, 166, 0), QColor(153, 204, 0), QColor(255, 204, 153) };
    return kColours[std::clamp(level, 0, kListLevelCount - 1)];
}

// Expands a level's text into a printable label. With decimal levels starting at 1 and 2, the text
// {0, '.', 1, ')'} becomes "1.2)". Bullet text is returned untouched because its characters are
// symbols, not placeholders.
std::u16string SampleLabel(const TDoc& doc, const TAutoList& list, int level, int row)
{
    const TListLevel& own = list.LevelFor(level);
    if (IsBulletFormat(own.NumberFormat))
        return own.NumberText;
    std::u16string label;
    // Codes below the level count stand for level numbers; other characters are copied literally.
    for (const char16_t ch : own.NumberText)
        label += ch >= kListLevelCount ? std::u16string(1, ch) : PlaceholderSample(doc, list, level, ch, row);
    return label;
}

namespace {
// The thumbnail's margin and its smallest row pitch.
constexpr int kThumbMargin = 4;
// Below this row height an outline thumbnail drops rows instead of shrinking them further.
constexpr int kThumbMinPitch = 14;
// A full preview's row pitch and least width.
constexpr int kFullPitch = 20;
constexpr int kFullMinWidth = 280;

// A simple list shows three sample items. An outline shows as many of its nine levels as fit:
// height 150 gives 142 / 14 = 10, clamped to 9, while height 110 gives 102 / 14 = 7.
int ThumbnailRows(const TAutoList& list, int height)
{
    return list.IsSingleLevel() ? 3 : std::clamp((height - 2 * kThumbMargin) / kThumbMinPitch, 2, 9);
}

// Keeps the highlighted level near the middle of a shortened outline without running past either
// end. With 7 rows, level index 4 starts the window at 1; index 8 would give 5 and is held at 2,
// so rows 2 to 8 show. A negative highlight starts at the top.
int ThumbnailFirstRow(const TAutoList& list, int highlight, int rows)
{
    return list.IsSingleLevel() || highlight < 0 ? 0 : std::clamp(highlight - rows / 2, 0, 9 - rows);
}
} // namespace

// Describes the larger preview of an outline whose thumbnail leaves levels out. It shares the row
// calculations with ListThumbnail so that both agree on what is hidden. A simple list or no list
// returns a plain info, as there are no further levels to show.
TListPreviewInfo ListThumbnailInfo(const TAutoList* list, int highlight, QSize size)
{
    TListPreviewInfo info;
    if (!list || list->IsSingleLevel())
        return info;
    const int rows = ThumbnailRows(*list, size.height());
    info.Truncated = rows < 9;
    // The height is 2 * 4 + 9 * 20 = 188. When ListThumbnail paints at that height it fits nine
    // rows, and its pitch comes out at 20 again, which is what the row offset below relies on.
    info.FullRect = QRect(0, 0, std::max(size.width(), kFullMinWidth), 2 * kThumbMargin + 9 * kFullPitch);
    // The distance from the first full row to the first one visible in the thumbnail: a window
    // starting at level index 2 gives 2 * 20 = 40.
    info.FirstRowOffset = ThumbnailFirstRow(*list, highlight, rows) * kFullPitch;
    return info;
}

// Draws a list as a thumbnail: each level a label and a bar for its text, the highlighted level's bar
// black; "(No list)" for none.
QPixmap ListThumbnail(const TDoc& doc, const TAutoList* list, int highlight, QSize size, bool isDefault)
{
    QPixmap pixmap(size);
    // The colour mode's text on its own ground: light labels on white would vanish in the dark mode.
    const QPalette palette = QApplication::palette();
    pixmap.fill(palette.color(QPalette::Base));
    QPainter painter(&pixmap);
    painter.setPen(palette.color(QPalette::Text));
    // Everything below dereferences the list, so the case without one ends here, before the
    // default mark is considered.
    if (!list) {
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("(No list)"));
        return pixmap;
    }
    const int margin = kThumbMargin;
    const int rows = ThumbnailRows(*list, size.height());
    // Integer division leaves a few pixels unused at the bottom: seven rows at height 110 get 102
    // / 7 = 14 each.
    const int pitch = (size.height() - 2 * margin) / rows;
    const int first = ThumbnailFirstRow(*list, highlight, rows);
    for (int row = 0; row < rows; ++row) {
        // A simple list repeats its single level in each row, and row then advances the sample
        // number; an outline moves on to the next level instead.
        const int level = list->IsSingleLevel() ? 0 : first + row;
        const TListLevel& own = list->LevelFor(level);
        // Indents are drawn at a quarter of a pixel per point. A label at 720 twips is 36 points,
        // so it moves 9 pixels in from the margin; negative positions are held at the margin to
        // stay inside the image.
        const int x = margin + std::max(0, (Indent(own, ppLeftIndent) + Indent(own, ppFirstIndent)) / 20 / 4);
        const int y = margin + row * pitch;
        QFont font(LabelFontName(own));
        font.setPixelSize(std::max(8, pitch - 4));
        painter.setFont(font);
        int labelWidth = 0;
        // A picture takes precedence over the label text. If no pixmap could be made from it, the
        // width is 0 and the bar simply starts further left.
        if (const TShape* picture = ShapeOfHandle(own.PictureBullet)) {
            const QPixmap bullet = BulletPixmap(*picture, QSize(pitch - 2, pitch - 2));
            painter.drawPixmap(x, y + (pitch - bullet.height()) / 2, bullet);
            labelWidth = bullet.width();
        } else {
            const QString label = Q16(SampleLabel(doc, *list, level, row));
            painter.setPen(palette.color(QPalette::Text));
            painter.drawText(QRect(x, y, size.width(), pitch), Qt::AlignLeft | Qt::AlignVCenter, label);
            labelWidth = QFontMetrics(font).horizontalAdvance(label);
        }
        const int barStart = x + labelWidth + 4;
        const bool highlighted = !list->IsSingleLevel() && level == highlight;
        // The bar stands for the paragraph's text. A long or deeply indented label can push its
        // start beyond the right edge, and the width is then cut to 0.
        painter.fillRect(QRect(barStart, y + pitch / 2 - 1, std::max(0, size.width() - margin - barStart), 2),
            highlighted ? palette.color(QPalette::Text) : QColor(192, 192, 192));
    }
    // The "D" marks the default list of a kind: red for bulleted, green for numbered, blue for
    // outline.
    if (isDefault) {
        static const QColor kKindColors[] = { QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255) };
        QFont mark(QStringLiteral("Times New Roman"));
        mark.setBold(true);
        mark.setPointSize(size.height() >= 120 ? 8 : 7);
        painter.setFont(mark);
        painter.setPen(kKindColors[KindOf(*list)]);
        painter.drawText(
            QRect(0, 1, size.width() - 3, 14), Qt::AlignRight | Qt::AlignTop, QStringLiteral("D"));
    }
    return pixmap;
}

// Builds the form in a fixed order: working copies first, then controls, then a first Refresh and
// RefillGallery, and after these the signals of the kind tabs, the level list and the editing
// controls. Refresh needs the controls to exist, and the late connections keep the initial filling
// from being taken for edits. The request is written to later, so it must outlive the form.
TListForm::TListForm(TListFormRequest& request, TDoc& doc, uint32_t flags, QWidget* parent)
    : TStdDlgForm(parent)
    , request_(request)
    , doc_(doc)
    , flags_(flags)
{
    SetHelpTopic(kListFormHelp);
    TListGallery& galleryLists = LoadListGallery();
    mixed_ = request.Mixed;
    // Without one definite list there is nothing to choose a scope for. Clearing the flag here
    // also guarantees that the code for the apply box further down has a request.List to
    // dereference.
    if (!request.List || mixed_) {
        flags_ &= ~uint32_t(lffApplyTo);
        request.ApplyTo = 0;
    }
    // One working copy per kind, so that each kind keeps its edits while the dialog is open.
    for (int kind = 0; kind < kListKindCount; ++kind) {
        // A kind gets the caller's list if it is of that kind, otherwise the gallery's default
        // with its pictures copied into this document, otherwise the built-in definition. Later
        // code can thus count on a copy for each kind.
        if (request.List && !mixed_ && KindOf(*request.List) == kind)
            copies_[size_t(kind)] = CloneAutoList(*request.List);
        else if (const TAutoList* fallback = galleryLists.DefaultList(kind))
            copies_[size_t(kind)] = CopyListWithPictures(*fallback, doc);
        else
            copies_[size_t(kind)] = DefaultListDefinition(kind);
    }
    // Editing goes to the copy, so the caller's list stays as it was if the dialog is cancelled.
    // With no list or a mixed selection current_ stays null until the user picks a format.
    if (request.List && !mixed_)
        current_ = copies_[size_t(KindOf(*request.List))].get();
    level_ = std::clamp(request.Level, 0, kListLevelCount - 1);
    // The default bulleted and numbered levels an outline level takes when it changes type.
    std::unique_ptr<TDoc> stores = LoadBuiltInGalleryDoc();
    // The level sets are copied out of the temporary document, which is destroyed at the end of
    // the constructor.
    for (const auto& list : stores->Lists) {
        if (list->ListId == kBulletedLevelStoreId)
            bulletStore_ = list->Levels;
        else if (list->ListId == kNumberedLevelStoreId)
            numberStore_ = list->Levels;
    }
    // An outline's own levels replace the defaults in the store of their type. If level 3 is a
    // bullet, bulletStore_[2] holds that bullet while numberStore_[2] keeps the built-in number
    // that a change of type would bring in.
    if (current_ && !current_->IsSingleLevel())
        for (int i = 0; i < kListLevelCount; ++i)
            (current_->IsBulletLevel(i) ? bulletStore_ : numberStore_)[size_t(i)]
                = current_->Levels[size_t(i)];

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    preview = new QLabel(this);
    preview->setFixedSize(ScaleByUiFont(150), ScaleByUiFont(150));
    preview->setFrameShape(QFrame::Box);
    top->addWidget(preview);
    auto* right = new QVBoxLayout;
    kindTabs = new QTabBar(this);
    // The tab order is the kind number: a clicked index goes straight to SelectKind, and Refresh
    // selects the tab by KindOf.
    kindTabs->addTab(QStringLiteral("   Simple bu&lleted   "));
    kindTabs->addTab(QStringLiteral("   Simple nu&mbered   "));
    kindTabs->addTab(QStringLiteral("      &Outline      "));
    right->addWidget(kindTabs);
    auto* levelRow = new QHBoxLayout;
    levelList = new QListWidget(this);
    for (int i = 1; i <= kListLevelCount; ++i)
        levelList->addItem(QString::number(i));
    levelList->setMaximumWidth(ScaleByUiFont(40));
    levelRow->addWidget(levelList);
    auto* typeBox = new QVBoxLayout;
    typeBox->addWidget(new QLabel(QStringLiteral("Level type:"), this));
    bulletedRadio = new QRadioButton(QStringLiteral("&bulleted"), this);
    numberedRadio = new QRadioButton(QStringLiteral("&numbered"), this);
    typeBox->addWidget(bulletedRadio);
    typeBox->addWidget(numberedRadio);
    typeBox->addStretch();
    levelRow->addLayout(typeBox);

    // Refresh chooses the pages by number, so they must be added in this order: 0 bullet, 1
    // number, 2 the message shown without a list.
    panels = new QStackedWidget(this);
    // The bulleted-level panel.
    auto* bulletPanel = new QWidget(panels);
    auto* bulletGrid = new QGridLayout(bulletPanel);
    bulletBox = new QLabel(bulletPanel);
    bulletBox->setFixedSize(ScaleByUiFont(40), ScaleByUiFont(40));
    bulletBox->setAlignment(Qt::AlignCenter);
    bulletBox->setFrameShape(QFrame::Box);
    symbolButton = new QPushButton(QStringLiteral("&Symbol..."), bulletPanel);
    bulletFontButton = new QPushButton(QStringLiteral("&Font Properties..."), bulletPanel);
    pictureButton = new QPushButton(QStringLiteral("&Picture..."), bulletPanel);
    pictureSizeButton = new QPushButton(QStringLiteral("Picture Si&ze..."), bulletPanel);
    followBulletBox = new QComboBox(bulletPanel);
    // The row number is itself the stored Follow value, here and in the numbered panel, so the
    // entries cannot be reordered freely.
    followBulletBox->addItems({ QStringLiteral("Tab"), QStringLiteral("Space"), QStringLiteral("Nothing") });
    bulletIndentEdit = IndentEdit(bulletPanel);
    textIndentEdit = IndentEdit(bulletPanel);
    bulletGrid->addWidget(bulletBox, 0, 0, 2, 1);
    bulletGrid->addWidget(symbolButton, 0, 1);
    bulletGrid->addWidget(bulletFontButton, 1, 1);
    bulletGrid->addWidget(pictureButton, 0, 2);
    bulletGrid->addWidget(pictureSizeButton, 1, 2);
    bulletGrid->addWidget(new QLabel(QStringLiteral("Follow bullet with:"), bulletPanel), 2, 0);
    bulletGrid->addWidget(followBulletBox, 2, 1);
    bulletGrid->addWidget(new QLabel(QStringLiteral("&Indent bullet at (pt):"), bulletPanel), 3, 0);
    bulletGrid->addWidget(bulletIndentEdit, 3, 1);
    bulletGrid->addWidget(new QLabel(QStringLiteral("Indent te&xt at (pt):"), bulletPanel), 4, 0);
    bulletGrid->addWidget(textIndentEdit, 4, 1);
    panels->addWidget(bulletPanel);
    // The numbered-level panel.
    auto* numberPanel = new QWidget(panels);
    auto* numberGrid = new QGridLayout(numberPanel);
    numberStyleBox = new QComboBox(numberPanel);
    for (const TNumberStyle& style : kNumberStyles)
        numberStyleBox->addItem(QString::fromUtf8(style.Text), style.Code);
    numberFontButton = new QPushButton(QStringLiteral("&Font..."), numberPanel);
    startAtEdit = new TUpDownEdit(numberPanel);
    startAtEdit->SetRange(0, kMaxListStartAt);
    levelTextEdit = new TLevelTextEdit(numberPanel);
    // A placeholder shows its level's colour and the number it stands for in the current level.
    levelTextEdit->SetPlaceholderHandler([this](char16_t code) {
        // level_ and current_ are read when the placeholder is drawn, so one handler serves
        // whichever level is selected. Without a list the sample stays blank.
        TLevelTextEdit::TPlaceholderLook look { LevelColour(code), QString() };
        if (current_)
            look.Text = Q16(PlaceholderSample(doc_, *current_, level_, code));
        return look;
    });
    auto* levelTextLabel = new QLabel(QStringLiteral("&Text:"), numberPanel);
    levelTextLabel->setBuddy(levelTextEdit);
    prevLevelBox = new QComboBox(numberPanel);
    followNumberBox = new QComboBox(numberPanel);
    followNumberBox->addItems({ QStringLiteral("Tab"), QStringLiteral("Space"), QStringLiteral("Nothing") });
    restartBox = new QCheckBox(QStringLiteral("&Restart after higher level"), numberPanel);
    legalBox = new QCheckBox(QStringLiteral("Le&gal style numbering"), numberPanel);
    numberAlignBox = new QComboBox(numberPanel);
    // These entries work by position too: the row is stored directly as the level's Alignment.
    numberAlignBox->addItems({ QStringLiteral("Number left-aligned at (pt):"),
        QStringLiteral("Number center-aligned at (pt):"), QStringLiteral("Number right-aligned at (pt):") });
    numberPosEdit = IndentEdit(numberPanel);
    parTextIndentEdit = IndentEdit(numberPanel);
    numberGrid->addWidget(numberStyleBox, 0, 0);
    numberGrid->addWidget(numberFontButton, 0, 1);
    numberGrid->addWidget(new QLabel(QStringLiteral("&Start at:"), numberPanel), 1, 0);
    numberGrid->addWidget(startAtEdit, 1, 1);
    numberGrid->addWidget(levelTextLabel, 2, 0);
    numberGrid->addWidget(levelTextEdit, 2, 1);
    numberGrid->addWidget(new QLabel(QStringLiteral("Insert level numb&er:"), numberPanel), 3, 0);
    numberGrid->addWidget(prevLevelBox, 3, 1);
    numberGrid->addWidget(new QLabel(QStringLiteral("Follo&w text with:"), numberPanel), 4, 0);
    numberGrid->addWidget(followNumberBox, 4, 1);
    numberGrid->addWidget(restartBox, 5, 0);
    numberGrid->addWidget(legalBox, 5, 1);
    numberGrid->addWidget(numberAlignBox, 6, 0);
    numberGrid->addWidget(numberPosEdit, 6, 1);
    numberGrid->addWidget(new QLabel(QStringLiteral("Indent paragraph te&xt at (pt):"), numberPanel), 7, 0);
    numberGrid->addWidget(parTextIndentEdit, 7, 1);
    panels->addWidget(numberPanel);
    noListLabel = new QLabel(panels);
    noListLabel->setWordWrap(true);
    noListLabel->setAlignment(Qt::AlignCenter);
    panels->addWidget(noListLabel);
    levelRow->addWidget(panels, 1);
    right->addLayout(levelRow);
    top->addLayout(right, 1);
    layout->addLayout(top);

    // Without this flag gallery stays null, and the methods that use it test for that. The nested
    // New and Edit dialogs run this way.
    if (flags_ & lffGallery) {
        auto* galleryRow = new QHBoxLayout;
        gallery = new QListWidget(this);
        gallery->setViewMode(QListView::IconMode);
        gallery->setIconSize(QSize(ScaleByUiFont(110), ScaleByUiFont(110)));
        gallery->setMovement(QListView::Static);
        gallery->setResizeMode(QListView::Adjust);
        gallery->setMinimumHeight(ScaleByUiFont(140));
        galleryRow->addWidget(gallery, 1);
        auto* commands = new QGridLayout;
        for (size_t i = 0; i < kGalleryButtons.size(); ++i) {
            auto* button = new QToolButton(this);
            button->setText(QString::fromUtf8(kGalleryButtons[i].Text));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // The id is captured by value, since the loop variable is gone by the time the button
            // is clicked.
            const int id = kGalleryButtons[i].Id;
            connect(button, &QToolButton::clicked, this, [this, id] { RunGalleryCommand(id); });
            galleryButtons[i] = button;
            commands->addWidget(button, int(i) / 2, int(i) % 2);
        }
        // A style can share the list of another style instead of taking a gallery list.
        association_ = std::find(request.StyleLists.begin(), request.StyleLists.end(), request.Association)
                != request.StyleLists.end()
            ? request.Association
            : nullptr;
        // The second tab needs both a style to associate and lists of other styles to offer.
        // Without it lowerTabs stays null and OnStyleTab answers false.
        if (!request.StyleName.empty() && !request.StyleLists.empty()) {
            lowerTabs = new QTabBar(this);
            lowerTabs->addTab(QStringLiteral("   List Gallery   "));
            lowerTabs->addTab(QStringLiteral("   Style-controlled list formats  "));
            layout->addWidget(lowerTabs);
            const QString style = Q16(request.StyleName);
            const std::pair<int, QString> styleCommands[] = {
                { cmAssociateStyleSWithHighlightedListFormat, QStringLiteral("Associate") },
                { cmDissociateStyleSFromItsAssociatedListFormat, QStringLiteral("Dissociate") },
            };
            for (size_t i = 0; i < styleButtons.size(); ++i) {
                auto* button = new QToolButton(this);
                button->setText(styleCommands[i].second);
                button->setToolTip(i == 0
                        ? QStringLiteral("Associate style \"%1\" with highlighted list format").arg(style)
                        : QStringLiteral("Dissociate style \"%1\" from its associated list format")
                              .arg(style));
                const int id = styleCommands[i].first;
                connect(button, &QToolButton::clicked, this, [this, id] { RunGalleryCommand(id); });
                styleButtons[i] = button;
                commands->addWidget(button, int(i), 2);
            }
            // The tab is chosen before its signal is connected, so the gallery is not filled yet;
            // the RefillGallery call near the end of the constructor does that for the chosen tab.
            if (association_)
                lowerTabs->setCurrentIndex(1);
            connect(lowerTabs, &QTabBar::currentChanged, this, [this] { RefillGallery(); });
        }
        galleryRow->addLayout(commands);
        layout->addLayout(galleryRow, 1);
        connect(gallery, &QListWidget::currentRowChanged, this, [this] { UpdateCommandStates(); });
        // A double click is the same as the tab's main command. RunGalleryCommand tests whether
        // that command is enabled, so no test is needed here.
        connect(gallery, &QListWidget::itemDoubleClicked, this, [this] {
            RunGalleryCommand(
                OnStyleTab() ? cmAssociateStyleSWithHighlightedListFormat : cmLoadHighlightedListFormat);
        });
    }
    auto* applyRow = new QHBoxLayout;
    applyLabel = new QLabel(QStringLiteral("&Apply changes to:"), this);
    applyBox = new QComboBox(this);
    applyLabel->setBuddy(applyBox);
    applyRow->addWidget(applyLabel);
    applyRow->addWidget(applyBox);
    applyRow->addStretch();
    layout->addLayout(applyRow);
    applyLabel->setVisible(flags_ & lffApplyTo);
    applyBox->setVisible(flags_ & lffApplyTo);
    // The row is returned as ApplyTo: 0 for the paragraphs, 1 for the whole list.
    if (flags_ & lffApplyTo) {
        const bool selection = HasSelection(doc);
        applyBox->addItem(
            selection ? QStringLiteral("selected paragraphs") : QStringLiteral("current paragraph"));
        applyBox->addItem(QStringLiteral("whole list"));
        // A list used by a style is locked to the paragraph choice, and one that lies within the
        // selection is locked to the whole list. In other cases the user may choose, starting from
        // the paragraphs if there is a selection and from the whole list if not.
        if (IsListUsedByStyle(doc, *request.List)) {
            applyBox->setCurrentIndex(0);
            applyBox->setEnabled(false);
        } else if (IsListWithinSelection(doc, *request.List, kUnset32)) {
            applyBox->setCurrentIndex(1);
            applyBox->setEnabled(false);
        } else {
            applyBox->setCurrentIndex(selection ? 0 : 1);
        }
    }
    // Disables the tabs of other kinds, so that a gallery entry being edited cannot turn into a
    // different kind.
    if (flags_ & lffOneKind)
        for (int kind = kListKindCount - 1; kind >= 0; --kind)
            kindTabs->setTabEnabled(kind, current_ && KindOf(*current_) == kind);

    FitFormAboveButtons(*this, layout, 640, (flags_ & lffGallery) ? 560 : 380);
    // Each label's letter goes to the box beside it.
    BuddyLabels(*this);
    Refresh();
    RefillGallery();

    // This signal also comes for a click on the tab that is already current. That matters when
    // there is no list yet: the first tab looks selected, and a click on it must still choose its
    // kind. A click beside the tabs gives -1, which isTabEnabled rejects.
    connect(kindTabs, &QTabBar::tabBarClicked, this, [this](int kind) {
        if (!filling_ && kindTabs->isTabEnabled(kind))
            SelectKind(kind);
    });
    // The arrow keys on the focused tab bar choose the kind as a click does.
    connect(kindTabs, &QTabBar::currentChanged, this, [this](int kind) {
        // A click has already been handled by the connection above, so a change to the kind
        // already in use is ignored and the work is not done twice.
        if (!filling_ && kind >= 0 && kindTabs->isTabEnabled(kind)
            && (!current_ || KindOf(*current_) != kind))
            SelectKind(kind);
    });
    kindTabs->setFocusPolicy(Qt::StrongFocus);
    connect(levelList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0)
            SelectLevel(row);
    });
    // The signals used here, clicked, activated and textEdited, report user actions and not values
    // set by code. activated also fires when the same entry is picked again. The number boxes are
    // matched as QLineEdit, the last cast.
    for (QObject* control : std::initializer_list<QObject*> { bulletedRadio, numberedRadio, followBulletBox,
             bulletIndentEdit, textIndentEdit, numberStyleBox, startAtEdit, prevLevelBox, followNumberBox,
             restartBox, legalBox, numberAlignBox, numberPosEdit, parTextIndentEdit }) {
        if (auto* radio = qobject_cast<QRadioButton*>(control))
            connect(radio, &QRadioButton::clicked, this, [this, control] { ControlChange(control); });
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            connect(check, &QCheckBox::clicked, this, [this, control] { ControlChange(control); });
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this, control] { ControlChange(control); });
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textEdited, this, [this, control] { ControlChange(control); });
    }
    connect(levelTextEdit, &TLevelTextEdit::changed, this, [this] { ControlChange(levelTextEdit); });
    connect(symbolButton, &QPushButton::clicked, this, [this] {
        // The chooser changes the working level in place and returns false if nothing was chosen,
        // so the controls are reloaded just after a real change.
        if (TListLevel* level = CurrentLevel(); level && ChooseBulletSymbol(*level, this))
            Refresh();
    });
    connect(pictureButton, &QPushButton::clicked, this, [this] {
        if (TListLevel* level = CurrentLevel(); level && ChooseBulletPicture(*level, doc_, this))
            Refresh();
    });
    connect(pictureSizeButton, &QPushButton::clicked, this, [this] {
        if (current_ && CurrentLevel() && ShowBulletPictureSizeDialog(*current_, level_, this))
            RepaintPreviews();
    });
    for (QPushButton* fontButton : { bulletFontButton, numberFontButton })
        connect(fontButton, &QPushButton::clicked, this, [this] {
            TListLevel* level = CurrentLevel();
            if (!level)
                return;
            // A label sets only what it names: blanks stay blank.
            TCharFormat record = level->CharFormat;
            // The dialog edits a separate record, which is copied back on OK. Cancelling therefore
            // leaves the level's formatting alone.
            if (ShowFontFormatDialog(record, ffoAllowUnset | ffoNoHighlight, kLabelFontHelp, &doc_)) {
                level->CharFormat = record;
                Refresh();
            }
        });
    RegisterFullPreviews();
}

// The registered preview callbacks capture this form, so they have to be removed before it goes
// away.
TListForm::~TListForm()
{
    RemoveFullPreviewSource(galleryPreviewKey_);
    RemoveFullPreviewSource(boxPreviewKey_);
}

// Registers the gallery and the large preview box as sources of a full-size preview. For each,
// HitTest decides whether there is something more to show and where the button goes, and Paint
// draws the list at full size.
void TListForm::RegisterFullPreviews()
{
    // The button sits at the item's bottom-right corner; the preview opens over the item.
    auto place = [](QWidget& surface, const QRect& item, TFullPreviewHit& hit) {
        hit.ButtonPos = surface.mapToGlobal(item.bottomRight() - QPoint(26, 26));
        hit.AreaOrigin = surface.mapToGlobal(item.topLeft());
    };
    if (gallery) {
        TFullPreviewSource source;
        source.Control = gallery;
        source.HitTest = [this, place](QPoint screen, TFullPreviewHit& hit) {
            QWidget* surface = gallery->viewport();
            // The hit test receives screen coordinates, while itemAt expects those of the scrolled
            // viewport.
            const QPoint at = surface->mapFromGlobal(screen);
            QListWidgetItem* item = gallery->itemAt(at);
            if (!item)
                return false;
            const int row = gallery->row(item);
            hit.Info = ListThumbnailInfo(GalleryItemList(row), current_ ? level_ : -1, gallery->iconSize());
            // Paint is called separately and gets no pointer to the list, so the row is recorded
            // for it to look the list up again.
            hit.Info.ItemIndex = row;
            // An outline that already shows all nine levels, and a simple list, have nothing to
            // enlarge, so no preview is offered.
            if (!hit.Info.Truncated)
                return false;
            place(*surface, gallery->visualItemRect(item), hit);
            return true;
        };
        source.Paint = [this](QPainter& painter, const QRect& area, const TListPreviewInfo& info) {
            // The row is resolved at painting time. If it no longer exists the result is null,
            // which ListThumbnail draws as "(No list)".
            const TAutoList* list = GalleryItemList(info.ItemIndex);
            painter.drawPixmap(
                area.topLeft(), ListThumbnail(doc_, list, current_ ? level_ : -1, area.size(), false));
        };
        galleryPreviewKey_ = AddFullPreviewSource(std::move(source));
    }
    TFullPreviewSource box;
    box.Control = preview;
    box.HitTest = [this, place](QPoint, TFullPreviewHit& hit) {
        hit.Info = ListThumbnailInfo(current_, current_ ? level_ : -1, preview->size());
        if (!hit.Info.Truncated)
            return false;
        place(*preview, preview->rect(), hit);
        return true;
    };
    box.Paint = [this](QPainter& painter, const QRect& area, const TListPreviewInfo&) {
        painter.drawPixmap(
            area.topLeft(), ListThumbnail(doc_, current_, current_ ? level_ : -1, area.size(), false));
    };
    boxPreviewKey_ = AddFullPreviewSource(std::move(box));
}

// Returns the level in the working copy that the controls edit, or null without a list. A simple
// list uses its first level whatever level_ says, so the outline position is still there on return
// to an outline. The pointer becomes invalid when LoadWorkingCopy replaces the copy.
TListLevel* TListForm::CurrentLevel()
{
    if (!current_)
        return nullptr;
    return &current_->Levels[size_t(current_->IsSingleLevel() ? 0 : level_)];
}

// Changes to the other kind's working copy; it does not convert the current one. Edits made to the
// former kind stay in its copy and reappear when the user returns. The gallery is refilled because
// it shows lists of the current kind.
void TListForm::SelectKind(int kind)
{
    current_ = copies_[size_t(kind)].get();
    mixed_ = false;
    Refresh();
    RefillGallery();
}

void TListForm::SelectLevel(int level)
{
    level_ = std::clamp(level, 0, kListLevelCount - 1);
    Refresh();
}

// Loads the current level into the controls, shows the matching panel and redraws the thumbnails.
// It has to run after any change that affects which controls apply or what placeholders show. Text
// still being typed into a box is replaced by the stored value.
void TListForm::Refresh()
{
    // Setting tabs, rows and values below makes some of the controls emit signals. The handlers
    // return early while this is set; otherwise they would store half-loaded values or call
    // Refresh again.
    filling_ = true;
    TListLevel* level = CurrentLevel();
    const bool outline = current_ && !current_->IsSingleLevel();
    if (current_)
        kindTabs->setCurrentIndex(KindOf(*current_));
    levelList->setVisible(outline);
    bulletedRadio->setVisible(outline);
    numberedRadio->setVisible(outline);
    levelList->setCurrentRow(level_);
    // mixed_ distinguishes the two reasons for having no level: several lists in the selection, or
    // none.
    if (!level) {
        panels->setCurrentIndex(2);
        noListLabel->setText(mixed_
                ? QStringLiteral("The selection holds several lists. Choose a list format to "
                                 "give all of it one list.")
                : QStringLiteral("No list. Choose a list format above or in the List Gallery."));
    } else if (IsBulletFormat(level->NumberFormat)) {
        panels->setCurrentIndex(0);
        bulletedRadio->setChecked(true);
        QFont font(LabelFontName(*level));
        font.setPixelSize(ScaleByUiFont(22));
        bulletBox->setFont(font);
        const TShape* picture = ShapeOfHandle(level->PictureBullet);
        if (picture)
            bulletBox->setPixmap(BulletPixmap(*picture, bulletBox->size() - QSize(6, 6)));
        else
            bulletBox->setText(Q16(level->NumberText));
        // With a picture there is no character to format, and without one there is nothing to
        // resize, so one of the two buttons is enabled at a time.
        bulletFontButton->setEnabled(!picture);
        pictureSizeButton->setEnabled(picture != nullptr);
        followBulletBox->setCurrentIndex(std::min<int>(level->Follow, 2));
        // The text starts at the left indent and the bullet at the left plus first-line indent.
        // With 720 and -360 twips the boxes show 36 and 18 points.
        textIndentEdit->SetValue(Indent(*level, ppLeftIndent) / kTwipsPerPoint);
        bulletIndentEdit->SetValue(
            (Indent(*level, ppLeftIndent) + Indent(*level, ppFirstIndent)) / kTwipsPerPoint);
    } else {
        panels->setCurrentIndex(1);
        numberedRadio->setChecked(true);
        // A number format missing from the table gives findData -1, which is shown as the first
        // row, "(None)". The stored format itself is not changed by this.
        numberStyleBox->setCurrentIndex(std::max(0, numberStyleBox->findData(level->NumberFormat)));
        numberStyleBox->setEnabled(!outline || !level->Legal);
        // Roman numerals, letters and spelled-out numbers have no form for zero, so a start of 0
        // is raised to 1 in the working copy itself. The comparison relies on these formats having
        // consecutive codes.
        if (level->NumberFormat >= nfUpperRoman && level->NumberFormat <= nfOrdinalText
            && level->StartAt == 0)
            level->StartAt = 1;
        startAtEdit->SetValue(level->UsableStartAt());
        startAtEdit->setEnabled(level->NumberFormat != nfNone);
        // The caret is put in front of the level's own number, or at the start if the text lacks
        // it: {0, '.', 1} on the second level gives position 2. A level number inserted next
        // therefore lands before the own one.
        const size_t own = level->NumberText.find(OwnPlaceholder(*current_, level_));
        levelTextEdit->SetText(level->NumberText, own == std::u16string::npos ? 0 : int(own));
        // Rebuilt on each call because the selection of levels depends on level_: a level can
        // refer to itself and to those above it, so the third level offers three entries.
        prevLevelBox->clear();
        for (int i = 1; i <= level_ + 1; ++i) {
            prevLevelBox->addItem(QStringLiteral("Level %1").arg(i));
            prevLevelBox->setItemData(i - 1, LevelColour(i - 1), Qt::BackgroundRole);
            prevLevelBox->setItemData(i - 1, QColor(Qt::black), Qt::ForegroundRole);
        }
        // The box triggers an insertion and holds no setting, so it is left without a selected
        // entry.
        prevLevelBox->setCurrentIndex(-1);
        prevLevelBox->setEnabled(outline);
        legalBox->setVisible(outline);
        // The first level has no higher level to restart after.
        restartBox->setVisible(outline && level_ > 0);
        // The box is the inverse of the stored field: checked means NoRestart is 0.
        restartBox->setChecked(level->NoRestart == 0);
        legalBox->setChecked(level->Legal != 0);
        followNumberBox->setCurrentIndex(std::min<int>(level->Follow, 2));
        numberAlignBox->setCurrentIndex(std::min<int>(level->Alignment, 2));
        numberPosEdit->SetValue(
            (Indent(*level, ppLeftIndent) + Indent(*level, ppFirstIndent)) / kTwipsPerPoint);
        parTextIndentEdit->SetValue(Indent(*level, ppLeftIndent) / kTwipsPerPoint);
    }
    // Without a gallery OK needs a list, unless the dialog is confined to one kind. With a
    // gallery, OK with no list is a valid answer and removes the list.
    if (!(flags_ & lffGallery))
        if (TDlgButton* ok = DlgButtons().Button(dbkOK))
            ok->setEnabled((flags_ & lffOneKind) || current_);
    filling_ = false;
    RepaintPreviews();
}

// Redraws the large preview and the gallery icons from the present state without touching the
// controls, so it can run while the user is typing. The icons depend on level_ as well, because it
// decides which level they highlight.
void TListForm::RepaintPreviews()
{
    preview->setPixmap(ListThumbnail(doc_, current_, current_ ? level_ : -1, preview->size(), false));
    if (gallery)
        for (int row = 0; row < gallery->count(); ++row) {
            const TAutoList* list = GalleryItemList(row);
            const TListGallery& all = LoadListGallery();
            gallery->item(row)->setIcon(QIcon(ListThumbnail(
                doc_, list, current_ ? level_ : -1, gallery->iconSize(), list && all.IsDefault(*list))));
        }
}

// Null has two meanings: no such row, or the "(No list)" entry. A caller that must tell them apart
// also checks that the row is not negative.
TAutoList* TListForm::GalleryItemList(int row) const
{
    if (!gallery || row < 0 || row >= gallery->count())
        return nullptr;
    return static_cast<TAutoList*>(gallery->item(row)->data(kListRole).value<void*>());
}

// Rebuilds the gallery from the lists for the current tab and kind. Clearing it drops the
// highlight, so a command that wants an entry highlighted has to select it again afterwards.
void TListForm::RefillGallery()
{
    if (!gallery)
        return;
    gallery->clear();
    TListGallery& all = LoadListGallery();
    auto add = [&](TAutoList* list) {
        auto* item = new QListWidgetItem(gallery);
        item->setData(kListRole, QVariant::fromValue(static_cast<void*>(list)));
        item->setToolTip(list ? QString() : QStringLiteral("(No list)"));
    };
    if (OnStyleTab()) {
        for (TAutoList* list : request_.StyleLists)
            add(list);
        // The associated list is found by its address and not by its contents, as two styles may
        // have lists that look alike.
        for (int row = 0; row < gallery->count(); ++row)
            if (association_ && GalleryItemList(row) == association_)
                gallery->setCurrentRow(row);
        RepaintPreviews();
        UpdateCommandStates();
        return;
    }
    if (flags_ & lffNoListItem)
        add(nullptr);
    // With no list there is no kind to filter by, so lists of all kinds are offered one kind after
    // another. Otherwise the gallery matches the kind tab.
    if (!current_) {
        for (int kind = 0; kind < kListKindCount; ++kind)
            for (TAutoList* list : all.Kind(kind))
                add(list);
    } else {
        for (TAutoList* list : all.Kind(KindOf(*current_)))
            add(list);
    }
    RepaintPreviews();
    UpdateCommandStates();
}

// Holds the rules for when a gallery command may run. UpdateCommandStates uses them for the
// buttons and RunGalleryCommand tests them again, which lets its branches dereference item and
// current_ without checks of their own.
bool TListForm::GalleryCommandEnabled(int id) const
{
    if (!gallery)
        return false;
    const int row = gallery->currentRow();
    const TAutoList* item = GalleryItemList(row);
    // Separates a genuine list from the "(No list)" row, which has a row number but a null
    // pointer.
    const bool real = row >= 0 && item;
    const TListGallery& all = LoadListGallery();
    if (id == cmAssociateStyleSWithHighlightedListFormat)
        return OnStyleTab() && item && item != association_;
    if (id == cmDissociateStyleSFromItsAssociatedListFormat)
        return OnStyleTab() && association_;
    // From here on the commands concern the List Gallery, so they are off while the style tab is
    // showing.
    if (OnStyleTab())
        return false;
    switch (id) {
    case cmAddToListGallery:
        return current_ != nullptr;
    case cmAddNewListFormat:
        return true;
    case cmLoadHighlightedListFormat:
        // Loading "(No list)" makes sense when there is a list to drop, and loading a real entry
        // when it differs from the present one.
        return (row >= 0 && !item && current_) || (real && (!current_ || !item->Equals(*current_)));
    case cmEditHighlightedListFormatInPanel:
    case cmDeleteHighlightedListFormat:
        return real;
    case cmMoveHighlightedItemLeft:
        return real && all.IndexInKind(item) > 0;
    case cmMoveHighlightedItemRight:
        // Stops at the end of the kind's own row: with four lists, index 3 gives 3 + 1 < 4, which
        // is false.
        return real && all.IndexInKind(item) + 1 < int(all.Kind(KindOf(*item)).size());
    case cmSetHighlightedListFormatAsDefault:
        return real && !all.IsDefault(*item);
    case cmRestoreDefaultListGallery:
        return all.Customised();
    default:
        return false;
    }
}

bool TListForm::OnStyleTab() const
{
    return lowerTabs && lowerTabs->currentIndex() == 1;
}

// Replaces the working copy of the list's kind and makes it current; earlier edits to that copy
// are lost. Gallery lists are loaded with their pictures copied into doc_, whereas a style's list
// is cloned as it is.
void TListForm::LoadWorkingCopy(const TAutoList& list, bool withPictures)
{
    const int kind = KindOf(list);
    copies_[size_t(kind)] = withPictures ? CopyListWithPictures(list, doc_) : CloneAutoList(list);
    // Reassigned straight away, because the copy that current_ may have pointed to has just been
    // destroyed.
    current_ = copies_[size_t(kind)].get();
    // The type stores follow the loaded outline, so that a change of level type does not bring
    // back a level of the previous list.
    if (!current_->IsSingleLevel())
        for (int i = 0; i < kListLevelCount; ++i)
            (current_->IsBulletLevel(i) ? bulletStore_ : numberStore_)[size_t(i)]
                = current_->Levels[size_t(i)];
}

void TListForm::UpdateCommandStates()
{
    for (size_t i = 0; i < galleryButtons.size(); ++i)
        if (galleryButtons[i]) {
            // The style tab hides the gallery buttons except the first, which stays in place there
            // but disabled.
            galleryButtons[i]->setVisible(!OnStyleTab() || i == 0);
            galleryButtons[i]->setEnabled(GalleryCommandEnabled(kGalleryButtons[i].Id));
        }
    // Same order as the style buttons were created in; the index joins the two.
    const int styleIds[]
        = { cmAssociateStyleSWithHighlightedListFormat, cmDissociateStyleSFromItsAssociatedListFormat };
    for (size_t i = 0; i < styleButtons.size(); ++i)
        if (styleButtons[i]) {
            styleButtons[i]->setVisible(OnStyleTab());
            styleButtons[i]->setEnabled(GalleryCommandEnabled(styleIds[i]));
        }
    // A non-null item implies that the gallery and its buttons exist. The tooltip names the kind
    // because each kind has its own default.
    if (const TAutoList* item = GalleryItemList(gallery ? gallery->currentRow() : -1))
        galleryButtons[5]->setToolTip(QStringLiteral("Set as default %1 list format")
                                          .arg(QString::fromUtf8(kKindNames[KindOf(*item)])));
}

// Carries out a gallery command. Branches that change the gallery save it through changed and then
// rebuild or repaint the items; branches that change the edited list go through Refresh.
void TListForm::RunGalleryCommand(int id)
{
    if (!GalleryCommandEnabled(id))
        return;
    TListGallery& all = LoadListGallery();
    const int row = gallery->currentRow();
    TAutoList* item = GalleryItemList(row);
    // Gallery changes stay when the dialog is closed (Cancel says so) and are kept for the next run.
    auto changed = [this] {
        KeepListGalleryInSettings();
        if (TDlgButton* cancel = DlgButtons().Button(dbkCancel))
            cancel->setText(QStringLiteral("Close"));
    };
    // Highlights an entry by address after a refill, when its row number may be different, and
    // scrolls it into view.
    auto selectList = [this](const TAutoList* list) {
        for (int r = 0; r < gallery->count(); ++r)
            if (GalleryItemList(r) == list) {
                gallery->setCurrentRow(r);
                gallery->scrollToItem(gallery->item(r));
            }
    };
    switch (id) {
    case cmAddToListGallery: {
        const auto& same = all.Kind(KindOf(*current_));
        const auto twin = std::find_if(
            same.begin(), same.end(), [&](const TAutoList* list) { return list->Equals(*current_); });
        // The existing twin is highlighted before the question, so the user can see which entry
        // would be duplicated.
        if (twin != same.end()) {
            selectList(*twin);
            if (ShowMessageBox(
                    "The List Gallery already contains a list with identical formatting. Adding this list "
                    "would create a duplicate entry in the List Gallery. Do you still want to add this list "
                    "to the List Gallery?",
                    TMessageKind::Confirm, mbYesNo)
                != mrYes)
                return;
        }
        // The pictures are copied into the gallery's own document, so that the new entry does not
        // depend on the document being edited.
        auto copy = CopyListWithPictures(*current_, all.Doc());
        TAutoList* added = all.Add(*copy);
        changed();
        RefillGallery();
        selectList(added);
        break;
    }
    case cmLoadHighlightedListFormat:
        if (!item) {
            // Only the pointer is dropped. The working copies remain, and choosing a kind tab
            // brings one of them back.
            current_ = nullptr;
            association_ = nullptr;
        } else {
            LoadWorkingCopy(*item, true);
        }
        Refresh();
        UpdateCommandStates();
        break;
    case cmAssociateStyleSWithHighlightedListFormat:
        // Remembers which style's list was chosen while the form edits a clone of it. Whether the
        // style can refer to that very list is settled after OK by comparing the two.
        association_ = item;
        LoadWorkingCopy(*item, false);
        Refresh();
        RefillGallery();
        ShowOptionalMessageBoxFmtW(
            kAssociationCaution, request_.StyleName, TMessageKind::Information, kAssociationCautionMessage);
        break;
    case cmDissociateStyleSFromItsAssociatedListFormat:
        // This ends the link alone; current_ keeps the format as the starting point for further
        // edits.
        association_ = nullptr;
        lowerTabs->setCurrentIndex(0);
        Refresh();
        RefillGallery();
        break;
    case cmAddNewListFormat:
    case cmEditHighlightedListFormatInPanel: {
        const bool edit = id == cmEditHighlightedListFormatInPanel;
        const int kind = current_ ? KindOf(*current_) : 0;
        // Editing starts from the highlighted entry, and a new format from the default of the
        // current kind, or of the bulleted kind when there is no list.
        const TAutoList* source = edit ? item : all.DefaultList(kind);
        if (!source)
            return;
        // The nested request holds a bare pointer to this copy, which therefore has to live until
        // the nested dialog has closed.
        auto copy = CloneAutoList(*source);
        TListFormRequest nested;
        nested.List = copy.get();
        nested.Level = level_;
        // The nested dialog has no gallery, so it cannot open another one. Its kind is fixed when
        // editing or when a list is current; a new format made without a list may be of any kind.
        if (!ShowListForm(nested, doc_,
                edit ? QStringLiteral("Edit List Format") : QStringLiteral("New List Format"),
                edit || current_ ? uint32_t(lffOneKind) : 0u, this)
            || !nested.Chosen)
            return;
        const TAutoList* result = nullptr;
        if (edit) {
            // Assigning into the existing entry keeps its address and its place in the gallery, so
            // it can be selected again by pointer.
            item->Assign(*nested.Chosen);
            // Assign bypasses the gallery, which has to be told separately that it differs from
            // the default. Restore is enabled by this mark.
            all.SetCustomised(true);
            result = item;
        } else {
            result = all.Add(*nested.Chosen);
        }
        changed();
        RefillGallery();
        selectList(result);
        break;
    }
    case cmDeleteHighlightedListFormat:
        if (all.IsDefault(*item)) {
            ShowMessageBox(
                QStringLiteral("The selected list cannot be deleted because it is the default %1 list in "
                               "the List Gallery.")
                    .arg(QString::fromUtf8(kKindNames[KindOf(*item)]))
                    .toStdString(),
                TMessageKind::Information, mbOKOnly);
            return;
        }
        if (ShowMessageBox("Are you sure that you want to delete the selected list from the List Gallery?",
                TMessageKind::Confirm, mbYesNo)
            != mrYes)
            return;
        // From here item is a dead pointer, and so is the one in the gallery row until the refill.
        // The code below uses nothing but the remembered row number.
        all.Delete(item);
        changed();
        RefillGallery();
        // Highlights the entry that moved into the gap, or the new last one: after deleting row 5
        // of rows 0 to 5, row 4 is chosen.
        gallery->setCurrentRow(std::min(row, gallery->count() - 1));
        break;
    case cmMoveHighlightedItemLeft:
    case cmMoveHighlightedItemRight:
        all.Move(item, id == cmMoveHighlightedItemLeft ? -1 : 1);
        changed();
        RefillGallery();
        selectList(item);
        break;
    case cmSetHighlightedListFormatAsDefault:
        all.SetDefaultIndex(KindOf(*item), all.IndexInKind(item));
        all.SetCustomised(true);
        changed();
        // The order of the entries is unchanged, so moving the "D" mark takes a repaint and no
        // refill.
        RepaintPreviews();
        UpdateCommandStates();
        break;
    case cmRestoreDefaultListGallery:
        if (ShowMessageBox("Are you sure that you want to restore the default List Gallery?",
                TMessageKind::Confirm, mbYesNo)
            != mrYes)
            return;
        // Frees the lists that all, item and the gallery rows refer to. None of them may be used
        // after this; the gallery is fetched anew and RefillGallery replaces the rows.
        FreeListGallery();
        for (int kind = 0; kind < kListKindCount; ++kind)
            LoadListGallery(true).SetDefaultIndex(kind, 0);
        changed();
        RefillGallery();
        break;
    default:
        break;
    }
}

// Stores one user change in the current level. Branches that affect other controls end with
// Refresh and return; the others fall through to a repaint, which leaves the caret and half-typed
// text alone.
void TListForm::ControlChange(QObject* sender)
{
    if (filling_)
        return;
    TListLevel* level = CurrentLevel();
    if (!level)
        return;
    const bool outline = !current_->IsSingleLevel();
    auto value = [](TUpDownEdit* edit) { return edit->Value().value_or(0) * kTwipsPerPoint; };
    const char16_t own = OwnPlaceholder(*current_, level_);
    if (sender == bulletedRadio || sender == numberedRadio) {
        if (!outline)
            return;
        const bool toBullet = sender == bulletedRadio;
        // A click on the type already selected must stop here. Going on would save the level in
        // the store of the wrong type and replace it with an older definition.
        if (toBullet == IsBulletFormat(level->NumberFormat))
            return;
        // The level keeps its definition of the other type for a switch back.
        (toBullet ? numberStore_ : bulletStore_)[size_t(level_)] = *level;
        *level = (toBullet ? bulletStore_ : numberStore_)[size_t(level_)];
        Refresh();
        return;
    }
    if (sender == followBulletBox || sender == followNumberBox) {
        // Works for both panels, because their boxes list the same values in the same order.
        level->Follow = uint8_t(qobject_cast<QComboBox*>(sender)->currentIndex());
    } else if (sender == textIndentEdit || sender == parTextIndentEdit) {
        auto* edit = static_cast<TUpDownEdit*>(sender);
        // Incomplete or out-of-range input leaves the level as it was. DlgButtonClick reports it
        // if it is still there on OK.
        if (!edit->IsValid())
            return;
        // The label keeps its place: first-line indent makes up the difference.
        const int32_t labelAt = Indent(*level, ppLeftIndent) + Indent(*level, ppFirstIndent);
        // The label position had to be read before this overwrites the left indent. With 720 and
        // -360 the label is at 360; moving the text to 50 points stores 1000 and then 360 - 1000 =
        // -640, which still adds up to 360.
        level->ParFormat.Set(ppLeftIndent, value(edit));
        level->ParFormat.Set(ppFirstIndent, labelAt - value(edit));
    } else if (sender == bulletIndentEdit || sender == numberPosEdit) {
        auto* edit = static_cast<TUpDownEdit*>(sender);
        if (!edit->IsValid())
            return;
        // The left indent, and with it the text, stays put. A label moved to 10 points with the
        // text at 720 twips gives 200 - 720 = -520.
        level->ParFormat.Set(ppFirstIndent, value(edit) - Indent(*level, ppLeftIndent));
    } else if (sender == numberStyleBox) {
        level->NumberFormat = numberStyleBox->currentData().toInt();
        std::u16string& text = level->NumberText;
        // Keeps a rule of the numbered levels: a level with a number style has its own number in
        // the text, and one without has not.
        if (level->NumberFormat != nfNone) {
            if (text.find(own) == std::u16string::npos) {
                const size_t n = text.size();
                // Puts the number before the last character if that is a delimiter with another
                // delimiter, or nothing, before it. On the second level {0, '.', ')'} becomes {0,
                // '.', 1, ')'} and "." becomes {1, '.'}, but {0, '.'} gets the number at its end.
                const bool beforeLast
                    = n > 0 && IsDelimiter(text[n - 1]) && (n == 1 || IsDelimiter(text[n - 2]));
                text.insert(beforeLast ? n - 1 : n, 1, own);
            }
        } else if (const size_t at = text.find(own); at != std::u16string::npos) {
            // Removes the level's own number; placeholders of other levels and the literal text
            // remain.
            text.erase(at, 1);
        }
        Refresh();
        return;
    } else if (sender == startAtEdit) {
        if (!startAtEdit->IsValid())
            return;
        level->SetStartAt(*startAtEdit->Value());
    } else if (sender == levelTextEdit) {
        level->NumberText = levelTextEdit->Text();
        // Deleting the own number in the text means "no number style". The two controls concerned
        // are set by hand, since Refresh would call SetText and move the caret while the user is
        // typing.
        if (level->NumberText.find(own) == std::u16string::npos && level->NumberFormat != nfNone) {
            level->NumberFormat = nfNone;
            filling_ = true;
            numberStyleBox->setCurrentIndex(numberStyleBox->findData(nfNone));
            startAtEdit->setEnabled(false);
            filling_ = false;
        }
    } else if (sender == prevLevelBox) {
        // The row is the zero-based level and at the same time its placeholder code, so it can be
        // inserted directly.
        const int k = prevLevelBox->currentIndex();
        if (k < 0)
            return;
        // The level's number moves to the caret when the text already has it.
        int caret = levelTextEdit->Caret();
        const std::u16string text = levelTextEdit->Text();
        if (const size_t at = text.find(char16_t(k)); at != std::u16string::npos) {
            levelTextEdit->DeleteChar(int(at));
            // Removing a character before the caret shifts the caret's place. With {0, '.', 1},
            // caret 3 and level 1 chosen, the deletion leaves {'.', 1} and caret 2, and the
            // insertion gives {'.', 1, 0}.
            if (int(at) < caret)
                --caret;
        }
        // Tested after the deletion, so moving a number within a full text still works. When there
        // is no room, Refresh restores the text from the level, which has not been changed yet.
        if (int(levelTextEdit->Text().size()) >= TLevelTextEdit::kMaxChars) {
            QApplication::beep();
            Refresh();
            return;
        }
        levelTextEdit->InsertChar(caret, char16_t(k));
        // InsertChar and DeleteChar do not emit changed, so the result has to be copied into the
        // level here.
        level->NumberText = levelTextEdit->Text();
        // Inserting the own number into a level without a style gives it the decimal style, the
        // counterpart of the deletion case above.
        if (level->NumberText.find(own) != std::u16string::npos && level->NumberFormat == nfNone)
            level->NumberFormat = nfDecimal;
        Refresh();
        // Refresh has put the caret at the level's own number, so it is set behind the inserted
        // one afterwards and then scrolled into view. Focus returns to the text so that typing can
        // continue.
        levelTextEdit->SetCaret(caret + 1);
        levelTextEdit->Relayout();
        levelTextEdit->setFocus();
        return;
    } else if (sender == restartBox) {
        level->NoRestart = restartBox->isChecked() ? 0 : 1;
    } else if (sender == legalBox) {
        level->Legal = legalBox->isChecked() ? 1 : 0;
        // Legal numbering locks the number style box in an outline and changes the samples of
        // other levels' placeholders, which takes more than a repaint.
        Refresh();
        return;
    } else if (sender == numberAlignBox) {
        level->Alignment = uint8_t(numberAlignBox->currentIndex());
    }
    RepaintPreviews();
}

// Checks the input and writes the result into the request. The base class runs first because it
// sets the modal result examined here; on anything but OK the request is left alone.
void TListForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    if (TListLevel* level = CurrentLevel()) {
        // Just the boxes of the visible panel are checked. Those of the other panel can hold
        // leftovers from another level, and changing level reloads the boxes from stored values.
        const bool bullet = IsBulletFormat(level->NumberFormat);
        const std::vector<TUpDownEdit*> edits = bullet
            ? std::vector<TUpDownEdit*> { bulletIndentEdit, textIndentEdit }
            : std::vector<TUpDownEdit*> { startAtEdit, numberPosEdit, parTextIndentEdit };
        for (TUpDownEdit* edit : edits)
            if (!edit->IsValid()) {
                ShowMessageBox(edit->RangeMessage().toStdString(), TMessageKind::Warning, mbOKOnly);
                edit->setFocus();
                // Clears the result so that the dialog stays open, with the focus on the box that
                // needs correcting.
                SetModalResult(0);
                return;
            }
    }
    request_.Level = current_ && !current_->IsSingleLevel() ? level_ : 0;
    // The request receives its own clone, because the working copies are destroyed with the form.
    // Null here, together with a true result, means that the user chose no list.
    request_.Chosen = current_ ? CloneAutoList(*current_) : nullptr;
    request_.ApplyTo = (flags_ & lffApplyTo) ? applyBox->currentIndex() : 0;
    request_.Association = current_ ? association_ : nullptr;
}

// Runs the dialog modally and returns true on OK. The caller must still test request.Chosen, which
// is null for "no list".
bool ShowListForm(
    TListFormRequest& request, TDoc& doc, const QString& caption, uint32_t flags, QWidget* parent)
{
    TListForm form(request, doc, flags, parent);
    form.setWindowTitle(caption);
    return form.exec() == 1;
}

bool ChooseBulletPicture(TListLevel& level, TDoc& doc, QWidget* parent)
{
    auto& general = GetConfigMan().General();
    std::error_code error;
    fs::path start = general.lastBulPic;
    // A remembered file that has been moved or deleted is forgotten, which leads to the clip
    // library below. The error_code overload reports a failed check without throwing.
    if (!start.empty() && !fs::is_regular_file(start, error))
        start.clear();
    TExOpenDialog dialog(parent, QStringLiteral("Choose Picture Bullet"), true);
    dialog.setObjectName(QStringLiteral("BulletPictureDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters;
    for (const TFileFilter& filter : PictureFilters(true, true))
        filters << QString::fromStdString(FilterText(filter));
    dialog.setNameFilters(filters);
    // Starts with the last filter. For an empty list, value(-1) returns an empty string where
    // indexing would be out of range.
    dialog.selectNameFilter(filters.value(filters.size() - 1));
    if (!start.empty()) {
        dialog.setDirectory(QString::fromStdString(start.parent_path().string()));
        dialog.selectFile(QString::fromStdString(start.string()));
    } else {
        // Without a last picture the dialog starts in the clip library's bullets when it has some.
        TClipLibrary& library = ClipLibrary();
        if (!library.Root())
            library.Rescan();
        if (const TClipLibFolder* bullets = library.GetPictureBulletsFolder(); bullets && bullets->HasClips())
            dialog.setDirectory(QString::fromStdString(bullets->Path.string()));
    }
    if (!dialog.Execute() || dialog.selectedFiles().isEmpty())
        return false;
    const fs::path file = dialog.selectedFiles().front().toStdString();
    // Remembered before loading, so the next dialog starts at this file even if it could not be
    // read as a picture.
    general.lastBulPic = file;
    TShape* shape = LoadPictureShape(doc, file, ptDetect, 0);
    if (!shape)
        return false;
    // The level changes only after the picture has loaded, so a failure leaves it untouched. It
    // stores a handle, while the shape is created in doc.
    level.PictureBullet = shape->Handle();
    level.NumberFormat = nfBullet;
    // The text stands in where a picture cannot be shown.
    if (level.NumberText.empty())
        level.NumberText.assign(1, char16_t(0x2022));
    return true;
}

bool CopyBulletPicture(const TListLevel& level)
{
    const TShape* picture = ShapeOfHandle(level.PictureBullet);
    TClipboardManager* clipboard = GetClipboardManager();
    if (!picture || !clipboard)
        return false;
    // The picture goes alone into a scratch document whose selection is copied the usual way, so
    // every clipboard format a copied picture has is offered.
    auto scratch = NewDocWithForm();
    // The bullet's shape is first copied into the scratch document, since the content inserted
    // below must refer to a shape there.
    const TShapeHandle copy = CopyPictureBullet(level.PictureBullet, *scratch);
    if (copy == kNilHandle)
        return false;
    TMemory block;
    AppendContentCode(block, pcShape, copy);
    InsertContentAt(*scratch, { 0, 0, 0, 0 }, std::move(block));
    // The inserted picture is the one item at the start, so a range from 0 to 1 covers it.
    SetSelection(*scratch, 0, 0, 0, 1, ssReplace);
    return clipboard->CopySelection(*scratch);
}

bool ChooseBulletSymbol(TListLevel& level, QWidget* parent)
{
    QString font = level.CharFormat[csFont] == kUnset32 ? QStringLiteral("Arial") : LabelFontName(level);
    const char32_t initial = level.NumberText.empty() ? U' ' : char32_t(level.NumberText[0]);
    const char32_t chosen = PickSymbol(font, initial, parent);
    // Zero means that nothing was chosen. Characters above 0xFFFF would need two UTF-16 units,
    // while the bullet text is assigned a single one.
    if (chosen == 0 || chosen > 0xFFFF)
        return false;
    level.NumberText.assign(1, char16_t(chosen));
    level.NumberFormat = nfBullet;
    if (TFontManager* fonts = FontManager())
        level.CharFormat.SetFont(fonts->FindOrAddFont(U16(font), kDefaultCharSet).Handle);
    // Must be cleared, because the previews show a picture in preference to the text and the new
    // symbol would not appear.
    level.PictureBullet = kNilHandle;
    return true;
}

namespace {

// The engine's list dialog (a style's list format, after "Yes" to the style-controlled question).
class TQtListDialogs final : public IDialogService {
public:
    // Takes list and level as both input and output. True means that OK was chosen, and list may
    // then be null, the same list, another style's list or a new one owned by the document. On
    // false neither is changed.
    bool ShowListForm(
        TAutoList*& list, int32_t& level, TDoc& doc, const std::string& caption, int32_t style) override
    {
        TListFormRequest request;
        request.List = list;
        request.Level = level;
        // The other styles' lists go on the "Style-controlled list formats" tab; the style's own list
        // among them opens the dialog on that tab.
        if (const TStyle* edited = doc.Styles ? doc.Styles->At(style) : nullptr) {
            request.StyleName = edited->DisplayName;
            request.StyleLists = ListsOfOtherStyles(*doc.Styles, style);
            // Offered as a candidate. The form drops it if the list is not among those of the
            // other styles, so a style with a list of its own opens on the gallery tab.
            request.Association = list;
        }
        // The vel:: prefix is needed because this method's own name hides the free function. The
        // choice of scope is left out, as a style's list is not applied to paragraphs here.
        if (!vel::ShowListForm(request, doc, QString::fromStdString(caption), lffGallery | lffNoListItem,
                ListUiParent().data()))
            return false;
        level = request.Level;
        if (!request.Chosen) {
            list = nullptr;
            return true;
        }
        // Associated with another style's list: the style refers to that list itself.
        if (request.Association && request.Association->Equals(*request.Chosen)) {
            list = request.Association;
            return true;
        }
        // An unchanged format keeps the existing list, so pressing OK does not add a duplicate to
        // the document.
        if (list && list->Equals(*request.Chosen))
            return true;
        // The document takes over ownership, and the pointer it returns replaces the caller's.
        list = doc.AddList(std::move(request.Chosen));
        return true;
    }
    void FillColumnWidths(TSectionFormat& format, const TPageParams& page) override
    {
        // Only the list dialog has a window in this class; the remaining services are passed on to
        // the headless implementation.
        headless_.FillColumnWidths(format, page);
    }
    TPageNumberChoice PageNumberChoice() override { return headless_.PageNumberChoice(); }

private:
    THeadlessDialogs headless_;
};

} // namespace

bool TQtListCommandDialogs::ListFormat(TListFormRequest& request, TDoc& doc)
{
    // Adds the scope choice to the flags; the form removes it again if the request has no single
    // list.
    return ShowListForm(
        request, doc, QStringLiteral("List"), lffGallery | lffNoListItem | lffApplyTo, ListUiParent().data());
}

bool TQtListCommandDialogs::BulletSymbol(TListLevel& level)
{
    return ChooseBulletSymbol(level, ListUiParent().data());
}

bool TQtListCommandDialogs::BulletPicture(TListLevel& level, TDoc& doc)
{
    return ChooseBulletPicture(level, doc, ListUiParent().data());
}

bool TQtListCommandDialogs::CopyBulletPicture(const TListLevel& level)
{
    // Without the vel:: prefix the name would refer to this method, and it would call itself
    // endlessly.
    return vel::CopyBulletPicture(level);
}

// Connects the dialogs to the engine with parent as their owner window. Both service objects are
// static because they are handed over by reference and have to outlive this call. The relay is
// attached before the command manager is checked, so the engine's dialog works even when there is
// no manager.
void InstallListCommandUi(QWidget& parent)
{
    ListUiParent() = &parent;
    static TQtListDialogs dialogs;
    DialogRelay().Attach(dialogs);
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtListCommandDialogs commandDialogs;
    RegisterListDialogHandlers(*commands, commandDialogs);
}

} // namespace vel
