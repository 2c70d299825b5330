// PDF export on outside documents, the way Export to PDF writes them: laid out, painted onto the PDF
// canvas and written page by page (or whole, for documents whose pages need one another), with the
// outline and links. The export ends, and the file holds a page for each page of the whole layout.
#include "FuzzLayout.h"
#include "formats/export/pdf/PdfExport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <zlib.h>

namespace {

std::string Inflated(std::string_view packed)
{
    std::string out;
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

// The page objects the file holds: they lie in its compressed object stream, so every stream is
// inflated and its "/Type/Page" dictionaries counted (not "/Type/Pages", the tree's root).
int32_t PagesWritten(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t count = 0;
    for (size_t at = bytes.find("stream\n"); at != std::string::npos; at = bytes.find("stream\n", at + 1)) {
        if (at >= 3 && bytes.compare(at - 3, 3, "end") == 0)
            continue;
        const size_t end = bytes.find("endstream", at);
        if (end == std::string::npos)
            break;
        const std::string text = Inflated(std::string_view(bytes).substr(at + 7, end - at - 7));
        const std::string key = "/Type/Page";
        for (size_t k = text.find(key); k != std::string::npos; k = text.find(key, k + 1))
            if (k + key.size() >= text.size() || text[k + key.size()] != 's')
                ++count;
        at = end;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    auto doc = vel::fuzz::LoadForLayout(data, size);
    if (!doc)
        return 0;
    int32_t whole = 0;
    {
        vel::TExportView view(*doc);
        whole = vel::PageCount(*doc);
    }
    vel::FreeLayout(*doc);
    if (whole > vel::fuzz::kMaxPagesPainted)
        return 0;
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("velmoria-fuzz-pdf-" + std::to_string(::getpid()) + ".pdf");
    vel::TPDFDoc_Options options;
    if (vel::ExportToPdf(*doc, file, options) && PagesWritten(file) != whole)
        __builtin_trap();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
