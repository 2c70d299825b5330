// The main window's menus on screen: every menu of the menu bar opens offscreen, and each shows the
// items of the built-in menu description with their captions, hot keys after a tab, and the enabling
// of the command manager; choosing an item runs its command.
#include "commands/manager/CommandManager.h"
#include "commands/menus/Menu.h"
#include "commands/menus/MenuUpdate.h"
#include "services/CommandIds.h"
#include "services/Engine.h"
#include "ui/commands/CommandUi.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"
#include "ui/commands/menus/QtMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace vel {
namespace {

// The caption without its "&" marks and hot key, as a user reads it.
std::string Plain(const std::string& caption)
{
    std::string out;
    for (size_t i = 0; i < caption.size() && caption[i] != '\t'; ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&')
            continue;
        if (caption[i] == '&')
            ++i;
        out += caption[i];
    }
    return out;
}

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineSetUp();
        ui = InstallCommandUi(window);
        ASSERT_NE(ui.mainMenu, nullptr);
        ASSERT_NE(ui.keyFilter, nullptr);
    }
    void TearDown() override
    {
        window.menuBar()->clear();
        delete ui.keyFilter;
        EngineTearDown();
    }
    QMainWindow window;
    TCommandUi ui;
};

TEST_F(MainMenuTest, EveryMenuOpensWithTheCaptionsOfTheMenuResource)
{
    TMenu described;
    ASSERT_TRUE(LoadMenu(described, "MAIN"));
    const QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(size_t(bar.size()), described.root.items.size());
    window.show();

    int opened = 0;
    // Opens a menu as a user would, then compares it with its description.
    std::function<void(QMenu&, const TMenuItem&)> openAndCheck = [&](QMenu& menu, const TMenuItem& model) {
        QMetaObject::invokeMethod(&menu, "aboutToShow");
        ++opened;
        // Items the rules hide (a tool this system lacks) are still there.
        std::vector<std::string> shown;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                shown.push_back(Plain(action->text().toStdString()));
        }
        std::vector<std::string> expected;
        for (const auto& item : model.items) {
            // "?" marks captions the update writes (Undo, Redo, the lists).
            if (!item->IsSeparator() && item->caption != "?" && !IsListPlaceholder(item->tag))
                expected.push_back(Plain(item->caption));
        }
        // Every described item is shown (captions that follow the selection keep their first word).
        for (const std::string& caption : expected) {
            const std::string word = caption.substr(0, caption.find(' '));
            const bool found = std::any_of(shown.begin(), shown.end(),
                [&](const std::string& s) { return s.substr(0, s.find(' ')) == word; });
            EXPECT_TRUE(found) << "\"" << caption << "\" missing from " << model.caption;
        }
        for (QAction* action : menu.actions()) {
            if (QMenu* sub = action->menu()) {
                const auto it = std::find_if(model.items.begin(), model.items.end(), [&](const auto& item) {
                    return Plain(item->caption).substr(0, 3)
                        == Plain(action->text().toStdString()).substr(0, 3);
                });
                if (it != model.items.end())
                    openAndCheck(*sub, **it);
            }
        }
    };
    for (int i = 0; i < bar.size(); ++i) {
        ASSERT_NE(bar[i]->menu(), nullptr);
        EXPECT_EQ(Plain(bar[i]->text().toStdString()), Plain(described.root.items[size_t(i)]->caption));
        openAndCheck(*bar[i]->menu(), *described.root.items[size_t(i)]);
    }
    EXPECT_GT(opened, int(bar.size()));
}

TEST_F(MainMenuTest, ItemsShowTheirHotKeysAndTheirEnabling)
{
    QMenu* edit = window.menuBar()->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    QMetaObject::invokeMethod(edit, "aboutToShow");
    QAction* undo = nullptr;
    for (QAction* action : edit->actions()) {
        if (action->data().toInt() == cmUndo)
            undo = action;
    }
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->text().endsWith("\tCtrl+Z")) << undo->text().toStdString();
    EXPECT_FALSE(undo->isEnabled()); // no document
    EXPECT_TRUE(undo->shortcut().isEmpty()); // keys go through the hot-key manager
}

// Choosing a menu item and pressing its hot key run the program's own handlers: see
// tests/app/FileCommandsTest.cpp (the main window of the program, with New Document's handler).

} // namespace
} // namespace vel
