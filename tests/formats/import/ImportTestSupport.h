// Helpers of the import tests: loading bytes from memory or from a file, and paragraph texts with
// their special characters spelled out.
#pragma once

#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "support/EngineFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel::test {

// The text of a paragraph: characters in UTF-8, special characters as "<n>" (paragraph end "<2>",
// tab "<9>" ...).
std::string ParText(const TPar& par);
std::vector<std::string> ParTexts(const TDoc& doc);
// Plain text of a paragraph for comparing with other programs' readings: specials dropped or blanked.
std::string PlainParText(const TPar& par);

// A paragraph as text with its structure spelled out: "<n>" special characters (cell end "<4>", row
// end "<5>") and "<pic>" pictures, "[T" and "]T" the start and end of a mark with tag T (F33 a PAGE
// field, B:name a bookmark, R a note reference, N a note text, n a note's own number, H a header or
// footer). Formatting codes are left out.
std::string Describe(const TPar& par);
// Describe for each paragraph of a story.
std::vector<std::string> DescribeStory(const TDoc& doc, int story);

struct TLoaded {
    std::unique_ptr<TDoc> doc;
    TDocOpeningOptions options;
    bool ok = false;
};

TLoaded LoadMemory(std::string_view bytes, int32_t format, bool complete = false);
TLoaded LoadFile(const std::filesystem::path& file, int32_t format = dfDetect, bool complete = true);
// The one way a test reads a fixture file as the program opens a document: a document with its
// window's data, the file read by the load method with the format found from its content, and (with
// `paginate`) laid out to its end. Fails the test when the file cannot be read.
std::unique_ptr<TDoc> LoadFixture(const std::filesystem::path& file, bool paginate = true);
// The same without failing the test and without the layout: null when the file cannot be read.
std::unique_ptr<TDoc> ReadFixture(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// Loads a file into a document with its window's data, as the program and doctool render load the
// documents they lay out and paint; null when the file cannot be read.
std::unique_ptr<TDoc> LoadForLayout(const std::filesystem::path& file);

// The engine fixture of the import tests: the test program's services include the save method,
// which closes the file a loaded document kept (and its lock) when the document goes.
class ImportTest : public EngineTest { };

} // namespace vel::test
