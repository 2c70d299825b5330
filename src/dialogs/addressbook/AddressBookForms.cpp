/*
 * Dialogs that list the address books, edit one book's addresses and edit a single address. The
 * list dialog reads the folder again in each Refresh and opens TEditAddrBookForm for the selected
 * book. That editor loads the book into list_; adding, changing, deleting and CSV import alter
 * list_ alone, and DlgButtonClick writes the file when the dialog ends with OK. In both list
 * dialogs a row number doubles as the index into the vector behind it, so the widget and the
 * vector have to be refilled together.
 */
#include "dialogs/addressbook/AddressBookForms.h"

#include "commands/manager/CommandManager.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/FileRoutines.h"
#include "services/folders/AppFolders.h"
#include "services/folders/FolderTree.h"
#include "services/settings/ConfigMan.h"
#include "services/shell/Links.h"
#include "services/texts/UiTexts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Ids for UiText and UiQ. Several of these texts are formats: 985 takes the folder, 986 and 1001 a
// number, 990 the book's name and 999 the file's name.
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
// Not a text id: it is handed to ShowOptionalMessageBox together with text 997.
constexpr int kOptionalDeleteAddresses = 16;
constexpr const char* kFolderName = "Address Books";

QString Q(std::u16string_view text)
{
    // The length is passed along because a string view need not end in a null character.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Memo text (line feeds) to an address (CR LF) and back.
std::u16string AddressOfMemo(const QString& text)
{
    std::u16string out;
    for (char16_t c : U(text)) {
        // Carriage returns are dropped first and each line feed then brings its own, so "a\nb" and
        // "a\r\nb" both become "a\r\nb" and no carriage return is doubled.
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
    // Removing the carriage returns is enough, since the line feed of each CR LF pair stays as the
    // memo's line break.
    return Q(address).remove(QChar('\r'));
}

QString UiQ(int id)
{
    // The texts mark a line break with the two characters backslash and r, which Qt would show
    // literally.
    return QString::fromUtf8(UiText(id)).replace(QStringLiteral("\\r"), QStringLiteral("\n"));
}

} // namespace

fs::path AddressBookFolder()
{
    // The folder is created on each call, so one removed while a dialog is open comes back at the
    // next refresh. The error code overload does not throw for a file system error, and the path
    // is returned even if the folder could not be made.
    const fs::path folder = GetDataFilePath(kFolderName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

std::vector<fs::path> ListAddressBooks()
{
    std::vector<fs::path> books;
    ListFilesRecursive(AddressBookFolder(), ".txt", books);
    // Books from subfolders are mixed in by file name, not grouped by path. The comparison is by
    // character code, so "Zoo.txt" comes before "alpha.txt".
    std::sort(books.begin(), books.end(),
        [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return books;
}

// ---- one address

bool EditAddress(std::u16string& title, std::u16string& address, QWidget* parent)
{
    TStdDlgForm form(parent);
    // An empty incoming title is what marks the address as new; it affects the caption only.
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
    layout->addWidget(titleLbl);
    layout->addWidget(titleEdt);
    layout->addWidget(new QLabel(QObject::tr("(e.g., \"Milky Way Co.\" or \"My Home Address\"):"), &form));
    layout->addWidget(memoLbl);
    layout->addWidget(memo);
    layout->setContentsMargins(11, 11, 11, form.DlgButtons().ReservedHeight() + 11);
    form.resize(420, 300);
    form.DlgButtons().PlaceButtons();
    // The same form is run again after a refused value, so what the user typed is still there. The
    // caller's strings are written only after both checks pass, which leaves them untouched on
    // Cancel.
    for (;;) {
        if (form.exec() != 1)
            return false;
        const std::u16string newTitle = U(titleEdt->text());
        // The text is cut to the limit while a line break still counts as one character;
        // AddressOfMemo makes it two afterwards.
        std::u16string newAddress = AddressOfMemo(memo->toPlainText().left(int(kMaxAddressText)));
        // A title of nothing but spaces counts as blank, as does an empty one.
        if (newTitle.find_first_not_of(u' ') == std::u16string::npos) {
            ReportBlankValue([titleEdt] { titleEdt->setFocus(); });
            continue;
        }
        // The address is blank when it holds line breaks only, for example after pressing Enter
        // twice in an empty memo.
        if (newAddress.find_first_not_of(u"\r\n") == std::u16string::npos) {
            ReportBlankValue([memo] { memo->setFocus(); });
            continue;
        }
        title = newTitle;
        address = KeepEmptyAddressLines(newAddress);
        return true;
    }
}

// ---- one book

TEditAddrBookForm::TEditAddrBookForm(const fs::path& book, QWidget* parent)
    : TStdDlgForm(parent)
    , book_(book)
{
    setWindowTitle(
        QString::fromStdString(FormatText(UiText(kTextEditBook), Utf16ToUtf8(book.stem().u16string()))));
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
    auto* buttons = new QVBoxLayout();
    for (QPushButton* b : { NewBtn, EditBtn, DelBtn, ImportCsvBtn })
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
    // The wider bottom margin keeps the grid clear of the standard buttons, which are not part of
    // this layout and are put in place by PlaceButtons after the resize.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewAddress(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { ModifyAddress(); });
    connect(AddrLstBx, &QListWidget::itemDoubleClicked, this, [this] { ModifyAddress(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteAddresses(); });
    connect(ImportCsvBtn, &QPushButton::clicked, this, [this] {
        // The hook is looked at when the button is clicked, so it can be set after the form is
        // constructed. An empty path means the user cancelled.
        const fs::path file = askCsvFile ? askCsvFile()
                                         : fs::path(QFileDialog::getOpenFileName(this, tr("Open CSV File"),
                                             QString(), tr("Comma Separated Values Files (*.csv)"))
                                                        .toStdString());
        if (file.empty())
            return;
        // A negative count has already been reported by ImportCsv; zero is a valid result and is
        // shown.
        const int count = ImportCsv(file);
        if (count >= 0)
            ShowInfoBoxFmtInt(UiText(kTextImported), count);
    });
    // Connected before the Fill at the end of the constructor, so that selecting the first row
    // there also fills the memo.
    connect(AddrLstBx, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = AddrLstBx->selectedItems();
        // Only a single selected row has an address to show. With none or several selected the row
        // is -1, which clears the memo and turns Modify off. The check against list_ also covers
        // the "no addresses" row, which has no entry behind it.
        const int row = selected.size() == 1 ? AddrLstBx->row(selected.front()) : -1;
        AddrMemo->setPlainText(
            row >= 0 && row < int(list_.size()) ? MemoOfAddress(list_[size_t(row)].Address) : QString());
        EditBtn->setEnabled(row >= 0);
    });
    resize(560, 320);
    DlgButtons().PlaceButtons();
    Fill(0);
}

// Rebuilds the widget from list_ and has to run after each change to it, because the handlers use
// row numbers as indexes into list_.
void TEditAddrBookForm::Fill(int select)
{
    AddrLstBx->clear();
    for (const TEnvAddress& address : list_)
        AddrLstBx->addItem(Q(address.Title));
    // An empty book shows one explanatory row in a disabled list. New and Import stay enabled, as
    // they are the ways to fill the book.
    const bool any = !list_.empty();
    if (!any)
        AddrLstBx->addItem(UiQ(kTextNoAddresses));
    AddrLstBx->setEnabled(any);
    DelBtn->setEnabled(any);
    EditBtn->setEnabled(any);
    // The wanted row is forced into range: 5 in a list of three selects row 2, and the default -1
    // selects row 0. The clamp needs a list that is not empty, or its upper bound would be -1,
    // below the lower one.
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
    // NormalizeAddressList works on the whole list, so the new entry is searched for instead of
    // assumed to be last. The address must be equal, while the title may merely begin with the one
    // entered; the last match wins, and without a match row 0 is selected.
    int row = 0;
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].Address == address && (list_[i].Title == title || list_[i].Title.starts_with(title)))
            row = int(i);
    Fill(row);
}

void TEditAddrBookForm::ModifyAddress()
{
    const int row = AddrLstBx->currentRow();
    // Double-clicking arrives here too, without passing the button's enabled state, so the
    // selection is checked again.
    if (row < 0 || row >= int(list_.size()) || AddrLstBx->selectedItems().size() != 1)
        return;
    // The editor works on a copy, so Cancel leaves the list as it was. The changed entry then
    // replaces the old one and goes through the same normalizing as a new one.
    TEnvAddress address = list_[size_t(row)];
    if (!EditAddress(address.Title, address.Address, this))
        return;
    list_.erase(list_.begin() + row);
    list_.push_back(address);
    NormalizeAddressList(list_);
    Fill(row);
}

void TEditAddrBookForm::DeleteAddresses()
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : AddrLstBx->selectedItems())
        rows.push_back(AddrLstBx->row(item));
    // The second test matters for an empty book, whose explanatory row is not an address.
    if (rows.empty() || list_.empty())
        return;
    if (ShowOptionalMessageBox(UiText(kTextDeleteAddresses), TMessageKind::Confirm, kOptionalDeleteAddresses)
        != mrYes)
        return;
    // Sorted from highest to lowest, because erasing an entry shifts those after it. With rows 1
    // and 3 chosen, 3 goes first and 1 is still the right index afterwards.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        if (row >= 0 && row < int(list_.size()))
            list_.erase(list_.begin() + row);
    // The last element is the lowest deleted row, so the selection lands on the address that moved
    // up into it, or on the last one left.
    Fill(rows.back());
}

int TEditAddrBookForm::ImportCsv(const fs::path& file)
{
    // Read in binary so that the bytes reach the parser unchanged, line ends included.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    // A UTF-8 byte order mark would otherwise become part of the first column's name and spoil its
    // comparison with known names.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // A file that could not be opened takes the same path as one that ParseCsv refuses: a message
    // and -1, with the list and the settings unchanged.
    const auto csv = in ? ParseCsv(Utf8ToUtf16(text)) : std::nullopt;
    if (!csv) {
        ShowInfoBox(FormatText(UiText(kTextNotCsv), Utf16ToUtf8(file.filename().u16string())));
        return -1;
    }
    TEnvelopeOptions& options = GetConfigMan().envelopes;
    TCsvChoice choice = ChooseCsvColumns(*csv, options.csvNames, options.csvTemplate);
    // No column was recognised, so up to six are taken from the left: a file with eight columns
    // uses 0 to 5, one with three uses 0 to 2.
    if (choice.Columns.empty()) {
        // Nothing known: the first columns, one line each after the name.
        for (int32_t i = 0; i < int32_t(std::min<size_t>(csv->Columns.size(), 6)); ++i)
            choice.Columns.push_back(i);
        choice.Template = DefaultCsvTemplate(choice.Columns.size());
    }
    std::vector<TEnvAddress> imported = ImportCsvRecords(*csv, choice);
    // The columns used are remembered by name, not by position, for the next import. This must
    // come after ChooseCsvColumns, which reads the names stored earlier.
    options.csvNames.clear();
    for (int32_t column : choice.Columns)
        options.csvNames.push_back(csv->Columns[size_t(column)]);
    options.csvTemplate = choice.Template;
    // The number of records imported, taken before normalizing, so it need not equal the growth of
    // the list.
    const int count = int(imported.size());
    for (TEnvAddress& address : imported)
        list_.push_back(std::move(address));
    NormalizeAddressList(list_);
    Fill(0);
    return count;
}

void TEditAddrBookForm::DlgButtonClick(QObject* sender)
{
    // The base class goes first because it sets the modal result examined next; any result but 1
    // leaves the file alone.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    std::error_code error;
    if (!SaveAddressBook(book_, list_, error)) {
        // The old book stays as it was; the user learns why and keeps the editor open.
        ShowErrorBox(FormatText(UiText(kTextCannotCreateFile), Utf16ToUtf8(book_.u16string())) + "\r\r"
            + FileErrorReason(error));
        // Clearing the result takes back the OK that the base class had set.
        SetModalResult(0);
    }
}

bool EditAddressBook(const fs::path& book, QWidget* parent)
{
    TEditAddrBookForm form(book, parent);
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
    layout->addWidget(new QLabel(tr("Address Book &folder:"), this), 0, 0, 1, 2);
    layout->addWidget(FldrEdt, 1, 0);
    layout->addWidget(view, 1, 1);
    layout->addWidget(new QLabel(tr("Available Address &Books:"), this), 2, 0, 1, 2);
    layout->addWidget(AvailLstBx, 3, 0, 4, 1);
    layout->addWidget(NewBtn, 3, 1);
    layout->addWidget(EditBtn, 4, 1);
    layout->addWidget(DelBtn, 5, 1);
    layout->addWidget(close, 7, 1);
    // The launcher may be absent, in which case the button does nothing. Asking for the folder
    // here also creates it if it has gone.
    connect(view, &QPushButton::clicked, this, [] {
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
}

// Reads the folder again and rebuilds books_ and the widget in the same order, so that a row is an
// index into books_.
void TManageAddrBookForm::Refresh()
{
    // The selection is kept by name, since rows shift when books come or go. It is read before the
    // list is cleared; if the name has vanished, the first book is selected.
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
    // Takes the lowest number whose path does not exist yet: with 1 and 2 in use, 3 is proposed.
    for (int n = 1;; ++n) {
        proposed = folder / FormatTextInt(UiText(kTextNewBookName), n);
        if (!fs::exists(proposed))
            break;
    }
    for (;;) {
        fs::path file = askNewFile
            ? askNewFile(proposed)
            : fs::path(QFileDialog::getSaveFileName(this, tr("Create New Address Book"),
                QString::fromStdString(proposed.string()), tr("Plain text (*.txt)"))
                           .toStdString());
        if (file.empty())
            return;
        // ListAddressBooks finds .txt files only, so any other extension is replaced:
        // "Clients.csv" becomes "Clients.txt".
        file.replace_extension(".txt");
        std::error_code ec;
        // The folders are compared in canonical form, so a different spelling of the same folder,
        // such as one with "..", is accepted. Another folder, even a subfolder, brings the
        // question back.
        if (fs::weakly_canonical(file.parent_path(), ec) != fs::weakly_canonical(folder, ec)) {
            ShowInfoBox(FormatText(UiText(kTextAssignedFolder), folder.string()));
            continue;
        }
        if (!SaveAddressBook(file, {}, ec)) {
            ShowErrorBox(
                FormatText(UiText(kTextCannotCreateFile), file.string()) + "\r\r" + FileErrorReason(ec));
            return;
        }
        // The refresh has to come first, as the new book is not in the widget before it.
        Refresh();
        const auto items = AvailLstBx->findItems(Q(file.stem().u16string()), Qt::MatchExactly);
        if (!items.empty())
            AvailLstBx->setCurrentItem(items.front());
        return;
    }
}

void TManageAddrBookForm::EditBook()
{
    const int row = AvailLstBx->currentRow();
    if (row < 0 || row >= int(books_.size()))
        return;
    EditAddressBook(books_[size_t(row)], this);
    Refresh();
}

void TManageAddrBookForm::DeleteBook()
{
    const int row = AvailLstBx->currentRow();
    // The question is asked only when the row stands for a real book.
    if (row < 0 || row >= int(books_.size()) || !AskYesNo(UiText(kTextDeleteBook)))
        return;
    // To the trash, so a book deleted by mistake can be brought back.
    RecycleFile(books_[size_t(row)]);
    // Refresh falls back to the first row once the deleted name is gone, so the position is
    // restored here: after deleting the last of three books, the second is selected.
    Refresh();
    if (!books_.empty())
        AvailLstBx->setCurrentRow(std::min(row, int(books_.size()) - 1));
}

void RegisterAddressBookCommands(TCommandManager& manager, QWidget* parent)
{
    // The handler keeps the bare parent pointer, so the parent has to live as long as the handler
    // can be called.
    manager.RegisterHandler(cmAddressBooks, [parent](int) {
        TManageAddrBookForm form(parent);
        form.exec();
    });
}

} // namespace vel
