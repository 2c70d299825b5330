#include "containers/zip/Crc32.h"

#include "services/Engine.h"

#include <algorithm>
#include <zlib.h>

namespace vel {

uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t length)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes the length as uInt; long blocks go in slices.
    while (length > 0) {
        const uInt slice = uInt(std::min<size_t>(length, 1u << 30));
        crc = uint32_t(crc32(crc, bytes, slice));
        bytes += slice;
        length -= slice;
    }
    return crc;
}

namespace {

// zlib builds its tables on first use; asking for them at start-up keeps that out of the first save.
void SetUpCrc()
{
    (void)get_crc_table();
}

void TearDownCrc() { }

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::Crc, "crc", SetUpCrc, TearDownCrc);

} // namespace vel
