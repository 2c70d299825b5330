// Insert addresses through the command manager with address book windows that answer records, on a
// document read by the load method: the chosen addresses are typed at the caret as one undo step,
// and nothing happens without a book or when the choice is cancelled.
#include "commands/handlers/AddressBookHandlers.h"
#include "commands/LoadedDocCommandTest.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class TFakeAddressBookDialogs final : public IAddressBookDialogs {
public:
    bool AddressBooksAvailable() override { return available; }
    std::optional<std::vector<TEnvAddress>> ChooseAddresses() override
    {
        ++asked;
        return answer;
    }
    void ManageAddressBooks() override { ++managed; }

    bool available = true;
    std::optional<std::vector<TEnvAddress>> answer;
    int asked = 0;
    int managed = 0;
};

class AddressBookHandlersTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Dear friends,\\par Closing\\par}");
        RegisterAddressBookHandlers(*commands, dialogs);
    }

    TFakeAddressBookDialogs dialogs;
};

TEST_F(AddressBookHandlersTest, ChosenAddressesAreTypedAtTheCaretInOneUndoStep)
{
    dialogs.answer = std::vector<TEnvAddress> { { u"Ann", u"Ann Lee\r\n1 High St" },
        { u"Bob", u"Bob Ray\r\n2 Low Rd" } };
    CaretAt(1, 0);
    RunUndoable(cmInsertAddresses);
    const std::vector<std::string> pars = ParTexts(*loaded);
    ASSERT_GE(pars.size(), 7u);
    EXPECT_EQ(pars[0], "Dear friends,<2>");
    // Each address ends with a line end, and one more separates two addresses.
    EXPECT_EQ(pars[1], "Ann Lee<2>");
    EXPECT_EQ(pars[2], "1 High St<2>");
    EXPECT_EQ(pars[3], "<2>");
    EXPECT_EQ(pars[4], "Bob Ray<2>");
    EXPECT_EQ(pars[5], "2 Low Rd<2>");
    EXPECT_EQ(pars[6], "Closing<2>");
}

TEST_F(AddressBookHandlersTest, NoBookOrCancelTypesNothing)
{
    const std::string before = SaveRtf(*loaded);
    dialogs.available = false;
    RunCommand(cmInsertAddresses);
    EXPECT_EQ(dialogs.asked, 0);
    dialogs.available = true;
    RunCommand(cmInsertAddresses); // Cancel
    EXPECT_EQ(dialogs.asked, 1);
    dialogs.answer = std::vector<TEnvAddress> {};
    RunCommand(cmInsertAddresses);
    EXPECT_EQ(SaveRtf(*loaded), before);
    RunCommand(cmAddressBooks);
    EXPECT_EQ(dialogs.managed, 1);
}

} // namespace
} // namespace vel::test
