/*
 * Checks how the numeric edits turn text into a whole number and back. The number is scaled by the
 * decimals, so 2.5 is held as 250 with two of them, and the text shows it with the locale's
 * separator, a unit, letters or Roman numerals. Text that cannot be read leaves the number alone,
 * and validation reports it through the message list of the engine fixture. The locale and the
 * measurement unit are shared state, so a test that changes one sets it again at its end.
 */
#include "document/measurement/MeasureUnits.h"
#include "support/EngineFixture.h"
#include "ui/widgets/ScrollBar95.h"
#include "ui/widgets/StdDlgForm.h"
#include "ui/widgets/UpDownEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <unicode/locid.h>

namespace vel {
namespace {

// Switches the user's locale for one test (the edit asks ICU's default locale for its separator).
class TLocaleScope {
public:
    explicit TLocaleScope(const char* name)
        : saved_(icu::Locale::getDefault())
    {
        // ICU functions do nothing when handed a failed status, so it has to start as
        // U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    // Runs also when a failed ASSERT leaves the test early, so the next test does not inherit the
    // locale.
    ~TLocaleScope()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

private:
    icu::Locale saved_;
};

// A dialog with one measure field, as the formatting dialogs build it.
class TMeasureDialog final : public TStdDlgForm {
public:
    TMeasureDialog()
    {
        edit = new TValEdit(this);
        // With two decimals the limits stand for 0 and 10, which is how the range message writes
        // them.
        edit->SetRange(0, 1000);
        edit->SetTailString(QStringLiteral(" cm"));
        DlgButtons().CreateButtons();
    }
    TValEdit* edit;
};

struct TLocaleCase {
    const char* locale;
    const char* shown; // 250 with two decimals
};

// EngineTest already brings the test base class, so the parameter comes through the interface
// class; TestWithParam would add a second one.
class ValEditLocale : public test::EngineTest, public testing::WithParamInterface<TLocaleCase> { };

TEST_P(ValEditLocale, CommaAndPointBothReadAsTheDecimalSeparator)
{
    const TLocaleScope scope(GetParam().locale);
    TValEdit edit;
    edit.SetRange(0, 1000);
    edit.SetValue(250);
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().shown));
    for (const char* typed : { "1,5", "1.5" }) {
        // The keys arrive one at a time, so the field passes through the unfinished "1," or "1."
        // before it reads 150.
        edit.clear();
        QTest::keyClicks(&edit, QString::fromUtf8(typed));
        EXPECT_EQ(edit.CurrentValue(), 150) << typed;
        EXPECT_TRUE(edit.IsValid()) << typed;
    }
}

// The suffix of a test name may hold only letters, digits and underscores, which locale names in
// this spelling satisfy.
INSTANTIATE_TEST_SUITE_P(Locales, ValEditLocale,
    testing::Values(TLocaleCase { "en_US", "2.5" }, TLocaleCase { "de_DE", "2,5" }),
    [](const testing::TestParamInfo<TLocaleCase>& info) { return std::string(info.param.locale); });

class ValEditTest : public test::EngineTest { };

TEST_F(ValEditTest, OkKeepsTheDialogOpenWithTheMessageOfWhatIsWrong)
{
    const TLocaleScope scope("en_US");
    TMeasureDialog dialog;
    dialog.edit->setText(QStringLiteral("abc"));
    dialog.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(dialog.ModalResult(), 0) << "the dialog stays open";
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.back().text, "The specified number is invalid.");

    // The range is written like the value, unit included; digits beyond 32 bits are out of range.
    for (const char* typed : { "12 cm", "99999999999" }) {
        // "12 cm" is read as 1200, above the limit of 1000.
        dialog.edit->setText(QString::fromUtf8(typed));
        dialog.DlgButtons().Button(dbkOK)->click();
        EXPECT_EQ(dialog.ModalResult(), 0);
        EXPECT_EQ(messages.shown.back().text, "The number must be between 0 cm and 10 cm.");
    }

    dialog.edit->setText(QStringLiteral("2.5 cm"));
    dialog.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(dialog.ModalResult(), 1);
    EXPECT_EQ(dialog.edit->CurrentValue(), 250);
    // One message for "abc" and two for the numbers out of range; the accepted value adds none.
    EXPECT_EQ(messages.shown.size(), 3u);
}

TEST_F(ValEditTest, BlankPassesOnlyWhereBlankIsAllowed)
{
    TValEdit edit;
    edit.SetValue(40);
    edit.SetBlank(true);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.CurrentValue(), 40) << "blanking keeps the value";
    EXPECT_TRUE(edit.ValidateOrBlank());
    EXPECT_TRUE(messages.shown.empty());
    // The same blank field fails the strict check, which also shows the test's first message.
    EXPECT_FALSE(edit.Validate());
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(ValEditTest, TwipsFollowTheMeasurementUnit)
{
    SetCurrentMeasureUnit(TMeasureUnit::Point);
    TValEdit edit;
    edit.SetRange(0, 100000);
    edit.ShowUnitSuffix();
    edit.SetTwips(240);
    // A point is 20 twips, so 240 twips are 12 points, held as 1200 with two decimals; the way
    // back gives 240 again.
    EXPECT_EQ(edit.CurrentValue(), 1200);
    EXPECT_TRUE(edit.text().startsWith(QStringLiteral("12")));
    EXPECT_TRUE(edit.text().endsWith(QString::fromStdString(GetUnitName())));
    EXPECT_EQ(edit.GetTwips(), 240);
    // The unit outlives this test and must not stay at points for those that follow.
    SetCurrentMeasureUnit(TMeasureUnit::Centimeter);
}

TEST_F(ValEditTest, KeysAndArrowsStepTheValue)
{
    TUpDownEdit edit;
    edit.SetRange(-100, 100);
    edit.Increment = 5;
    edit.SetValue(7);
    QSignalSpy steps(&edit, &TUpDownEdit::Stepped);
    QTest::keyClick(&edit, Qt::Key_Up);
    // The expected numbers follow from cutting the value toward zero to a multiple of 5 and then
    // stepping: 7 is cut to 5 and goes up to 10, while -7 further down is cut to -5 and goes up to
    // 0.
    EXPECT_EQ(edit.CurrentValue(), 10);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.CurrentValue(), 5);
    edit.SetValue(-7);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.CurrentValue(), 0);
    // Page Up and Page Down move by one whole unit: with two decimals that is 100.
    edit.SetSepDigits(2);
    edit.SetRange(-1000, 1000);
    QTest::keyClick(&edit, Qt::Key_PageUp);
    EXPECT_EQ(edit.CurrentValue(), 100);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    QTest::keyClick(&edit, Qt::Key_PageDown);
    QTest::keyClick(&edit, Qt::Key_PageDown);
    EXPECT_EQ(edit.CurrentValue(), -100);
    edit.findChild<QToolButton*>(QStringLiteral("UpArrow"))->click();
    // The arrow button moves by Increment in the stored number, not by a whole unit: -100 + 5.
    EXPECT_EQ(edit.CurrentValue(), -95);
    // Three arrow keys, three page keys and one button click; SetValue() does not count as a step.
    EXPECT_EQ(steps.count(), 7);
    // The top of the range holds.
    edit.SetValue(998);
    QTest::keyClick(&edit, Qt::Key_PageUp);
    // 998 + 100 would be 1098, which is cut to the limit instead of being refused.
    EXPECT_EQ(edit.CurrentValue(), 1000);
}

TEST_F(ValEditTest, RomanAndLetterFieldsReadWhatTheyShow)
{
    TValEdit edit;
    edit.SetRange(1, 500);
    edit.SetNumberStyle(vsUpperLetters);
    edit.SetValue(29);
    // Past Z the letter is doubled: 27 is AA and 28 is BB, so 29 = 26 + 3 gives the third letter
    // twice. Two different letters, as in "CD", are therefore no number.
    EXPECT_EQ(edit.text(), QStringLiteral("CC"));
    edit.setText(QStringLiteral("CD"));
    EXPECT_FALSE(edit.IsValid());
    EXPECT_EQ(edit.CurrentValue(), 29) << "an invalid text leaves the value";
    edit.SetNumberStyle(vsLowerRoman);
    // The new style writes the text afresh from the kept 29, replacing the invalid "CD".
    EXPECT_EQ(edit.text(), QStringLiteral("xxix"));
    edit.setText(QStringLiteral("xl"));
    EXPECT_EQ(edit.CurrentValue(), 40);
}

TEST_F(ValEditTest, ScrollBar95KeepsItsPageAndMovesQuietly)
{
    TScrollBar95 bar(Qt::Vertical);
    bar.setRange(0, 3000000);
    bar.SetPageSize(500000);
    EXPECT_EQ(bar.PageSize(), 500000);
    QSignalSpy changes(&bar, &QScrollBar::valueChanged);
    bar.SetPositionQuiet(2500000);
    EXPECT_EQ(bar.value(), 2500000);
    // The bar has moved without valueChanged, so code listening to it is not called back.
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
} // namespace vel
