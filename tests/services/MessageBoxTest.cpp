/*
 * Drives the message boxes without a window: a request passes from the Show functions through the
 * shared MessageBoxes() object to a presenter, here the fixture's, which records it in
 * messages.shown and takes its answer from messages.script. On the way the shared object applies
 * one-shot settings, stored answers to optional messages, suppression and the quit flag, and it
 * tells the host and the event listeners. What a test sets on that object outlasts the call, so
 * several tests put it back before they end.
 */
#include "services/MessageBox.h"

#include "services/events/ProgramEvents.h"
#include "support/EngineFixture.h"

#include <stdexcept>

namespace vel {
namespace {

class MessageBoxTest : public test::EngineTest { };

// Records the events fired while it listens.
class TEventRecorder final : public IProgramEventListener {
public:
    // The list holds a pointer to this object, so the destructor has to take it out again before
    // the object is gone.
    TEventRecorder() { ProgramEvents().AddListener(this); }
    ~TEventRecorder() override { ProgramEvents().RemoveListener(this); }
    void OnProgramEvent(int eventId, bool) override { fired.push_back(eventId); }
    std::vector<int> fired;
};

TEST_F(MessageBoxTest, OneShotFieldsApplyToOneBoxOnly)
{
    MessageBoxes().SetNextCaption("Document Statistics");
    MessageBoxes().SetNextLastButton(3);
    // A script entry is the answer and whether the check box was ticked. Just one is queued, so
    // the second box gets the presenter's default, mrOk, though it offers only Yes and No.
    messages.script.push_back({ mrYes, false });
    EXPECT_EQ(ShowMessageBox("Really?", TMessageKind::Confirm, mbYesNoCancel), mrYes);
    EXPECT_EQ(ShowMessageBox("Again?", TMessageKind::Confirm, mbYesNo), mrOk);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].caption, "Document Statistics");
    EXPECT_EQ(messages.shown[0].lastButton, 3);
    EXPECT_EQ(messages.shown[0].ButtonOrder(), (std::vector<int> { mbiYes, mbiNo, mbiCancel }));
    // The set has one bit per button: 11 is binary 1011, three buttons.
    EXPECT_EQ(messages.shown[0].buttons, 11);
    EXPECT_EQ(messages.shown[1].caption, "");
    EXPECT_EQ(messages.shown[1].lastButton, kNoButton);
}

TEST_F(MessageBoxTest, LastButtonIsPlacedAfterTheOthers)
{
    MessageBoxes().SetNextLastButton(mbiYes);
    ShowMessageBox("Append?", TMessageKind::Confirm, mbYesNoCancel);
    // Yes moves to the end and the others keep their order, so the layout changes but not the set
    // of buttons.
    EXPECT_EQ(messages.shown.at(0).ButtonOrder(), (std::vector<int> { mbiNo, mbiCancel, mbiYes }));
}

struct TButtonCase {
    const char* name;
    uint16_t buttons;
    int defaultButton;
    int escapeButton;
    int closingResult; // what closing the window with Escape or its close box answers
};

class MessageBoxButtonsTest : public MessageBoxTest, public ::testing::WithParamInterface<TButtonCase> { };

// The presenter reports a closed window as mrCancel whichever buttons the box has. ShowMessageBox
// turns that into the result of the escape button, so closing a Yes/No box answers No and closing
// an OK box answers OK.
TEST_P(MessageBoxButtonsTest, DefaultEscapeAndClosing)
{
    const TButtonCase& c = GetParam();
    messages.script.push_back({ mrCancel, false }); // the window was closed
    EXPECT_EQ(ShowMessageBox("Question", TMessageKind::Confirm, c.buttons), c.closingResult);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].defaultButton, c.defaultButton);
    EXPECT_EQ(messages.shown[0].escapeButton, c.escapeButton);
}

// Where there is a Cancel button it is the escape button; otherwise No is, or a lone OK. The
// No/Ignore set has no default button, so Enter cannot choose for the user.
INSTANTIATE_TEST_SUITE_P(Sets, MessageBoxButtonsTest,
    ::testing::Values(TButtonCase { "YesNo", mbYesNo, mbiYes, mbiNo, mrNo },
        TButtonCase { "OkOnly", mbOK, mbiOK, mbiOK, mrOk },
        TButtonCase { "YesNoCancel", mbYesNoCancel, mbiYes, mbiCancel, mrCancel },
        TButtonCase { "CancelRetry", mbCancelRetry, mbiRetry, mbiCancel, mrCancel },
        TButtonCase { "NoIgnore", mbNoIgnore, kNoButton, mbiNo, mrNo },
        TButtonCase { "OkCancel", mbOK | mbCancel, mbiOK, mbiCancel, mrCancel }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageBoxTest, GivenDefaultButtonWins)
{
    MessageBoxes().SetNextDefaultButton(mbiNo);
    ShowMessageBox("Delete?", TMessageKind::Confirm, mbYesNo);
    ShowMessageBox("Delete?", TMessageKind::Confirm, mbYesNo);
    EXPECT_EQ(messages.shown.at(0).defaultButton, mbiNo);
    EXPECT_EQ(messages.shown.at(1).defaultButton, mbiYes) << "the default button is one-shot";
}

TEST_F(MessageBoxTest, RememberedOptionalAnswerIsReturnedWithoutAsking)
{
    TEventRecorder events;
    // The true is the ticked check box, which makes this No the stored answer for message 0.
    messages.script.push_back({ mrNo, true });
    EXPECT_EQ(ShowOptionalMessageBox("Make a copy?", TMessageKind::Confirm, 0), mrNo);
    EXPECT_FALSE(MessageBoxes().IsOptionalMessageEnabled(0));
    EXPECT_EQ(MessageBoxes().Answers()[0], 0x80 | 1); // bit 7 + index of "No"
    // Remembering is followed by an ordinary box that tells how to switch the message on again.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, kOptionalMessageDisabledText);
    EXPECT_EQ(messages.shown[1].optionalMessage, kNoOptionalMessage);
    // Two boxes appeared and each fired one event, the question's first and then that of the box
    // that explains.
    EXPECT_EQ(events.fired, (std::vector<int> { 1003, 1002 }));

    EXPECT_EQ(ShowOptionalMessageBox("Make a copy?", TMessageKind::Confirm, 0), mrNo);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(events.fired.size(), 2u) << "a box that does not appear does not sound";

    // A one-shot non-optional call asks anyway and does not touch the stored answer.
    MessageBoxes().SetNextNonOptional();
    // The box is ticked and answered Yes, yet the stored answer stays No, because the request went
    // out as an ordinary message without an optional number.
    messages.script.push_back({ mrYes, true });
    EXPECT_EQ(ShowOptionalMessageBox("Make a copy?", TMessageKind::Confirm, 0), mrYes);
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].optionalMessage, kNoOptionalMessage);
    EXPECT_EQ(MessageBoxes().RememberedAnswer(0), mrNo);
}

TEST_F(MessageBoxTest, RememberedYesAnswersWithoutShowing)
{
    // Writes the stored byte directly, bit 7 plus the button index, as if the user had ticked the
    // box in an earlier session.
    MessageBoxes().Answers()[14] = 0x80 | mbiYes;
    EXPECT_EQ(ShowOptionalMessageBox("Continue from the beginning?", TMessageKind::Confirm, 14), mrYes);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MessageBoxTest, CancelIsNeverRemembered)
{
    // The tick is ignored with Cancel, so message 3 stays enabled and no second box explains how
    // to switch it on again.
    messages.script.push_back({ mrCancel, true });
    EXPECT_EQ(ShowOptionalMessageBox("Save anyway?", TMessageKind::Confirm, 3), mrCancel);
    EXPECT_TRUE(MessageBoxes().IsOptionalMessageEnabled(3));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MessageBoxTest, OptionalMessagesTakeTheirButtonsAndCheckBoxFromTheirRow)
{
    // The caller passes no buttons; they follow from the message number. Message 3 offers a choice
    // and so asks for a default answer, while message 8 has just OK and its check box speaks of
    // showing, not asking.
    ShowOptionalMessageBox("Save anyway?", TMessageKind::Confirm, 3);
    ShowOptionalMessageBox("The Backup Files tool is off.", TMessageKind::Information, 8);
    ShowOptionalMessageBox("Unsuitable page size.", TMessageKind::Warning, 5);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].buttons, mbYesNoCancel);
    EXPECT_EQ(messages.shown[0].checkBoxCaption, kDoNotAskAgainText);
    EXPECT_EQ(messages.shown[0].defaultAnswerHint, kChooseDefaultAnswerText);
    EXPECT_EQ(messages.shown[1].buttons, mbOK);
    EXPECT_EQ(messages.shown[1].checkBoxCaption, kDoNotShowAgainText);
    EXPECT_EQ(messages.shown[1].defaultAnswerHint, "") << "OK alone needs no choice of answer";
    EXPECT_EQ(messages.shown[2].buttons, mbNoIgnore);
    // Message 48 is the last one with buttons; a number past it gives the empty set instead of
    // reading beyond the table.
    EXPECT_EQ(OptionalMessageButtons(48), mbOK);
    EXPECT_EQ(OptionalMessageButtons(49), 0);
}

TEST_F(MessageBoxTest, SuppressionAnswersCancelWithoutShowingOrSounding)
{
    TEventRecorder events;
    // Suppression is a counter, so each push needs its own pop. While it is above zero the answer
    // is mrCancel, even for a box that offers only OK.
    MessageBoxes().PushSuppression();
    EXPECT_EQ(ShowMessageBox("x", TMessageKind::Warning, mbOK), mrCancel);
    MessageBoxes().PopSuppression();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(events.fired.empty());
    MessageBoxes().PopSuppression(); // never goes below zero
    EXPECT_EQ(MessageBoxes().Suppression(), 0);
}

TEST_F(MessageBoxTest, AfterTheLoopEndedTheTextStillReachesTheUser)
{
    // With the quit flag set, no box is presented: the text goes to the fallback and the answer is
    // mrCancel, not the No that closing a Yes/No box would give. The flag is shared and has to be
    // cleared again.
    MessageBoxes().SetQuitFlag(true);
    EXPECT_EQ(ShowMessageBox("Disk full", TMessageKind::Error, mbYesNo), mrCancel);
    MessageBoxes().SetQuitFlag(false);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(messages.fallbacks, (std::vector<std::string> { "Disk full" }));
}

class TThrowingPresenter final : public IMessageBoxPresenter {
public:
    // Stands for a window that cannot be created. The exception must not leave ShowMessageBox,
    // which passes the text to PresentFallback instead.
    TMessageBoxAnswer Present(const TMessageBoxRequest&) override { throw std::runtime_error("no window"); }
    void PresentFallback(std::string_view text) override { fallback = text; }
    std::string fallback;
};

TEST_F(MessageBoxTest, AWindowThatFailsFallsBackAndAnswersCancel)
{
    TThrowingPresenter presenter;
    // The presenter lives on this test's stack, so the fixture's must be put back before the test
    // returns. The checks in between are EXPECT and not ASSERT, so a failure cannot skip that
    // step.
    MessageBoxes().SetPresenter(&presenter);
    EXPECT_EQ(ShowMessageBox("Save changes?", TMessageKind::Confirm, mbYesNo), mrCancel);
    EXPECT_EQ(presenter.fallback, "Save changes?");
    MessageBoxes().SetPresenter(&messages);
}

class TRecordingHost final : public IMessageBoxHost {
public:
    void BeforeBox(bool willAppear) override
    {
        calls.push_back(willAppear ? "before shown" : "before hidden");
    }
    void AfterBox() override { calls.push_back("after"); }
    std::vector<std::string> calls;
};

TEST_F(MessageBoxTest, HostHearsAboutEveryBox)
{
    TRecordingHost host;
    MessageBoxes().SetHost(&host);
    ShowInfoBox("Done.");
    // A stored answer means no box is shown, but the host is still called: BeforeBox gets false,
    // and AfterBox follows as it does for a visible box.
    MessageBoxes().Answers()[10] = 0x80 | mbiNo;
    ShowOptionalMessageBox("Check the rest?", TMessageKind::Confirm, 10);
    // The host is a local object, so it is taken out before it goes out of scope.
    MessageBoxes().SetHost(nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string> { "before shown", "after", "before hidden", "after" }));
}

TEST_F(MessageBoxTest, FormattedTemplatesAndWrappers)
{
    // There is one argument for two places, and both get it, which is why the file name appears
    // twice. The templates below show %% giving a single percent sign and the numbered form %1:s
    // taking the same single argument.
    ShowMessageBoxFmtW("Cannot open \"%s\": %s", u"Brief.rtf", TMessageKind::Error, mbOK);
    EXPECT_EQ(messages.shown.at(0).text, "Cannot open \"Brief.rtf\": Brief.rtf");
    EXPECT_EQ(FormatTextInt("%d%% done", 50), "50% done");
    EXPECT_EQ(FormatText("Opening %1:s now", "a & b"), "Opening a & b now");

    messages.script.push_back({ mrYes, false });
    EXPECT_TRUE(AskYesNo("Replace?"));
    EXPECT_EQ(messages.shown.at(1).kind, TMessageKind::Confirm);
    EXPECT_EQ(messages.shown.at(1).buttons, mbYesNo);
    ShowWarningBoxFmt("Low on %s", "space");
    EXPECT_EQ(messages.shown.at(2).kind, TMessageKind::Warning);
    EXPECT_EQ(messages.shown.at(2).text, "Low on space");
    ShowInfoBoxFmtInt("%d changes", 3);
    EXPECT_EQ(messages.shown.at(3).text, "3 changes");
}

TEST_F(MessageBoxTest, FileErrorNamesThePathAndOffersRetryForWrites)
{
    messages.script.push_back({ mrRetry, false });
    // The path itself contains %s. Filling the places one after another in the finished text would
    // put something into the path; it has to come out unchanged.
    EXPECT_EQ(ShowFileErrorBox("/home/ada/100%s.rtf", fekWriteFile), mrRetry);
    ShowFileErrorBox("/home/ada/Old", fekCreateFolder);
    ASSERT_EQ(messages.shown.size(), 2u);
    const TMessageBoxRequest& write = messages.shown[0];
    EXPECT_EQ(write.kind, TMessageKind::Error);
    EXPECT_EQ(write.buttons, mbCancelRetry);
    EXPECT_TRUE(write.text.starts_with("Error writing file \"/home/ada/100%s.rtf\".\r\rPlease make sure"))
        << write.text;
    // The search starts at ".rtf", behind the %s of the path, so it finds only a place that the
    // template left unfilled.
    EXPECT_EQ(write.text.find("%s", write.text.find(".rtf")), std::string::npos)
        << "every place is filled once, a %s inside the path stays: " << write.text;
    // Creating a folder offers just OK, while a failed write can be tried again.
    EXPECT_EQ(messages.shown[1].buttons, mbOK);
    EXPECT_TRUE(messages.shown[1].text.starts_with("Cannot create folder \"/home/ada/Old\"."));
}

TEST_F(MessageBoxTest, BlankValueReportThenFocus)
{
    bool focused = false;
    // The callback only sets a flag, so the test proves that it ran, not that it ran after the
    // box.
    ReportBlankValue([&] { focused = true; });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "This value cannot be blank.");
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Information);
    EXPECT_TRUE(focused);
}

} // namespace
} // namespace vel
