// A new user's first minutes with the program, run as the README says: the program from the build
// folder on a machine where it never ran (a home folder of its own, no settings), on a 1400×1000
// display, with and without a window manager. The greeting is answered with the mouse, the user
// clicks into the empty document and types; the file saved and read back through the load method
// holds every key, and the program quit and started again opens it for more typing. The other
// boxes that can stand between a start and the first word (the end of Quick Personalization,
// finished or cancelled, and the Safe Copies question) are answered the same way.
#include "ProgramOnDisplay.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace vel {
namespace {

constexpr const char* kGreeting = "Thanks for installing Velmoria Word Processor.";
constexpr const char* kLaterHint = "You can always personalize Velmoria to your liking";
constexpr const char* kFirstWords = "Hello from a new user.";

class FirstStartRoadTest : public test::EngineTest {
protected:
    void TearDown() override
    {
        run.reset();
        std::error_code ec;
        if (!documents.empty())
            fs::remove_all(documents, ec);
        EngineTest::TearDown();
    }

    // A machine where the program never ran, its screen as large as the user's.
    void StartMachine(bool windowManager)
    {
        run = std::make_unique<test::TProgramOnDisplay>(temp.Path() / "machine");
        run->UseFreshHome();
        ASSERT_TRUE(run->StartDisplay("1400x1000x24")) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(run->Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        windowManager_ = windowManager;
        if (windowManager) {
            ASSERT_TRUE(run->StartWindowManager()) << "openbox could not be started (package openbox)";
        }
    }

    // Where the user keeps documents (outside the temporary folders, where Save always asks for
    // another name).
    fs::path Document(const std::string& name)
    {
        if (documents.empty())
            documents = test::NewDocumentFolder("first-start");
        return documents / name;
    }

    // The index of the first trace line from `from` on that starts with `start`, waiting for it.
    std::optional<size_t> WaitForLine(const std::string& start, size_t from = 0)
    {
        std::optional<size_t> found;
        test::WaitUntil([&] {
            const std::vector<std::string> lines = run->Trace();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i].rfind(start, 0) == 0) {
                    found = i;
                    return true;
                }
            return run->Program().state() == QProcess::NotRunning;
        });
        return found;
    }

    // The place the trace line at `index` gives ("... at X,Y size WxH").
    std::optional<QRect> PlaceOnLine(size_t index)
    {
        static const QRegularExpression place(R"( at (-?\d+),(-?\d+) size (\d+)x(\d+))");
        const std::vector<std::string> lines = run->Trace();
        if (index >= lines.size())
            return std::nullopt;
        const QRegularExpressionMatch m = place.match(QString::fromStdString(lines[index]));
        if (!m.hasMatch())
            return std::nullopt;
        return QRect(
            m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }

    // A click as the user makes it, at a point of the window.
    bool Click(const QString& window, QPoint at)
    {
        return run->Xdo({ "mousemove", "--window", window, "--sync", QString::number(at.x()),
                   QString::number(at.y()) })
            && run->Xdo({ "click", "1" });
    }

    // The window of the box that asks `text`, once it shows its buttons.
    std::optional<QString> WaitForBox(
        const std::string& text, const QString& title, size_t* shownAt = nullptr)
    {
        const std::optional<size_t> asked = WaitForLine("message box: " + std::string(text));
        if (!asked)
            return std::nullopt;
        const std::optional<size_t> shown = WaitForLine("message box button ", *asked);
        if (!shown)
            return std::nullopt;
        if (shownAt)
            *shownAt = *shown;
        return run->WaitForWindow(title);
    }

    // Clicks the button of that caption in the box that asks `text`.
    bool ClickBoxButton(const std::string& text, const QString& title, const std::string& caption)
    {
        size_t shown = 0;
        const std::optional<QString> box = WaitForBox(text, title, &shown);
        const std::optional<size_t> line
            = box ? WaitForLine("message box button \"" + caption + "\"", shown) : std::nullopt;
        const std::optional<QRect> button = line ? PlaceOnLine(*line) : std::nullopt;
        return button && Click(*box, button->center());
    }

    // Waits until the window has the keyboard.
    bool WaitForFocus(const QString& window)
    {
        return test::WaitUntil([&] {
            const std::optional<std::string> focused = run->Xdo({ "getwindowfocus" });
            return focused && QString::fromStdString(*focused).trimmed() == window;
        });
    }

    // Clicks into the empty document, in the upper part of its page. The traced view places are places
    // on the screen; the last one lies in the window once the window manager has placed it.
    bool ClickIntoDocument()
    {
        static const QRegularExpression view(R"(^document view of .* at (-?\d+),(-?\d+) size (\d+)x(\d+) )");
        const std::optional<QString> main = run->WaitForWindow("^Velmoria Word Processor$");
        if (!main || !WaitForLine("document view of "))
            return false;
        QRect place;
        const bool placed = test::WaitUntil([&] {
            for (const std::string& line : run->Trace())
                if (const QRegularExpressionMatch m = view.match(QString::fromStdString(line)); m.hasMatch())
                    place = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                        m.captured(4).toInt());
            const std::optional<QRect> window = WindowRect(*main);
            return window && !place.isEmpty() && window->contains(place);
        });
        const QPoint at = place.topLeft() + QPoint(place.width() / 4, place.height() / 4);
        return placed && run->Xdo({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()) })
            && run->Xdo({ "click", "1" });
    }

    // The size of the view of the document whose window title starts with `title`, as the program
    // traced it last.
    std::optional<QSize> ViewSize(const std::string& title) const
    {
        static const QRegularExpression view(R"(^document view of .* at -?\d+,-?\d+ size (\d+)x(\d+) )");
        std::optional<QSize> size;
        for (const std::string& line : run->Trace())
            if (line.rfind("document view of " + title, 0) == 0)
                if (const QRegularExpressionMatch m = view.match(QString::fromStdString(line)); m.hasMatch())
                    size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        return size;
    }

    // Where a window lies on the screen.
    std::optional<QRect> WindowRect(const QString& window)
    {
        static const QRegularExpression number(R"((X|Y|WIDTH|HEIGHT)=(-?\d+))");
        const std::optional<std::string> shell = run->Xdo({ "getwindowgeometry", "--shell", window });
        if (!shell)
            return std::nullopt;
        std::map<QString, int> values;
        for (auto it = number.globalMatch(QString::fromStdString(*shell)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            values[m.captured(1)] = m.captured(2).toInt();
        }
        if (values.size() != 4)
            return std::nullopt;
        return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }

    // The size of a window on the screen.
    std::optional<QSize> WindowSize(const QString& window)
    {
        const std::optional<QRect> rect = WindowRect(window);
        return rect ? std::optional<QSize>(rect->size()) : std::nullopt;
    }

    // Typed at a quick typist's pace into the window that has the keyboard.
    bool Type(const QString& text) { return run->Xdo({ "type", "--delay", "60", text }).has_value(); }

    // Brings the window to the keyboard as the user does: through the window manager when there is
    // one (it may give the focus back to the window it chose otherwise), else directly.
    bool Activate(const QString& window)
    {
        return windowManager_ ? run->Xdo({ "windowactivate", "--sync", window }).has_value()
                              : run->Focus(window);
    }

    // Ctrl+S on a new document asks for its name.
    bool SaveAs(const fs::path& file)
    {
        if (!run->Xdo({ "key", "ctrl+s" }))
            return false;
        const std::optional<QString> dialog = run->WaitForWindow("^Save Document As( |$)");
        return dialog && Activate(*dialog) && run->Xdo({ "key", "ctrl+a" })
            && run->Xdo({ "type", "--delay", "10", QString::fromStdString(file.string()) })
            && run->Xdo({ "key", "Return" });
    }

    // Waits until the program has written the file anew (a save writes a temporary file and renames
    // it, so the name only ever holds a whole file).
    static bool WaitForSave(const fs::path& file, const std::string& before)
    {
        return test::WaitUntil([&] {
            std::string now;
            std::error_code ec;
            return ReadFileBytes(file, now, ec) && now != before;
        });
    }

    // The text of the saved document read through the load method (once the program has ended: it
    // keeps the documents it has open locked).
    static std::string SavedText(const fs::path& file)
    {
        const test::TLoaded loaded = test::LoadFile(file);
        if (!loaded.ok)
            return "(not readable)";
        std::string text;
        for (const auto& par : loaded.doc->Pars)
            text += (text.empty() ? "" : "\n") + test::PlainParText(*par);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // The program's last trace lines, for a failure's message.
    std::string TraceTail() const
    {
        const std::vector<std::string> lines = run->Trace();
        std::string tail;
        for (size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i)
            tail += lines[i] + "\n";
        std::string bytes;
        std::error_code ec;
        if (!documents.empty())
            for (const auto& entry : fs::directory_iterator(documents, ec))
                if (ReadFileBytes(entry.path(), bytes, ec))
                    tail += entry.path().filename().string() + ": "
                        + bytes.substr(bytes.size() > 400 ? bytes.size() - 400 : 0) + "\n";
        return tail;
    }

    void WriteSettings(const std::string& ini)
    {
        fs::create_directories(run->ConfigFolder());
        std::ofstream(run->ConfigFolder() / "Velmoria.ini") << ini;
    }

    std::unique_ptr<test::TProgramOnDisplay> run;
    fs::path documents;
    bool windowManager_ = false;
};

class FirstStartOnDisplayTest : public FirstStartRoadTest, public ::testing::WithParamInterface<bool> { };

TEST_P(FirstStartOnDisplayTest, TheFirstWordsAfterTheGreetingAreSavedAndTheDocumentOpensAgain)
{
    StartMachine(GetParam());
    ASSERT_TRUE(run->Start({}));
    ASSERT_TRUE(ClickBoxButton(kGreeting, "^Confirm", "No, I will do it later")) << "no greeting to answer";
    // The hint that follows "later" is in the way; the user clicks into the document regardless
    // (the click does not pass the box) and starts typing into the box, which gives way.
    const std::optional<QString> hint = WaitForBox(kLaterHint, "^Information");
    ASSERT_TRUE(hint) << "the hint after the greeting did not show";
    ASSERT_TRUE(ClickIntoDocument());
    ASSERT_TRUE(WaitForFocus(*hint)) << "the hint lost the keyboard to a window it blocks";
    ASSERT_TRUE(Type(kFirstWords));
    const fs::path file = Document("Hello.rtf");
    ASSERT_TRUE(SaveAs(file));
    ASSERT_TRUE(WaitForSave(file, "")) << TraceTail();
    EXPECT_EQ(run->Terminate(), 0);
    EXPECT_EQ(SavedText(file), kFirstWords) << TraceTail();
    EXPECT_TRUE(fs::exists(run->ConfigFolder() / "Velmoria.ini")) << "the settings went to the new home";

    // The second start opens the saved document, without a greeting, ready for more words.
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("Hello.rtf");
    ASSERT_TRUE(window) << "the saved document did not open";
    ASSERT_TRUE(Activate(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+End" }));
    ASSERT_TRUE(Type(" Typed again."));
    std::string before;
    std::error_code ec;
    ReadFileBytes(file, before, ec);
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+s" }));
    ASSERT_TRUE(WaitForSave(file, before)) << TraceTail();
    EXPECT_FALSE(run->Traced("message box: ")) << "the second start asked something";
    EXPECT_EQ(run->Terminate(), 0);
    EXPECT_EQ(SavedText(file), std::string(kFirstWords) + " Typed again.") << TraceTail();
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstStartOnDisplayTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WindowManager" : "BareDisplay"; });

// The boxes that can come up before the user's first word, each answered as the user answers it;
// the user then types at once.
enum class TStartBox { PersonalizationFinished, PersonalizationCancelled, SafeCopiesDeclined };

// Each box on a bare display and under a window manager.
class StartBoxesRoadTest : public FirstStartRoadTest,
                           public ::testing::WithParamInterface<std::tuple<TStartBox, bool>> {
protected:
    // A Safe Copy that a killed run left in its temp folder: the program's own folder layout.
    void LeaveSafeCopy()
    {
        const fs::path base = run->Folder() / "tmp" / ("velmoria-" + std::to_string(::geteuid()));
        const fs::path folder = base / "run-Ab3dE6gH";
        fs::create_directories(folder);
        for (const fs::path& f : { base, folder })
            fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(folder / ".lock");
        std::ofstream(folder / "~vel0001.vad") << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                                                  "\\f0\\fs24 Work of a killed run.\\par}";
    }
};

TEST_P(StartBoxesRoadTest, KeysTypedAsTheBoxCloses)
{
    // A first start on a fresh machine, with or without a window manager: with one (openbox) the
    // keyboard reaches a dialog a moment after it shows, by way of the window it blocks.
    StartMachine(std::get<1>(GetParam()));
    const TStartBox box = std::get<0>(GetParam());
    if (box == TStartBox::SafeCopiesDeclined) {
        WriteSettings("[General]\nRunCount=1\n");
        LeaveSafeCopy();
    }
    ASSERT_TRUE(run->Start({}));
    switch (box) {
    case TStartBox::PersonalizationFinished:
    case TStartBox::PersonalizationCancelled: {
        // The empty document fills the document area of the main window before the greeting.
        ASSERT_TRUE(WaitForBox(kGreeting, "^Confirm"));
        const std::optional<QString> main = run->WaitForWindow("^Velmoria Word Processor$");
        ASSERT_TRUE(main);
        const std::optional<QSize> mainBefore = WindowSize(*main);
        const std::optional<QSize> viewBefore = ViewSize("Doc01");
        ASSERT_TRUE(mainBefore && viewBefore) << TraceTail();
        ASSERT_GT(viewBefore->width(), mainBefore->width() / 2);
        ASSERT_TRUE(ClickBoxButton(kGreeting, "^Confirm", "Yes, let's do it right now"));
        const std::optional<QString> wizard = run->WaitForWindow("^Quick Personalization( |$)");
        ASSERT_TRUE(wizard) << "Yes did not open Quick Personalization";
        ASSERT_TRUE(WaitForFocus(*wizard));
        if (box == TStartBox::PersonalizationFinished) {
            // Nine steps: Enter presses "Next >" and, on the last step, "Finish".
            for (int step = 0; step < 9; ++step)
                ASSERT_TRUE(run->Xdo({ "key", "Return" }));
            ASSERT_TRUE(WaitForBox("Velmoria Word Processor is ready to be used.", "^Information"));
        } else {
            ASSERT_TRUE(run->Xdo({ "key", "Escape" }));
            ASSERT_TRUE(ClickBoxButton(
                "Are you sure that you want to cancel the personalization", "^Confirm", "&Yes"));
            ASSERT_TRUE(WaitForBox("To open the \"Quick Personalization\" dialog again", "^Information"));
        }
        // The wizard's documents are gone and the user's window is as it was: the main window has
        // its size again and the document's view fills its area, not the few pixels of a window
        // never sized.
        EXPECT_TRUE(test::WaitUntil([&] { return WindowSize(*main) == mainBefore; }))
            << "main window " << WindowSize(*main).value_or(QSize()).width() << "x"
            << WindowSize(*main).value_or(QSize()).height();
        EXPECT_TRUE(test::WaitUntil([&] { return ViewSize("Doc01") == viewBefore; }))
            << "view " << ViewSize("Doc01").value_or(QSize()).width() << "x"
            << ViewSize("Doc01").value_or(QSize()).height() << "\n"
            << TraceTail();
        // The closing hint is answered with its OK button, and the user types at once.
        const std::string hint = box == TStartBox::PersonalizationFinished
            ? "Velmoria Word Processor is ready to be used."
            : "To open the \"Quick Personalization\" dialog again";
        ASSERT_TRUE(ClickBoxButton(hint, "^Information", "OK"));
        break;
    }
    case TStartBox::SafeCopiesDeclined: {
        ASSERT_TRUE(ClickBoxButton("Velmoria has found Safe Copies (1).", "^Confirm", "&No"));
        // The user starts typing as soon as the empty document shows.
        const std::optional<size_t> answered = WaitForLine("Safe Copies declined");
        ASSERT_TRUE(answered);
        ASSERT_TRUE(WaitForLine("document view of ", *answered));
        break;
    }
    }
    ASSERT_TRUE(Type(kFirstWords));
    const fs::path file = Document("First.rtf");
    ASSERT_TRUE(SaveAs(file));
    ASSERT_TRUE(WaitForSave(file, "")) << TraceTail();
    EXPECT_EQ(run->Terminate(), 0);
    EXPECT_EQ(SavedText(file), kFirstWords) << TraceTail();
}

std::string StartBoxName(const ::testing::TestParamInfo<std::tuple<TStartBox, bool>>& info)
{
    const char* desktop = std::get<1>(info.param) ? "WindowManager" : "BareDisplay";
    switch (std::get<0>(info.param)) {
    case TStartBox::PersonalizationFinished:
        return std::string("PersonalizationFinished") + desktop;
    case TStartBox::PersonalizationCancelled:
        return std::string("PersonalizationCancelled") + desktop;
    default:
        return std::string("SafeCopiesDeclined") + desktop;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, StartBoxesRoadTest,
    ::testing::Combine(::testing::Values(TStartBox::PersonalizationFinished,
                           TStartBox::PersonalizationCancelled, TStartBox::SafeCopiesDeclined),
        ::testing::Bool()),
    StartBoxName);

} // namespace
} // namespace vel
