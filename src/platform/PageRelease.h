// Giving back the memory of a large buffer that is read once, front to back, while it is still
// being read: what has been read is returned to the system page by page.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// Returns the whole pages inside the first `readBytes` bytes of the buffer to the system. The buffer
// stays valid (it is still freed as usual), but the released bytes read as zero from then on, so the
// caller must never look at them again.
void ReleaseReadPages(uint8_t* buffer, size_t readBytes);

} // namespace vel
