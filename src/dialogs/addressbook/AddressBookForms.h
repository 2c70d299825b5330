// The Address Books dialog (the books of the "Address Books" folder: new, edit, delete to the
// trash, view the folder), the editor of one book's addresses with the import of addresses from a
// CSV file, and the editor of one address.
#pragma once

#include "commands/ui/StdDlgForm.h"
#include "formats/addressbook/AddressBook.h"

class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vel {

class TCommandManager;

// The folder of the address books (created when missing).
std::filesystem::path AddressBookFolder();
// The books of the folder tree, by file name.
std::vector<std::filesystem::path> ListAddressBooks();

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

class TEditAddrBookForm : public TStdDlgForm {
public:
    TEditAddrBookForm(const std::filesystem::path& book, QWidget* parent = nullptr);
    QListWidget* AddrLstBx = nullptr;
    QPlainTextEdit* AddrMemo = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* ImportCsvBtn = nullptr;
    std::vector<TEnvAddress>& Addresses() { return list_; }
    // Asks for the CSV file; tests put their own in place.
    std::function<std::filesystem::path()> askCsvFile;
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

// The editor of one address; true on OK with the title and address changed.
bool EditAddress(std::u16string& title, std::u16string& address, QWidget* parent);

// EditAddressBook: the editor for one book; on OK the book is saved (a failure is reported).
bool EditAddressBook(const std::filesystem::path& book, QWidget* parent);

// The Address Books command (5105).
void RegisterAddressBookCommands(TCommandManager& manager, QWidget* parent);

} // namespace vel
