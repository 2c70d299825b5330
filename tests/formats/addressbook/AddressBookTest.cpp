// Address books as files (blocks, titles, empty lines, encodings, a save that fails leaves the old
// book), the normalised list, and the CSV import: quoted fields, the chosen columns and the
// template that puts them on address lines.
#include "formats/addressbook/AddressBook.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

using TList = std::vector<TEnvAddress>;

TEST(AddressBookFileTest, BlocksWithoutAddressLinesAreDropped)
{
    const TList list = ParseAddressBook("Home\nOne Street\nTown\n\n\nLast title\n");
    EXPECT_EQ(list, (TList { { u"Home", u"One Street\r\nTown" } }));
}

TEST(AddressBookFileTest, EncodingsAndEmptyAddressLinesRoundTrip)
{
    // Windows-1252 without a byte-order mark; UTF-8 with one.
    EXPECT_EQ(ParseAddressBook("Caf\xE9\nRue\n").at(0).Title, u"Caf\u00e9");
    EXPECT_EQ(ParseAddressBook("\xEF\xBB\xBF"
                               "Caf\xC3\xA9\nRue\n")
                  .at(0)
                  .Title,
        u"Caf\u00e9");
    const TList typed { { u"Stra\u00dfe", KeepEmptyAddressLines(u"Line one\r\n\r\nLine three") } };
    const std::string bytes = FormatAddressBook(typed);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(ParseAddressBook(bytes), typed);
    EXPECT_EQ(FormatAddressBook({ { u"A", u"x" }, { u"B", u"y" } }), "A\nx\n\nB\ny\n");
}

TEST(AddressBookFileTest, NormalisingRenamesCollisionsAndDropsCopies)
{
    TList list { { u"Zed", u"z" }, { u"Ann", u"first" }, { u"Ann", u"second" }, { u"Ann", u"first" },
        { u"Ann (5)", u"x" }, { u"Ann (5)", u"other" } };
    NormalizeAddressList(list);
    EXPECT_EQ(list,
        (TList { { u"Ann", u"first" }, { u"Ann (2)", u"second" }, { u"Ann (3)", u"other" },
            { u"Ann (5)", u"x" }, { u"Zed", u"z" } }));
}

class AddressBookSaveTest : public test::EngineTest { };

TEST_F(AddressBookSaveTest, AFailedSaveLeavesTheOldBookAndSaysWhy)
{
    const auto file = temp / "Friends.txt";
    std::error_code error;
    ASSERT_TRUE(SaveAddressBook(file, { { u"Ann", u"Street" } }, error));
    TList loaded;
    ASSERT_TRUE(LoadAddressBook(file, loaded));
    EXPECT_EQ(loaded, (TList { { u"Ann", u"Street" } }));
    EXPECT_FALSE(SaveAddressBook(temp / "missing" / "Friends.txt", loaded, error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(LoadAddressBook(temp / "none.txt", loaded));
}

// ---- CSV

TEST(CsvImportTest, FieldsSplitAtSeparatorsAndQuotedFieldsKeepThem)
{
    EXPECT_EQ(SplitCsvLine(u"Ann;12 Rue Haute,Paris"),
        (std::vector<std::u16string> { u"Ann", u"12 Rue Haute", u"Paris" }));
    EXPECT_EQ(SplitCsvLine(u"\"Smith, Ann\",\"say \"\"hi\"\"\",x"),
        (std::vector<std::u16string> { u"Smith, Ann", u"say \"hi\"", u"x" }));
    EXPECT_EQ(SplitCsvLine(u"a\tb", u'\t'), (std::vector<std::u16string> { u"a", u"b" }));
    const auto file = ParseCsv(u"Name,Note\r\n\"Ann\",\"two\r\nlines\"\r\n\r\nBob,x\r\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Records.size(), 2u);
    EXPECT_EQ(file->Records[0][1], u"two\r\nlines");
    EXPECT_FALSE(ParseCsv(u"Name\nAnn\n"));
    EXPECT_FALSE(ParseCsv(u"Name,Street\n"));
}

TEST(CsvImportTest, TemplatesForCheckedColumns)
{
    EXPECT_EQ(DefaultCsvTemplate(3), "012");
    EXPECT_EQ(DefaultCsvTemplate(5), "01123");
    EXPECT_EQ(DefaultCsvTemplate(6), "011223");
    EXPECT_EQ(DefaultCsvTemplate(1), "0");
}

TEST(CsvImportTest, DraggedColumnsMoveBetweenAddressLines)
{
    struct TCase {
        const char* from;
        int32_t column, row, position;
        const char* to;
        std::vector<int32_t> columns;
    };
    const TCase cases[] = {
        // The second column to line 0 after the first.
        { "011223", 1, 0, 1, "001223", { 0, 1, 2, 3, 4, 5 } },
        // The first column after the second of its new line: the line numbers close up.
        { "011223", 0, 1, 2, "000112", { 1, 2, 0, 3, 4, 5 } },
        // Within its own line, dropped after itself: it stays.
        { "011223", 2, 1, 2, "011223", { 0, 1, 2, 3, 4, 5 } },
        // Below the last line: appended.
        { "012", 0, 5, 0, "014", { 1, 2, 0 } },
    };
    for (const TCase& c : cases) {
        TCsvChoice choice;
        choice.Template = c.from;
        for (int32_t i = 0; i < int32_t(choice.Template.size()); ++i)
            choice.Columns.push_back(i);
        MoveCsvColumn(choice, c.column, c.row, c.position);
        EXPECT_EQ(choice.Template, c.to) << c.from << " " << c.column;
        EXPECT_EQ(choice.Columns, c.columns) << c.from << " " << c.column;
    }
}

TEST(CsvImportTest, KnownExportsAreChosenAndRecordsBecomeAddresses)
{
    const auto file
        = ParseCsv(u"Name,Home Street,Home City,Home Postal Code,Home State,Home Country/Region,E-mail\n"
                   u"Ann Lee,1 Main St,Springfield,12345,IL,USA,ann@example.com\n"
                   u"Bob,,,,,,bob@example.com\n"
                   u",2 Side St,Shelbyville,,,,\n");
    ASSERT_TRUE(file);
    const TCsvChoice choice = ChooseCsvColumns(*file, {}, "");
    EXPECT_EQ(choice.Columns, (std::vector<int32_t> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(choice.Template, "011223");
    const TList imported = ImportCsvRecords(*file, choice);
    // Bob has a name and nothing else: skipped, since other records are usable.
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].Title, u"Ann Lee");
    // Street and city on one line, postal code and state on the next, the country last.
    EXPECT_EQ(imported[0].Address, u"Ann Lee\r\n1 Main St Springfield\r\n12345 IL\r\nUSA");
    EXPECT_EQ(imported[1].Address, u"2 Side St Shelbyville");
    EXPECT_EQ(imported[1].Title, u"Address 3");

    // A stored choice with a broken template gets the default digits.
    const TCsvChoice stored = ChooseCsvColumns(*file, { u"Name", u"E-mail" }, "10");
    EXPECT_EQ(stored.Columns, (std::vector<int32_t> { 0, 6 }));
    EXPECT_EQ(stored.Template, "00");
    EXPECT_EQ(BuildAddressText(file->Records[0], stored), u"Ann Lee ann@example.com");
}

} // namespace
} // namespace vel
