/*
 * Rounds the buffer's start up and the end of the read part down to page boundaries, so a page
 * shared with other data or unread bytes is kept.
 */
#include "platform/PageRelease.h"

#include <sys/mman.h>
#include <unistd.h>

namespace vel {

void ReleaseReadPages(uint8_t* buffer, size_t readBytes)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    if (!buffer || page == 0)
        return;
    const uintptr_t first = (uintptr_t(buffer) + page - 1) / page * page;
    const uintptr_t last = (uintptr_t(buffer) + readBytes) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace vel
