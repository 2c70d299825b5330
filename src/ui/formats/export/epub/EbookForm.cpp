/*
 * Runs the dialogs that collect everything needed to save a document as an eBook, and the file
 * dialog for its name. TEbookForm copies its controls into the shared options at every change,
 * while metadata and cover are read from the controls when Choice() is called. The margin and font
 * exception dialogs write to the same options, but only on their own OK. ShowEbookDialog gives the
 * form a private copy of the options, so a Cancel there drops all of these edits. Both OK and the
 * preview must pass CheckValues first.
 */
#include "ui/formats/export/epub/EbookForm.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "editing/insert/PictureLoader.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/epub/EpubExport.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/TempFiles.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocFormats.h"
#include "ui/formats/filecommands/ExFileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

// The length is passed on, so the text need not end in a null and may contain one.
QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// QString already holds UTF-16, so the cast changes only the pointer type. The result copies the
// characters, because the pointer from utf16() is good only while the QString lives unchanged.
std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// A file takes precedence over a shape, and an entry with neither is the choice of no cover. A
// nameless shape is numbered by its place in the list, so the one at index 3 reads "Picture 3".
QString CoverCaption(const TAvailableCover& cover, size_t index)
{
    if (!cover.File.empty())
        return QString::fromStdString(cover.File.filename().string());
    if (!cover.Shape)
        return QObject::tr("(None)");
    const std::u16string& name = cover.Shape->Props.ShapeName;
    return name.empty() ? QObject::tr("Picture %1").arg(int(index)) : Q(name);
}

// A picture's thumbnail: scaled to fit a square of `side` less a small margin, keeping its aspect
// ratio, centred on the square in the window colour. Null when the picture cannot be drawn.
QPixmap CoverThumbnail(TShape& shape, int side, const QColor& window)
{
    if (!shape.Graphic)
        return {};
    // Leaves 2 pixels on each side, and at least 1 pixel to draw in. For a side of 62 inner is 58,
    // and the bitmap is requested with 116 so that the smooth scaling below has more detail to
    // work from.
    const int inner = std::max(side - 4, 1);
    TRaster raster;
    try {
        // A picture that cannot be rendered costs only its thumbnail: the callers turn the null
        // pixmap into an empty icon and carry on.
        raster = shape.Graphic->CreateBitmap(2 * inner);
    } catch (const std::exception&) {
        return {};
    }
    if (raster.Empty())
        return {};
    raster.ConvertToRgb24();
    // The QImage borrows the raster's pixels without copying them, so the raster has to stay alive
    // and unchanged while the image is in use. The stride is given because rows may be longer than
    // their pixels.
    const QImage image(
        raster.Row(0), raster.Width(), raster.Height(), int(raster.Stride()), QImage::Format_RGB32);
    const QImage scaled = image.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap square(side, side);
    // A new pixmap has undefined content, so it is filled before drawing. With a side of 62, a
    // picture of 200 by 100 is scaled to 58 by 29 and drawn at 2, 16.
    square.fill(window);
    QPainter painter(&square);
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return square;
}

// The margin as the user's number: with a point or a comma, not below 0.
bool ReadMargin(const QString& text, std::string& stored)
{
    QString normal = text.trimmed();
    normal.replace(',', '.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || value < 0)
        return false;
    stored = normal.toStdString();
    return true;
}

} // namespace

// Keeps references to the document and the options, so both must outlive the form. Controls are
// filled before their signals are connected, and ControlChange is held off by initialized_ until
// everything exists.
TEbookForm::TEbookForm(TDoc& doc, const TEbookMetadata& metadata, TEbookOptions& options, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , options_(options)
{
    setWindowTitle(tr("Save As eBook"));
    SetHelpTopic(kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Please specify information about your eBook.\nAll fields are optional "
                                    "except for the \"Book title\"."),
        this));
    auto* form = new QFormLayout();
    // Builds one labelled line and records it in fields_ under its metadata index, which is how
    // GetMetadata finds it again. The buddy makes the label's shortcut key move the focus to the
    // line. The title is bold as the one required field.
    auto edit = [&](const QString& label, const QString& hint, int field) {
        auto* line = new QLineEdit(Q(metadata[field]), this);
        line->setToolTip(hint);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(line);
        if (field == efTitle) {
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
        }
        form->addRow(caption, line);
        fields_[size_t(field)] = line;
        return line;
    };
    TitleEdt = edit(tr("Book &title:"), {}, efTitle);
    AuthorEdt = edit(tr("&Author:"), {}, efAuthor);
    SubjectEdt = edit(tr("&Subject:"), {}, efSubject);
    DescEdt = edit(tr("&Description:"), {}, efDescription);
    PubEdt = edit(tr("&Publisher:"), {}, efPublisher);
    IdEdt = edit(tr("Ide&ntifier:"), tr("A unique identifier for the book, such as an ISBN"), efIdentifier);
    CoverageEdt = edit(tr("&Coverage:"), tr("Scope of the publication"), efCoverage);
    RightsEdt = edit(tr("&Rights:"), tr("A statement about rights"), efRights);
    PriceEdt = edit(tr("Pr&ice:"), tr("Example: USD 2.99"), efPrice);
    DateEdt = edit(tr("Publication dat&e:"),
        tr("Date as YYYY, YYYY-MM, or YYYY-MM-DD.\n\nExamples:\n1995\n2002-05\n2012-07-31"), efDate);
    // Custom data can span several lines, so it has its own editor type. The one-line helper
    // cannot build it, and GetMetadata has to read it separately.
    CustomDataMemo = new QPlainTextEdit(Q(metadata[efCustom]), this);
    CustomDataMemo->setToolTip(
        tr("Further metadata elements, for example:\n<dc:source>Printed edition</dc:source>\n"
           "<dc:contributor>Jane Doe</dc:contributor>"));
    CustomDataMemo->setMaximumHeight(60);
    form->addRow(tr("Custom\ndata:"), CustomDataMemo);
    fields_[efCustom] = CustomDataMemo;

    CoverCmbBx = new QComboBox(this);
    // Thumbnails are squares of about four text lines; the list shows a third of the screen.
    thumbSide_ = std::max(32, fontMetrics().height() * 4 - 4);
    // thumbSide_ must be settled before the loop below calls CoverIcon, which draws at that size.
    // A text height of 16 gives 16 * 4 - 4 = 60; very small fonts stop at 32.
    CoverCmbBx->setIconSize(QSize(thumbSide_, thumbSide_));
    CoverCmbBx->setMinimumHeight(thumbSide_ + 8); // the chosen cover shows whole
    // With 1080 pixels of available height and thumbnails of 60, the list shows 1080 / 3 / 60 = 6
    // items. It never shows fewer than 3 before scrolling.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        CoverCmbBx->setMaxVisibleItems(std::max(3, screen->availableGeometry().height() / 3 / thumbSide_));
    // Item i of the box shows covers_[i], and one extra item, "Load from file...", follows them.
    // CheckValues, Choice and LoadCoverFile all depend on this order, so the box must not be
    // sorted or get other items.
    covers_ = FindCoverCandidates(doc_);
    for (size_t i = 0; i < covers_.size(); ++i)
        CoverCmbBx->addItem(CoverIcon(covers_[i]), CoverCaption(covers_[i], i));
    CoverCmbBx->addItem(tr("Load from file..."));
    // If several candidates are marked as current, the last one is selected.
    for (size_t i = 0; i < covers_.size(); ++i)
        if (covers_[i].Current)
            CoverCmbBx->setCurrentIndex(int(i));
    shownCover_ = CoverCmbBx->currentIndex();
    auto* coverLabel = new QLabel(tr("Co&ver image:"), this);
    coverLabel->setBuddy(CoverCmbBx);
    form->addRow(coverLabel, CoverCmbBx);
    layout->addLayout(form);

    auto* grid = new QGridLayout();
    MargChkBx = new QCheckBox(tr("Save page mar&gins"), this);
    MargSetupBtn = new QPushButton(tr("Set&up..."), this);
    grid->addWidget(MargChkBx, 0, 0);
    grid->addWidget(MargSetupBtn, 0, 1);
    FntCmbBx = new QComboBox(this);
    FntCmbBx->addItems({ tr("Don't save"), tr("Save, but don't embed"), tr("Save and embed") });
    auto* fontLabel = new QLabel(tr("&Fonts:"), this);
    fontLabel->setBuddy(FntCmbBx);
    EmbedExBtn = new QPushButton(tr("E&xceptions..."), this);
    auto* fonts = new QHBoxLayout();
    fonts->addWidget(fontLabel);
    fonts->addWidget(FntCmbBx);
    grid->addLayout(fonts, 1, 0);
    grid->addWidget(EmbedExBtn, 1, 1);
    NoteContNumChkBx = new QCheckBox(tr("Nu&mber notes continuously"), this);
    EncloseNoteRefChkBx = new QCheckBox(tr("Enclose note references in curly &brackets"), this);
    ManLstChkBx = new QCheckBox(tr("Save manual &lists"), this);
    Limit300ChkBx = new QCheckBox(tr("Limit topic file si&ze to 300 KB"), this);
    grid->addWidget(NoteContNumChkBx, 2, 0, 1, 2);
    grid->addWidget(EncloseNoteRefChkBx, 3, 0, 1, 2);
    grid->addWidget(ManLstChkBx, 4, 0, 1, 2);
    grid->addWidget(Limit300ChkBx, 5, 0, 1, 2);
    layout->addLayout(grid);
    PreviewBtn = new QPushButton(tr("Previe&w in eBook Reader..."), this);
    layout->addWidget(PreviewBtn, 0, Qt::AlignLeft);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);

    MargChkBx->setChecked(options_.SaveMargins);
    // A stored value outside the three choices is moved to the nearest one, so the box always has
    // a selection.
    FntCmbBx->setCurrentIndex(std::clamp(options_.FontSave, 0, 2));
    NoteContNumChkBx->setChecked(options_.NumberNotesContinuously);
    EncloseNoteRefChkBx->setChecked(options_.EncloseNoteRefs);
    ManLstChkBx->setChecked(options_.ManualLists);
    Limit300ChkBx->setChecked(options_.Limit300);

    for (QCheckBox* box : { MargChkBx, NoteContNumChkBx, EncloseNoteRefChkBx, ManLstChkBx, Limit300ChkBx })
        connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
    for (QPushButton* button : { MargSetupBtn, EmbedExBtn, PreviewBtn })
        connect(button, &QPushButton::clicked, this, [this, button] { ControlChange(button); });
    connect(FntCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(FntCmbBx); });
    connect(CoverCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(CoverCmbBx); });
    adjustSize();
    DlgButtons().PlaceButtons();
    // Only the caption changes; the button still gives result 1, which DlgButtonClick and
    // ShowEbookDialog test for.
    if (TDlgButton* ok = DlgButtons().Button(dbkOK))
        ok->setText(tr("Save"));
    // From here on ControlChange acts. The call with a null sender matches no button, so it opens
    // nothing and only brings the enabled and visible states in line with the options.
    initialized_ = true;
    ControlChange(nullptr);
}

// Every call copies all option controls, whichever one changed. Choice() returns options_ without
// looking at these controls again, so a new option needs both a signal connected to this method
// and a line here; otherwise the user's change is lost.
void TEbookForm::ControlChange(QObject* sender)
{
    if (!initialized_)
        return;
    // A real cover is remembered in shownCover_, so that a later "Load from file..." can return to
    // it if the user cancels or the file fails to load. The blocker keeps that return from calling
    // this method again.
    if (sender == CoverCmbBx) {
        const int chosen = CoverCmbBx->currentIndex();
        if (chosen == CoverCmbBx->count() - 1) {
            // The last item loads a picture file: the box goes back to the picture shown until then.
            const QSignalBlocker quiet(CoverCmbBx);
            CoverCmbBx->setCurrentIndex(shownCover_);
            ChooseCoverFile();
        } else {
            shownCover_ = chosen;
        }
    }
    options_.SaveMargins = MargChkBx->isChecked();
    MargSetupBtn->setEnabled(options_.SaveMargins);
    // The margins dialog works directly on options_ and changes it only on its OK, so its result
    // needs no handling here.
    if (sender == MargSetupBtn) {
        TEbookPgMargForm margins(options_, this);
        margins.exec();
    }
    options_.FontSave = FntCmbBx->currentIndex();
    // Exceptions matter only for "Save and embed", which is index 2; for the other choices the
    // button is hidden, but the stored exceptions stay.
    EmbedExBtn->setVisible(options_.FontSave == 2);
    if (sender == EmbedExBtn) {
        TEbookEmbedForm exceptions(options_, this);
        exceptions.exec();
    }
    options_.NumberNotesContinuously = NoteContNumChkBx->isChecked();
    options_.EncloseNoteRefs = EncloseNoteRefChkBx->isChecked();
    options_.Limit300 = Limit300ChkBx->isChecked();
    options_.ManualLists = ManLstChkBx->isChecked();
    if (sender == PreviewBtn)
        Preview();
}

// An entry without a shape gets an empty icon, which includes one that has only a file.
// LoadCoverFile therefore sets the icon of its entry itself.
QIcon TEbookForm::CoverIcon(const TAvailableCover& cover) const
{
    if (!cover.Shape)
        return {};
    const QPixmap thumbnail = CoverThumbnail(*cover.Shape, thumbSide_, palette().color(QPalette::Base));
    return thumbnail.isNull() ? QIcon() : QIcon(thumbnail);
}

void TEbookForm::ChooseCoverFile()
{
    TExOpenDialog dialog(this, tr("Load Cover Picture"), true);
    dialog.setObjectName(QStringLiteral("InsertPictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters;
    for (const TFileFilter& filter : PictureFilters(true, true))
        filters << QString::fromStdString(FilterText(filter));
    dialog.setNameFilters(filters);
    // Preselects the last filter but one. value() yields an empty string instead of failing if
    // there are fewer than two filters.
    dialog.selectNameFilter(filters.value(filters.size() - 2));
    if (!dialog.Execute() || dialog.selectedFiles().isEmpty())
        return;
    LoadCoverFile(std::filesystem::path(dialog.selectedFiles().front().toStdString()));
}

bool TEbookForm::LoadCoverFile(const std::filesystem::path& file)
{
    // The picture is read only for its thumbnail here; the document gets it when the book is saved.
    std::string bytes, error;
    std::error_code ec;
    std::unique_ptr<TShape> picture;
    // A file that cannot be read and one that holds no known picture both leave the pointer null,
    // so a single test and message serve both. Nothing in the box or in covers_ has changed by
    // then.
    if (ReadFileBytes(file, bytes, ec))
        picture = MakePictureShape(
            doc_, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() }, false, &error);
    if (!picture) {
        ShowMessageBox("Error opening picture", TMessageKind::Error, mbOK);
        return false;
    }
    const QPixmap thumbnail = CoverThumbnail(*picture, thumbSide_, palette().color(QPalette::Base));
    picture.reset();
    // One file entry at most, just before "Load from file...": a second file replaces the first.
    int at = CoverCmbBx->count() - 1;
    // A file entry, if there is one, is the last in covers_. With 3 covers the box has 4 items:
    // the first file goes in at index 3 and pushes "Load from file..." to 4. A second file finds 4
    // covers and reuses index 3. The vector and the box must grow together to keep their indices
    // equal.
    if (covers_.empty() || covers_.back().File.empty()) {
        covers_.push_back({});
        const QSignalBlocker quiet(CoverCmbBx);
        CoverCmbBx->insertItem(at, QString());
    } else {
        at = int(covers_.size()) - 1;
    }
    covers_.back().File = file;
    CoverCmbBx->setItemText(at, QString::fromStdString(file.filename().string()));
    CoverCmbBx->setItemIcon(at, thumbnail.isNull() ? QIcon() : QIcon(thumbnail));
    {
        // Signals are blocked here, so ControlChange does not run and shownCover_ has to be set by
        // hand below.
        const QSignalBlocker quiet(CoverCmbBx);
        CoverCmbBx->setCurrentIndex(at);
    }
    shownCover_ = at;
    return true;
}

// Runs before both saving and previewing. The checks go from title to date, custom data and cover,
// and stop at the first failure, so the user sees one message at a time.
bool TEbookForm::CheckValues()
{
    if (TitleEdt->text().trimmed().isEmpty()) {
        ShowMessageBox("This value cannot be blank.", TMessageKind::Information, mbOK);
        TitleEdt->setFocus();
        return false;
    }
    if (!IsValidEbookDate(U(DateEdt->text()))) {
        DateEdt->setFocus();
        ShowMessageBox("Publication date must be in the form YYYY, YYYY-MM, or YYYY-MM-DD.",
            TMessageKind::Information, mbOK);
        return false;
    }
    // The custom data goes into the package document unchanged, so it must be well-formed there.
    if (!IsWellFormedCustomMetadata(U(CustomDataMemo->toPlainText()))) {
        CustomDataMemo->setFocus();
        ShowMessageBox("The custom data must be well-formed XML elements, such as "
                       "<dc:source>Printed edition</dc:source>.",
            TMessageKind::Information, mbOK);
        return false;
    }
    // The file was read when it was chosen but may have been moved or deleted since. Covers from
    // the document have no path and skip this test. The error_code overload reports trouble as
    // false instead of throwing.
    const int chosen = CoverCmbBx->currentIndex();
    if (chosen >= 0 && size_t(chosen) < covers_.size() && !covers_[size_t(chosen)].File.empty()) {
        std::error_code ec;
        const std::filesystem::path& file = covers_[size_t(chosen)].File;
        if (!std::filesystem::is_regular_file(file, ec)) {
            CoverCmbBx->setFocus();
            ShowMessageBox("Cannot open file \"" + file.string() + "\".", TMessageKind::Error, mbOK);
            return false;
        }
    }
    return true;
}

// The cast skips entries that are not single-line edits, which covers the custom data editor and
// any field without a control. Such fields keep their default value, and the custom data is added
// after the loop.
TEbookMetadata TEbookForm::GetMetadata() const
{
    TEbookMetadata metadata;
    for (int field = 0; field < kEbookFieldCount; ++field) {
        if (auto* line = qobject_cast<QLineEdit*>(fields_[size_t(field)]))
            metadata[field] = U(line->text());
    }
    metadata[efCustom] = U(CustomDataMemo->toPlainText());
    return metadata;
}

TEbookChoice TEbookForm::Choice() const
{
    TEbookChoice choice { GetMetadata(), options_, covers_, 0 };
    const int chosen = CoverCmbBx->currentIndex();
    // An index equal to the number of covers means that no candidate is chosen. With 3 covers,
    // indices 0 to 2 are passed on, and both "Load from file..." at 3 and an empty selection at -1
    // give 3.
    choice.Cover = chosen >= 0 && size_t(chosen) < covers_.size() ? size_t(chosen) : covers_.size();
    return choice;
}

// Uses the values now in the dialog, which stays open. Failing to start a reader is only reported:
// the book has been written by then, so its path is still returned.
std::filesystem::path TEbookForm::Preview()
{
    if (!CheckValues())
        return {};
    std::string error;
    const std::filesystem::path book = WriteEbookPreview(doc_, Choice(), error);
    if (book.empty()) {
        ShowMessageBox(error, TMessageKind::Error, mbOK);
        return {};
    }
    IDesktopLauncher* desktop = DesktopLauncher();
    if (!desktop || !desktop->OpenPath(book))
        ShowMessageBox("There is no EPUB reader in your system, or there are problems with running it.",
            TMessageKind::Information, mbOK);
    return book;
}

// The check runs only for OK, so Cancel works with invalid fields too. Resetting the result to 0
// keeps the dialog open for a correction.
void TEbookForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && !CheckValues())
        SetModalResult(0);
}

TEbookPgMargForm::TEbookPgMargForm(TEbookOptions& options, QWidget* parent)
    : TStdDlgForm(parent)
    , options_(options)
{
    setWindowTitle(tr("Page margins"));
    auto* grid = new QGridLayout(this);
    // The index is the place in options_.Margins, where left is 0, right 1, top 2 and bottom 3. It
    // differs from the order in which the edits are created and must match the table in
    // DlgButtonClick. On the grid the edits surround the unit box like the sides of a page.
    auto edit = [&](const QString& label, size_t index, int row, int column) {
        auto* line = new QLineEdit(QString::fromStdString(options_.Margins[index]), this);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(line);
        grid->addWidget(caption, row, column);
        grid->addWidget(line, row, column + 1);
        return line;
    };
    TopEdt = edit(tr("&Top:"), 2, 0, 2);
    LeftEdt = edit(tr("&Left:"), 0, 1, 0);
    UnitCmbBx = new QComboBox(this);
    for (std::string_view unit : kEbookMarginUnits)
        UnitCmbBx->addItem(QString::fromUtf8(unit.data(), qsizetype(unit.size())));
    UnitCmbBx->setCurrentIndex(std::clamp(options_.MarginUnit, 0, 5));
    auto* unitLabel = new QLabel(tr("&Units:"), this);
    unitLabel->setBuddy(UnitCmbBx);
    grid->addWidget(unitLabel, 1, 2);
    grid->addWidget(UnitCmbBx, 1, 3);
    RightEdt = edit(tr("&Right:"), 1, 1, 4);
    BottomEdt = edit(tr("&Bottom:"), 3, 2, 2);
    grid->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    adjustSize();
    DlgButtons().PlaceButtons();
}

void TEbookPgMargForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    // All four values are read into a copy first. If the third one is invalid, the two already
    // read are dropped with it, and options_ keeps its old margins and unit.
    std::array<std::string, 4> margins = options_.Margins;
    const std::pair<QLineEdit*, size_t> edits[]
        = { { TopEdt, 2 }, { LeftEdt, 0 }, { RightEdt, 1 }, { BottomEdt, 3 } };
    for (const auto& [line, index] : edits) {
        if (!ReadMargin(line->text(), margins[index])) {
            line->setFocus();
            ShowMessageBox("The specified number is invalid.", TMessageKind::Warning, mbOK);
            SetModalResult(0);
            return;
        }
    }
    options_.Margins = margins;
    options_.MarginUnit = UnitCmbBx->currentIndex();
}

TEbookEmbedForm::TEbookEmbedForm(TEbookOptions& options, QWidget* parent)
    : TStdDlgForm(parent)
    , options_(options)
{
    setWindowTitle(tr("Font Embedding Exceptions"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        tr("Check the boxes for the &fonts that should never be embedded in your eBooks:"), this);
    LstBx = new QListWidget(this);
    label->setBuddy(LstBx);
    layout->addWidget(label);
    layout->addWidget(LstBx);
    SelectAllChkBx = new QCheckBox(tr("Select all"), this);
    layout->addWidget(SelectAllChkBx);
    QStringList names;
    // Without a font manager the list holds just the stored exceptions.
    if (const TFontManager* fonts = FontManager())
        for (const auto& [name, font] : fonts->GetFontNames(false))
            names << Q(name);
    QStringList checked;
    // The exceptions are kept as one string with a font name on each line, the form in which
    // DlgButtonClick writes them back.
    for (const QString& line : Q(options_.EmbedExceptions).split('\n', Qt::SkipEmptyParts))
        checked << line.trimmed();
    // Stored names that the font manager does not list are added at the end. Without this they
    // would have no item, and the next OK would drop them, since the string is rebuilt from the
    // list alone.
    for (const QString& name : checked)
        if (!names.contains(name))
            names << name;
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, LstBx);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    // Works in one direction: a click sets all items, but changing single items does not update
    // this box.
    connect(SelectAllChkBx, &QCheckBox::clicked, this, [this](bool on) {
        for (int i = 0; i < LstBx->count(); ++i)
            LstBx->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    resize(360, 320);
    DlgButtons().PlaceButtons();
}

void TEbookEmbedForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    // The ticked names replace the old exceptions as a whole, in list order. With nothing ticked
    // the result is empty and no exceptions remain.
    QStringList names;
    for (int i = 0; i < LstBx->count(); ++i)
        if (LstBx->item(i)->checkState() == Qt::Checked)
            names << LstBx->item(i)->text();
    options_.EmbedExceptions = U(names.join('\n'));
}

std::optional<TEbookChoice> ShowEbookDialog(
    TDoc& doc, const TEbookMetadata& metadata, const TEbookOptions& options, QWidget* parent)
{
    // The form and its sub-dialogs write to this copy while the user works, so the caller's
    // options never change and Cancel needs no undoing. It is declared before the form, which
    // holds a reference to it.
    TEbookOptions chosen = options;
    TEbookForm form(doc, metadata, chosen, parent);
    if (form.exec() != 1)
        return std::nullopt;
    return form.Choice();
}

std::optional<std::filesystem::path> ChooseEbookFile(const std::filesystem::path& proposed, QWidget* parent)
{
    QFileDialog dialog(parent, QObject::tr("Save Document As eBook..."),
        QString::fromStdString(proposed.parent_path().string()), QObject::tr("EPUB eBook (*.epub)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Set before the file is selected, because changing this option can replace the dialog's inner
    // workings. The default suffix turns a typed "book" into "book.epub".
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix("epub");
    dialog.selectFile(QString::fromStdString(proposed.string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

} // namespace vel
