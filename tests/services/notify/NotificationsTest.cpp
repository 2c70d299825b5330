// The notification queue: the order of the window's entries, read and unread arrivals, one post per
// kind and run, cancelling, the desktop's copy of new notices, and the font search address.
#include "services/notify/Notifications.h"
#include "services/events/ProgramEvents.h"
#include "support/EngineFixture.h"

namespace vel {
namespace {

// Keeps what would go to the desktop's own notifications, summary and body joined, in order of
// arrival.
class TRecordingNotifier final : public IDesktopNotifier {
public:
    void Notify(const std::string& summary, const std::string& body) override
    {
        bodies.push_back(summary + ": " + body);
    }
    std::vector<std::string> bodies;
};

// Records the ids of program events; the second argument is ignored, since the tests only care
// which events were raised and how often.
class TEventRecorder final : public IProgramEventListener {
public:
    void OnProgramEvent(int eventId, bool) override { events.push_back(eventId); }
    std::vector<int> events;
};

class NotificationsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        // The base class must be set up first, because the fixture builds on the services it
        // prepares.
        EngineTest::SetUp();
        center.SetDesktopNotifier(&desktop);
        ProgramEvents().AddListener(&sounds);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture and the event source is reached through a global
        // function, so it has to be removed before the fixture is destroyed, or later events would
        // go to a dead object.
        ProgramEvents().RemoveListener(&sounds);
        EngineTest::TearDown();
    }
    TNotification News(const std::string& id, bool read)
    {
        TNotification n;
        n.kind = nkNews;
        n.id = id;
        // The double bar marks a line break in the notice text; the window turns it into a br tag.
        n.text = "News " + id + "||second line";
        n.url = "https://example.org/" + id;
        n.read = read;
        return n;
    }
    TNotificationCenter center;
    TRecordingNotifier desktop;
    TEventRecorder sounds;
};

TEST_F(NotificationsTest, WindowListsUnreadNewestFirstWithDismissAllAndOneAutoCheckLine)
{
    center.Queue(News("a", false));
    center.Queue(News("b", false));
    center.Post(nkNewVersion, "5.1.0.0");
    // True reports that something unread arrived, which is what calls for the user's attention.
    EXPECT_TRUE(center.ShowQueued());
    const std::string text = center.WindowText(true);
    const size_t all = text.find("Dismiss all for now");
    const size_t version = text.find("New version of Velmoria - ");
    const size_t b = text.find("News b");
    const size_t a = text.find("News a");
    ASSERT_NE(all, std::string::npos);
    EXPECT_LT(all, version);
    EXPECT_LT(version, b);
    EXPECT_LT(b, a);
    EXPECT_NE(text.find("5.1.0.0"), std::string::npos);
    EXPECT_NE(text.find("News a<br>second line"), std::string::npos);
    const size_t autoCheck = text.find("Automatically check for updates and news at startup");
    // The checkbox line sits below the newest entry it applies to and above the older news.
    // Searching on from just behind it proves that it isn't repeated for the two news entries.
    EXPECT_LT(version, autoCheck);
    EXPECT_LT(autoCheck, b);
    EXPECT_EQ(text.find("Automatically check", autoCheck + 1), std::string::npos);
    // Three arrived unread: one sound, one attention signal, each handed to the desktop.
    EXPECT_EQ(sounds.events, std::vector<int> { 900 });
    EXPECT_EQ(center.attention, 14);
    EXPECT_EQ(desktop.bodies.size(), 3u);
    // Index 2 is the notice posted last: the desktop gets them in order of arrival, while the
    // window lists the newest first.
    EXPECT_EQ(desktop.bodies[2], "Velmoria: New version of Velmoria - 5.1.0.0 - is available.");
}

TEST_F(NotificationsTest, ReadArrivalGoesAfterTheReadOnesAndDoesNotFlash)
{
    center.Queue(News("old", false));
    center.ShowQueued();
    center.MarkAllRead();
    center.Post(nkMessage, "Some files could not be read.");
    center.ShowQueued();
    // Drops what the first two arrivals caused, so the checks below see the effects of the read
    // one alone.
    sounds.events.clear();
    desktop.bodies.clear();
    center.attention = 0;
    center.Queue(News("again", true));
    EXPECT_FALSE(center.ShowQueued());
    ASSERT_EQ(center.Shown().size(), 3u);
    // Read entries come before unread ones in Shown(). The read arrival is placed behind "old" but
    // ahead of the unread message, although that message came earlier.
    EXPECT_EQ(center.Shown()[0]->id, "old");
    EXPECT_EQ(center.Shown()[1]->id, "again");
    EXPECT_EQ(center.Shown()[2]->kind, nkMessage);
    EXPECT_TRUE(sounds.events.empty());
    EXPECT_TRUE(desktop.bodies.empty());
    EXPECT_EQ(center.attention, 0);
}

TEST_F(NotificationsTest, EachKindOncePerRunAndCancelledWhenTheConditionIsGone)
{
    // False means the condition is not met and posts the notice; repeating it must not queue a
    // second one.
    center.SetCondition(nkBackupsOff, 8, false);
    center.SetCondition(nkBackupsOff, 8, false);
    EXPECT_EQ(center.QueuedCount(), 1u);
    center.ShowQueued();
    EXPECT_EQ(center.Shown()[0]->optionalMessage, 8);
    // Once the condition holds again, the shown notice is withdrawn and the attention signal is
    // cleared with it.
    center.SetCondition(nkBackupsOff, 8, true);
    EXPECT_FALSE(center.HasShown());
    EXPECT_EQ(center.attention, 0);
    // Cancelling does not reset the record of the run: the kind has been posted once and stays
    // blocked.
    EXPECT_FALSE(center.CanPost(nkBackupsOff, 8));

    // A kind whose optional message the user switched off is not posted.
    MessageBoxes().Answers()[48] = uint8_t(0x80 | ButtonIndexOfResult(mrOk));
    // The stored answer for message 48 blocks the kind tied to it, while the next kind, which
    // passes 0, is unaffected.
    EXPECT_FALSE(center.CanPost(nkMissingFonts, 48));
    EXPECT_TRUE(center.CanPost(nkUpdateCheckFailed, 0));
}

TEST_F(NotificationsTest, PosterTextIsShownAsTextAndLinksCarryTheEntry)
{
    // Posted text may contain file names with markup characters; it must appear literally and not
    // be read as tags by the window.
    center.Post(nkMessage, "Access denied to <b>a&b.rtf</b>");
    TNotification fonts;
    fonts.kind = nkMissingFonts;
    fonts.fonts = { "Fancy & Co" };
    // Queued as a whole notification because it carries a list of fonts, which Post with its
    // single text is not given here.
    center.Queue(std::move(fonts));
    center.ShowQueued();
    const std::string text = center.WindowText(false);
    EXPECT_NE(text.find("Access denied to &lt;b&gt;a&amp;b.rtf&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(text.find("Fancy &amp; Co"), std::string::npos);
    EXPECT_NE(text.find("href=\"notify:1:1200000\""), std::string::npos);
    EXPECT_NE(text.find("Do not report missing fonts"), std::string::npos);
    // A clicked link is only noted here and picked up later by TakePendingLink, so the entry it
    // refers to can vanish in between.
    center.SetPendingLink(1, nlDismiss);
    // The poster withdrew it before the idle work ran the link: nothing runs.
    center.Cancel(nkMissingFonts);
    EXPECT_FALSE(center.TakePendingLink());
}

TEST(FontSearch, NameIsOneEncodedSearchWord)
{
    // Blanks become plus signs, and the words "download" and "font" are put around the name.
    EXPECT_EQ(FontSearchUrl("https://search.example/?q=", "Times New Roman"),
        "https://search.example/?q=download+Times+New+Roman+font");
    // A plus sign in the name has to become %2B, or it would be read as a blank; & and # would
    // otherwise end the search value early.
    EXPECT_EQ(FontSearchUrl("https://search.example/?q=", "A&B#1+x/é"),
        "https://search.example/?q=download+A%26B%231%2Bx%2F%C3%A9+font");
}

} // namespace
} // namespace vel
