// The project file format byte by byte: what is written (byte-order mark only for text outside
// ASCII, CR LF between lines and none after the last, "*" and "!r"), what is read (either line end,
// Windows-1252 without the mark, the first 100 lines, names relative to the project's folder), what
// is refused (control bytes), and where a moved project looks for its members.
#include "shell/dispatcher/DocProject.h"

#include "platform/TextConv.h"
#include "services/folders/Mounts.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TEncodeCase {
    const char* name;
    std::vector<std::string> lines;
    std::string bytes;
};

class ProjectEncodingTest : public ::testing::TestWithParam<TEncodeCase> { };

TEST_P(ProjectEncodingTest, WritesTheLinesByteForByte)
{
    EXPECT_EQ(EncodeProjectLines(GetParam().lines), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectEncodingTest,
    ::testing::Values(TEncodeCase { "Empty", {}, "" },
        TEncodeCase { "AsciiHasNoMarkAndNoEndAfterTheLast", { "*/home/a/One.rtf", "/home/a/Two.rtf!r" },
            "*/home/a/One.rtf\r\n/home/a/Two.rtf!r" },
        TEncodeCase {
            "AnAccentBringsTheMark", { "/home/a/Caf\xC3\xA9.rtf" }, "\xEF\xBB\xBF/home/a/Caf\xC3\xA9.rtf" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocProjectTest, ReadsEitherLineEndTheMarkOrWindows1252AndOnlyTheFirstHundredLines)
{
    const std::vector<std::u16string> mixed = DecodeProjectLines("a.rtf\r\nb.rtf\rc.rtf\nd.rtf");
    EXPECT_EQ(mixed, (std::vector<std::u16string> { u"a.rtf", u"b.rtf", u"c.rtf", u"d.rtf" }));
    EXPECT_EQ(DecodeProjectLines("\xEF\xBB\xBF"
                                 "Caf\xC3\xA9.rtf"),
        std::vector<std::u16string> { u"Caf\u00E9.rtf" });
    // Without the mark the bytes are Windows-1252: 0xE9 is "é", 0x80 the euro sign.
    EXPECT_EQ(
        DecodeProjectLines("Caf\xE9 \x80.rtf"), std::vector<std::u16string> { u"Caf\u00E9 \u20AC.rtf" });
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += "f" + std::to_string(i) + ".rtf\r\n";
    const std::vector<std::u16string> lines = DecodeProjectLines(many);
    ASSERT_EQ(lines.size(), kMaxProjectLines);
    EXPECT_EQ(lines.back(), u"f99.rtf");
}

TEST(DocProjectTest, RefusesControlBytesOtherThanCrAndLf)
{
    EXPECT_FALSE(HasProjectControlBytes("a.rtf\r\nb.rtf\n"));
    for (const char c : { '\0', '\t', '\x0B', '\x0C', '\x1F' })
        EXPECT_TRUE(HasProjectControlBytes(std::string("a") + c + "b")) << int(c);
}

TEST(DocProjectTest, ALineNamesItsFileWithItsMarks)
{
    const TProjectMember both = ParseProjectLine(u"*Notes.rtf!r", "/home/ann/projects");
    EXPECT_EQ(both.path, fs::path("/home/ann/projects/Notes.rtf"));
    EXPECT_TRUE(both.active);
    EXPECT_TRUE(both.readOnly);
    const TProjectMember full = ParseProjectLine(u"/srv/Docs/Report.docx", "/home/ann/projects");
    EXPECT_EQ(full.path, fs::path("/srv/Docs/Report.docx"));
    EXPECT_FALSE(full.active);
    EXPECT_FALSE(full.readOnly);
    // Written and read back, a line gives the same member; paths keep their case.
    const std::string line = ProjectLine("/home/ann/Mixed Case.RTF", true, false);
    EXPECT_EQ(line, "*/home/ann/Mixed Case.RTF");
    EXPECT_EQ(ParseProjectLine(Utf8ToUtf16(line), "/").path, fs::path("/home/ann/Mixed Case.RTF"));
}

TEST(DocProjectTest, AMovedProjectLooksForItsMembersBelowItsOwnMountPoint)
{
    // The project now lies below the mount point of its file system; a member written under another
    // medium's folder of the same depth is looked for below the project's medium instead.
    const fs::path project = fs::temp_directory_path() / "p" / "Work.vdpr";
    const fs::path root = MountRootOf(project);
    const size_t depth = size_t(std::distance(root.begin(), root.end()));
    fs::path oldRoot = "/";
    for (size_t i = 1; i < depth; ++i)
        oldRoot /= "old" + std::to_string(i);
    const fs::path relocated = RelocateToProjectMount(oldRoot / "docs" / "a.rtf", project);
    EXPECT_EQ(relocated, root / "docs" / "a.rtf");
}

} // namespace
} // namespace vel
