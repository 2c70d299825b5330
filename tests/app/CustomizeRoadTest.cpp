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

#include <cstdio>
#include <functional>
#include <set>

namespace vel {
namespace {

class CustomizeRoadTest : public test::ProgramOnDisplayTest {
protected:
    // Starts the program on the file and waits for its window; false when it did not show.
    bool StartProgram(const fs::path& file)
    {
        if (!ProgramOnDisplayTest::StartProgram({ file }))
            return false;
        const std::optional<QString> found = Window("Velmoria");
        if (!found)
            return false;
        window_ = *found;
        if (!SettledViewPlace())
            return false;
        return Focus(window_);
    }
    // Opens a dialog with the keys and gives it the focus; its window id.
    std::optional<QString> OpenDialog(const QStringList& keys, const char* title)
    {
        if (!Focus(window_) || !Keys(keys))
            return std::nullopt;
        const std::optional<QString> dialog = Window(title);
        if (!dialog || !Focus(*dialog))
            return std::nullopt;
        return dialog;
    }
    // Answers the question a dialog asks (its default button, Yes), once the program has asked it.
    bool AnswerQuestion(size_t after)
    {
        if (!WaitForTrace("message box: ", after))
            return false;
        const std::optional<QString> box = Window("^(Confirm|Warning|Information)( |$)");
        return box && Focus(*box) && Keys({ "Return" }) && WindowGone("^(Confirm|Warning|Information)( |$)");
    }
    // The centre of the last traced place of a toolbar button after trace line `after`, once traced.
    std::optional<QPoint> ButtonPlace(int id, size_t after)
    {
        const std::optional<QRect> place = WaitForTracedRect(
            QRegularExpression(
                QStringLiteral(R"(toolbar button %1 at (-?\d+),(-?\d+) size (\d+)x(\d+)$)").arg(id)),
            after);
        if (!place)
            return std::nullopt;
        return place->center();
    }
    // The buttons of the toolbars as the program last traced them after trace line `after` (it traces
    // every button of the shown toolbars, one line each, whenever their places change), once it has.
    std::optional<std::set<int>> ShownButtons(
        size_t after, const std::function<bool(const std::set<int>&)>& until)
    {
        std::optional<std::set<int>> shown;
        WaitFor([&] {
            const std::vector<std::string> lines = TraceLines();
            std::set<int> block;
            bool inBlock = false;
            shown.reset();
            for (size_t i = after; i < lines.size(); ++i) {
                int id = 0;
                const size_t at = lines[i].find("toolbar button ");
                if (at != std::string::npos
                    && std::sscanf(lines[i].c_str() + at, "toolbar button %d at", &id) == 1) {
                    if (!inBlock)
                        block.clear();
                    inBlock = true;
                    block.insert(id);
                } else if (inBlock) {
                    inBlock = false;
                    shown = block;
                }
            }
            if (inBlock)
                shown = block;
            return shown && until(*shown);
        });
        return shown;
    }
    // Types "x" and the ellipsis key at the end of the document and saves it; the saved text.
    std::string TypeKeyAndSave(const fs::path& file)
    {
        std::string before;
        std::error_code ec;
        ReadFileBytes(file, before, ec);
        if (!Focus(window_) || !Keys({ "ctrl+End", "x", "ctrl+shift+j", "ctrl+s" }))
            return {};
        WaitForChange(file, before);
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
        return program_.waitForFinished(kHangLimitMs);
    }

    QString window_;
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
    ASSERT_TRUE(Type("Insert"));
    ASSERT_TRUE(Keys({ "alt+o" }));
    ASSERT_TRUE(Type("Insert ellipsis"));
    ASSERT_TRUE(Keys({ "alt+n", "ctrl+shift+j", "Tab", "Tab", "space", "Return" }));
    ASSERT_TRUE(WindowGone("Hot Keys")) << "the Hot Keys dialog did not close with OK";

    // Tools > Customize > Toolbars: the Font toolbar's Bold dragged off onto the document, OK.
    const size_t beforeToolbars = TraceLines().size();
    std::optional<QString> toolbars = OpenDialog({ "alt+t", "u", "t" }, "Customize Toolbars");
    ASSERT_TRUE(toolbars) << "the Customize Toolbars dialog did not open";
    // Customising leaves the buttons where they stand.
    const std::optional<QPoint> bold = ButtonPlace(cmBold, 0);
    ASSERT_TRUE(bold);
    const std::optional<QRegularExpressionMatch> view = SettledViewPlace();
    ASSERT_TRUE(view);
    const QPoint drop = QPoint(view->captured(1).toInt() + view->captured(3).toInt() / 2,
        view->captured(2).toInt() + view->captured(4).toInt() / 2);
    const QPoint from = *bold;
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()) }));
    ASSERT_TRUE(Xdo({ "mousedown", "1" }));
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + (drop - from) * step / 10;
        ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()) }));
    }
    ASSERT_TRUE(Xdo({ "mouseup", "1" }));
    ASSERT_TRUE(Focus(*toolbars));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("Customize Toolbars")) << "the Customize Toolbars dialog did not close with OK";
    EXPECT_TRUE(ShownButtons(beforeToolbars, [](const std::set<int>& ids) { return !ids.count(cmBold); }))
        << "Bold is still on the toolbars\n"
        << TraceTail(60);

    EXPECT_EQ(TypeKeyAndSave(file), "Waitx\xE2\x80\xA6");
    ASSERT_TRUE(Stop());
    const std::string ini = Ini();
    EXPECT_NE(ini.find("HotKeyOverridesEx="), std::string::npos) << ini;
    EXPECT_NE(ini.find("Toolbars="), std::string::npos) << ini;

    // After a restart: Bold stays off, the key still types.
    const size_t restart = TraceLines().size();
    ASSERT_TRUE(StartProgram(file));
    const std::optional<std::set<int>> restarted
        = ShownButtons(restart, [](const std::set<int>& ids) { return ids.count(cmItalic) > 0; });
    ASSERT_TRUE(restarted) << "the toolbars did not show after the restart\n" << TraceTail(60);
    EXPECT_FALSE(restarted->count(cmBold)) << "Bold came back after the restart";
    EXPECT_EQ(TypeKeyAndSave(file), "Waitx\xE2\x80\xA6x\xE2\x80\xA6");

    // Restore All and Restore Default undo both.
    hotKeys = OpenDialog({ "alt+t", "u", "k" }, "Hot Keys");
    ASSERT_TRUE(hotKeys);
    size_t asked = TraceLines().size();
    ASSERT_TRUE(Keys({ "alt+l" }));
    ASSERT_TRUE(AnswerQuestion(asked)) << "Restore All asked nothing";
    ASSERT_TRUE(Focus(*hotKeys));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("Hot Keys"));
    const size_t beforeDefault = TraceLines().size();
    toolbars = OpenDialog({ "alt+t", "u", "t" }, "Customize Toolbars");
    ASSERT_TRUE(toolbars);
    asked = TraceLines().size();
    ASSERT_TRUE(Keys({ "alt+d" }));
    ASSERT_TRUE(AnswerQuestion(asked)) << "Restore Default asked nothing";
    ASSERT_TRUE(Focus(*toolbars));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("Customize Toolbars"));
    EXPECT_TRUE(ShownButtons(beforeDefault, [](const std::set<int>& ids) { return ids.count(cmBold) > 0; }))
        << "Restore Default did not bring Bold back";
    // Ctrl+Shift+J types nothing any more.
    EXPECT_EQ(TypeKeyAndSave(file), "Waitx\xE2\x80\xA6x\xE2\x80\xA6x");
    ASSERT_TRUE(Stop());
}

} // namespace
} // namespace vel
