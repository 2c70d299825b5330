// The Address Books dialog (the books of the "Address Books" folder: new, edit, delete to the
// trash, view the folder), the editor of one book's addresses with the import of addresses from a
// CSV file, and the editor of one address.
#pragma once

#include "formats/addressbook/AddressBook.h"
#include "ui/widgets/StdDlgForm.h"

#include <QString>
#include <string>
#include <string_view>

class QComboBox;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace vel {

class TCommandManager;

// The folder of the address books (created when missing).
std::filesystem::path AddressBookFolder();
// The books of the folder tree, by file name.
std::vector<std::filesystem::path> ListAddressBooks();
// An address as a multi-line edit shows it (line feeds) and as books keep it (CR LF).
std::u16string AddressOfMemo(const QString& text);
QString MemoOfAddress(std::u16string_view address);

class TManageAddrBookForm : public TFormEx {
public:
    explicit TManageAddrBookForm(QWidget* parent = nullptr);
    QLineEdit* FldrEdt = nullptr;
    QListWidget* AvailLstBx = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    void Refresh();
    // Asks for the new book's file; tests put their own in place.
    std::function<std::filesystem::path(const std::filesystem::path& proposed)> askNewFile;

private:
    void NewBook();
    void EditBook();
    void DeleteBook();
    std::vector<std::filesystem::path> books_;
};

class TCsvTemplateBox;

// Import Addresses from CSV File: the file's columns to check, the template editor (each checked
// column a box on the address line it fills, moved by dragging) and a sample address.
class TImportCSVForm : public TStdDlgForm {
public:
    TImportCSVForm(const TCsvFile& file, const TCsvChoice& choice, QWidget* parent = nullptr);
    QListWidget* ValNameLstBx = nullptr;
    TCsvTemplateBox* PaintBx = nullptr;
    QScrollBar* ScrollBar = nullptr;
    QPlainTextEdit* SampleMemo = nullptr;
    const TCsvChoice& Choice() const { return choice_; }
    // Drops chosen column `from` on address line `row` at `position` (what a drag does).
    void MoveColumn(int32_t from, int32_t row, int32_t position);
    // The names of the chosen columns, in template order.
    std::vector<std::u16string> ChosenNames() const;
    void UpdateLayout();

private:
    void ChecksChanged();
    const TCsvFile& file_;
    TCsvChoice choice_;
};

class TEditAddrBookForm : public TStdDlgForm {
public:
    TEditAddrBookForm(const std::filesystem::path& book, QWidget* parent = nullptr);
    QListWidget* AddrLstBx = nullptr;
    QPlainTextEdit* AddrMemo = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* ImportCsvBtn = nullptr;
    QPushButton* ImportBookBtn = nullptr;
    std::vector<TEnvAddress>& Addresses() { return list_; }
    // Asks for the CSV file; tests put their own in place.
    std::function<std::filesystem::path()> askCsvFile;
    // Shows the import dialog (true on OK); tests put their own in place.
    std::function<bool(TImportCSVForm& form)> confirmCsv;
    // Imports the CSV file's addresses into the list (the columns chosen as stored or as the usual
    // exports name them); the number imported, or -1 when the file is refused.
    int ImportCsv(const std::filesystem::path& file);
    void DlgButtonClick(QObject* sender) override;

private:
    void Fill(int select = -1);
    void NewAddress();
    void ModifyAddress();
    void DeleteAddresses();
    std::filesystem::path book_;
    std::vector<TEnvAddress> list_;
};

// The editor of one address; true on OK with the title and address changed. With `book` the user
// also picks the book the address goes into (it starts on the given one).
bool EditAddress(
    std::u16string& title, std::u16string& address, QWidget* parent, std::filesystem::path* book = nullptr);

// The editor in its choosing mode: the books (but the one left out), the addresses of the shown one;
// OK takes the selected ones.
class TChooseAddrForm : public TStdDlgForm {
public:
    TChooseAddrForm(const std::filesystem::path& leaveOut, bool multiple, QWidget* parent = nullptr);
    QComboBox* BookCmbBx = nullptr;
    QListWidget* AddrLstBx = nullptr;
    QPlainTextEdit* AddrMemo = nullptr;
    std::filesystem::path Book() const;
    std::vector<TEnvAddress> Chosen() const;
    // Reads the books and the shown book's addresses again.
    void Refresh();

private:
    void FillBooks(const std::filesystem::path& preferred = {});
    void LoadBook();
    void ShowSelected();
    std::filesystem::path leaveOut_;
    std::vector<std::filesystem::path> books_;
    std::vector<TEnvAddress> list_;
};

// ChooseAddresses: true on OK with `result` the chosen addresses in list order; the shown book and
// (for one address) its title are remembered for the next time.
bool ChooseAddresses(
    const std::filesystem::path& leaveOut, std::vector<TEnvAddress>& result, bool multiple, QWidget* parent);
// Whether an address book exists; when none does, offers to open the Address Books dialog.
bool AddressBooksAvailable(QWidget* parent);
// After an envelope for one addressee: offers to add an address no book holds to a book.
void OfferToAddAddress(const std::u16string& address, QWidget* parent);

// EditAddressBook: the editor for one book; on OK the book is saved (a failure is reported).
bool EditAddressBook(const std::filesystem::path& book, QWidget* parent);

} // namespace vel
