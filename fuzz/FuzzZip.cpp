// The zip reader on outside bytes: the listing, every entry inflated into memory, and the XML parts
// parsed as the document readers do.
#include "containers/xml/Xml.h"
#include "containers/zip/ZipReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
