// The Optional Messages dialog: the list shows each message on one line with its arguments as
// "***"; unticking a message hides it with an answer the message can give; from the Options dialog
// the change takes effect on OK (the hidden question answers by itself) and Cancel leaves it.
#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"
#include "ui/services/settings/OptionalMsgForm.h"
#include "ui/services/settings/OptionsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace vel {
namespace {

struct ListTextCase {
    const char* text;
    const char* shown;
};

class OptionalMessageListTextTest : public ::testing::TestWithParam<ListTextCase> { };

TEST_P(OptionalMessageListTextTest, OneLineWithArgumentsHidden)
{
    EXPECT_EQ(OptionalMessageListText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionalMessageListTextTest,
    ::testing::Values(ListTextCase { "Open \"%s\"?", "Open \"***\"?" },
        ListTextCase { "Found %d copies.\r\rRestore?", "Found *** copies. Restore?" },
        ListTextCase { "Revert to \"%0:s\" and %12d more", "Revert to \"***\" and *** more" },
        ListTextCase { "Keep 50% of it, %x stays", "Keep 50% of it, %x stays" },
        ListTextCase { "Trailing breaks\r\n\r", "Trailing breaks" }));

struct HiddenCase {
    uint8_t stored;
    uint16_t buttons;
    uint8_t hidden;
};

class HiddenOptionalAnswerTest : public ::testing::TestWithParam<HiddenCase> { };

TEST_P(HiddenOptionalAnswerTest, KeepsAButtonOfTheMessage)
{
    EXPECT_EQ(HiddenOptionalAnswer(GetParam().stored, GetParam().buttons), GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenOptionalAnswerTest,
    ::testing::Values(HiddenCase { 0, mbYesNo, 0x80 }, // Yes
        HiddenCase { 0x81, mbYesNo, 0x81 }, // the remembered No stays
        HiddenCase { 0x06, mbNoIgnore, 0x86 }, // a remembered Ignore stays
        HiddenCase { 0x00, mbNoIgnore, 0x81 }, // Yes is no button of it: No
        HiddenCase { 0x03, mbYesNoCancel, 0x80 }, // Cancel is never assumed
        HiddenCase { 0x00, mbOK, 0x82 }));

class OptionalMessagesTest : public test::DocWindowTest {
protected:
    template <typename T> static void WhenShown(std::function<void(T&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            work(*form);
        });
        timer->start();
    }
    static void Toggle(QListWidgetItem& item)
    {
        item.setCheckState(item.checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

TEST_F(OptionalMessagesTest, UntickingHidesWithAnAnswerAndTickingShowsAgain)
{
    TOptionalAnswers answers {};
    answers[7] = 0x81;
    TOptionalMsgForm form(answers);
    form.show();
    QListWidget& list = form.Messages();
    ASSERT_EQ(list.count(), kOptionalMessageCount);
    EXPECT_EQ(list.item(7)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(14)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(4)->text().toStdString(), "Velmoria has found Safe Copies (***). Restore documents?");

    // A Yes/No question: Yes is assumed, and the answer box offers both.
    Toggle(*list.item(14));
    EXPECT_EQ(form.Answers()[14], 0x80);
    ASSERT_TRUE(form.AnswerBox().isVisible());
    ASSERT_EQ(form.AnswerBox().count(), 2);
    EXPECT_EQ(form.AnswerBox().itemText(1), QStringLiteral("No"));
    form.AnswerBox().setCurrentIndex(1);
    Q_EMIT form.AnswerBox().activated(1);
    EXPECT_EQ(form.Answers()[14], 0x81);

    // A notice with only OK has nothing to choose.
    Toggle(*list.item(48));
    EXPECT_EQ(form.Answers()[48], 0x82);
    EXPECT_FALSE(form.AnswerBox().isVisible());

    Toggle(*list.item(7));
    EXPECT_EQ(form.Answers()[7], 0);
    EXPECT_FALSE(form.AnswerBox().isVisible());
}

// From Tools > Options: the hidden question is then answered without a box; Cancel changes nothing.
TEST_F(OptionalMessagesTest, OptionsOkHidesTheQuestionCancelKeepsIt)
{
    OpenText("Messages.rtf", "{\\rtf1\\ansi Text\\par}");
    constexpr int kSearchWrap = 14;
    WhenShown<TOptionsForm6>([](TOptionsForm6& options) {
        WhenShown<TOptionalMsgForm>([](TOptionalMsgForm& form) {
            form.Messages().setCurrentRow(kSearchWrap);
            Toggle(*form.Messages().item(kSearchWrap));
            form.DlgButtons().Button(dbkOK)->click();
        });
        options.findChild<QPushButton*>(QStringLiteral("OptMsgBtn"))->click();
        EXPECT_TRUE(MessageBoxes().IsOptionalMessageEnabled(kSearchWrap)) << "not before the Options OK";
        options.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(cmChangeSettings);
    Settle();
    EXPECT_TRUE(MessageBoxes().IsOptionalMessageEnabled(kSearchWrap));

    WhenShown<TOptionsForm6>([](TOptionsForm6& options) {
        WhenShown<TOptionalMsgForm>([](TOptionalMsgForm& form) {
            form.Messages().setCurrentRow(kSearchWrap);
            Toggle(*form.Messages().item(kSearchWrap));
            form.AnswerBox().setCurrentIndex(1);
            Q_EMIT form.AnswerBox().activated(1);
            form.DlgButtons().Button(dbkOK)->click();
        });
        options.findChild<QPushButton*>(QStringLiteral("OptMsgBtn"))->click();
        options.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmChangeSettings);
    Settle();
    EXPECT_FALSE(MessageBoxes().IsOptionalMessageEnabled(kSearchWrap));
    const size_t shown = messages.shown.size();
    EXPECT_EQ(
        ShowOptionalMessageBox("Continue from the other end?", TMessageKind::Confirm, kSearchWrap), mrNo);
    EXPECT_EQ(messages.shown.size(), shown) << "a hidden question shows no box";
}

} // namespace
} // namespace vel
