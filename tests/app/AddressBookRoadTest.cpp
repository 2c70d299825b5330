// The Address Books dialog of the running program's command: a new book in the assigned folder
// (a file chosen elsewhere is refused), addresses imported from a CSV file exported by an address
// program, saved on OK and read back from the file.
#include "app/DocWindowFixture.h"
#include "dialogs/addressbook/AddressBookForms.h"
#include "services/CommandIds.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vel {
namespace {

class AddressBookRoadTest : public test::DocWindowTest { };

TEST_F(AddressBookRoadTest, NewBookImportedFromCsvIsSavedOnOk)
{
    ASSERT_TRUE(GetCommandManager()->HasHandler(cmAddressBooks));
    ASSERT_TRUE(GetCommandManager()->IsCommandEnabled(cmAddressBooks));

    TManageAddrBookForm books;
    std::vector<std::filesystem::path> asked;
    books.askNewFile = [&](const std::filesystem::path& proposed) -> std::filesystem::path {
        asked.push_back(proposed);
        // First somewhere else (refused with a word), then in the assigned folder.
        return asked.size() == 1 ? temp / "Elsewhere.txt" : proposed.parent_path() / "Friends";
    };
    messages.defaultAnswer = { mrOk, false };
    books.NewBtn->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].filename(), "My Address Book 1.txt");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("assigned folder"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp / "Elsewhere.txt"));
    const auto book = AddressBookFolder() / "Friends.txt";
    ASSERT_TRUE(std::filesystem::exists(book));
    ASSERT_EQ(books.AvailLstBx->count(), 1);
    EXPECT_EQ(books.AvailLstBx->currentItem()->text(), "Friends");

    const auto csv = temp / "contacts.csv";
    std::ofstream(csv, std::ios::binary)
        << "Name,Home Street,Home City,Home Postal Code,Home State,Home Country/Region\r\n"
           "\"Lee, Ann\",1 Main St,Springfield,12345,IL,USA\r\n"
           "Bob Stone,2 Side St,Shelbyville,,,\r\n";
    TEditAddrBookForm editor(book);
    int shown = 0;
    editor.confirmCsv = [&](TImportCSVForm& form) {
        ++shown;
        // The usual export's columns are checked and laid out on their lines.
        EXPECT_EQ(form.Choice().Template, "011223");
        EXPECT_EQ(form.ValNameLstBx->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(
            form.SampleMemo->toPlainText(), QStringLiteral("Lee, Ann\n1 Main St Springfield\n12345 IL\nUSA"));
        // Street and city dragged onto the name's line, then back.
        form.MoveColumn(1, 0, 1);
        EXPECT_EQ(form.Choice().Template, "001223");
        EXPECT_EQ(
            form.SampleMemo->toPlainText(), QStringLiteral("Lee, Ann 1 Main St\nSpringfield\n12345 IL\nUSA"));
        form.MoveColumn(1, 1, 0);
        return true;
    };
    EXPECT_EQ(editor.ImportCsv(csv), 2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(editor.AddrLstBx->count(), 2);
    editor.DlgButtons().Button(dbkOK)->click();
    std::vector<TEnvAddress> saved;
    ASSERT_TRUE(LoadAddressBook(book, saved));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].Title, u"Bob Stone");
    // The quoted name keeps its comma.
    EXPECT_EQ(saved[1].Address, u"Lee, Ann\r\n1 Main St Springfield\r\n12345 IL\r\nUSA");

    // A file that is not CSV is refused with its name.
    const auto notCsv = temp / "notes.csv";
    std::ofstream(notCsv, std::ios::binary) << "just one line\n";
    messages.shown.clear();
    EXPECT_EQ(editor.ImportCsv(notCsv), -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("notes.csv"), std::string::npos);
}

} // namespace
} // namespace vel
