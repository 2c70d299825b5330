// Work that readies memory for the window's first paint while the start-up still reads the documents.
//
// Memory that a process touches for the first time costs a page fault per 4 KiB page, and on a
// virtual machine each such fault is dear (tens of microseconds). The main window's first paint writes
// every pixel of its backing store, memory fresh from the display server: for a window of 1024 × 720
// that was some 720 faults on the main thread between the window's exposure and the first frame.
// WarmUpBackingStore() has the backing store made at the window's size as soon as the window is shown
// and touches its pages on a worker thread, while the main thread goes on opening the documents; the
// first paint then finds the memory mapped. The same worker populates the top of the heap, where the
// document view's first pixels will come from. The worker only writes pixels that the first paint
// paints over (the whole window is marked for painting), and it is waited for before anything paints
// into the backing store, resizes it or lets it go: while it runs, a filter on the application sees every
// event first, and the main window waits for it when it goes.
#pragma once

class QWidget;

namespace vel {

// Makes the backing store of the shown top-level `window` at its size, marks the whole window for
// painting and has a worker touch the store's memory. Nothing when a worker runs already or when the
// window has no backing store of plain memory.
void WarmUpBackingStore(QWidget& window);

// Waits for the worker if it still runs. Safe to call at any time, from the main thread.
void FinishBackingStoreWarmUp();

// Whether a worker touches a backing store now (for tests).
bool BackingStoreWarmUpRuns();

} // namespace vel
