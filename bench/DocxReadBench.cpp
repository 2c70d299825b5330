// Reading DOCX: a generated package of about 1,000 pages (styled paragraphs of formatted runs, a
// list, bookmarks, fields, footnotes and a table every few pages), loaded from memory through the
// load method. Reported in MB of package per second and in pages per second; the page count is
// laid out once before the runs.
#include "containers/zip/ZipWriter.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// About 12 paragraphs of body text (with their share of lists, notes and tables) fill a page.
constexpr int kParagraphs = 12000;
// The leading space lets Part append this straight after the root element's name. Parts built by
// Part declare both prefixes, whether or not their content uses r:.
constexpr const char* kNamespaces
    = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Wraps content in the XML declaration and a root element. The root string goes into both the
// start and the end tag, so it must be a bare name such as w:styles, without attributes. Content
// is inserted unescaped and must already be well-formed XML.
std::string Part(const std::string& root, const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root + kNamespaces + ">"
        + content + "</" + root + ">";
}

// Words drawn by a fixed sequence, so that the text compresses as real text does, not as one
// sentence repeated.
std::string Words(uint32_t& seed, int count)
{
    // UTF-8 bytes, with two- and three-byte characters among the ASCII so that decoding is
    // exercised too. No entry holds an ampersand or angle bracket, because the words go into the
    // XML unescaped.
    static constexpr const char* kWords[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
        "letter", "paragraph", "ordinary", "length", "page", "document", "reader", "package", "table", "note",
        "style", "run", "field", "bookmark", "section", "header", "caf\xC3\xA9", "na\xC3\xAFve",
        "\xE2\x82\xAC", "\xE2\x80\x94" };
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From seed 1 the
        // next value is 1103527590; shifted right by 16 it is 16838, and modulo the 28 words that
        // gives index 10, "ordinary".
        seed = seed * 1103515245u + 12345u;
        // The upper bits choose the word because the low bits of such a generator repeat after
        // very short cycles.
        text += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
        // The last word gets a space as well, so the runs holding this text need
        // xml:space="preserve" to keep it.
        text += ' ';
    }
    return text;
}

// Returns the XML of paragraph i, followed by a table where one is due, and appends any footnote
// body to notes. Each call moves seed on by 36 draws, so the text depends on the calls before it.
// The index serves as bookmark and footnote id, so it must not repeat within a document.
std::string Paragraph(int i, std::string& notes, uint32_t& seed)
{
    const std::string n = std::to_string(i);
    std::string p = "<w:p><w:pPr><w:pStyle w:val=\"Body\"/>";
    // Paragraphs 3, 10, 17 and so on are list items; numId 1 must match the w:num in
    // word/numbering.xml.
    if (i % 7 == 3)
        p += "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
    p += "</w:pPr><w:bookmarkStart w:id=\"" + n + "\" w:name=\"b" + n
        + "\"/>"
          "<w:r><w:t xml:space=\"preserve\">"
        + Words(seed, 12)
        + "</w:t></w:r>"
          "<w:r><w:rPr><w:b/><w:color w:val=\"1F3864\"/></w:rPr><w:t>bold words</w:t></w:r>"
          "<w:r><w:t xml:space=\"preserve\"> and </w:t></w:r>"
          "<w:r><w:rPr><w:i/><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"24\"/></w:rPr>"
          "<w:t>italic words</w:t></w:r><w:bookmarkEnd w:id=\""
        + n
        + "\"/>"
          "<w:r><w:t xml:space=\"preserve\">, caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC\xE2\x80\x94 page "
          "</w:t></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
          "</w:instrText></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar "
          "w:fldCharType=\"end\"/></w:r>"
          "<w:r><w:t xml:space=\"preserve\"> "
        + Words(seed, 24) + "</w:t></w:r>";
    // Paragraphs 0, 40, 80 and so on carry a note, 300 in all. The reference here and the body
    // added to notes share an id and must be written together, or the reference points at nothing.
    if (i % 40 == 0) {
        p += "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"" + n
            + "\"/></w:r>";
        notes += "<w:footnote w:id=\"" + n
            + "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> A note.</w:t>"
              "</w:r></w:p></w:footnote>";
    }
    p += "</w:p>";
    // A table follows paragraphs 59, 119 and so on, 200 in all, or one about every five pages at
    // 12 paragraphs a page. It comes after the closing w:p because a table is a sibling of
    // paragraphs in the body.
    if (i % 60 == 59) {
        p += "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/>"
             "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
        // The three cells of a row match the three gridCol entries above, and their widths agree;
        // change them together.
        for (int row = 0; row < 3; ++row) {
            p += "<w:tr>";
            for (int cell = 0; cell < 3; ++cell)
                p += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" "
                     "w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>";
            p += "</w:tr>";
        }
        p += "</w:tbl>";
    }
    return p;
}

// Builds the whole package and returns its zipped bytes, setting xmlBytes to the size of the parts
// before compression. The archive goes through a temporary file, which is read back and deleted.
std::string MakeDocx(size_t& xmlBytes)
{
    std::string body, notes;
    // A fixed start gives the same text on each call, so that runs can be compared.
    uint32_t seed = 1;
    for (int i = 0; i < kParagraphs; ++i)
        body += Paragraph(i, notes, seed);
    const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Built only after the loop, since notes is complete only then. Relationship targets are
    // relative to their source: the package root for _rels/.rels, the word folder for the
    // document's, hence styles.xml without a folder.
    const std::pair<std::string, std::string> entries[] = {
        { "[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Override PartName=\"/word/document.xml\" ContentType=\""
                + wml
                + "document.main+xml\"/>"
                  "<Override PartName=\"/word/styles.xml\" ContentType=\""
                + wml
                + "styles+xml\"/>"
                  "<Override PartName=\"/word/numbering.xml\" ContentType=\""
                + wml
                + "numbering+xml\"/>"
                  "<Override PartName=\"/word/footnotes.xml\" ContentType=\""
                + wml + "footnotes+xml\"/></Types>" },
        { "_rels/.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\""
                + rel
                + "officeDocument\" Target=\"word/document.xml\"/>"
                  "</Relationships>" },
        { "word/_rels/document.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rS\" Type=\""
                + rel
                + "styles\" Target=\"styles.xml\"/>"
                  "<Relationship Id=\"rN\" Type=\""
                + rel
                + "numbering\" Target=\"numbering.xml\"/>"
                  "<Relationship Id=\"rF\" Type=\""
                + rel + "footnotes\" Target=\"footnotes.xml\"/></Relationships>" },
        { "word/styles.xml",
            Part("w:styles",
                "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" "
                "w:hAnsi=\"Liberation Serif\"/>"
                "<w:sz w:val=\"22\"/><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
                "<w:spacing w:after=\"160\" w:line=\"259\" "
                "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
                "w:val=\"Normal\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Body\"><w:name w:val=\"Body Text\"/><w:basedOn "
                "w:val=\"Normal\"/>"
                "<w:pPr><w:jc w:val=\"both\"/></w:pPr></w:style>"
                "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote "
                "reference\"/>"
                "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>"
                "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Table "
                "Grid\"/><w:tblPr><w:tblBorders>"
                "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/><w:bottom "
                "w:val=\"single\" "
                "w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
                "<w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr></w:style>") },
        { "word/numbering.xml",
            Part("w:numbering",
                "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
                "w:val=\"decimal\"/>"
                "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" "
                "w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>") },
        { "word/footnotes.xml", Part("w:footnotes", notes) },
        { "word/document.xml", Part("w:document", "<w:body>" + body + "<w:sectPr/></w:body>") },
    };
    xmlBytes = 0;
    for (const auto& entry : entries)
        xmlBytes += entry.second.size();
    // The process id keeps benchmarks running at the same time from overwriting each other's file.
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("velbench-docx-" + std::to_string(::getpid()) + ".docx");
    vel::TZipFile zip;
    zip.CreateArchive(file);
    for (const auto& [name, data] : entries)
        zip.AddData(name, { reinterpret_cast<const uint8_t*>(data.data()), data.size() }, std::time(nullptr));
    // Must come before the file is read back: a zip's central directory stands at its end.
    zip.Finish();
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // With an error code, a failed removal does not throw and the bytes already read are still
    // returned.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return bytes.str();
}

// Loads the package from memory: Source 1 goes with Block, and no file name is set. The block must
// outlive the call.
bool Load(vel::TDoc& doc, const vel::TMemory& block)
{
    vel::TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 2;
    options.Block = &block;
    vel::TLoadFlags flags;
    flags.CompleteDocument = true;
    return vel::LoadDocument(doc, options, flags);
}

// Generating the package, a trial load and the layout all happen before the timed loop, so only
// loading is measured.
void BM_DocxRead1000Pages(benchmark::State& state)
{
    if (!vel::EngineIsUp())
        vel::StartEngine();
    size_t xmlBytes = 0;
    const std::string docx = MakeDocx(xmlBytes);
    vel::TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(docx.data()), docx.size()));
    int32_t pages = 0;
    {
        // The trial load supplies the page count and is the only one whose result is checked. Its
        // scope frees the laid-out document before timing starts.
        auto doc = vel::NewDocWithoutForm();
        if (!Load(*doc, block)) {
            state.SkipWithError("the generated package was not read");
            return;
        }
        vel::Paginate(*doc, 0, 0x7FFFFFFF);
        pages = int32_t(doc->Pages.size());
    }
    // Creating and destroying the document falls inside the measured time, as the timer is not
    // paused here.
    for (auto _ : state) {
        auto doc = vel::NewDocWithoutForm();
        benchmark::DoNotOptimize(Load(*doc, block));
        benchmark::DoNotOptimize(doc->ParCount());
    }
    // Counts compressed package bytes, not XML; the casts make the product 64-bit.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(docx.size()));
    state.counters["pages"] = pages;
    // The library multiplies such a counter by the iterations and divides by the time: 1,000 pages
    // in 10 iterations over 5 seconds give 2,000 pages/s.
    state.counters["pages/s"]
        = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
    // A plain size, not a rate, in units of 1,048,576 bytes.
    state.counters["package MB"] = double(docx.size()) / (1 << 20);
    // The parts' own bytes, as they are once inflated.
    state.counters["XML MB/s"]
        = benchmark::Counter(double(xmlBytes) / (1 << 20), benchmark::Counter::kIsIterationInvariantRate);
}
// With no fixed iteration count the library may call the function several times while it settles
// on one, and each call generates the package again.
BENCHMARK(BM_DocxRead1000Pages)->Unit(benchmark::kMillisecond);

} // namespace
