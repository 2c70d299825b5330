/*
 * Builds trees by hand or by parsing, writes them out and compares the exact bytes, in several
 * tests also reading the result back to show that nothing was lost. Most tests write to memory
 * through the fixture; the later ones save under the temporary folder, where the target path is
 * taken from the root's fileName. Saving for a zip leaves its result in globals, which the test
 * must clear itself.
 */
#include "containers/ooxml/OoxmlNamespaces.h"
#include "containers/xml/XmlTestSupport.h"
#include "containers/zip/RunTool.h"
#include "containers/zip/ZipWriter.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::XmlTest;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

TEST_F(XmlTest, EscapesTextAndAttributes)
{
    // Quotes need escaping in attribute values but stay as they are in text. The line break in the
    // attribute becomes a reference because the reader drops a literal one there.
    TXmlTree root(NewXMLNode());
    root->name = "a";
    root->AddAttrW("v", u"<&>\"'\nx");
    root->text = u"<&>\"'\n";
    EXPECT_EQ(Write(root.get()), "<a v=\"&lt;&amp;&gt;&quot;&apos;&#xA;x\">&lt;&amp;&gt;\"'\n</a>");
}

TEST_F(XmlTest, NeverWritesCharactersXmlForbids)
{
    TXmlTree root(NewXMLNode());
    root->name = "a";
    root->AddAttrW("v", std::u16string(u"x\x01y\x1F") + u"\uFFFE");
    // The literal is split because a hex escape swallows all hex digits after it: \x0B followed
    // directly by 2 would be read as one character. Forbidden characters vanish, whereas the lone
    // surrogate D800 is replaced by U+FFFD, and the tab is allowed and stays.
    root->text = std::u16string(u"1\x0B"
                                u"2\x0C"
                                u"3\x08\uFFFF")
        + u"\xD800" + u"4\tok";
    const std::string out = Write(root.get());
    EXPECT_EQ(out,
        "<a v=\"xy\">123\xEF\xBF\xBD"
        "4\tok</a>");
    // And it reads back as it was meant.
    TXmlTree back = Parse(out);
    EXPECT_EQ(back->text, u"123\uFFFD4\tok");
}

TEST_F(XmlTest, SupplementaryCharactersRoundTrip)
{
    // In memory the character is two UTF-16 units; the writer has to join them into one four-byte
    // sequence instead of treating each as a lone surrogate.
    TXmlTree root = Parse("<a t=\"\xF0\x9F\x98\x80\">\xF0\x9F\x98\x80</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, u"\xD83D\xDE00");
    EXPECT_EQ(Write(root.get()), "<a t=\"\xF0\x9F\x98\x80\">\xF0\x9F\x98\x80</a>");
}

TEST_F(XmlTest, XmlSpaceMarkersFollowTheRootFlag)
{
    for (const uint8_t flag : { uint8_t(0), uint8_t(1) }) {
        TXmlTree root(NewXMLNode());
        root->name = "w:r";
        // When set on the root, the writer marks children whose text begins or ends with a blank.
        // A blank in the middle needs no marker.
        root->space = flag;
        root->AddChildText("w:t", u" lead");
        root->AddChildText("w:t", u"trail ");
        root->AddChildText("w:t", u"inner space");
        // Already carries the attribute, so the writer must not add it again: a repeated attribute
        // would make the document ill-formed.
        TXML* has = root->AddChildText("w:t", u" own ");
        has->AddAttr("xml:space", "preserve");
        const std::string expected = flag
            ? "<w:r><w:t xml:space=\"preserve\"> lead</w:t><w:t xml:space=\"preserve\">trail </w:t>"
              "<w:t>inner space</w:t><w:t xml:space=\"preserve\"> own </w:t></w:r>"
            : "<w:r><w:t> lead</w:t><w:t>trail </w:t><w:t>inner space</w:t>"
              "<w:t xml:space=\"preserve\"> own </w:t></w:r>";
        EXPECT_EQ(Write(root.get()), expected);
    }
}

TEST_F(XmlTest, DataCommentsCannotBeClosedEarly)
{
    TXmlTree root(NewXMLNode());
    root->name = "w:settings";
    const std::u16string nasty = u"a--b-->c&d-";
    TXML* comment = root->AddChildText("vlm:hotKey", nasty);
    // This tag makes the writer turn the child into a data comment, which the reader later gives
    // back as an element.
    comment->tag = 1;
    comment->AddAttr("ignored", "x");
    const std::string out = Write(root.get());
    // First and last match coincide, so the comment closes exactly once.
    EXPECT_EQ(out.find("-->"), out.rfind("-->"));
    // The search starts 4 characters on, past the opening's own hyphens; the next pair found must
    // be the closing one, as XML allows no double hyphen within a comment.
    EXPECT_EQ(out.find("--", out.find("<!--") + 4), out.find("-->"));
    TXmlTree back = Parse(out);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->Item(0)->name, "vlm:hotKey");
    EXPECT_EQ(back->Item(0)->text, nasty);
}

TEST_F(XmlTest, IndentRawTextAndEmptyElements)
{
    XMLIndent = true;
    TXmlTree root(NewXMLNode());
    root->name = "package";
    root->AddChild("empty");
    // A leading zero character marks text to be written as it stands, without escaping, and is
    // itself left out. It is built by count because a C string literal starting with it would be
    // taken as empty.
    root->AddChildText("raw", std::u16string(1, u'\0') + u"<b>kept</b>");
    root->AddChildText("rawlf", std::u16string(1, u'\0') + u"<i/>\n");
    // Raw text gets a line break before the end tag unless it already ends in one, as rawlf does.
    EXPECT_EQ(Write(root.get(), "<?xml?>"),
        "<?xml?>\r\n<package>\r\n<empty/>\r\n<raw><b>kept</b>\r\n</raw>"
        "\r\n<rawlf><i/>\n</rawlf>\r\n</package>");
}

TEST_F(XmlTest, SaveDocumentToFileMemoryAndZip)
{
    TXmlTree root(NewXMLNode());
    root->name = "Types";
    // The test creates neither out nor sub, so saving has to make the folders.
    root->fileName = temp / "out" / "sub" / "[Content_Types].xml";
    TXML::SaveDocument(root.get(), kDeclaration, 16, 0);
    EXPECT_EQ(ReadFileBytes(root->fileName.Path()), std::string(kDeclaration) + "<Types/>");

    root->fileName = temp / "pending.xml";
    // Nothing is returned and no file appears; the name and the bytes wait in the two globals.
    EXPECT_EQ(TXML::SaveDocument(root.get(), kDeclaration, 0, xsfToZip), nullptr);
    EXPECT_EQ(ReadFileBytes(root->fileName.Path()), "");
    EXPECT_EQ(ZipPendingXmlName, root->fileName);
    ASSERT_TRUE(ZipPendingXmlData);
    // The 8 is the length of <Types/>.
    EXPECT_EQ(ZipPendingXmlData->Size(), kDeclaration.size() + 8);
    // Left in place, the pending document would still be there for whatever runs next.
    ZipPendingXmlName.clear();
    ZipPendingXmlData.reset();
}

TEST_F(XmlTest, FailedSaveThrowsAndKeepsTheOldFile)
{
    TXmlTree root(NewXMLNode());
    root->name = "a";
    // A folder stands where the file should go: the rename cannot replace it.
    root->fileName = temp / "taken";
    // The inner folder shows afterwards that the failed save removed nothing.
    std::filesystem::create_directories(root->fileName.Path() / "inside");
    EXPECT_THROW(TXML::SaveDocument(root.get(), {}, 0, 0), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(root->fileName.Path() / "inside"));
    // A file where a folder should be.
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(temp / "plain", std::string_view("old"), ec));
    root->fileName = temp / "plain" / "x.xml";
    EXPECT_THROW(TXML::SaveDocument(root.get(), {}, 0, 0), std::system_error);
    EXPECT_EQ(ReadFileBytes(temp / "plain"), "old");
}

TEST_F(XmlTest, InteropXmllintAcceptsWrittenDocuments)
{
    TXmlTree root(NewXMLNode());
    root->name = "w:document";
    root->space = 1;
    AddNamespaces(root.get(), WmlPartNamespaces());
    // The W variants put the w: prefix in front of the name, as the lookup of w:body at the end
    // shows.
    TXML* body = root->AddWChild("body");
    TXML* run = body->AddWChild("p")->AddWChild("r");
    run->AddWChild("rPr")->AddWChild("rFonts")->AddWAttrW("ascii", u"A \"quoted\" <font> & 'x'\n");
    run->AddChildText("w:t", std::u16string(u" ctrl\x01\x02\x1B chars \uFFFF\xDC00 ") + u"\xD83D\xDE00");
    // The value starts and ends with hyphens and contains both a comment's end and its beginning,
    // the hardest case for staying well-formed.
    TXML* data = body->AddChildText("vlm:note", u"--->--<!---");
    data->tag = 1;
    root->fileName = temp / "document.xml";
    TXML::SaveDocument(root.get(), kDeclaration, 0, 0);
    // Needs xmllint on the search path. If it cannot be started, exitCode stays -1 and the test
    // fails with the reason in the output.
    const auto result = test::RunTool({ "xmllint", "--noout", root->fileName.Path().string() });
    EXPECT_EQ(result.exitCode, 0) << result.output << ReadFileBytes(root->fileName.Path());
    TXmlTree back(ParseXML(ReadFileBytes(root->fileName.Path()).c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FindChild("w:body")->FindChild("vlm:note")->text, u"--->--<!---");
}

} // namespace
} // namespace vel
