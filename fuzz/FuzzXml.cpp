// The lenient XML reader on outside bytes, in each of its modes, followed by a write of what it read
// and a second read of the written text.
#include "FuzzEngine.h"
#include "containers/xml/Xml.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void Walk(const vel::TXML* node, int depth)
{
    for (int i = node->firstAttr; node->firstAttr >= 0 && i <= node->lastAttr; ++i) {
        (void)vel::XMLAttrName(i);
        (void)vel::XMLAttrValue(i);
    }
    std::string value;
    node->GetAttr("w:val", value);
    (void)node->TextAsInt(0);
    for (const vel::TXML* child : node->Children())
        Walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The reader's pools and name tables, made on first use, live for the whole run: a small document
// is read once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::WithoutLeakChecks([] {
        const std::string xml = std::string(1, '\0') + "<a b=\"c\"><d>text</d></a>";
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the reader's options; the rest is the document.
    const uint8_t mode = size ? data[0] : 0;
    const std::span<const uint8_t> bytes
        = size ? std::span<const uint8_t>(data + 1, size - 1) : std::span<const uint8_t>();
    vel::XMLTrimText = mode & 1;
    vel::XMLOdtWhitespace = mode & 2;
    vel::XMLMixedContent = mode & 4;
    vel::XMLIndent = mode & 8;
    vel::OpenXMLPools();
    if (vel::TXML* root = vel::ParseXML(bytes)) {
        Walk(root, 0);
        root->space = (mode & 16) ? 1 : 0;
        auto written = vel::TXML::SaveDocument(root, "<?xml version=\"1.0\"?>", 0, vel::xsfToMemory);
        vel::FreeXMLTree(root);
        vel::TXML* again = vel::ParseXML(written->Bytes());
        vel::FreeXMLTree(again);
    }
    vel::CloseXMLPools();
    vel::XMLTrimText = vel::XMLOdtWhitespace = vel::XMLMixedContent = vel::XMLIndent = false;
    return 0;
}
