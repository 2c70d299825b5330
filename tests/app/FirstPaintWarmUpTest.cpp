// The window's first frame over a backing store whose memory a worker touched beforehand: the worker
// has finished before anything is painted, and the frame is the window's whole picture, the same as
// the window renders it anew.
#include "app/FirstPaintWarmUp.h"

#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(FirstPaintWarmUpTest, TheFirstFrameIsTheWholeWindowPaintedAfterTheWorker)
{
    QWidget window;
    window.resize(320, 240);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Page one"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Next"), &window));
    window.show();
    WarmUpBackingStore(window);
    ASSERT_TRUE(BackingStoreWarmUpRuns()) << "the store was not made at once";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    EXPECT_FALSE(BackingStoreWarmUpRuns()) << "the paint did not wait for the worker";

    QBackingStore* store = window.backingStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->size(), window.size());
    ASSERT_EQ(store->paintDevice()->devType(), int(QInternal::Image));
    const QImage frame = static_cast<QImage*>(store->paintDevice())->convertToFormat(QImage::Format_RGB32);
    const QImage rendered = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), rendered.size());
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            differing += frame.pixel(x, y) != rendered.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // Shown again after hiding: warmed again, painted whole again.
    window.hide();
    window.show();
    WarmUpBackingStore(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    EXPECT_FALSE(BackingStoreWarmUpRuns());
    const QImage again = static_cast<QImage*>(store->paintDevice())->convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(again, rendered);
}

} // namespace
} // namespace vel
