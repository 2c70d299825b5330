// The Address Books dialog of the running program's command: a new book in the assigned folder
// (a file chosen elsewhere is refused), addresses imported from a CSV file exported by an address
// program, saved on OK and read back from the file.
#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/formats/addressbook/AddressBookForms.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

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

// A column order set by dragging the template's boxes with the mouse is the one the next import
// starts with: the chosen columns in their dragged order and their address lines.
TEST_F(AddressBookRoadTest, ADraggedColumnOrderComesBackAtTheNextImport)
{
    const auto book = AddressBookFolder() / "Friends.txt";
    std::error_code error;
    ASSERT_TRUE(SaveAddressBook(book, {}, error));
    const auto csv = temp / "contacts.csv";
    std::ofstream(csv, std::ios::binary)
        << "Name,Home Street,Home City,Home Postal Code,Home State,Home Country/Region\r\n"
           "Ann Lee,1 Main St,Springfield,12345,IL,USA\r\n";
    const QStringList dragged { "Name", "Home City", "Home Street", "Home Postal Code", "Home State",
        "Home Country/Region" };
    auto names = [](const TImportCSVForm& form) {
        QStringList out;
        for (const std::u16string& name : form.ChosenNames())
            out << QString::fromStdU16String(name);
        return out;
    };
    TEditAddrBookForm editor(book);
    editor.confirmCsv = [&](TImportCSVForm& form) {
        form.show();
        auto* box = form.findChild<QWidget*>("PaintBx");
        EXPECT_NE(box, nullptr);
        if (!box)
            return false;
        const QFontMetrics metrics = box->fontMetrics();
        const int h = metrics.height() + 2;
        const int street = metrics.horizontalAdvance("Home Street") + 4;
        const int city = metrics.horizontalAdvance("Home City") + 4;
        const int name = metrics.horizontalAdvance("Name") + 4;
        // "Home City", the second box of the second line, dropped on the first line after "Name".
        const QPoint from(10 + street + 4 + city / 2, (h + 4) + 10 + h / 2);
        const QPoint to(10 + name + 6, 10 + h / 2);
        QTest::mousePress(box, Qt::LeftButton, {}, from);
        QTest::mouseMove(box, to);
        QTest::mouseRelease(box, Qt::LeftButton, {}, to);
        EXPECT_EQ(form.Choice().Template, "001223");
        EXPECT_EQ(names(form), dragged);
        EXPECT_EQ(
            form.SampleMemo->toPlainText(), QStringLiteral("Ann Lee Springfield\n1 Main St\n12345 IL\nUSA"));
        return true;
    };
    ASSERT_EQ(editor.ImportCsv(csv), 1);
    int shown = 0;
    editor.confirmCsv = [&](TImportCSVForm& form) {
        ++shown;
        EXPECT_EQ(form.Choice().Template, "001223");
        EXPECT_EQ(names(form), dragged);
        return false;
    };
    editor.ImportCsv(csv);
    EXPECT_EQ(shown, 1);
}

// The books are files another program may change: when this program becomes the active application
// again, the Address Books dialog and the address chooser show them as they are now; the chooser
// keeps its selection while the shown book holds as many addresses.
TEST_F(AddressBookRoadTest, BookListsAreReadAgainWhenTheProgramBecomesActive)
{
    const auto friends = AddressBookFolder() / "Friends.txt";
    std::error_code error;
    const std::vector<TEnvAddress> two { { u"Ann", u"Ann Lee\r\n1 Main St" }, { u"Bob", u"Bob Stone" } };
    ASSERT_TRUE(SaveAddressBook(friends, two, error));
    GetConfigMan().envelopes.lastAddrBook = friends;
    GetConfigMan().envelopes.lastAddr.clear();

    TManageAddrBookForm books;
    TChooseAddrForm chooser({}, true);
    ASSERT_EQ(books.AvailLstBx->count(), 1);
    ASSERT_EQ(chooser.AddrLstBx->count(), 2);
    chooser.AddrLstBx->clearSelection();
    chooser.AddrLstBx->item(1)->setSelected(true);

    // Another program adds a book and rewrites the shown one with the same number of addresses.
    ASSERT_TRUE(SaveAddressBook(AddressBookFolder() / "Work.txt", { { u"Cy", u"Cy Young" } }, error));
    ASSERT_TRUE(SaveAddressBook(friends, { two[0], { u"Bob", u"Bob Stone\r\n2 Side St" } }, error));
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(books.AvailLstBx->count(), 1) << "nothing is read while the program is left";
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(books.AvailLstBx->count(), 2);
    EXPECT_EQ(chooser.BookCmbBx->count(), 2);
    EXPECT_EQ(chooser.BookCmbBx->currentText(), "Friends") << "the shown book stays";
    ASSERT_EQ(chooser.Chosen().size(), 1u) << "the selection stays";
    EXPECT_EQ(chooser.Chosen()[0].Address, u"Bob Stone\r\n2 Side St");
    EXPECT_EQ(chooser.AddrMemo->toPlainText(), QStringLiteral("Bob Stone\n2 Side St"));

    // A third address in the shown book: the list is read again and starts on its first address.
    ASSERT_TRUE(SaveAddressBook(friends, { two[0], two[1], { u"Dee", u"Dee Dee" } }, error));
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(chooser.AddrLstBx->count(), 3);
}

} // namespace
} // namespace vel
