/*
 * Inflates a whole zlib stream through a fixed stack buffer, adding each piece to the caller's
 * vector only once it is known to fit the limit. After a failure the vector may hold part of the
 * data, so go by the return value.
 */
#include "containers/zip/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace vel {

bool InflateZlibUpTo(std::span<const uint8_t> source, std::vector<uint8_t>& out, size_t limit)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(source.data());
    stream.avail_in = uInt(std::min<size_t>(source.size(), UINT32_MAX));
    out.clear();
    uint8_t chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const size_t produced = sizeof chunk - stream.avail_out;
        // With a limit of 20000, a first full chunk of 16384 is kept; a second would make 32768,
        // so the loop ends before storing it.
        if (out.size() + produced > limit) {
            result = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (result == Z_OK && produced == 0 && stream.avail_in == 0)
            break; // the input ended before the stream did
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && !out.empty();
}

} // namespace vel
