// The rules of the PDF options dialog without its window: PDF/A and encryption exclude each other,
// the password checks on OK in their order, what an accepted or cancelled dialog gives, and the
// remembered check boxes.
#include "formats/export/pdf/PdfOptions.h"

#include "document/doc/Doc.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using TField = TPdfOptionsModel::TField;

class PdfOptionsTest : public test::EngineTest { };

// Encryption is switched on first so that the test sees PDF/A clear a checked box, not merely
// disable an unchecked one. The password field follows the encryption box throughout.
TEST_F(PdfOptionsTest, PdfAUnchecksAndDisablesEncryptionUntilItIsUncheckedAgain)
{
    TPdfOptionsModel model(nullptr, pdfoDialogBits);
    model.SetEncrypt(true);
    EXPECT_TRUE(model.Encrypt());
    EXPECT_TRUE(model.PasswordEnabled());
    model.SetPdfA(true);
    EXPECT_FALSE(model.Encrypt());
    EXPECT_FALSE(model.EncryptEnabled());
    EXPECT_FALSE(model.PasswordEnabled());
    model.SetEncrypt(true); // refused while PDF/A is checked
    EXPECT_FALSE(model.Encrypt());
    model.SetPdfA(false);
    EXPECT_TRUE(model.EncryptEnabled());
    EXPECT_FALSE(model.Encrypt()); // enabled again, still unchecked
}

TEST_F(PdfOptionsTest, StartsFromTheDocumentsPropertiesAndTheRememberedBoxes)
{
    auto doc = NewDocWithoutForm();
    doc->Properties.Title = u"Report";
    doc->Properties.Author = u"Ann";
    // The outlines bit is left out on purpose: the box must come out unchecked while the two bits
    // that are passed come out checked.
    TPdfOptionsModel model(doc.get(), pdfoDialogBits | pdfoPdfA | pdfoOpenAfterExport);
    EXPECT_EQ(model.Title, u"Report");
    EXPECT_EQ(model.Author, u"Ann");
    EXPECT_TRUE(model.PdfA());
    EXPECT_FALSE(model.Outlines);
    EXPECT_TRUE(model.OpenAfterExport);
    EXPECT_TRUE(model.PropertiesEnabled());

    // Batch conversion has no document: no properties and nothing to open afterwards.
    TPdfOptionsModel batch(nullptr, pdfoDialogBits);
    EXPECT_FALSE(batch.PropertiesEnabled());
    EXPECT_FALSE(batch.OpenAfterExportEnabled());
    EXPECT_TRUE(batch.Title.empty());
}

// In accepted rows the focus and the two clearing flags are never compared, since the test returns
// before reaching them.
struct TPasswordCase {
    const char* name;
    std::u16string password;
    std::u16string retyped;
    const char* message; // empty: accepted
    TField focus;
    bool clearsPassword;
    bool clearsRetyped;
};

// EngineTest already brings in ::testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class PasswordChecks : public test::EngineTest, public ::testing::WithParamInterface<TPasswordCase> { };

TEST_P(PasswordChecks, RefuseOkInTheirOrder)
{
    const TPasswordCase& c = GetParam();
    TPdfOptionsModel model(nullptr, pdfoDialogBits);
    model.SetEncrypt(true);
    model.Password = c.password;
    model.Retyped = c.retyped;
    const auto refusal = model.CheckOk();
    if (!*c.message) {
        // The streamed message is evaluated only if the expectation fails, that is when there is a
        // refusal to read it from.
        EXPECT_FALSE(refusal) << refusal->Message;
        return;
    }
    // An assertion and not an expectation, because the lines below dereference the refusal.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, c.message);
    EXPECT_EQ(refusal->Focus, c.focus);
    EXPECT_EQ(refusal->ClearPassword, c.clearsPassword);
    EXPECT_EQ(refusal->ClearRetyped, c.clearsRetyped);
}

// Several rows break more than one rule to pin the order. "Blank" is also too short and differs
// from the retyped text, yet the blank message wins; "BeyondLatin1" has nothing retyped, yet the
// character check comes first (U+0141 is 321, above 255). "Latin1Accents" has exactly six
// characters, so the minimum of 6 is met by characters and would be met by no shorter text.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordChecks,
    ::testing::Values(TPasswordCase { "Blank", u"", u"abcdef", "This value cannot be blank.",
                          TField::Password, false, true },
        TPasswordCase { "BeyondLatin1", u"pass\u0141word", u"",
            "The password can contain only characters from the Latin-1 "
            "character set (the first 256 Unicode characters).",
            TField::Password, false, false },
        TPasswordCase { "FiveCharacters", u"abcde", u"abcde",
            "The password cannot be shorter than 6 characters.", TField::Password, true, true },
        TPasswordCase {
            "NotRetyped", u"abcdef", u"", "Please reenter password.", TField::Retyped, false, false },
        TPasswordCase { "Mismatch", u"abcdef", u"abcdeg", "Both password entries must match.",
            TField::Retyped, true, true },
        TPasswordCase { "SixMatching", u"abcdef", u"abcdef", "", TField::Password, false, false },
        TPasswordCase {
            "Latin1Accents", u"caf\u00E9\u00E9s", u"caf\u00E9\u00E9s", "", TField::Password, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfOptionsTest, AnAcceptedDialogGivesItsFieldsAndTheConstantBits)
{
    TPdfOptionsModel model(nullptr, pdfoDialogBits);
    model.Title = u"T";
    model.Outlines = true;
    model.SetEncrypt(true);
    model.Password = model.Retyped = u"caf\u00E9123";
    ASSERT_FALSE(model.CheckOk());
    const TPDFDoc_Options o = model.Accepted();
    // Encryption is on, yet no flag beyond the constant bits and outlines appears: the request for
    // it shows in the password alone.
    EXPECT_EQ(o.Flags, pdfoDialogBits | pdfoOutlines);
    EXPECT_EQ(o.Title, u"T");
    // The literal is split because a hex escape takes in every hex digit that follows, so
    // "\xE9123" would be read as one escape. The accented letter becomes the single byte E9, seven
    // bytes in all.
    EXPECT_EQ(o.Password,
        "caf\xE9"
        "123"); // Latin-1 bytes
    model.SetEncrypt(false);
    EXPECT_TRUE(model.Accepted().Password.empty()); // a password typed but not asked for is dropped
}

TEST_F(PdfOptionsTest, TheCheckBoxesAreRememberedInTheSettings)
{
    // This has to run before anything is remembered, as it checks the value given when the
    // settings hold none.
    EXPECT_EQ(RememberedPdfFlags(), 0x3E); // outlines and opening afterwards
    RememberPdfFlags(pdfoDialogBits | pdfoPdfA);
    // Remembering replaces the earlier flags instead of merging with them: the outlines bit of the
    // default is gone.
    EXPECT_EQ(RememberedPdfFlags(), pdfoDialogBits | pdfoPdfA);
    // Cancelling still hands back the flags it was given, but no title.
    const TPDFDoc_Options cancelled = CancelledPdfOptions(RememberedPdfFlags());
    EXPECT_EQ(cancelled.Flags, pdfoDialogBits | pdfoPdfA);
    EXPECT_TRUE(cancelled.Title.empty());
}

} // namespace
} // namespace vel
