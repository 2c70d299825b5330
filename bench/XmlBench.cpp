// Opening a long DOCX parses hundreds of thousands of elements and attributes; the reader and writer
// must stay linear in the document's size (compare the figures for 1,000 and 10,000 paragraphs).
#include "containers/xml/Xml.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace vel;

// Each paragraph adds nine elements and six attributes, so 10,000 paragraphs give 90,002 elements
// with the document and body around them.
std::string MakeDocument(int paragraphs)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"x\"><w:body>";
    for (int i = 0; i < paragraphs; ++i) {
        // The text mixes an entity, a two-byte UTF-8 character and a trailing space under
        // xml:space="preserve", so it is more than a plain ASCII copy.
        xml += "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:before=\"120\" "
               "w:after=\"240\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t "
               "xml:space=\"preserve\">"
               "Paragraph text with an &amp; entity and caf\xC3\xA9 </w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return xml;
}

void ParseDocument(benchmark::State& state)
{
    const std::string xml = MakeDocument(int(state.range(0)));
    // The flag outlives this function, so it is put back after the loop; otherwise WriteDocument
    // would parse its tree with trimming on.
    XMLTrimText = true;
    for (auto _ : state) {
        // Opening and closing the pools is timed with the parse, and the tree is freed while they
        // are still open.
        OpenXMLPools();
        TXML* root = ParseXML({ reinterpret_cast<const uint8_t*>(xml.data()), xml.size() });
        benchmark::DoNotOptimize(root);
        FreeXMLTree(root);
        CloseXMLPools();
    }
    XMLTrimText = false;
    // Gives bytes per second, which stays about level between the two sizes if parsing is linear.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(ParseDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void WriteDocument(benchmark::State& state)
{
    const std::string xml = MakeDocument(int(state.range(0)));
    OpenXMLPools();
    // Parsed once before the loop, so only saving is timed.
    TXML* root = ParseXML({ reinterpret_cast<const uint8_t*>(xml.data()), xml.size() });
    root->space = 1;
    for (auto _ : state) {
        auto block = TXML::SaveDocument(root, "<?xml version=\"1.0\"?>", xml.size(), xsfToMemory);
        benchmark::DoNotOptimize(block->Data());
    }
    FreeXMLTree(root);
    CloseXMLPools();
}
BENCHMARK(WriteDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
