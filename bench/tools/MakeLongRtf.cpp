// Writes the long RTF document of the benchmarks to a file, so that whole-process measures and other
// programs read the same document the in-process benchmarks do.
// Usage: bench_make_long_rtf OUT.rtf [PAGES]   (1,000 pages when not given)
#include "BenchDocumentsRtf.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_make_long_rtf OUT.rtf [PAGES]\n");
        return 2;
    }
    int pages = 1000;
    if (argc == 3) {
        const char* end = argv[2] + std::strlen(argv[2]);
        const auto [last, error] = std::from_chars(argv[2], end, pages);
        if (error != std::errc() || last != end || pages < 1 || pages > 100000) {
            std::fprintf(stderr, "bench_make_long_rtf: the page count must be a number from 1 to 100000\n");
            return 2;
        }
    }
    const std::string rtf = vel::bench::MakeLongRtf(pages);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(rtf.data(), std::streamsize(rtf.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "bench_make_long_rtf: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d pages, %zu bytes\n", argv[1], pages, rtf.size());
    return 0;
}
