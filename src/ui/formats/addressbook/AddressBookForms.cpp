/*
 * Shows and edits address books, which are .txt files in one data folder. A manager window
 * creates, opens and deletes books, an editor works on an in-memory list that it writes back on
 * OK, and a chooser picks addresses out of a book. The forms match list rows to vector elements by
 * index, so a refill has to replace both together. CSV import starts in the editor and runs
 * through a form whose column list and template widget work on one shared TCsvChoice. The last
 * book, last address title and last CSV choice are kept in the envelope options.
 */
#include "ui/formats/addressbook/AddressBookForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/FileRoutines.h"
#include "services/folders/AppFolders.h"
#include "services/folders/FolderTree.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <fstream>
#include <qdrawutil.h>
#include <sstream>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr int kTextNoBooks = 984;
constexpr int kTextAssignedFolder = 985;
constexpr int kTextNewBookName = 986;
constexpr int kTextDeleteBook = 987;
constexpr int kTextNoAddresses = 989;
constexpr int kTextEditBook = 990;
constexpr int kTextNewAddress = 995;
constexpr int kTextModifyAddress = 996;
constexpr int kTextDeleteAddresses = 997;
constexpr int kTextNotCsv = 999;
constexpr int kTextImported = 1001;
constexpr int kTextNoBooksYet = 988;
constexpr int kTextNoOtherBook = 998;
constexpr int kTextChooseAddress = 991;
constexpr int kTextChooseAddresses = 992;
constexpr int kTextAddAddress = 1002;
// These two ids are for ShowOptionalMessageBox and are separate from the text ids above.
constexpr int kOptionalAddAddress = 9;
constexpr int kOptionalDeleteAddresses = 16;
constexpr const char* kFolderName = "Address Books";

QString Q(std::u16string_view text)
{
    // The length is passed along, so the view needs no terminating zero.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    // utf16() returns ushort units, hence the cast.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString UiQ(int id)
{
    // The texts write a line break as a backslash followed by the letter r; Qt would show those
    // two characters as they are, so they become a real newline.
    return QString::fromUtf8(UiText(id)).replace(QStringLiteral("\\r"), QStringLiteral("\n"));
}

// The books are plain files the user may change in another program: a dialog showing them reads
// them again whenever this program becomes the active application again.
void RefreshOnActivation(QObject* owner, std::function<void()> refresh)
{
    // The owner is the context object of the connection, so the callback is dropped when the
    // dialog is destroyed and can't run on a dead form.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, owner,
        [refresh = std::move(refresh)](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
}

} // namespace

std::u16string AddressOfMemo(const QString& text)
{
    // Turns the memo's line ends into the CR LF pairs that addresses are stored with. Existing CRs
    // are dropped first, so "a\nb" and "a\r\nb" both give "a\r\nb" and no CR is doubled.
    std::u16string out;
    for (char16_t c : U(text)) {
        if (c == u'\r')
            continue;
        if (c == u'\n')
            out += u"\r\n";
        else
            out += c;
    }
    return out;
}

QString MemoOfAddress(std::u16string_view address)
{
    // The reverse of AddressOfMemo: without the CRs the memo gets plain newlines, and converting
    // back restores the CR LF pairs.
    return Q(address).remove(QChar('\r'));
}

fs::path AddressBookFolder()
{
    // The folder is created on demand at each call. With the error code, create_directories
    // doesn't throw when it fails, and the path is returned either way.
    const fs::path folder = GetDataFilePath(kFolderName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

std::vector<fs::path> ListAddressBooks()
{
    std::vector<fs::path> books;
    ListFilesRecursive(AddressBookFolder(), ".txt", books);
    // Sorts by file name and compares character codes, so "Zoo.txt" comes before "abc.txt". The
    // forms show the books in this order and use the row as an index into the result.
    std::sort(books.begin(), books.end(),
        [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return books;
}

// ---- one address

bool EditAddress(std::u16string& title, std::u16string& address, QWidget* parent, fs::path* book)
{
    // Returns true only when the user accepts valid input; title, address and *book are written
    // just before that, so cancelling leaves them untouched. An empty incoming title selects the
    // caption for a new address. With a null book no book choice is shown.
    TStdDlgForm form(parent);
    form.setWindowTitle(UiQ(title.empty() ? kTextNewAddress : kTextModifyAddress));
    auto* layout = new QVBoxLayout(&form);
    auto* titleLbl = new QLabel(QObject::tr("Address &Title"), &form);
    auto* titleEdt = new QLineEdit(Q(title), &form);
    titleEdt->setObjectName("AddrNameEdt");
    titleEdt->setMaxLength(int(kMaxAddressTitle));
    titleLbl->setBuddy(titleEdt);
    auto* memoLbl = new QLabel(QObject::tr("&Address:"), &form);
    auto* memo = new QPlainTextEdit(MemoOfAddress(address), &form);
    memo->setObjectName("AddrMemo");
    memoLbl->setBuddy(memo);
    // With the book choice the address goes into the book the user picks.
    QComboBox* bookCmb = nullptr;
    std::vector<fs::path> books;
    if (book) {
        auto* bookLbl = new QLabel(QObject::tr("Address &Book:"), &form);
        bookCmb = new QComboBox(&form);
        bookCmb->setObjectName("BookCmbBx");
        bookLbl->setBuddy(bookCmb);
        // The books, the one chosen before staying chosen; OK needs one.
        auto fillBooks = [&form, bookCmb, &books](const fs::path& chosen) {
            // The vector and the combo box are refilled together, because the combo index is later
            // used as an index into books.
            books = ListAddressBooks();
            bookCmb->clear();
            for (const fs::path& b : books)
                bookCmb->addItem(Q(b.stem().u16string()));
            // If the chosen book is gone, the box stays on its first entry, which Qt made current
            // when it was added to the empty box.
            for (size_t i = 0; i < books.size(); ++i)
                if (books[i] == chosen)
                    bookCmb->setCurrentIndex(int(i));
            if (books.empty())
                bookCmb->addItem(UiQ(kTextNoBooks));
            // The "no books" entry is only a message, so the box is disabled while it is shown.
            bookCmb->setEnabled(!books.empty());
            if (QPushButton* ok = form.DlgButtons().Button(dbkOK))
                ok->setEnabled(!books.empty());
        };
        fillBooks(*book);
        RefreshOnActivation(&form, [fillBooks, bookCmb, &books] {
            // The index refers to the old vector, so the path is looked up before the refill. The
            // conditional expression below yields a temporary copy, which stays valid while
            // fillBooks replaces the vector it came from.
            const int index = bookCmb->currentIndex();
            fillBooks(index >= 0 && index < int(books.size()) ? books[size_t(index)] : fs::path());
        });
        layout->addWidget(bookLbl);
        layout->addWidget(bookCmb);
    }
    layout->addWidget(titleLbl);
    layout->addWidget(titleEdt);
    layout->addWidget(new QLabel(QObject::tr("(e.g., \"Milky Way Co.\" or \"My Home Address\"):"), &form));
    layout->addWidget(memoLbl);
    layout->addWidget(memo);
    // The bottom margin is enlarged by the height the dialog's own buttons need, since they aren't
    // part of this layout.
    layout->setContentsMargins(11, 11, 11, form.DlgButtons().ReservedHeight() + 11);
    form.resize(420, 300);
    form.DlgButtons().PlaceButtons();
    // The same form is shown again after a refused value, so what the user typed is still there.
    for (;;) {
        if (form.exec() != 1)
            return false;
        const std::u16string newTitle = U(titleEdt->text());
        // QPlainTextEdit has no length limit of its own, unlike the title field, so the text is
        // cut here.
        std::u16string newAddress = AddressOfMemo(memo->toPlainText().left(int(kMaxAddressText)));
        // A title made only of spaces counts as blank, as does an empty one.
        if (newTitle.find_first_not_of(u' ') == std::u16string::npos) {
            ReportBlankValue([titleEdt] { titleEdt->setFocus(); });
            continue;
        }
        if (newAddress.find_first_not_of(u"\r\n") == std::u16string::npos) {
            ReportBlankValue([memo] { memo->setFocus(); });
            continue;
        }
        if (book) {
            // Also catches the "no books" entry: its index 0 is not below a size of 0, so the
            // dialog opens again instead of reading past the vector.
            const int index = bookCmb->currentIndex();
            if (index < 0 || index >= int(books.size()))
                continue;
            *book = books[size_t(index)];
        }
        title = newTitle;
        address = KeepEmptyAddressLines(newAddress);
        return true;
    }
}

// ---- CSV import

// The template editor: one box per chosen column on the address line its digit says; a box dragged
// to another place moves its column there.
class TCsvTemplateBox final : public QWidget {
public:
    // The form and the file are kept by reference, so both must outlive this widget.
    TCsvTemplateBox(TImportCSVForm& form, const TCsvFile& file, QWidget* parent)
        : QWidget(parent)
        , form_(form)
        , file_(file)
    {
        setObjectName("PaintBx");
        // Room for six address lines: with a row height of 18 this is 6 * 22 + 20 = 152 pixels.
        // Target() limits rows to 0 to 5 to match.
        setMinimumHeight(6 * (RowHeight() + 4) + 20);
        setMouseTracking(true);
    }
    int RowHeight() const { return fontMetrics().height() + 2; }
    // The boxes of the chosen columns (before scrolling).
    std::vector<QRect> Boxes() const
    {
        // Computes the boxes afresh from the form's current choice, so painting and hit testing
        // agree without a cache. Box i belongs to Columns[i], and the template must have a digit
        // for every chosen column, with equal digits next to each other, because a box is placed
        // relative to the one before it.
        std::vector<QRect> boxes;
        const TCsvChoice& choice = form_.Choice();
        const int h = RowHeight();
        for (size_t i = 0; i < choice.Columns.size(); ++i) {
            // The digit character gives the row: '2' is row 2, whose top is 2 * 22 + 10 = 54 when
            // the row height is 18.
            const int row = choice.Template[i] - '0';
            const int top = row * (h + 4) + 10;
            const bool first = i == 0 || choice.Template[i - 1] != choice.Template[i];
            // A new digit starts at the left margin; the same digit continues after the previous
            // box. With template "001" and widths 40 and 30, the first box covers 10 to 49, the
            // second starts at 49 + 1 + 4 = 54, and the third starts at 10 again one row down.
            // QRect::right() is the last pixel inside, hence the + 1.
            const int left = first ? 10 : boxes.back().right() + 1 + 4;
            const int width
                = fontMetrics().horizontalAdvance(Q(file_.Columns[size_t(choice.Columns[i])])) + 4;
            boxes.emplace_back(left, top, width, h);
        }
        return boxes;
    }
    int Widest() const
    {
        // The width of the content: the rightmost edge over all rows plus a margin of 10. With no
        // boxes it is just 10.
        int right = 0;
        for (const QRect& box : Boxes())
            right = std::max(right, box.right() + 1);
        return right + 10;
    }
    // How far the view is scrolled to the right, set by the form's scroll bar. Boxes() ignores it,
    // so painting subtracts it and the mouse handlers add it.
    int offset = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        qDrawShadePanel(&p, rect(), palette(), true, 1);
        const int h = RowHeight();
        p.setPen(palette().color(QPalette::Mid));
        // The frame spans the whole content when that is wider than the widget, so it scrolls
        // along with the boxes.
        p.drawRect(QRect(6 - offset, 6, std::max(width(), Widest()) - 12, 6 * (h + 4) + 4));
        const auto boxes = Boxes();
        const TCsvChoice& choice = form_.Choice();
        for (size_t i = 0; i < boxes.size(); ++i) {
            const QRect box = boxes[i].translated(-offset, 0);
            const bool dragged = int(i) == dragged_;
            p.fillRect(box, dragged ? palette().highlight() : palette().button());
            p.setPen(
                dragged ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
            p.drawText(box, Qt::AlignCenter, Q(file_.Columns[size_t(choice.Columns[i])]));
            p.setPen(palette().color(QPalette::Dark));
            // With a thin pen drawRect reaches one pixel beyond the rectangle's width and height,
            // so the outline is pulled in to stay on the filled box.
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        // Draws the insertion bar, once a move has set barX_. XOR with white inverts what lies
        // below, so the bar shows on any background. It sticks out 3 pixels above and below the
        // row: with a row height of 18, row 1 has its boxes at 32 to 49 and the bar at 29 to 52.
        if (dragged_ >= 0 && barX_ >= 0) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(QRect(barX_ - offset, barRow_ * (h + 4) + 7, 2, h + 6), Qt::white);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The boxes are in unscrolled coordinates, so the offset is added to the mouse point. A
        // press between boxes leaves dragged_ at -1 and starts no drag.
        const auto boxes = Boxes();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].contains(event->position().toPoint() + QPoint(offset, 0)))
                dragged_ = int(i);
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Mouse tracking is on, so moves also arrive with no button held; without a dragged box
        // they are ignored.
        if (dragged_ < 0)
            return;
        Target(event->position().toPoint() + QPoint(offset, 0));
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (dragged_ < 0)
            return;
        // The target is worked out again at the release point, so a press and release without a
        // move in between still has a valid row and position.
        Target(event->position().toPoint() + QPoint(offset, 0));
        // The drag state is cleared before MoveColumn changes the choice, because the old index
        // may stand for another column afterwards.
        const int from = dragged_;
        dragged_ = -1;
        barX_ = -1;
        form_.MoveColumn(from, barRow_, position_);
    }

private:
    // The line under the point and how many of its boxes lie left of it.
    void Target(QPoint at)
    {
        const int h = RowHeight();
        // With a row height of 18, y = 60 gives (60 - 10) / 22 = row 2. Points above or below the
        // rows are clamped to the first or last one.
        barRow_ = std::clamp((at.y() - 10) / (h + 4), 0, 5);
        const auto boxes = Boxes();
        const TCsvChoice& choice = form_.Choice();
        // Counts the boxes on the line whose centre is at or left of the point; the dragged box
        // counts like the others. For boxes at 10 to 49 and 54 to 83 the centres are 29 and 68, so
        // x = 50 gives position 1 and puts the bar at 49 + 2 = 51, in the gap. The start value 8
        // is just left of the first box.
        position_ = 0;
        barX_ = 8;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (choice.Template[i] - '0' == barRow_ && boxes[i].center().x() <= at.x()) {
                ++position_;
                barX_ = boxes[i].right() + 2;
            }
    }
    TImportCSVForm& form_;
    const TCsvFile& file_;
    // Index of the box being dragged in the current choice, or -1 when there is no drag.
    int dragged_ = -1;
    // Left edge of the insertion bar in unscrolled coordinates, or -1 while no bar is to be drawn.
    int barX_ = -1;
    int barRow_ = 0;
    // Place on line barRow_ that the dragged box will be given, as counted by Target().
    int position_ = 0;
};

// Works on its own copy of the choice but keeps hold of the file, so the caller takes the result
// from Choice() after the dialog is accepted.
TImportCSVForm::TImportCSVForm(const TCsvFile& file, const TCsvChoice& choice, QWidget* parent)
    : TStdDlgForm(parent)
    , file_(file)
    , choice_(choice)
{
    setWindowTitle(tr("Import Addresses from CSV File"));
    auto* layout = new QGridLayout(this);
    auto* namesLbl = new QLabel(tr("&Select items to import:"), this);
    ValNameLstBx = new QListWidget(this);
    ValNameLstBx->setObjectName("ValNameLstBx");
    namesLbl->setBuddy(ValNameLstBx);
    // One row per file column in file order, so that a row number is also a column index;
    // ChecksChanged() relies on this.
    for (size_t i = 0; i < file.Columns.size(); ++i) {
        auto* item = new QListWidgetItem(Q(file.Columns[i]), ValNameLstBx);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool chosen
            = std::find(choice_.Columns.begin(), choice_.Columns.end(), int32_t(i)) != choice_.Columns.end();
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    PaintBx = new TCsvTemplateBox(*this, file, this);
    ScrollBar = new QScrollBar(Qt::Horizontal, this);
    SampleMemo = new QPlainTextEdit(this);
    SampleMemo->setObjectName("SampleMemo");
    SampleMemo->setReadOnly(true);
    auto* sampleLbl = new QLabel(tr("Sa&mple imported address:"), this);
    sampleLbl->setBuddy(SampleMemo);
    layout->addWidget(namesLbl, 0, 0);
    layout->addWidget(ValNameLstBx, 1, 0, 5, 1);
    layout->addWidget(new QLabel(tr("Specify import order:"), this), 0, 1);
    layout->addWidget(PaintBx, 1, 1);
    layout->addWidget(ScrollBar, 2, 1);
    layout->addWidget(new QLabel(tr("Note: use Drag && Drop to reorder items above."), this), 3, 1);
    layout->addWidget(sampleLbl, 4, 1);
    layout->addWidget(SampleMemo, 5, 1);
    layout->setColumnStretch(1, 2);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    // Connected only after the check marks are set. Otherwise filling the list would call
    // ChecksChanged() and replace the template passed in with the default one.
    connect(ValNameLstBx, &QListWidget::itemChanged, this, [this] { ChecksChanged(); });
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        PaintBx->offset = value;
        PaintBx->update();
    });
    resize(620, 400);
    DlgButtons().PlaceButtons();
    // Comes last because it uses the template box, the scroll bar, the sample memo and the OK
    // button.
    UpdateLayout();
}

std::vector<std::u16string> TImportCSVForm::ChosenNames() const
{
    // The names follow the order of the choice, not of the list. They are what ImportCsv() stores
    // and later hands to ChooseCsvColumns() to preselect columns in the next file.
    std::vector<std::u16string> names;
    for (int32_t column : choice_.Columns)
        names.push_back(file_.Columns[size_t(column)]);
    return names;
}

void TImportCSVForm::ChecksChanged()
{
    // The chosen columns become the checked ones in the list's order, with a fresh template.
    choice_.Columns.clear();
    for (int i = 0; i < ValNameLstBx->count(); ++i)
        if (ValNameLstBx->item(i)->checkState() == Qt::Checked)
            choice_.Columns.push_back(i);
    // Boxes() reads one template digit per column, so the template is rebuilt for the new count.
    // Any order made by dragging is lost when a check mark changes.
    choice_.Template = DefaultCsvTemplate(choice_.Columns.size());
    UpdateLayout();
}

void TImportCSVForm::MoveColumn(int32_t from, int32_t row, int32_t position)
{
    // The template box calls this at the end of a drag; the choice is changed here and the new
    // layout and sample follow from it.
    MoveCsvColumn(choice_, from, row, position);
    UpdateLayout();
}

void TImportCSVForm::UpdateLayout()
{
    const int widest = PaintBx->Widest();
    // At least 1, so the page step is never zero or negative.
    const int page = std::max(1, PaintBx->width());
    ScrollBar->setVisible(widest > page);
    // With content 500 wide and a box of 380 the range is 0 to 120. When the content shrinks, the
    // scroll bar pulls its value back into range, and its valueChanged signal corrects the box's
    // offset.
    ScrollBar->setRange(0, std::max(0, widest - page));
    ScrollBar->setPageStep(page);
    PaintBx->update();
    // The sample is the first record of a real conversion with the current choice, so it shows
    // what the import would produce. With no columns chosen the conversion is skipped and the memo
    // is cleared.
    const std::vector<TEnvAddress> sample
        = choice_.Columns.empty() ? std::vector<TEnvAddress> {} : ImportCsvRecords(file_, choice_);
    SampleMemo->setPlainText(sample.empty() ? QString() : MemoOfAddress(sample.front().Address));
    // An import needs at least one column.
    if (QPushButton* ok = DlgButtons().Button(dbkOK))
        ok->setEnabled(!choice_.Columns.empty());
}

// ---- one book

TEditAddrBookForm::TEditAddrBookForm(const fs::path& book, QWidget* parent)
    : TStdDlgForm(parent)
    , book_(book)
{
    setWindowTitle(
        QString::fromStdString(FormatText(UiText(kTextEditBook), Utf16ToUtf8(book.stem().u16string()))));
    // The book is read once, into list_. All editing happens there, and the file stays unchanged
    // until DlgButtonClick() saves it.
    LoadAddressBook(book_, list_);
    auto* layout = new QGridLayout(this);
    auto* listLbl = new QLabel(tr("&Addresses:"), this);
    AddrLstBx = new QListWidget(this);
    AddrLstBx->setObjectName("AddrLstBx");
    AddrLstBx->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLbl->setBuddy(AddrLstBx);
    AddrMemo = new QPlainTextEdit(this);
    AddrMemo->setReadOnly(true);
    NewBtn = new QPushButton(tr("&New..."), this);
    EditBtn = new QPushButton(tr("&Modify..."), this);
    DelBtn = new QPushButton(tr("&Delete"), this);
    ImportCsvBtn = new QPushButton(tr("From a CSV file..."), this);
    ImportBookBtn = new QPushButton(tr("From another &Velmoria Address Book..."), this);
    auto* buttons = new QVBoxLayout();
    for (QPushButton* b : { NewBtn, EditBtn, DelBtn, ImportBookBtn, ImportCsvBtn })
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addWidget(listLbl, 0, 0);
    layout->addWidget(new QLabel(tr("&Selected Address:"), this), 0, 1);
    layout->addWidget(AddrLstBx, 1, 0);
    layout->addWidget(AddrMemo, 1, 1);
    layout->addLayout(buttons, 1, 2);
    layout->addWidget(
        new QLabel(tr("Hold Ctrl then click addresses to make multiple selections. Press Ctrl+A to "
                      "select all addresses."),
            this),
        2, 0, 1, 3);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewAddress(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { ModifyAddress(); });
    connect(AddrLstBx, &QListWidget::itemDoubleClicked, this, [this] { ModifyAddress(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteAddresses(); });
    connect(ImportBookBtn, &QPushButton::clicked, this, [this] {
        // This book is one of those listed, so fewer than two means there is nothing to import
        // from.
        if (ListAddressBooks().size() < 2) {
            ShowInfoBox(UiText(kTextNoOtherBook));
            return;
        }
        std::vector<TEnvAddress> chosen;
        // The book being edited is left out of the choice, so it can't be imported into itself.
        if (!ChooseAddresses(book_, chosen, true, this))
            return;
        for (TEnvAddress& address : chosen)
            list_.push_back(std::move(address));
        // The order of the list may differ after this, so the rows are rebuilt from it right away.
        NormalizeAddressList(list_);
        Fill(0);
    });
    connect(ImportCsvBtn, &QPushButton::clicked, this, [this] {
        // When askCsvFile is set it supplies the path in place of the file dialog. An empty path
        // means that no file was chosen.
        const fs::path file = askCsvFile ? askCsvFile()
                                         : fs::path(QFileDialog::getOpenFileName(this, tr("Open CSV File"),
                                             QString(), tr("Comma Separated Values Files (*.csv)"))
                                                        .toStdString());
        if (file.empty())
            return;
        const int count = ImportCsv(file);
        // A negative count means the import was cancelled or has already shown its message; a
        // count of 0 is still reported.
        if (count >= 0)
            ShowInfoBoxFmtInt(UiText(kTextImported), count);
    });
    connect(AddrLstBx, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = AddrLstBx->selectedItems();
        // Only a single selected address can be shown or modified. With none or several selected,
        // the memo is emptied and Modify is disabled.
        const int row = selected.size() == 1 ? AddrLstBx->row(selected.front()) : -1;
        AddrMemo->setPlainText(
            row >= 0 && row < int(list_.size()) ? MemoOfAddress(list_[size_t(row)].Address) : QString());
        EditBtn->setEnabled(row >= 0);
    });
    resize(560, 320);
    DlgButtons().PlaceButtons();
    // Done after the selection signal is connected, so that selecting the first row also fills the
    // memo.
    Fill(0);
}

void TEditAddrBookForm::Fill(int select)
{
    // Rebuilds the rows from list_, which has to be up to date by now. An empty list gets a
    // disabled message row that stands for no address, which is why the other methods check their
    // row against list_.size().
    AddrLstBx->clear();
    for (const TEnvAddress& address : list_)
        AddrLstBx->addItem(Q(address.Title));
    const bool any = !list_.empty();
    if (!any)
        AddrLstBx->addItem(UiQ(kTextNoAddresses));
    AddrLstBx->setEnabled(any);
    DelBtn->setEnabled(any);
    EditBtn->setEnabled(any);
    // The wish is clamped to the list: row 5 with three addresses selects row 2. The check for an
    // empty list must come first, as the upper bound would be -1.
    if (any)
        AddrLstBx->setCurrentRow(std::clamp(select, 0, int(list_.size()) - 1));
}

void TEditAddrBookForm::NewAddress()
{
    std::u16string title, address;
    if (!EditAddress(title, address, this))
        return;
    list_.push_back({ title, address });
    NormalizeAddressList(list_);
    // After normalizing, the new entry is looked up instead of being assumed to be last. The
    // address must be equal, while the title may have become longer: for "Home" an entry "Home 2"
    // is accepted. The last match wins, and without one the first row is selected.
    int row = 0;
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].Address == address && (list_[i].Title == title || list_[i].Title.starts_with(title)))
            row = int(i);
    Fill(row);
}

void TEditAddrBookForm::ModifyAddress()
{
    // Stops for the message row of an empty list and for anything but a single selection; a double
    // click gets here without the Modify button's check.
    const int row = AddrLstBx->currentRow();
    if (row < 0 || row >= int(list_.size()) || AddrLstBx->selectedItems().size() != 1)
        return;
    // The dialog works on a copy, so cancelling leaves the list as it was.
    TEnvAddress address = list_[size_t(row)];
    if (!EditAddress(address.Title, address.Address, this))
        return;
    // The edited entry replaces the old one by being removed and appended; normalizing then runs
    // on the whole list, as it does for a new address.
    list_.erase(list_.begin() + row);
    list_.push_back(address);
    NormalizeAddressList(list_);
    Fill(row);
}

void TEditAddrBookForm::DeleteAddresses()
{
    // The row numbers are collected first, because the items are gone once Fill() rebuilds the
    // list.
    std::vector<int> rows;
    for (const QListWidgetItem* item : AddrLstBx->selectedItems())
        rows.push_back(AddrLstBx->row(item));
    if (rows.empty() || list_.empty())
        return;
    if (ShowOptionalMessageBox(UiText(kTextDeleteAddresses), TMessageKind::Confirm, kOptionalDeleteAddresses)
        != mrYes)
        return;
    // Deletes from the highest row down, so that the remaining numbers stay right: for rows 1 and
    // 3, erasing 1 first would move the old row 3 to row 2.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        if (row >= 0 && row < int(list_.size()))
            list_.erase(list_.begin() + row);
    // The last element is the lowest deleted row. After deleting rows 1 and 3 of five, row 1 is
    // selected and holds the former row 2; Fill() clamps it when the end was deleted.
    Fill(rows.back());
}

int TEditAddrBookForm::ImportCsv(const fs::path& file)
{
    // Adds the records of a CSV file to list_ and returns how many were read, or -1 if nothing was
    // imported. The book file itself changes only when the editor is closed with OK.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    // A UTF-8 byte order mark would otherwise become part of the first column's name, which would
    // then not match a remembered name.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // A file that couldn't be opened leaves the stream in a failed state, so it ends in the same
    // message as one that can't be parsed.
    const auto csv = in ? ParseCsv(Utf8ToUtf16(text)) : std::nullopt;
    if (!csv) {
        ShowInfoBox(FormatText(UiText(kTextNotCsv), Utf16ToUtf8(file.filename().u16string())));
        return -1;
    }
    TEnvelopeOptions& options = GetConfigMan().envelopes;
    // Starts from the columns and template of the last accepted import.
    TImportCSVForm form(*csv, ChooseCsvColumns(*csv, options.csvNames, options.csvTemplate), this);
    // When confirmCsv is set it decides in place of the modal dialog.
    if (!(confirmCsv ? confirmCsv(form) : form.exec() == 1))
        return -1;
    const TCsvChoice& choice = form.Choice();
    if (choice.Columns.empty())
        return -1;
    std::vector<TEnvAddress> imported = ImportCsvRecords(*csv, choice);
    // Remembered only now, so a cancelled import keeps the earlier choice.
    options.csvNames = form.ChosenNames();
    options.csvTemplate = choice.Template;
    // Counts the converted records, before the merged list is normalized.
    const int count = int(imported.size());
    for (TEnvAddress& address : imported)
        list_.push_back(std::move(address));
    NormalizeAddressList(list_);
    Fill(0);
    return count;
}

void TEditAddrBookForm::DlgButtonClick(QObject* sender)
{
    // The base class handles the button first and sets the modal result. Only a result of 1 saves;
    // the others close without writing.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    std::error_code error;
    if (!SaveAddressBook(book_, list_, error)) {
        // The old book stays as it was; the user learns why and keeps the editor open.
        ShowErrorBox(FormatText(UiText(kTextCannotCreateFile), Utf16ToUtf8(book_.u16string())) + "\r\r"
            + FileErrorReason(error));
        // Taking the result back to 0 keeps the dialog from closing, so the edits aren't lost with
        // it.
        SetModalResult(0);
    }
}

bool EditAddressBook(const fs::path& book, QWidget* parent)
{
    TEditAddrBookForm form(book, parent);
    // A failed save resets the result, so true means the book was saved.
    return form.exec() == 1;
}

// ---- the books

TManageAddrBookForm::TManageAddrBookForm(QWidget* parent)
    : TFormEx(parent)
{
    setWindowTitle(tr("Address Books"));
    auto* layout = new QGridLayout(this);
    FldrEdt = new QLineEdit(this);
    FldrEdt->setReadOnly(true);
    auto* view = new QPushButton(tr("&View..."), this);
    AvailLstBx = new QListWidget(this);
    AvailLstBx->setObjectName("AvailLstBx");
    NewBtn = new QPushButton(tr("&New..."), this);
    EditBtn = new QPushButton(tr("&Edit..."), this);
    DelBtn = new QPushButton(tr("&Delete"), this);
    auto* close = new QPushButton(tr("Close"), this);
    // Return closes the window; without a default of its own it fell to the first button, which
    // opens the folder in the file manager.
    close->setDefault(true);
    layout->addWidget(new QLabel(tr("Address Book &folder:"), this), 0, 0, 1, 2);
    layout->addWidget(FldrEdt, 1, 0);
    layout->addWidget(view, 1, 1);
    layout->addWidget(new QLabel(tr("Available Address &Books:"), this), 2, 0, 1, 2);
    layout->addWidget(AvailLstBx, 3, 0, 4, 1);
    layout->addWidget(NewBtn, 3, 1);
    layout->addWidget(EditBtn, 4, 1);
    layout->addWidget(DelBtn, 5, 1);
    layout->addWidget(close, 7, 1);
    connect(view, &QPushButton::clicked, this, [] {
        // There may be no launcher, in which case the button does nothing.
        if (DesktopLauncher())
            DesktopLauncher()->OpenPath(AddressBookFolder());
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBook(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBook(); });
    connect(AvailLstBx, &QListWidget::itemDoubleClicked, this, [this] { EditBook(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteBook(); });
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    resize(480, 280);
    Refresh();
    RefreshOnActivation(this, [this] { Refresh(); });
}

void TManageAddrBookForm::Refresh()
{
    // The selection is remembered by name, because rows shift when books are added or removed. The
    // text must be read before the list is cleared; if the name is gone, the first row is
    // selected.
    const QString selected = AvailLstBx->currentItem() ? AvailLstBx->currentItem()->text() : QString();
    FldrEdt->setText(QString::fromStdString(AddressBookFolder().string()));
    books_ = ListAddressBooks();
    AvailLstBx->clear();
    int row = 0;
    for (size_t i = 0; i < books_.size(); ++i) {
        const QString name = Q(books_[i].stem().u16string());
        AvailLstBx->addItem(name);
        if (name == selected)
            row = int(i);
    }
    const bool any = !books_.empty();
    if (!any)
        AvailLstBx->addItem(UiQ(kTextNoBooks));
    AvailLstBx->setEnabled(any);
    EditBtn->setEnabled(any);
    DelBtn->setEnabled(any);
    if (any)
        AvailLstBx->setCurrentRow(row);
}

void TManageAddrBookForm::NewBook()
{
    const fs::path folder = AddressBookFolder();
    fs::path proposed;
    // Counts up to the first name not in use: if the names for 1 and 2 exist, 3 is proposed.
    for (int n = 1;; ++n) {
        proposed = folder / FormatTextInt(UiText(kTextNewBookName), n);
        if (!fs::exists(proposed))
            break;
    }
    // Only a file outside the book folder leads to another round; cancelling, a failed save and
    // success all leave the loop.
    for (;;) {
        fs::path file = askNewFile
            ? askNewFile(proposed)
            : fs::path(QFileDialog::getSaveFileName(this, tr("Create New Address Book"),
                QString::fromStdString(proposed.string()), tr("Plain text (*.txt)"))
                           .toStdString());
        if (file.empty())
            return;
        // ListAddressBooks() asks for .txt files only, so a name such as "Work.csv" becomes
        // "Work.txt"; otherwise the new book wouldn't be listed.
        file.replace_extension(".txt");
        std::error_code ec;
        // Both paths are resolved before comparing, so a link or a ".." in the path doesn't make
        // the same folder look different. A subfolder is refused too.
        if (fs::weakly_canonical(file.parent_path(), ec) != fs::weakly_canonical(folder, ec)) {
            ShowInfoBox(FormatText(UiText(kTextAssignedFolder), folder.string()));
            continue;
        }
        // Saving an empty list is what creates the file, so it exists before Refresh() lists the
        // books.
        if (!SaveAddressBook(file, {}, ec)) {
            ShowErrorBox(
                FormatText(UiText(kTextCannotCreateFile), file.string()) + "\r\r" + FileErrorReason(ec));
            return;
        }
        Refresh();
        // Refresh() keeps the earlier selection, so the new book is looked up by its name and
        // selected here.
        const auto items = AvailLstBx->findItems(Q(file.stem().u16string()), Qt::MatchExactly);
        if (!items.empty())
            AvailLstBx->setCurrentItem(items.front());
        return;
    }
}

void TManageAddrBookForm::EditBook()
{
    const int row = AvailLstBx->currentRow();
    // The message row shown when there are no books has row 0 but no entry in books_.
    if (row < 0 || row >= int(books_.size()))
        return;
    EditAddressBook(books_[size_t(row)], this);
    Refresh();
}

void TManageAddrBookForm::DeleteBook()
{
    // The row is checked before the question is asked, so the user is never asked about a book
    // that isn't there.
    const int row = AvailLstBx->currentRow();
    if (row < 0 || row >= int(books_.size()) || !AskYesNo(UiText(kTextDeleteBook)))
        return;
    // To the trash, so a book deleted by mistake can be brought back.
    RecycleFile(books_[size_t(row)]);
    Refresh();
    // Selects the book that moved into the deleted row, or the last one: after deleting row 2 of
    // three, min(2, 1) selects row 1.
    if (!books_.empty())
        AvailLstBx->setCurrentRow(std::min(row, int(books_.size()) - 1));
}

// ---- choosing addresses

TChooseAddrForm::TChooseAddrForm(const fs::path& leaveOut, bool multiple, QWidget* parent)
    : TStdDlgForm(parent)
    , leaveOut_(leaveOut)
{
    setWindowTitle(UiQ(multiple ? kTextChooseAddresses : kTextChooseAddress));
    auto* layout = new QGridLayout(this);
    auto* bookLbl = new QLabel(tr("Address &Book:"), this);
    BookCmbBx = new QComboBox(this);
    BookCmbBx->setObjectName("BookCmbBx");
    bookLbl->setBuddy(BookCmbBx);
    auto* listLbl = new QLabel(tr("&Addresses:"), this);
    AddrLstBx = new QListWidget(this);
    AddrLstBx->setObjectName("AddrLstBx");
    AddrLstBx->setSelectionMode(
        multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    listLbl->setBuddy(AddrLstBx);
    AddrMemo = new QPlainTextEdit(this);
    AddrMemo->setReadOnly(true);
    auto* manage = new QPushButton(tr("&Manage Address Books..."), this);
    layout->addWidget(bookLbl, 0, 0);
    layout->addWidget(BookCmbBx, 0, 1);
    layout->addWidget(listLbl, 1, 0);
    layout->addWidget(new QLabel(tr("&Selected Address:"), this), 1, 1);
    layout->addWidget(AddrLstBx, 2, 0);
    layout->addWidget(AddrMemo, 2, 1);
    if (multiple)
        layout->addWidget(
            new QLabel(tr("Hold Ctrl then click addresses to make multiple selections. Press Ctrl+A to "
                          "select all addresses."),
                this),
            3, 0, 1, 2);
    layout->addWidget(manage, 4, 0);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    connect(BookCmbBx, &QComboBox::currentIndexChanged, this, [this] { LoadBook(); });
    connect(AddrLstBx, &QListWidget::itemSelectionChanged, this, [this] { ShowSelected(); });
    // Goes through the OK button, so a double click acts just like OK and does nothing while the
    // button is disabled.
    connect(AddrLstBx, &QListWidget::itemDoubleClicked, this, [this] {
        if (!AddrLstBx->selectedItems().empty())
            DlgButtons().Button(dbkOK)->click();
    });
    connect(manage, &QPushButton::clicked, this, [this] {
        TManageAddrBookForm books(this);
        books.exec();
        // The books may have changed in the manager, so they are read again; without an argument
        // the shown book stays chosen if it still exists.
        FillBooks();
    });
    resize(560, 320);
    DlgButtons().PlaceButtons();
    // Opens on the book used last, or on the first one if that is gone or left out.
    FillBooks(GetConfigMan().envelopes.lastAddrBook);
    const std::u16string& last = GetConfigMan().envelopes.lastAddr;
    // Selects the address chosen last by its title, within the shown book only. If it isn't found,
    // the first row that LoadBook() selected stays.
    for (size_t i = 0; i < list_.size(); ++i)
        if (!last.empty() && list_[i].Title == last) {
            AddrLstBx->clearSelection();
            AddrLstBx->setCurrentRow(int(i));
        }
    RefreshOnActivation(this, [this] { Refresh(); });
}

void TChooseAddrForm::Refresh()
{
    // The selection stays while the shown book holds as many addresses as before.
    std::vector<int> selected;
    // Remembered as row numbers and read before FillBooks(), which rebuilds the list.
    for (int row = 0; row < AddrLstBx->count(); ++row)
        if (AddrLstBx->item(row)->isSelected())
            selected.push_back(row);
    const size_t before = list_.size();
    FillBooks();
    // A different count means the old row numbers may stand for other addresses, so the first row
    // selected by LoadBook() is kept instead.
    if (list_.size() != before || list_.empty() || selected.empty())
        return;
    AddrLstBx->clearSelection();
    for (int row : selected)
        if (row < AddrLstBx->count())
            AddrLstBx->item(row)->setSelected(true);
    // NoUpdate moves the current row without touching the selection; a plain setCurrentRow could
    // reduce several selected rows to this one.
    AddrLstBx->setCurrentRow(selected.front(), QItemSelectionModel::NoUpdate);
    ShowSelected();
}

void TChooseAddrForm::FillBooks(const fs::path& preferred)
{
    // Book() depends on books_ and the combo box, so it is asked before both are cleared.
    const fs::path shown = preferred.empty() ? Book() : preferred;
    // Clearing and filling the box changes its index, and each change would call LoadBook() while
    // books_ and the box don't match. With the signals blocked, the book is loaded once, at the
    // end.
    QSignalBlocker block(BookCmbBx);
    BookCmbBx->clear();
    books_.clear();
    for (const fs::path& book : ListAddressBooks())
        if (leaveOut_.empty() || book != leaveOut_)
            books_.push_back(book);
    // Falls back to the first entry when the wanted book isn't listed.
    int current = 0;
    for (size_t i = 0; i < books_.size(); ++i) {
        BookCmbBx->addItem(Q(books_[i].stem().u16string()));
        if (books_[i] == shown)
            current = int(i);
    }
    if (books_.empty())
        BookCmbBx->addItem(UiQ(kTextNoBooks));
    BookCmbBx->setEnabled(!books_.empty());
    BookCmbBx->setCurrentIndex(current);
    LoadBook();
}

fs::path TChooseAddrForm::Book() const
{
    // Returns an empty path when no real book is chosen, which includes the message entry shown
    // when there are no books.
    const int index = BookCmbBx ? BookCmbBx->currentIndex() : -1;
    return index >= 0 && index < int(books_.size()) ? books_[size_t(index)] : fs::path();
}

void TChooseAddrForm::LoadBook()
{
    list_.clear();
    // Without a book the list just stays empty.
    if (const fs::path book = Book(); !book.empty())
        LoadAddressBook(book, list_);
    AddrLstBx->clear();
    for (const TEnvAddress& address : list_)
        AddrLstBx->addItem(Q(address.Title));
    const bool any = !list_.empty();
    // The message tells a missing book from a book without addresses.
    if (!any)
        AddrLstBx->addItem(UiQ(books_.empty() ? kTextNoBooks : kTextNoAddresses));
    AddrLstBx->setEnabled(any);
    AddrMemo->setEnabled(any);
    if (any)
        AddrLstBx->setCurrentRow(0);
    // Called in any case, because with an empty list no row gets selected, and the memo and the OK
    // button still have to be updated.
    ShowSelected();
}

void TChooseAddrForm::ShowSelected()
{
    const auto selected = AddrLstBx->selectedItems();
    // The memo shows an address only for a single selection, while OK accepts one or more.
    const int row = selected.size() == 1 ? AddrLstBx->row(selected.front()) : -1;
    AddrMemo->setPlainText(
        row >= 0 && row < int(list_.size()) ? MemoOfAddress(list_[size_t(row)].Address) : QString());
    if (QPushButton* ok = DlgButtons().Button(dbkOK))
        ok->setEnabled(!list_.empty() && !selected.empty());
}

std::vector<TEnvAddress> TChooseAddrForm::Chosen() const
{
    std::vector<TEnvAddress> out;
    // Bounded by list_ as well, so the message row of an empty book is never returned. The
    // addresses come in list order, whatever order they were clicked in.
    for (int row = 0; row < AddrLstBx->count() && row < int(list_.size()); ++row)
        if (AddrLstBx->item(row)->isSelected())
            out.push_back(list_[size_t(row)]);
    return out;
}

bool ChooseAddresses(
    const fs::path& leaveOut, std::vector<TEnvAddress>& result, bool multiple, QWidget* parent)
{
    TChooseAddrForm form(leaveOut, multiple, parent);
    if (form.exec() != 1)
        return false;
    // The caller's vector is replaced only after OK; cancelling leaves it and the remembered
    // choice alone.
    result = form.Chosen();
    TEnvelopeOptions& options = GetConfigMan().envelopes;
    options.lastAddrBook = form.Book();
    // Several addresses have no single title to remember, so the earlier one is kept then.
    if (result.size() == 1)
        options.lastAddr = result.front().Title;
    return true;
}

bool AddressBooksAvailable(QWidget* parent)
{
    if (!ListAddressBooks().empty())
        return true;
    if (AskYesNo(UiText(kTextNoBooksYet))) {
        TManageAddrBookForm form(parent);
        form.exec();
    }
    // Also returned after the manager was shown, even if the user has just made a book there, so
    // the calling command doesn't go on this time.
    return false;
}

bool AddressInAnyBook(std::u16string_view address)
{
    // Reads the books from disk at each call and stops at the first match. The comparison is
    // exact, line ends included, so the address must be in the stored CR LF form.
    for (const fs::path& book : ListAddressBooks()) {
        std::vector<TEnvAddress> list;
        LoadAddressBook(book, list);
        for (const TEnvAddress& a : list)
            if (a.Address == address)
                return true;
    }
    return false;
}

void OfferToAddAddress(const std::u16string& address, QWidget* parent)
{
    // Nothing is asked for an address of only spaces and line breaks, or for one that some book
    // already holds.
    if (address.find_first_not_of(u"\r\n ") == std::u16string::npos || AddressInAnyBook(address))
        return;
    const int answer = ShowOptionalMessageBox(FormatText(UiText(kTextAddAddress), Utf16ToUtf8(address)),
        TMessageKind::Confirm, kOptionalAddAddress);
    // The check for books comes second, so its own question appears only after a yes.
    if (answer != mrYes || !AddressBooksAvailable(parent))
        return;
    // Proposes the first line as the title: "Milky Way Co.\r\nMain Road" gives "Milky Way Co.".
    // Without a line break find_first_of returns npos, and the whole text is taken.
    std::u16string title = address.substr(0, address.find_first_of(u"\r\n"));
    std::u16string text = address;
    // A copy, passed in as the preselected book and holding the user's pick afterwards; the
    // remembered book isn't changed.
    fs::path book = GetConfigMan().envelopes.lastAddrBook;
    if (!EditAddress(title, text, parent, &book))
        return;
    // Saving writes the whole list, so the book's present addresses are loaded first. Loading
    // after the dialog closes picks up changes made to the file while it was open.
    std::vector<TEnvAddress> list;
    LoadAddressBook(book, list);
    list.push_back({ title, text });
    NormalizeAddressList(list);
    std::error_code error;
    if (!SaveAddressBook(book, list, error))
        ShowErrorBox(FormatText(UiText(kTextCannotCreateFile), Utf16ToUtf8(book.u16string())) + "\r\r"
            + FileErrorReason(error));
}

} // namespace vel
