// The file our PDF writer assembles: the skeleton, the object stream and the cross-reference stream
// (read back entry by entry), shared resources, the information dictionary and the XMP metadata,
// PDF/A, encryption and the outline.
#include "formats/export/pdf/PdfDoc.h"
#include "formats/export/pdf/PdfFileReader.h"
#include "formats/export/pdf/PdfObject.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TPdfFileReader;

// Year, month, day, hour, minute, second and the offset from UTC in minutes, so 60 is written as
// +01:00. A fixed time lets the tests compare whole date strings.
const TPdfTimestamp kTime { 2026, 3, 9, 14, 5, 7, 60 };
// A hundred equal bytes, not a real colour profile; the PDF/A test only checks that they come back
// unchanged.
const std::vector<uint8_t> kProfile(100, 7);

// The default asks for an outline. A test that passes its own flags replaces the whole set, so it
// has to name pdfoDialogBits again.
TPDFDoc_Options Options(int32_t flags = pdfoDialogBits | pdfoOutlines)
{
    TPDFDoc_Options o;
    o.Flags = flags;
    return o;
}

// US Letter in points: 8.5 by 11 inches at 72 to the inch gives 612 by 792. The outline test
// relies on the height of 792.
std::vector<std::pair<double, double>> Letter(int pages)
{
    return std::vector<std::pair<double, double>>(size_t(pages), { 612, 792 });
}

struct TStringCase {
    const char* bytes;
    const char* written;
};
class LiteralStrings : public ::testing::TestWithParam<TStringCase> { };

// Parentheses get a backslash only when they do not pair up.
TEST_P(LiteralStrings, EscapeOnlyWhatMustBe)
{
    EXPECT_EQ(PdfLiteralString(GetParam().bytes), GetParam().written);
}

// One parenthesis that does not pair up gets all of them escaped: in "(a(b)" the last two would
// match, yet all three take a backslash. Equal counts are not enough either, since "a)(b" closes
// before it opens. Backslashes and line ends are escaped in any case.
INSTANTIATE_TEST_SUITE_P(Cases, LiteralStrings,
    ::testing::Values(TStringCase { "a(b", "(a\\(b)" }, TStringCase { "(ab)", "((ab))" },
        TStringCase { "a)(b", "(a\\)\\(b)" }, TStringCase { "(a(b)", "(\\(a\\(b\\))" },
        TStringCase { "x\\y", "(x\\\\y)" }, TStringCase { "l1\nl2\r", "(l1\\nl2\\r)" }));

TEST(PdfText, LatinOneStaysBytesAndAnythingElseBecomesUtf16)
{
    EXPECT_EQ(PdfTextString(u"Caf\u00E9"), "Caf\xE9");
    // The explicit length keeps the zero bytes, at which a plain literal would end. Four
    // characters at two bytes each, high byte first, plus the two-byte mark make 10.
    EXPECT_EQ(
        PdfTextString(u"\u0141\u00F3d\u017A"), std::string("\xFE\xFF\x01\x41\x00\xF3\x00\x64\x01\x7A", 10));
    // A Latin-1 text that starts like a byte-order mark would be read as one; it is written as UTF-16.
    EXPECT_EQ(PdfTextString(u"\u00FE\u00FFx"), std::string("\xFE\xFF\x00\xFE\x00\xFF\x00x", 8));
}

TEST(PdfText, NumbersHaveAPointAtMostThreeDecimalsAndNoExponent)
{
    EXPECT_EQ(PdfNumber(12), "12");
    // A value that rounds to zero loses its sign too, so "-0" is never expected here.
    EXPECT_EQ(PdfNumber(-0.0001), "0");
    EXPECT_EQ(PdfNumber(0.15), "0.15");
    // The fourth decimal is rounded, not cut off: 595.2756 becomes 595.276.
    EXPECT_EQ(PdfNumber(595.2756), "595.276");
    EXPECT_EQ(PdfNumber(1e-7), "0");
    EXPECT_EQ(PdfNumber(-2.5), "-2.5");
    EXPECT_EQ(PdfNumber(123456789.0), "123456789");
}

TEST(PdfTimestampTest, InformationAndMetadataDatesSayTheSame)
{
    TPdfTimestamp t = kTime;
    EXPECT_EQ(t.InfoDate(), "D:20260309140507+01'00'");
    EXPECT_EQ(t.XmpDate(), "2026-03-09T14:05:07+01:00");
    // Minus 330 minutes is five and a half hours behind. The clock time stays 14:05:07 in the
    // results, because the offset is only written after it and does not shift it.
    t.OffsetMinutes = -330;
    EXPECT_EQ(t.InfoDate(), "D:20260309140507-05'30'");
    EXPECT_EQ(t.XmpDate(), "2026-03-09T14:05:07-05:30");
    t.OffsetMinutes = 0;
    EXPECT_EQ(t.InfoDate(), "D:20260309140507Z");
    EXPECT_EQ(t.XmpDate(), "2026-03-09T14:05:07Z");
}

TEST(PdfDocTest, AOnePageDocumentWithoutTextIsCompleteAndEveryEntryLeadsToItsObject)
{
    TPDFDoc doc(Options(), Letter(1), kTime, kProfile);
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    EXPECT_TRUE(pdf.InObjectStream(1));
    // The tests count on fixed numbers: 1 is the catalog, 2 the information dictionary, 3 the page
    // tree, and the pages follow from 4.
    EXPECT_NE(pdf.Body(1).find("/Type/Catalog/Pages 3 0 R"), std::string::npos);
    EXPECT_NE(pdf.Body(3).find("/Type/Pages/Count 1/Kids[4 0 R]"), std::string::npos);
    const std::string page = pdf.Body(4);
    EXPECT_NE(page.find("/MediaBox[0 0 612 792]"), std::string::npos);
    EXPECT_EQ(TPdfFileReader::Ref(page, "Contents"), 5u);
    EXPECT_EQ(pdf.Stream(5), "");
    EXPECT_EQ(pdf.Body(TPdfFileReader::Ref(page, "Resources")), "<<>>");
    EXPECT_NE(pdf.XrefDictionary.find("/Root 1 0 R/Info 2 0 R"), std::string::npos);
    // The widths in bytes of the three fields of an entry. Two bytes for the middle one hold
    // offsets up to 65535, enough for this small file.
    EXPECT_NE(pdf.XrefDictionary.find("/Type/XRef/W[1 2 1]"), std::string::npos);
    // Catalog, information, page tree, page, contents, metadata, resources, object stream and the
    // cross-reference stream itself.
    EXPECT_EQ(pdf.Numbers().size(), 9u);
}

TEST(PdfDocTest, PagesWithTheSameResourcesShareOneDictionary)
{
    TPDFDoc doc(Options(), Letter(3), kTime, kProfile);
    // The font objects stay empty, as only their numbers matter to the resource dictionaries.
    const uint32_t font = doc.NewObject(true).Number;
    const uint32_t other = doc.NewObject(true).Number;
    doc.UseResource(0, TPdfResourceKind::Font, font);
    doc.UseResource(1, TPdfResourceKind::Font, font);
    doc.UseResource(2, TPdfResourceKind::Font, other);
    // The result is the resource's place among the page's fonts. Page 2 already uses the other
    // font as 1, so this one becomes 2 there, while it is 1 on the first two pages; the third page
    // therefore needs a dictionary of its own.
    EXPECT_EQ(doc.UseResource(2, TPdfResourceKind::Font, font), 2);
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    const uint32_t first = TPdfFileReader::Ref(pdf.Body(4), "Resources");
    EXPECT_EQ(TPdfFileReader::Ref(pdf.Body(5), "Resources"), first);
    EXPECT_NE(TPdfFileReader::Ref(pdf.Body(6), "Resources"), first);
    EXPECT_EQ(pdf.Body(first), "<</Font<</F1 " + std::to_string(font) + " 0 R>>>>");
}

TEST(PdfDocTest, InformationAndMetadataHoldTheSameFieldsAndLeaveOutEmptyOnes)
{
    TPDFDoc_Options o = Options();
    // The en dash is outside Latin-1, so the title has to be written as UTF-16 in the information
    // dictionary, while the keywords stay plain bytes.
    o.Title = u"R\u00E9sum\u00E9 \u2013 2026";
    o.Keywords = u"cv, work";
    TPDFDoc doc(o, Letter(1), kTime, kProfile);
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    const std::string info = pdf.Body(2);
    EXPECT_NE(info.find("/Title(\xFE\xFF\x00R\x00\xE9"), std::string::npos);
    EXPECT_NE(info.find("/Keywords(cv, work)"), std::string::npos);
    EXPECT_EQ(info.find("/Author"), std::string::npos);
    EXPECT_EQ(info.find("/Subject"), std::string::npos);
    EXPECT_NE(info.find("/Producer(Velmoria Word Processor 5.0.0.10)"), std::string::npos);
    EXPECT_NE(info.find("/CreationDate(D:20260309140507+01'00')"), std::string::npos);

    const uint32_t metadata = TPdfFileReader::Ref(pdf.Body(1), "Metadata");
    EXPECT_NE(pdf.Body(metadata).find("/Subtype/XML/Type/Metadata"), std::string::npos);
    EXPECT_EQ(pdf.Body(metadata).find("/Filter"), std::string::npos); // stored as it is
    const std::string xmp = pdf.Stream(metadata);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test. The three bytes in the begin attribute are the UTF-8 byte-order mark.
    EXPECT_EQ(xmp.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r", 0), 0u);
    // The metadata holds the same title in UTF-8: C3 A9 is the accented e and E2 80 93 the en
    // dash.
    EXPECT_NE(xmp.find("<rdf:li xml:lang=\"x-default\">R\xC3\xA9sum\xC3\xA9 \xE2\x80\x93 2026</rdf:li>"),
        std::string::npos);
    EXPECT_NE(xmp.find("<pdf:Keywords>cv, work</pdf:Keywords>"), std::string::npos);
    EXPECT_NE(xmp.find("<xmp:CreateDate>2026-03-09T14:05:07+01:00</xmp:CreateDate>"), std::string::npos);
    EXPECT_EQ(xmp.find("dc:creator"), std::string::npos);
    EXPECT_EQ(xmp.find("dc:description"), std::string::npos);
    EXPECT_EQ(xmp.find("pdfaid"), std::string::npos);
}

TEST(PdfDocTest, PdfAHasItsOutputIntentAndIdentificationAndIsNeverEncrypted)
{
    TPDFDoc_Options o = Options(pdfoDialogBits | pdfoPdfA);
    // The password is set on purpose: PDF/A forbids encryption, so the flag has to win over it.
    o.Password = "secret1";
    TPDFDoc doc(o, Letter(1), kTime, kProfile);
    EXPECT_FALSE(doc.Encrypted());
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    const std::string catalog = pdf.Body(1);
    EXPECT_NE(catalog.find("/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB)"),
        std::string::npos);
    const uint32_t profile = TPdfFileReader::Ref(catalog, "DestOutputProfile");
    // Three colour components, as an RGB profile has.
    EXPECT_NE(pdf.Body(profile).find("/N 3"), std::string::npos);
    EXPECT_EQ(pdf.Stream(profile), std::string(kProfile.begin(), kProfile.end()));
    const std::string xmp = pdf.Stream(TPdfFileReader::Ref(catalog, "Metadata"));
    EXPECT_NE(xmp.find("<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"),
        std::string::npos);
    EXPECT_EQ(pdf.XrefDictionary.find("/Encrypt"), std::string::npos);
}

TEST(PdfDocTest, WithAPasswordTheCatalogIsTopLevelAndStreamsAreEnciphered)
{
    TPDFDoc_Options o = Options();
    o.Password = "secret1";
    TPDFDoc doc(o, Letter(1), kTime, kProfile);
    // Stored without compression, so the length checked below follows from the 100 bytes alone.
    // The reference is used again after the file is written, to find the object by its number.
    TPDFObject& stored = doc.NewObject(false, pofStored);
    stored.StreamData().assign(100, 'x');
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    EXPECT_FALSE(pdf.InObjectStream(1));
    const uint32_t encrypt = TPdfFileReader::Ref(pdf.XrefDictionary, "Encrypt");
    ASSERT_NE(encrypt, 0u);
    const std::string dictionary = pdf.Body(encrypt);
    // Here /Length 128 is the key size in bits and /Length 16 the same size in bytes; the stream's
    // /Length 128 further down is a count of bytes and equal only by chance.
    EXPECT_EQ(
        dictionary.rfind(
            "<</CF<</StdCF<</AuthEvent/DocOpen/CFM/AESV2/Length 16>>>>/Filter/Standard/Length 128/O<", 0),
        0u);
    EXPECT_NE(dictionary.find(">/P -1060/R 4/StmF/StdCF/StrF/StdCF/U<"), std::string::npos);
    // 100 bytes: a 16-byte vector and 112 bytes of cipher text.
    EXPECT_NE(pdf.Body(stored.Number).find("/Length 128"), std::string::npos);
    // A run of the letter would show that the stream was written in the clear.
    EXPECT_EQ(pdf.Stream(stored.Number).find("xxxx"), std::string::npos);
    // The cross-reference stream is never enciphered (the reader could inflate it).
    EXPECT_NE(pdf.XrefDictionary.find("/ID[<"), std::string::npos);
}

TEST(PdfDocTest, AFileWhoseCrossReferenceStartsBeyond16MiBUsesFourByteOffsets)
{
    TPDFDoc doc(Options(), Letter(1), kTime, kProfile);
    // 16 MiB is 2 to the power of 24, the first offset that three bytes cannot hold. The data must
    // be stored as it is, since zeros would deflate to almost nothing and leave the file small.
    doc.NewObject(false, pofStored).StreamData().assign(size_t(16) << 20, 0);
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    EXPECT_EQ(pdf.OffsetWidth, 4);
    EXPECT_GT(pdf.XrefOffset, uint64_t(16) << 20);
}

TEST(PdfDocTest, TheOutlineNestsEntriesByLevelAndCountsEveryDescendant)
{
    TPDFDoc doc(Options(), Letter(2), kTime, kProfile);
    // The first heading is at level 1: it becomes a top-level item all the same.
    doc.AddOutlineEntry({ u"Intro", 1, 0, 72 });
    // An entry is a title, a level, a page counted from 0 and a distance from the top of the page.
    // Level 2 after level 1 makes this a child of "Intro"; its 144 points from the top become 792
    // - 144 = 648 from the bottom.
    doc.AddOutlineEntry({ u"Detail", 2, 0, 144 });
    // Back at level 0, this entry is a sibling of "Intro" although the levels differ. Its unpaired
    // parenthesis must be escaped in the title.
    doc.AddOutlineEntry({ u"Part (two", 0, 1, 0 });
    doc.FinishOutline();
    TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    const uint32_t root = TPdfFileReader::Ref(pdf.Body(1), "Outlines");
    ASSERT_NE(root, 0u);
    EXPECT_NE(pdf.Body(root).find("/Type/Outlines"), std::string::npos);
    // The root counts both top-level items and the nested one, while "Intro" counts just its one
    // child.
    EXPECT_NE(pdf.Body(root).find("/Count 3"), std::string::npos);
    const uint32_t intro = TPdfFileReader::Ref(pdf.Body(root), "First");
    const uint32_t part = TPdfFileReader::Ref(pdf.Body(root), "Last");
    EXPECT_NE(pdf.Body(intro).find("/Title(Intro)"), std::string::npos);
    EXPECT_EQ(TPdfFileReader::Ref(pdf.Body(intro), "Next"), part);
    EXPECT_EQ(TPdfFileReader::Ref(pdf.Body(part), "Prev"), intro);
    EXPECT_NE(pdf.Body(intro).find("/Count 1"), std::string::npos);
    const uint32_t detail = TPdfFileReader::Ref(pdf.Body(intro), "First");
    EXPECT_EQ(TPdfFileReader::Ref(pdf.Body(detail), "Parent"), intro);
    // Destinations: the page object and the top converted against the page's height.
    EXPECT_NE(pdf.Body(detail).find("/Dest[4 0 R /XYZ null 648 0]"), std::string::npos);
    EXPECT_NE(pdf.Body(part).find("/Title(Part \\(two)/"), std::string::npos);
    EXPECT_NE(pdf.Body(part).find("/Dest[5 0 R /XYZ null 792 0]"), std::string::npos);
}

TEST(PdfDocTest, NoOutlineWhenTheOptionsDoNotAskForIt)
{
    TPDFDoc doc(Options(pdfoDialogBits), Letter(1), kTime, kProfile);
    // Entries may still be added and finished without pdfoOutlines; they leave no trace in the
    // catalog, where Ref gives 0 for the absent key.
    doc.AddOutlineEntry({ u"Intro", 0, 0, 72 });
    doc.FinishOutline();
    TPdfFileReader pdf(doc.WriteToString());
    EXPECT_EQ(TPdfFileReader::Ref(pdf.Body(1), "Outlines"), 0u);
}

} // namespace
} // namespace vel
