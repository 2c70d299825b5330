// The DOCX reader on outside bytes. A package (bytes beginning with a zip signature) is read as it
// stands; any other input is split at its zero bytes into the XML of the main document, the styles,
// the numbering and the footnotes of a package made around them, so that the fuzzer reaches the
// body walker without having to keep a zip archive intact.
#include "FuzzEngine.h"
#include "containers/zip/Crc32.h"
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

void Put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip archive of stored entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string zip, directory;
    for (const auto& [name, data] : entries) {
        const uint32_t crc = vel::UpdateCrc32(0, data.data(), data.size());
        const uint32_t offset = uint32_t(zip.size());
        std::string header;
        Put32(header, 0x04034B50);
        Put16(header, 20);
        Put16(header, 0);
        Put16(header, 0);
        Put32(header, 0);
        Put32(header, crc);
        Put32(header, uint32_t(data.size()));
        Put32(header, uint32_t(data.size()));
        Put16(header, uint32_t(name.size()));
        Put16(header, 0);
        zip += header + name + data;
        Put32(directory, 0x02014B50);
        Put16(directory, 20);
        directory += header.substr(4, 26);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    const uint32_t start = uint32_t(zip.size());
    zip += directory;
    Put32(zip, 0x06054B50);
    Put32(zip, 0);
    Put16(zip, uint32_t(entries.size()));
    Put16(zip, uint32_t(entries.size()));
    Put32(zip, uint32_t(directory.size()));
    Put32(zip, start);
    Put16(zip, 0);
    return zip;
}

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
    const auto doc = Load(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever the input, the paragraphs hold well-formed content.
    for (const auto& par : doc->Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
    return 0;
}
