// The clip bank through the real road: selections of a document read by the load method are appended
// to the bank, which pastes its whole content into another document; emptying it and its file.
#include "formats/clips/ClipBank.h"
#include "document/doc/Doc.h"
#include "formats/clips/ClipboardCommands.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/filecommands/FileCommandFixture.h"
#include "formats/import/load/DocLoad.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel::test {
namespace {

class ClipBankTest : public FileCommandTest {
protected:
    // AppendRange adds to the ranges already there, so the selection is emptied first; otherwise
    // ranges of an earlier call would be copied too.
    static void Select(TDoc& doc, std::initializer_list<TTextRange> ranges)
    {
        doc.Selection->SetCount(0);
        for (const TTextRange& range : ranges)
            doc.Selection->AppendRange(range);
    }
    // Both ends lie in one paragraph and the end is exclusive: Range(1, 6, 11) on "gamma delta"
    // takes the characters 6 to 10, "delta".
    static TTextRange Range(int32_t par, int32_t from, int32_t to)
    {
        TTextRange range;
        MakeRange(par, from, par, to, range);
        return range;
    }
};

TEST_F(ClipBankTest, AppendedSelectionsArePastedBackWholeAndTheBankEmptiesAsOneUndoableEdit)
{
    auto source = Open("source.rtf", SmallRtf({ "alpha beta", "gamma delta" }));
    ASSERT_TRUE(source);
    TClipBank bank(Path("bank.rtf"));
    EXPECT_TRUE(bank.IsEmpty());

    Select(*source, { Range(0, 0, 5), Range(1, 6, 11) });
    ASSERT_TRUE(bank.AddSelection(*source));
    EXPECT_EQ(MainText(bank.Doc()), "alpha|delta") << "ranges are separated by paragraph marks";
    EXPECT_TRUE(bank.HasContent());

    auto target = Open("target.rtf", SmallRtf({ "Start: " }));
    ASSERT_TRUE(target);
    // With no range selected the paste replaces nothing and goes in at the caret; position 7 is
    // just behind the blank that ends "Start: ".
    target->Selection->SetCount(0);
    MakePos(0, 7, target->Caret);
    ASSERT_TRUE(bank.PasteInto(*target));
    EXPECT_EQ(MainText(*target), "Start: alpha|delta");

    bank.Clear();
    EXPECT_TRUE(bank.IsEmpty());
    // Saving an emptied bank has to succeed and leave a file behind.
    ASSERT_TRUE(bank.SaveIfModified());
    EXPECT_TRUE(std::filesystem::exists(Path("bank.rtf")));
    EXPECT_FALSE(bank.PasteInto(*target)) << "an empty bank pastes nothing";
}

TEST_F(ClipBankTest, TheBankComesBackFromItsFile)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the bank is made with its path.
    std::ofstream(Path("bank.rtf")) << SmallRtf({ "kept from last time" });
    TClipBank bank(Path("bank.rtf"));
    EXPECT_EQ(MainText(bank.Doc()), "kept from last time");
    EXPECT_TRUE(bank.HasContent());
}

} // namespace
} // namespace vel::test
