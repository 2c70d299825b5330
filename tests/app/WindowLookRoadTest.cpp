// How the program's windows look on a screen, read from the display's own picture of it: a message
// box asked from inside a modal dialog (Envelopes) is drawn above that dialog, which stays above the
// main window; the main window's title names the program once; the dark mode colours the menus,
// the bars and the Control Board, and the light mode gives them their light colours back.
#include "app/ProgramOnDisplay.h"
#include "app/ScreenGrab.h"
#include "support/EngineFixture.h"

#include <QRect>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace vel {
namespace {

class WindowLookRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run = std::make_unique<test::TProgramOnDisplay>(temp.Path());
        ASSERT_TRUE(run->StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(run->Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        std::ofstream(temp.Path() / "Note.rtf") << "{\\rtf1\\ansi A note.\\par}";
    }
    void TearDown() override { run.reset(); }

    void WriteSettings(const std::string& extra)
    {
        std::ofstream(run->ConfigFolder() / "Velmoria.ini") << "[General]\nRunCount=1\n" << extra;
    }

    // Starts the program on the note; the main window's id once it shows.
    std::optional<QString> StartOnNote()
    {
        if (!run->Start({ QString::fromStdString((temp.Path() / "Note.rtf").string()) }))
            return std::nullopt;
        return run->WaitForWindow("Note.rtf");
    }

    std::optional<QRect> Geometry(const QString& window)
    {
        const std::optional<std::string> out = run->Xdo({ "getwindowgeometry", "--shell", window });
        if (!out)
            return std::nullopt;
        const QString text = QString::fromStdString(*out);
        auto field = [&](const char* name) {
            const QRegularExpression pattern(QString::fromLatin1(name) + "=(-?\\d+)");
            return pattern.match(text).captured(1).toInt();
        };
        return QRect(field("X"), field("Y"), field("WIDTH"), field("HEIGHT"));
    }

    std::optional<test::TGrab> Screen()
    {
        std::string why;
        return test::ReadXwd(run->ScreenFile(), why);
    }

    // The different colours inside the rectangle: one for a window that was never drawn.
    static size_t Colours(const test::TGrab& grab, const QRect& rect)
    {
        std::set<std::array<int, 3>> colours;
        for (int y = std::max(0, rect.top()); y <= rect.bottom() && y < grab.height; ++y)
            for (int x = std::max(0, rect.left()); x <= rect.right() && x < grab.width; ++x)
                if (colours.insert(grab.At(x, y)).second && colours.size() > 8)
                    return colours.size();
        return colours.size();
    }

    // The share of the pixels of `rect` outside `except` that differ between the two pictures.
    static double Changed(const test::TGrab& a, const test::TGrab& b, const QRect& rect, const QRect& except)
    {
        size_t changed = 0, all = 0;
        for (int y = std::max(0, rect.top()); y <= rect.bottom() && y < a.height; ++y)
            for (int x = std::max(0, rect.left()); x <= rect.right() && x < a.width; ++x) {
                if (except.contains(x, y))
                    continue;
                ++all;
                changed += a.At(x, y) != b.At(x, y);
            }
        return all ? double(changed) / double(all) : 1.0;
    }

    // The mean lightness (0-255) of the rectangle.
    static int Lightness(const test::TGrab& grab, const QRect& rect)
    {
        long long sum = 0, count = 0;
        for (int y = std::max(0, rect.top()); y <= rect.bottom() && y < grab.height; ++y)
            for (int x = std::max(0, rect.left()); x <= rect.right() && x < grab.width; ++x) {
                const auto [r, g, b] = grab.At(x, y);
                sum += (std::max({ r, g, b }) + std::min({ r, g, b })) / 2;
                ++count;
            }
        return count ? int(sum / count) : -1;
    }

    // The screen once the rectangle shows a drawn window that stays as it is between two looks.
    std::optional<test::TGrab> SettledScreen(const QRect& rect)
    {
        std::optional<test::TGrab> last;
        std::optional<test::TGrab> settled;
        test::WaitUntil([&] {
            std::optional<test::TGrab> now = Screen();
            if (!now)
                return false;
            const bool same = last && Colours(*now, rect) > 1 && Changed(*last, *now, rect, QRect()) == 0.0;
            last = std::move(now);
            if (same)
                settled = last;
            return same;
        });
        return settled;
    }

    test::TTempDir temp;
    std::unique_ptr<test::TProgramOnDisplay> run;
};

TEST_F(WindowLookRoadTest, ABoxAskedInsideTheEnvelopesDialogIsDrawnAboveItAndTheTitleNamesTheProgramOnce)
{
    WriteSettings("");
    const std::optional<QString> main = StartOnNote();
    ASSERT_TRUE(main) << "the program's window did not show";
    EXPECT_EQ(run->Xdo({ "getwindowname", *main }).value_or(""), "Velmoria Word Processor - [Note.rtf]\n");
    ASSERT_TRUE(run->Focus(*main));
    ASSERT_TRUE(run->Xdo({ "key", "alt+t", "e" }));
    const std::optional<QString> dialog = run->WaitForWindow("^Envelopes$");
    ASSERT_TRUE(dialog) << "the Envelopes dialog did not show";
    EXPECT_EQ(run->Xdo({ "getwindowname", *dialog }).value_or(""), "Envelopes\n")
        << "a dialog's title is its own";
    const std::optional<QRect> dialogRect = Geometry(*dialog);
    ASSERT_TRUE(dialogRect);
    const std::optional<test::TGrab> before = SettledScreen(*dialogRect);
    ASSERT_TRUE(before) << "the Envelopes dialog was never drawn";

    // Add to Document with no address: the box says the value cannot be blank.
    ASSERT_TRUE(run->Focus(*dialog));
    ASSERT_TRUE(run->Xdo({ "key", "alt+a" }));
    const std::optional<QString> box = run->WaitForWindow("^Information$");
    ASSERT_TRUE(box) << "no box came up";
    ASSERT_TRUE(run->WaitForTrace("message box button")) << "the box was not shown";
    const std::optional<QRect> boxRect = Geometry(*box);
    ASSERT_TRUE(boxRect);
    const std::optional<test::TGrab> after = SettledScreen(*boxRect);
    ASSERT_TRUE(after) << "the box was never drawn: its place on the screen is one colour";
    EXPECT_GT(Colours(*after, *boxRect), 2u);
    // The rest of the dialog is still on the screen, not covered by the main window raised over it.
    EXPECT_LT(Changed(*before, *after, *dialogRect, *boxRect), 0.05);

    ASSERT_TRUE(run->Focus(*box));
    ASSERT_TRUE(run->Xdo({ "key", "Return" }));
    ASSERT_TRUE(run->Focus(*dialog));
    ASSERT_TRUE(run->Xdo({ "key", "Escape" }));
    EXPECT_EQ(run->Terminate(), 0);
}

TEST_F(WindowLookRoadTest, TheDarkModeColoursMenusBarsAndBoardAndTheLightModeGivesTheLightBack)
{
    // The dark mode chosen, not following the desktop.
    WriteSettings("[ColorScheme]\nColorMode=1\n");
    const std::optional<QString> main = StartOnNote();
    ASSERT_TRUE(main) << "the program's window did not show";
    ASSERT_TRUE(run->WaitForTrace("first document paint"));
    const std::optional<QRect> window = Geometry(*main);
    ASSERT_TRUE(window);
    // The menu bar and the toolbars across the top, the Control Board down the left side.
    const QRect top(window->left(), window->top(), window->width(), 60);
    const QRect board(window->left(), window->top() + 120, 150, 300);
    const std::optional<test::TGrab> dark = SettledScreen(top);
    ASSERT_TRUE(dark);
    EXPECT_LT(Lightness(*dark, top), 90) << "the menus and bars stayed light";
    EXPECT_LT(Lightness(*dark, board), 90) << "the Control Board stayed light";

    // View > Color Mode > Light with the keyboard.
    ASSERT_TRUE(run->Focus(*main));
    ASSERT_TRUE(run->Xdo({ "key", "--delay", "150", "alt+v", "Down", "Down", "Down", "Right", "l" }));
    std::optional<test::TGrab> light;
    test::WaitUntil([&] {
        light = Screen();
        return light && Lightness(*light, top) > 160 && Lightness(*light, board) > 160;
    });
    ASSERT_TRUE(light);
    EXPECT_GT(Lightness(*light, top), 160) << "the light mode did not give the bars their light colours back";
    EXPECT_GT(Lightness(*light, board), 160);
    EXPECT_EQ(run->Terminate(), 0);
}

// The main window starts in the state the settings keep (maximised unless the user left it normal),
// in the normal rectangle they keep for the screen's size, and "-m" and "-r" on the command line force
// maximised and normal over it. Closing keeps the state for the next start. The places the program
// traces for its document view are places on the screen, wherever the window lies.
TEST_F(WindowLookRoadTest, TheStoredStateAndTheCommandLineDecideWhetherTheMainWindowStartsMaximised)
{
    ASSERT_TRUE(run->StartWindowManager()) << "openbox could not be started (package openbox)";
    struct TCase {
        const char* stored;
        const char* switches;
        bool maximised;
        QRect normal; // the window's rectangle when it is not maximised, when the settings keep one
    };
    const char* const kept = "[MainWnd]\nState=0\nx_1280x1024=260\ny_1280x1024=180\ncx_1280x1024=760\n"
                             "cy_1280x1024=560\n";
    const TCase cases[] = {
        { "", "", true, {} },
        { "[MainWnd]\nState=0\n", "", false, {} },
        { "[MainWnd]\nState=0\n", "-m", true, {} },
        { "[MainWnd]\nState=2\n", "-r", false, {} },
        { kept, "", false, QRect(260, 180, 760, 560) },
        { kept, "-m", true, {} },
    };
    const QString note = QString::fromStdString((temp.Path() / "Note.rtf").string());
    static const QRegularExpression view(R"(document view of .* at (-?\d+),(-?\d+) size (\d+)x(\d+) )");
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.switches);
        WriteSettings(c.stored);
        QStringList arguments;
        if (*c.switches)
            arguments << QString::fromLatin1(c.switches);
        ASSERT_TRUE(run->Start(arguments << note));
        const std::optional<QString> main = run->WaitForWindow("Note.rtf");
        ASSERT_TRUE(main) << "the program's window did not show";
        ASSERT_TRUE(run->WaitForTrace("main window shown"));
        std::optional<QRect> window;
        QRect traced;
        // The window manager places (and maximises) the window after it maps it; the program traces
        // its view's place again as the window moves.
        const bool settled = test::WaitUntil([&] {
            window = Geometry(*main);
            for (const std::string& line : run->Trace())
                if (const QRegularExpressionMatch m = view.match(QString::fromStdString(line)); m.hasMatch())
                    traced = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                        m.captured(4).toInt());
            return window && (window->width() >= 1200) == c.maximised && window->contains(traced);
        });
        ASSERT_TRUE(window);
        EXPECT_TRUE(settled) << window->x() << "," << window->y() << " " << window->width() << "x"
                             << window->height() << ", view traced at " << traced.x() << "," << traced.y()
                             << " " << traced.width() << "x" << traced.height();
        EXPECT_EQ(window->height() >= 900, c.maximised) << window->width() << "x" << window->height();
        if (!c.normal.isEmpty()) {
            EXPECT_EQ(window->size(), c.normal.size());
            // The window manager's frame may push the window's inside by its border and title.
            EXPECT_LE((window->topLeft() - c.normal.topLeft()).manhattanLength(), 60)
                << window->x() << "," << window->y();
        }
        EXPECT_EQ(run->Terminate(), 0);
        // The state the window had is the one kept for the next start, and so is a kept rectangle.
        std::ifstream in(run->ConfigFolder() / "Velmoria.ini");
        const std::string saved { std::istreambuf_iterator<char>(in), {} };
        EXPECT_EQ(saved.find("State=0") != std::string::npos, !c.maximised) << saved;
        if (!c.normal.isEmpty() || c.stored == kept)
            EXPECT_NE(saved.find("cx_1280x1024=760"), std::string::npos) << saved;
    }
}

} // namespace
} // namespace vel
