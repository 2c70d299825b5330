/*
 * Fills buffers from getrandom and builds numbers and names on top of RandomBytes.
 */
#include "platform/Random.h"

#include <cerrno>
#include <sys/random.h>
#include <system_error>

namespace vel {

void RandomBytes(std::span<uint8_t> out)
{
    size_t done = 0;
    while (done < out.size()) {
        // The kernel may deliver fewer bytes than asked for, so the loop continues behind those
        // already filled.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            // A signal interrupted the call before it delivered anything, so it is simply
            // repeated.
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += size_t(n);
    }
}

uint32_t RandomU32()
{
    uint8_t b[4];
    RandomBytes(b);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string RandomName(size_t length)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(length, 'a');
    uint8_t buf[64];
    size_t i = 0;
    while (i < length) {
        RandomBytes(buf);
        for (uint8_t b : buf) {
            // 252 = 7 * 36: reject the top values so every character is equally likely.
            if (b >= 252)
                continue;
            // Without the rejection above, 252 to 255 would map to "a" to "d" and give those
            // letters 8 byte values instead of 7.
            name[i++] = kAlphabet[b % 36];
            if (i == length)
                break;
        }
    }
    return name;
}

} // namespace vel
