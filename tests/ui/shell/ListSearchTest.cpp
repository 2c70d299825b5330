#include "ui/shell/ListSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyleHints>

#include <gtest/gtest.h>

namespace vel {
namespace {

class ListSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        usual_ = QApplication::keyboardInputInterval();
        list_.addItems({ "Insert date", "Insert ellipsis", "Italic", "Table" });
        list_.setCurrentRow(0);
    }
    void TearDown() override { QGuiApplication::styleHints()->setKeyboardInputInterval(usual_); }

    // Delivers a letter typed at `typedAt` (the window system's milliseconds) as the application does.
    void Type(const QString& letter, quint64 typedAt)
    {
        QKeyEvent key(QEvent::KeyPress, letter.front().toUpper().unicode(), Qt::NoModifier, letter);
        key.setTimestamp(typedAt);
        const TListSearchTiming timing(&list_, &key);
        QApplication::sendEvent(&list_, &key);
    }
    // Lets the toolkit's own clock move on by more than `ms` between two deliveries, as a busy
    // machine does.
    static void ClockMovesOn(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() <= ms) { }
    }

    QListWidget list_;
    int usual_ = 400;
};

// Two letters typed in one quick run stay one search however late the second is delivered.
TEST_F(ListSearch, LettersTypedInARunGoOnWithOneSearchWhenDeliveredLate)
{
    QGuiApplication::styleHints()->setKeyboardInputInterval(2);
    Type("i", 1000);
    ClockMovesOn(5);
    Type("t", 1001);
    EXPECT_EQ(list_.currentItem()->text(), "Italic");
    EXPECT_EQ(QApplication::keyboardInputInterval(), 2); // put back after each key
}

// A letter typed after a pause starts a new search even when it is delivered at once.
TEST_F(ListSearch, ALetterTypedAfterAPauseStartsANewSearch)
{
    Type("t", 1000);
    EXPECT_EQ(list_.currentItem()->text(), "Table");
    ClockMovesOn(2);
    Type("i", 1000 + quint64(usual_) + 500);
    EXPECT_EQ(list_.currentItem()->text(), "Insert date");
}

} // namespace
} // namespace vel
