// Hot keys and toolbars customised as a user does it, on a virtual display: Tools > Customize > Hot
// Keys gives Ctrl+Shift+J to Insert Ellipsis, Tools > Customize > Toolbars has Bold dragged off the
// Font toolbar; both OK. Ctrl+Shift+J types "…" into the document, which is saved. After a restart
// both changes hold (the settings file carries them); Restore All and Restore Default undo them.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "support/TestFolders.h"

#include <regex>

namespace vel {
namespace {

using namespace std::chrono_literals;

class CustomizeRoadTest : public test::ProgramOnDisplayTest {
protected:
    // Starts the program on the file and waits for its window; false when it did not show.
    bool StartProgram(const fs::path& file)
    {
        program_.setProcessEnvironment(Environment());
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
        if (!program_.waitForStarted(10000))
            return false;
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", "Velmoria" }, 30000);
        if (!found)
            return false;
        window_ = QString::fromStdString(found->substr(0, found->find('\n')));
        if (!SettledViewPlace())
            return false;
        const std::optional<std::string> geometry = Xdo({ "getwindowgeometry", "--shell", window_ });
        std::smatch m;
        if (!geometry || !std::regex_search(*geometry, m, std::regex("X=(-?\\d+)\\nY=(-?\\d+)")))
            return false;
        screen_ = QPoint(std::stoi(m[1]), std::stoi(m[2]));
        return Focus(window_);
    }
    bool Focus(const QString& window)
    {
        const bool ok = Xdo({ "windowfocus", "--sync", window }).has_value();
        std::this_thread::sleep_for(300ms);
        return ok;
    }
    bool Keys(const QStringList& keys)
    {
        QStringList arguments { "key", "--delay", "80" };
        arguments += keys;
        const bool ok = Xdo(arguments).has_value();
        std::this_thread::sleep_for(400ms);
        return ok;
    }
    // Opens a dialog with the keys and gives it the focus; its window id.
    std::optional<QString> OpenDialog(const QStringList& keys, const char* title)
    {
        if (!Focus(window_) || !Keys(keys))
            return std::nullopt;
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", title }, 20000);
        if (!found)
            return std::nullopt;
        const QString dialog = QString::fromStdString(found->substr(0, found->find('\n')));
        std::this_thread::sleep_for(800ms);
        if (!Focus(dialog))
            return std::nullopt;
        return dialog;
    }
    bool Gone(const char* title)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!Xdo({ "search", "--onlyvisible", "--name", title }))
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    // The centre of the last traced place of a toolbar button after trace line `after`, or nothing
    // when none is traced within the time.
    std::optional<QPoint> ButtonPlace(int id, size_t after, std::chrono::milliseconds wait = 10s)
    {
        const QRegularExpression re(
            QStringLiteral(R"(^toolbar button %1 at (-?\d+),(-?\d+) size (\d+)x(\d+)$)").arg(id));
        const auto deadline = std::chrono::steady_clock::now() + wait;
        do {
            const std::vector<std::string> lines = TraceLines();
            for (size_t i = lines.size(); i-- > after;) {
                const std::string& line = lines[i];
                const size_t start = line.find("toolbar button ");
                if (start == std::string::npos)
                    continue;
                const QRegularExpressionMatch m = re.match(QString::fromStdString(line.substr(start)));
                if (m.hasMatch())
                    return QPoint(m.captured(1).toInt() + m.captured(3).toInt() / 2,
                        m.captured(2).toInt() + m.captured(4).toInt() / 2);
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }
    // Types "x" and the ellipsis key at the end of the document and saves it; the saved text.
    std::string TypeKeyAndSave(const fs::path& file)
    {
        std::string before;
        std::error_code ec;
        ReadFileBytes(file, before, ec);
        if (!Focus(window_) || !Keys({ "ctrl+End", "x", "ctrl+shift+j", "ctrl+s" }))
            return {};
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::string saved = before;
        while (saved == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            ReadFileBytes(file, saved, ec);
        }
        return Text(file);
    }
    std::string Text(const fs::path& file)
    {
        // The program locks the file it has open: a copy is read.
        const fs::path copy = temp / "read.rtf";
        std::error_code ec;
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = copy;
        if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc)))
            return {};
        const TPar* p = doc->ParAt(0);
        return Utf16ToUtf8(GetRangeTextInPar(*doc, { { 0, 0, 0, 0 }, { 0, p->CharCount - 1, 0, 0 } }, 0));
    }
    std::string Ini()
    {
        std::string ini;
        std::error_code ec;
        ReadFileBytes(temp / "config" / "velmoria" / "Velmoria.ini", ini, ec);
        return ini;
    }
    bool Stop()
    {
        program_.terminate();
        return program_.waitForFinished(30000);
    }

    QString window_;
    QPoint screen_;
};

TEST_F(CustomizeRoadTest, HotKeyAndToolbarChangesHoldAfterARestartAndRestoreUndoesThem)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("customize-road");
    const fs::path file = folder / "Wait.rtf";
    std::ofstream(file, std::ios::binary)
        << R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Sans;}}\pard\f0 Wait\par})";
    ASSERT_TRUE(StartProgram(file)) << "the program did not show its document";
    ASSERT_TRUE(ButtonPlace(cmBold, 0)) << "no Bold button at the start";

    // Tools > Customize > Hot Keys: the Insert category, Insert Ellipsis, Ctrl+Shift+J, Assign, OK.
    std::optional<QString> hotKeys = OpenDialog({ "alt+t", "u", "k" }, "Hot Keys");
    ASSERT_TRUE(hotKeys) << "the Hot Keys dialog did not open";
    ASSERT_TRUE(Keys({ "alt+c" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "30", "Insert" }));
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(Keys({ "alt+o" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "30", "Insert ellipsis" }));
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(Keys({ "alt+n", "ctrl+shift+j", "Tab", "Tab", "space", "Return" }));
    ASSERT_TRUE(Gone("Hot Keys")) << "the Hot Keys dialog did not close with OK";

    // Tools > Customize > Toolbars: the Font toolbar's Bold dragged off onto the document, OK.
    std::optional<QString> toolbars = OpenDialog({ "alt+t", "u", "t" }, "Customize Toolbars");
    ASSERT_TRUE(toolbars) << "the Customize Toolbars dialog did not open";
    // Customising leaves the buttons where they stand.
    const std::optional<QPoint> bold = ButtonPlace(cmBold, 0);
    ASSERT_TRUE(bold);
    const std::optional<QRegularExpressionMatch> view = SettledViewPlace();
    ASSERT_TRUE(view);
    const QPoint drop = screen_
        + QPoint(view->captured(1).toInt() + view->captured(3).toInt() / 2,
            view->captured(2).toInt() + view->captured(4).toInt() / 2);
    const QPoint from = screen_ + *bold;
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()) }));
    ASSERT_TRUE(Xdo({ "mousedown", "1" }));
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + (drop - from) * step / 10;
        ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()) }));
        std::this_thread::sleep_for(60ms);
    }
    ASSERT_TRUE(Xdo({ "mouseup", "1" }));
    std::this_thread::sleep_for(800ms);
    const size_t afterDrag = TraceLines().size();
    ASSERT_TRUE(Focus(*toolbars));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("Customize Toolbars")) << "the Customize Toolbars dialog did not close with OK";
    EXPECT_FALSE(ButtonPlace(cmBold, afterDrag, 2s)) << "Bold is still on the toolbars";

    EXPECT_EQ(TypeKeyAndSave(file), "Waitx\xE2\x80\xA6");
    ASSERT_TRUE(Stop());
    const std::string ini = Ini();
    EXPECT_NE(ini.find("HotKeyOverridesEx="), std::string::npos) << ini;
    EXPECT_NE(ini.find("Toolbars="), std::string::npos) << ini;

    // After a restart: Bold stays off, the key still types.
    const size_t restart = TraceLines().size();
    ASSERT_TRUE(StartProgram(file));
    ASSERT_TRUE(ButtonPlace(cmItalic, restart)) << "the toolbars did not show after the restart";
    EXPECT_FALSE(ButtonPlace(cmBold, restart, 2s)) << "Bold came back after the restart";
    EXPECT_EQ(TypeKeyAndSave(file), "Waitx\xE2\x80\xA6x\xE2\x80\xA6");

    // Restore All and Restore Default undo both.
    hotKeys = OpenDialog({ "alt+t", "u", "k" }, "Hot Keys");
    ASSERT_TRUE(hotKeys);
    ASSERT_TRUE(Keys({ "alt+l" }));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(Keys({ "Return" })); // Yes to the question
    ASSERT_TRUE(Focus(*hotKeys));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("Hot Keys"));
    const size_t beforeDefault = TraceLines().size();
    toolbars = OpenDialog({ "alt+t", "u", "t" }, "Customize Toolbars");
    ASSERT_TRUE(toolbars);
    ASSERT_TRUE(Keys({ "alt+d" }));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(Keys({ "Return" })); // Yes to the question
    ASSERT_TRUE(Focus(*toolbars));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("Customize Toolbars"));
    EXPECT_TRUE(ButtonPlace(cmBold, beforeDefault)) << "Restore Default did not bring Bold back";
    // Ctrl+Shift+J types nothing any more.
    EXPECT_EQ(TypeKeyAndSave(file), "Waitx\xE2\x80\xA6x\xE2\x80\xA6x");
    ASSERT_TRUE(Stop());
}

} // namespace
} // namespace vel
