// The OpenDocument reader on outside bytes. A package (bytes beginning with a zip signature) is read
// as it stands; any other input is split at its zero bytes into the content, the styles and the meta
// data of a package made around them, so that the fuzzer reaches the body walker without having to
// keep a zip archive intact.
#include "FuzzEngine.h"
#include "StoredZip.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string PackageAround(std::string_view input)
{
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (const char c : input) {
        if (c == '\0' && part + 1 < parts.size())
            ++part;
        else
            parts[part].push_back(c);
    }
    return vel::fuzz::StoredZip({ { "mimetype", "application/vnd.oasis.opendocument.text" },
        { "content.xml", parts[0] }, { "styles.xml", parts[1] }, { "meta.xml", parts[2] } });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine, and what reading the first package sets up once for the whole run (the zip and XML
// readers' tables, the fonts of the default styles), are made before the first input, so none of it
// is taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    vel::fuzz::WithoutLeakChecks([] {
        const std::string_view content
            = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
              "<text:p>x</text:p></office:text></office:body></office:document-content>";
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string bytes = input.starts_with("PK") ? std::string(input) : PackageAround(input);
    vel::TMemory block(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 3;
    options.Block = &block;
    vel::TLoadFlags flags;
    flags.CompleteDocument = true;
    vel::LoadDocument(*doc, options, flags);
    // Whatever the input, the paragraphs hold well-formed content.
    for (const auto& par : doc->Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
    return 0;
}
