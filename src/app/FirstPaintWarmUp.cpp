#include "app/FirstPaintWarmUp.h"

#include "services/startup/ProgramTrace.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vel {

namespace {

// How much of the heap's top the worker readies: what the rest of the opening and the first paint
// take from it (a few MiB; the document view's first pixels alone are about 2 MiB).
constexpr size_t kHeapToPopulate = size_t(8) << 20;

struct TBackingStoreWarmUp {
    std::thread worker;
    bool runs = false; // the worker has not been waited for yet (main thread only)
    std::unique_ptr<QObject> watch;
    QSize size;
    std::chrono::steady_clock::time_point start;
};

TBackingStoreWarmUp& WarmUp()
{
    static TBackingStoreWarmUp warmUp;
    return warmUp;
}

// Writes one byte of every page of [first, first + bytes): the page faults happen here, not in the
// first paint. The bytes written are pixels that the first paint paints over.
void TouchPages(unsigned char* first, size_t bytes)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const size_t step = pageSize > 0 ? size_t(pageSize) : 4096;
    volatile unsigned char* pixels = first;
    for (size_t at = 0; at < bytes; at += step)
        pixels[at] = 0;
    pixels[bytes - 1] = 0;
}

// The heap's untouched top, from where the next large blocks come (the document view's first
// pixels among them): the heap keeps it set aside with huge pages, each of which is cleared when it is
// first touched. Populated here, on the worker, it is ready for the first paint. Populating only maps
// memory as if written, it changes no byte, so the main thread may use the same memory meanwhile.
void PopulateHeapTop(uintptr_t from, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t start = from & ~(kHuge - 1);
    ::madvise(reinterpret_cast<void*>(start), bytes, MADV_POPULATE_WRITE);
}

// Waits for the worker before an event that may paint into a backing store or change it: an
// exposure, an update request, a paint, or a window closing, hiding or changing its parent. It watches
// the application's events only while a worker runs.
class TWarmUpWatch final : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            FinishBackingStoreWarmUp();
            break;
        case QEvent::Close:
        case QEvent::Hide:
        case QEvent::ParentAboutToChange:
        case QEvent::PlatformSurface: {
            // Only a window's own store goes or changes with these.
            const auto* widget = qobject_cast<const QWidget*>(receiver);
            if (widget ? widget->isWindow() : receiver->isWindowType())
                FinishBackingStoreWarmUp();
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void WarmUpBackingStore(QWidget& window)
{
    TBackingStoreWarmUp& warmUp = WarmUp();
    if (warmUp.runs)
        return;
    QBackingStore* store = window.isWindow() && window.isVisible() ? window.backingStore() : nullptr;
    const QSize size = window.size();
    if (!store || size.isEmpty())
        return;
    // The repaint manager resizes the store to the window's size before its first paint; done here it
    // finds the size right and keeps the memory. The whole window is to be painted in any case.
    if (store->size() != size)
        store->resize(size);
    window.update();
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage& image = *static_cast<const QImage*>(device);
    // The image only wraps the store's memory: its pixels are written in place, not detached.
    auto* first = const_cast<unsigned char*>(image.constBits());
    const auto bytes = size_t(image.sizeInBytes());
    if (!first || bytes == 0)
        return;
    warmUp.size = size;
    warmUp.start = std::chrono::steady_clock::now();
    // The heap's top: its end less the free block at its top.
    const auto heapEnd = reinterpret_cast<uintptr_t>(::sbrk(0));
    const size_t topFree = mallinfo2().keepcost;
    const uintptr_t heapTop = heapEnd - std::min<size_t>(topFree, heapEnd);
    const size_t heapBytes = std::min<size_t>(kHeapToPopulate, topFree);
    warmUp.worker = std::thread([first, bytes, heapTop, heapBytes] {
        // The heap first: the main thread reaches into it the soonest.
        if (heapBytes > 0)
            PopulateHeapTop(heapTop, heapBytes);
        TouchPages(first, bytes);
    });
    warmUp.runs = true;
    warmUp.watch = std::make_unique<TWarmUpWatch>();
    QCoreApplication::instance()->installEventFilter(warmUp.watch.get());
}

void FinishBackingStoreWarmUp()
{
    TBackingStoreWarmUp& warmUp = WarmUp();
    if (!std::exchange(warmUp.runs, false))
        return;
    // Removed at once, destroyed later: this may run inside the filter's own call.
    QCoreApplication::instance()->removeEventFilter(warmUp.watch.get());
    warmUp.watch.release()->deleteLater();
    const auto waitFrom = std::chrono::steady_clock::now();
    warmUp.worker.join();
    const auto end = std::chrono::steady_clock::now();
    using std::chrono::microseconds;
    Trace("backing store of " + std::to_string(warmUp.size.width()) + "x" + std::to_string(warmUp.size.height())
        + " warmed on a worker, " + std::to_string(std::chrono::duration_cast<microseconds>(end - warmUp.start).count())
        + " us after it began, " + std::to_string(std::chrono::duration_cast<microseconds>(end - waitFrom).count())
        + " us waited");
}

bool BackingStoreWarmUpRuns()
{
    return WarmUp().runs;
}

} // namespace vel
