// The DOCX reader on outside bytes. A package (bytes beginning with a zip signature) is read as it
// stands; any other input is split at its zero bytes into the XML of the main document, the styles,
// the numbering and the footnotes of a package made around them, so that the fuzzer reaches the
// body walker without having to keep a zip archive intact.
#include "FuzzEngine.h"
#include "StoredZip.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using vel::fuzz::StoredZip;

std::string PackageAround(std::string_view input)
{
    std::vector<std::string> parts(4);
    size_t part = 0;
    for (const char c : input) {
        if (c == '\0' && part + 1 < parts.size())
            ++part;
        else
            parts[part].push_back(c);
    }
    const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string types
        = "<Types><Override PartName=\"/word/document.xml\" ContentType=\"" + wml + "document.main+xml\"/>";
    std::string rels = "<Relationships>";
    std::vector<std::pair<std::string, std::string>> entries;
    const char* names[] = { "styles", "numbering", "footnotes" };
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string name = names[i - 1];
        types += "<Override PartName=\"/word/" + name + ".xml\" ContentType=\"" + wml + name + "+xml\"/>";
        rels
            += "<Relationship Id=\"r" + name + "\" Type=\"" + rel + name + "\" Target=\"" + name + ".xml\"/>";
        entries.emplace_back("word/" + name + ".xml", parts[i]);
    }
    entries.emplace_back("[Content_Types].xml", types + "</Types>");
    entries.emplace_back("word/_rels/document.xml.rels", rels + "</Relationships>");
    entries.emplace_back("word/document.xml", parts[0]);
    return StoredZip(entries);
}

std::unique_ptr<vel::TDoc> Load(std::string_view input)
{
    const std::string bytes = input.starts_with("PK") ? std::string(input) : PackageAround(input);
    vel::TMemory block(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 2;
    options.Block = &block;
    vel::TLoadFlags flags;
    flags.CompleteDocument = true;
    vel::LoadDocument(*doc, options, flags);
    return doc;
}

} // namespace

// The engine, and what the first document read makes once for the whole run (the zip and XML
// readers' tables, the fonts of the default styles), are set up before the first input, so none of
// it is taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    vel::fuzz::WithoutLeakChecks([] {
        (void)Load("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                   "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    const auto doc = Load(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever the input, the paragraphs hold well-formed content.
    for (const auto& par : doc->Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
    return 0;
}
