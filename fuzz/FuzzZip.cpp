// The zip reader on outside bytes: the listing, every entry inflated into memory, and the XML parts
// parsed as the document readers do.
#include "FuzzEngine.h"
#include "StoredZip.h"
#include "containers/xml/Xml.h"
#include "containers/zip/ZipReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The reader's pools and name tables, made on first use, live for the whole run: a small package
// is read once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::WithoutLeakChecks([] {
        const std::string zip
            = vel::fuzz::StoredZip({ { "a.xml", "<a b=\"c\"><d>text</d></a>" }, { "b.bin", "bytes" } });
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::TUnpackedZip zip(std::span<const uint8_t>(data, size), "pkg");
    vel::OpenXMLPools();
    vel::TXmlTree documents(vel::NewXMLNode());
    std::vector<uint8_t> bytes;
    for (int i = 0; i < zip.Count(); ++i) {
        const vel::TZipEntry& entry = zip.Entry(i);
        if (entry.name.ends_with(".xml") || entry.name.ends_with(".rels"))
            vel::LoadZipXmlEntry(zip, zip.Key(i), documents.get());
        else
            zip.ReadEntry(entry, bytes);
    }
    documents.reset();
    vel::CloseXMLPools();
    return 0;
}
