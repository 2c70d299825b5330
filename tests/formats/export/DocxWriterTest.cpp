// The DOCX writer: the package and its parts, styles and numbering, the body's paragraphs, runs,
// fields, notes, sections and tables, and pictures; documents built in code and corpus documents
// read through the load method.
#include "ExportTestSupport.h"
#include "SavedPackage.h"

#include "containers/xml/Xml.h"
#include "document/borders/BorderSet.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/Field.h"
#include "document/layout/lines/ParLayout.h"
#include "document/lists/AutoList.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/rtf/PictureTestSupport.h"
#include "platform/Files.h"
#include "services/files/TempFiles.h"
#include "services/languages/LanguageIds.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace vel {
namespace {

using test::AppendAnchor;
using test::CountOf;
using test::Format;
using test::NewPicture;
using test::TDocBuilder;
using test::TParEnd;
using test::TSavedPackage;

// A working document with the program's default style sheet and no paragraphs yet. Its Normal
// style has the size of text without size codes, so runs built without codes need no size.
std::unique_ptr<TDoc> StyledDoc()
{
    auto doc = test::EmptyDoc();
    // Style 0 must exist before its size is set in the next statement.
    doc->Styles->EnsureBuiltInStyles();
    (*doc->Styles)[0].CharFormat[csSize] = DefaultCharFormat()[csSize];
    return doc;
}

TSavedPackage SaveDocx(TDoc& doc)
{
    // Format 2 is DOCX. The check below is not fatal, so after a failed save the caller still gets
    // the package and reports its own failures too.
    TSavedPackage package(test::SaveToMemory(doc, 2));
    EXPECT_FALSE(package.Empty()) << "the save failed or wrote no zip";
    return package;
}

// The body of the main part, from its first paragraph.
std::string Body(const TSavedPackage& package)
{
    // The 8 skipped characters are the length of the body's opening tag. If the tag is missing the
    // whole part is returned, so that a failing test prints what was written.
    const std::string document = package.Part("word/document.xml");
    const size_t at = document.find("<w:body>");
    return at == std::string::npos ? document : document.substr(at + 8);
}

class DocxWriter : public test::EngineTest { };

TEST_F(DocxWriter, EmptyDocumentHasTheBasicPartsEachWellFormed)
{
    auto doc = StyledDoc();
    TDocBuilder(*doc).Par(u"");
    TSavedPackage package = SaveDocx(*doc);
    // The whole list is compared, so an extra part, such as numbering for a document without
    // lists, fails as well as a missing one. The expected names stand in byte order: "[" before
    // "_" before the small letters.
    EXPECT_EQ(package.Names(),
        (std::vector<std::string> { "[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
            "docProps/core.xml", "word/_rels/document.xml.rels", "word/document.xml", "word/settings.xml",
            "word/styles.xml" }));
    for (const std::string& name : package.Names()) {
        const std::string part = package.Part(name);
        // Searching backwards from position 0 can only match at the start, which makes this a test
        // for a prefix. The prefix includes the carriage return after the declaration and the
        // first character of the root element.
        EXPECT_EQ(part.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r<", 0), 0u)
            << name;
        const TXmlTree tree(ParseXML(part.c_str()));
        // Fatal, unlike the checks around it: the first part that cannot be parsed ends the test.
        ASSERT_TRUE(tree) << name;
    }
    const std::string types = package.Part("[Content_Types].xml");
    EXPECT_NE(types.find("<Default Extension=\"rels\" "
                         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"),
        std::string::npos)
        << types;
    for (const char* part : { "/word/document.xml", "/word/settings.xml", "/word/styles.xml",
             "/docProps/core.xml", "/docProps/app.xml" })
        EXPECT_NE(types.find(std::string("<Override PartName=\"") + part), std::string::npos) << part;
    // The settings come first among the main part's relationships, counted from 0.
    const std::string rels = package.Part("word/_rels/document.xml.rels");
    // With rId0 and rId1 taken by these two, the next relationship of the main part is rId2, the
    // id the picture tests below expect for their first image.
    EXPECT_NE(
        rels.find("<Relationship Id=\"rId0\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/settings\" Target=\"settings.xml\"/>"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/styles\" Target=\"styles.xml\"/>"),
        std::string::npos)
        << rels;
    const std::string packageRels = package.Part("_rels/.rels");
    // Unlike those of the main part, the ids of the package's own relationships are expected to
    // start at 1. Only the main document's id is checked; for the two property parts the target is
    // enough.
    for (const char* target : { "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                "relationships/officeDocument\" Target=\"word/document.xml\"",
             "Target=\"docProps/core.xml\"", "Target=\"docProps/app.xml\"" })
        EXPECT_NE(packageRels.find(target), std::string::npos) << target;
    // The program's own data is kept in XML comments, which other readers of the file skip.
    EXPECT_NE(package.Part("docProps/app.xml").find("<!-- vlm:appVersion=5.0.0.10 -->"), std::string::npos);
    // Table indents mean what Word 2013 and later make of them.
    EXPECT_NE(package.Part("word/settings.xml")
                  .find("<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                        "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"),
        std::string::npos);
    // Nothing of the package is left behind in the temp folder.
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder()))
        if (entry.path().filename().string().rfind(kTempPrefix, 0) == 0)
            ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(DocxWriter, CaretIsRememberedOnlyWhenTheOptionAsksAndNotInACopy)
{
    auto doc = StyledDoc();
    TDocBuilder build(*doc);
    build.Par(u"one");
    build.Par(u"two");
    // Position 2 in the second paragraph, both counted from 0. The two numbers differ so that a
    // mix-up of paragraph and offset would show in the saved comments.
    doc->Caret.Par = 1;
    doc->Caret.Offset = 2;
    TSaveSettings remember;
    remember.SaveCaretPosition = true;
    const std::string app
        = TSavedPackage(test::SaveToMemory(*doc, 2, 0, 0, remember)).Part("docProps/app.xml");
    EXPECT_NE(app.find("<!-- vlm:caretPosPar=1 --><!-- vlm:caretPosChar=2 -->"), std::string::npos) << app;
    // Two reasons for leaving the caret out, one per round: flags 0 goes with default settings,
    // where the option is off, and sfCopy goes with the option on, where only the copy flag can
    // suppress it.
    for (const uint8_t flags : { uint8_t(0), uint8_t(sfCopy) }) {
        const TSaveSettings settings = flags ? remember : TSaveSettings {};
        EXPECT_EQ(TSavedPackage(test::SaveToMemory(*doc, 2, 0, flags, settings))
                      .Part("docProps/app.xml")
                      .find("caretPos"),
            std::string::npos);
    }
}

TEST_F(DocxWriter, CorePropertiesOnlyWhatIsThere)
{
    auto doc = StyledDoc();
    TDocBuilder(*doc).Par(u"x");
    doc->Properties.Title = u"Caf\u00e9 <1>";
    // Times are days since 30 December 1899 with the time of day as the fraction: 45000 is 15
    // March 2023 and .5 is noon.
    doc->Properties.CreationTime = 45000.5;
    // The same value as the creation time, so the writer is expected to leave out the modification
    // time altogether.
    doc->Properties.RevisionTime = 45000.5;
    std::string core = SaveDocx(*doc).Part("docProps/core.xml");
    // No author has been set, and an absent property must give no element at all, not an empty
    // one.
    EXPECT_EQ(core.find("dc:creator"), std::string::npos) << core;
    EXPECT_EQ(core.find("cp:lastModifiedBy"), std::string::npos);
    EXPECT_NE(
        core.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2023-03-15T12:00:00Z</dcterms:created>"),
        std::string::npos)
        << core;
    EXPECT_EQ(core.find("dcterms:modified"), std::string::npos)
        << "a modification time equal to the creation";
    // The accented letter comes out as its two UTF-8 bytes, and the angle brackets are escaped
    // because they would otherwise be read as markup.
    EXPECT_NE(core.find("<dc:title>Caf\xC3\xA9 &lt;1&gt;</dc:title>"), std::string::npos);

    doc->Properties.Author = u"Ann";
    // Half a day after the creation, at midnight of 16 March 2023, so the two times now differ and
    // the modification time is written.
    doc->Properties.RevisionTime = 45001;
    core = SaveDocx(*doc).Part("docProps/core.xml");
    // The one author name fills both elements, the creator and the last person to modify the
    // document.
    EXPECT_NE(core.find("<dc:creator>Ann</dc:creator><cp:lastModifiedBy>Ann</cp:lastModifiedBy>"),
        std::string::npos)
        << core;
    EXPECT_NE(
        core.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2023-03-16T00:00:00Z"), std::string::npos);
}

TEST_F(DocxWriter, ListsGetANumberingPartWithTheirLevels)
{
    auto doc = StyledDoc();
    TAutoList* list = doc->AddList(NewAutoList());
    // Kind 1 is written as a single-level list, which limits the output to level 0 whatever the
    // other levels hold.
    list->ListKind = 1;
    // Within a number text, a character whose value is a level index stands for that level's
    // number: index 0 becomes "%1" in the file, counted from 1 there. The string is built by count
    // because a literal starting with a zero character would be taken as empty.
    list->Levels[0].NumberText = std::u16string(1, u'\0') + u".";
    list->Levels[0].StartAt = 3;
    TPar* par = &TDocBuilder(*doc).Par(u"item");
    // Paragraphs refer to a list by its handle, so the list has to be in the document before the
    // paragraph can name it.
    par->Format.SetList(list->Handle());
    par->Format.Set(ppListLevel, 0);
    TSavedPackage package = SaveDocx(*doc);
    ASSERT_TRUE(package.Has("word/numbering.xml"));
    const std::string numbering = package.Part("word/numbering.xml");
    // Follows the level's settings in the order they are written: the start value 3, the default
    // decimal format, the tab after the number, and the text "%1.".
    EXPECT_NE(numbering.find("<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"singleLevel\"/>"
                             "<w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/><w:numFmt w:val=\"decimal\"/>"
                             "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>"),
        std::string::npos)
        << numbering;
    // The paragraph names a w:num, which in turn names the abstract list, so both entries are
    // needed for the number to appear.
    EXPECT_NE(
        numbering.find("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"), std::string::npos);
    // The blank after the tag name keeps w:lvlText and w:lvlJc out of the count.
    EXPECT_EQ(CountOf(numbering, "<w:lvl "), 1u) << "a single-level list writes one level";
    // A part in the zip is not enough: it also needs its content type and a relationship from the
    // main part to be found by a reader.
    EXPECT_NE(package.Part("[Content_Types].xml").find("/word/numbering.xml"), std::string::npos);
    EXPECT_NE(
        package.Part("word/_rels/document.xml.rels").find("Target=\"numbering.xml\""), std::string::npos);
    // The level is the style's (0), so only the list is named.
    EXPECT_NE(Body(package).find("<w:p><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>"),
        std::string::npos)
        << Body(package);
}

// The shared footnote document with an automatically numbered reference and a superscript
// note-reference style.
void DocxWriterFootnote(TDoc& doc)
{
    // Automatic numbering makes the writer put a w:footnoteReference into the body instead of a
    // mark typed as text.
    test::AddFootnote(doc)->MarkFlags = mfAutoNumbered;
    // Value 1 is superscript. It belongs to the document's reference format and not to the run,
    // which is what leads to the baseline override expected in the body.
    doc.FootnoteRefFormat = Format({ { csVertPos, 1 } });
}

TEST_F(DocxWriter, FootnotesPartHasItsSeparatorsAndTheNote)
{
    auto doc = StyledDoc();
    DocxWriterFootnote(*doc);
    TSavedPackage package = SaveDocx(*doc);
    ASSERT_TRUE(package.Has("word/footnotes.xml"));
    EXPECT_FALSE(package.Has("word/endnotes.xml"));
    const std::string notes = package.Part("word/footnotes.xml");
    // The same paragraph properties are expected in both separator notes, so they are spelled once
    // and inserted twice.
    const std::string spacing
        = "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>";
    // The two separators occupy ids 0 and 1, so the first real note gets id 2. The body's
    // reference below must carry the same id.
    EXPECT_NE(
        notes.find("<w:footnote w:type=\"separator\" w:id=\"0\"><w:p>" + spacing
            + "<w:r><w:separator/></w:r></w:p></w:footnote><w:footnote w:type=\"continuationSeparator\" "
              "w:id=\"1\"><w:p>"
            + spacing + "<w:r><w:continuationSeparator/></w:r></w:p></w:footnote><w:footnote w:id=\"2\">"),
        std::string::npos)
        << notes;
    EXPECT_NE(notes.find("<w:t>note</w:t>"), std::string::npos);
    const std::string body = Body(package);
    // The reference has no superscript of its own, so it says so against its style's.
    EXPECT_NE(
        body.find("<w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign "
                  "w:val=\"baseline\"/></w:rPr><w:footnoteReference w:id=\"2\"/></w:r><w:r><w:t>b</w:t>"),
        std::string::npos)
        << body;
    const std::string styles = package.Part("word/styles.xml");
    // The superscript that the document holds as its reference format appears in the file as the
    // FootnoteReference character style.
    EXPECT_NE(
        styles.find("<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name "
                    "w:val=\"footnote reference\"/><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"),
        std::string::npos)
        << styles;
    // The settings part has to list the separator notes again by the ids they have in the
    // footnotes part.
    EXPECT_NE(package.Part("word/settings.xml")
                  .find("<w:footnotePr><w:footnote w:id=\"0\"/><w:footnote "
                        "w:id=\"1\"/></w:footnotePr>"),
        std::string::npos);
    EXPECT_NE(
        package.Part("word/_rels/document.xml.rels").find("Target=\"footnotes.xml\""), std::string::npos);
}

TEST_F(DocxWriter, NotesWithoutSeparatorLineKeepTheSeparatorParagraphsEmpty)
{
    auto doc = StyledDoc();
    TDocBuilder(*doc).Par(u"no notes");
    TSavedPackage plain = SaveDocx(*doc);
    EXPECT_FALSE(plain.Has("word/footnotes.xml")) << "separator lines shown: no notes part needed";

    // Switching the separator lines off forces both notes parts into the file although the
    // document has no notes, since only they can say that the lines are missing.
    DocLoadInfo(*doc).NoteSeparators = 0;
    TSavedPackage package = SaveDocx(*doc);
    for (const char* part : { "word/footnotes.xml", "word/endnotes.xml" }) {
        const std::string notes = package.Part(part);
        ASSERT_FALSE(notes.empty()) << part;
        // The paragraph closes directly after its properties, so it holds no run. There are two in
        // each part: the separator and the continuation separator.
        EXPECT_EQ(CountOf(notes, "w:lineRule=\"auto\"/></w:pPr></w:p>"), 2u) << notes;
        // Leaving off the first letter matches both spellings, "separator/>" and
        // "continuationSeparator/>". The type attributes do not match, as a quote follows the word
        // there.
        EXPECT_EQ(notes.find("eparator/>"), std::string::npos) << notes;
    }
}

// Style sheets whose names make ids that collide or are empty.
struct StyleIdCase {
    // Used as the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must differ between cases.
    const char* name;
    // In style sheet order. The ids below stand in the same order, one for each name.
    std::vector<std::u16string> names;
    std::vector<std::string> ids;
};

class DocxWriterStyleIds : public test::EngineTest, public ::testing::WithParamInterface<StyleIdCase> { };

TEST_P(DocxWriterStyleIds, AreUniqueAndGivenFromTheLastStyle)
{
    const StyleIdCase& c = GetParam();
    auto doc = StyledDoc();
    // Removes the built-in styles that StyledDoc added, so that the case's names are the whole
    // style sheet and no built-in name can collide with them.
    doc->Styles->Clear();
    for (const std::u16string& name : c.names)
        doc->Styles->AddStyle().Name = name;
    TDocBuilder(*doc).Par(u"x");
    const std::string styles = SaveDocx(*doc).Part("word/styles.xml");
    size_t at = 0;
    for (const std::string& id : c.ids) {
        // Each search starts where the last id was found, so the ids must also appear in style
        // sheet order. After a miss the position is npos and the ids that follow are reported
        // missing too.
        at = styles.find("w:styleId=\"" + id + "\"", at);
        EXPECT_NE(at, std::string::npos) << id << " in " << styles;
    }
    // Shows that the writer adds no style of its own and drops none of the given ones.
    EXPECT_EQ(CountOf(styles, "<w:style "), c.ids.size());
}

// An id keeps the ASCII letters and digits of the name, and ids are handed out from the last style
// to the first. In the second case "***" comes first and has nothing left, so it takes Style0, and
// the name of accented letters then takes Style1. In the third, Style0 belongs to the last style,
// so "#" moves on to Style1.
INSTANTIATE_TEST_SUITE_P(Cases, DocxWriterStyleIds,
    ::testing::Values(
        // The later style takes the reduced name; the earlier one gets the counter's first value.
        StyleIdCase { "SameLettersLaterStyleWins", { u"Normal", u"My Style", u"My Style!" },
            { "Normal", "Style0", "MyStyle" } },
        StyleIdCase { "NoAsciiLetters", { u"Normal", u"\u00dc\u00e4 \u00df", u"***" },
            { "Normal", "Style1", "Style0" } },
        // A generated id never repeats one a later style already has.
        StyleIdCase {
            "CounterSkipsTakenIds", { u"Normal", u"#", u"Style0" }, { "Normal", "Style1", "Style0" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocxWriter, StyleNamesAndToggles)
{
    auto doc = StyledDoc();
    doc->Styles->EnsureBuiltInStyles();
    TStyle& heading = doc->Styles->AddStyle();
    heading.Name = u"Heading 1";
    // The built-in id makes the writer use the format's own lower-case name, "heading 1", while
    // the style id is still formed from the name given here.
    heading.BuiltInId = 1;
    heading.BasedOn = 0;
    heading.CharFormat[csBold] = 1;
    TStyle& child = doc->Styles->AddStyle();
    child.Name = u"Strong Heading";
    // The new style is already counted: it sits at Count() - 1 and the heading just before it at
    // Count() - 2.
    child.BasedOn = doc->Styles->Count() - 2;
    child.CharFormat[csBold] = 1; // inherited already: a toggle that would turn it off again
    child.CharFormat[csItalic] = 1;
    // Written as a decimal number in an XML comment: 0x0231 is 2 * 256 + 3 * 16 + 1 = 561.
    child.HotKey = 0x0231;
    TDocBuilder(*doc).Par(u"x");
    const std::string styles = SaveDocx(*doc).Part("word/styles.xml");
    EXPECT_NE(
        styles.find("w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"),
        std::string::npos)
        << styles;
    const size_t strong = styles.find("w:styleId=\"StrongHeading\"");
    ASSERT_NE(strong, std::string::npos);
    // Cut off at the end of this style, so that a match in a later style cannot satisfy the checks
    // that follow.
    const std::string entry = styles.substr(strong, styles.find("</w:style>", strong) - strong);
    EXPECT_NE(entry.find("<w:basedOn w:val=\"Heading1\"/>"), std::string::npos) << entry;
    // Italic alone stands between the run property tags, which proves that the inherited bold was
    // not written a second time.
    EXPECT_NE(entry.find("<w:rPr><w:i/></w:rPr><!-- vlm:hotKey=561 -->"), std::string::npos) << entry;
    EXPECT_NE(styles.find("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts"), std::string::npos);
    // The size is in half points, so 20 means 10 pt, and a line value of 240 with the rule "auto"
    // is single spacing.
    EXPECT_NE(
        styles.find("<w:sz w:val=\"20\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:widowControl "
                    "w:val=\"0\"/><w:spacing w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
                    "<!-- vlm:defLang="),
        std::string::npos)
        << styles;
}

using BodyCase = test::TBodyCase;

class DocxWriterBody : public test::EngineTest, public ::testing::WithParamInterface<BodyCase> { };

// Builds the case's content into a fresh document, saves it once and looks for each fragment by
// itself. Fragments may be found in any order, so what has to be adjacent or in sequence must
// stand within one fragment.
TEST_P(DocxWriterBody, WritesFragments)
{
    const BodyCase& c = GetParam();
    auto doc = StyledDoc();
    c.build(*doc);
    TSavedPackage package = SaveDocx(*doc);
    const std::string body = Body(package);
    for (const std::string& fragment : c.present)
        EXPECT_NE(body.find(fragment), std::string::npos) << fragment << "\nin " << body;
    for (const std::string& fragment : c.absent)
        EXPECT_EQ(body.find(fragment), std::string::npos) << fragment << "\nin " << body;
}

void BoldThenPlainWithBlanks(TDoc& doc)
{
    // The paragraph belongs to the document, so the pointer stays good after the temporary builder
    // is gone. It is begun without an end because the runs must come before the paragraph mark,
    // which is appended last; the builders below do the same.
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    // The blank at the end is the point: XML readers may drop it unless the text element says
    // xml:space="preserve", which the second run, without outer blanks, does not need.
    test::AppendRun(*par, Format({ { csBold, 1 } }), u"Some ");
    test::AppendRun(*par, Format({ { csBold, 0 } }), u"word");
    par->AppendCode(pcSpecialChar, scParEnd);
}

void ToggleOffInABoldStyle(TDoc& doc)
{
    TStyle& bold = doc.Styles->AddStyle();
    bold.Name = u"Loud";
    bold.BasedOn = 0;
    // The style switches bold on, so a run without bold differs from it and must say so with a
    // value of 0. Leaving the property out would make the text bold again.
    bold.CharFormat[csBold] = 1;
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    // The style just added is the last one, so its index is Count() - 1.
    par->Format.Set(ppStyle, doc.Styles->Count() - 1);
    test::AppendRun(*par, Format({ { csBold, 0 } }), u"quiet");
    par->AppendCode(pcSpecialChar, scParEnd);
}

void Highlights(TDoc& doc)
{
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    // Colours hold red in the lowest byte, so 0x00FFFF is red FF, green FF, blue 00: yellow, which
    // the format's fixed highlight colours include.
    test::AppendRun(*par, Format({ { csHighlight, 0x00FFFF } }), u"yellow");
    // Red FF, green FF, blue 99, which is no highlight colour of the format. It is written as
    // shading with the fill "ffff99", the bytes turned round to red first.
    test::AppendRun(*par, Format({ { csHighlight, 0x99FFFF } }), u"light");
    par->AppendCode(pcSpecialChar, scParEnd);
}

// The document starts in the default language, which runs in it do not repeat.
void LanguagesAndUnderline(TDoc& doc)
{
    TPar* par = &TDocBuilder(doc).Par(u"x", { .end = TParEnd::None });
    // Language 1031 is written as de-DE, underline 3 as double, and the colour 0x0000FF, with red
    // in the low byte, as "ff0000".
    test::AppendRun(
        *par, Format({ { csLanguage, 1031 }, { csUnderline, 3 }, { csUnderlineColor, 0x0000FF } }), u"de");
    // No language means no proofing, not a language tag. Underline and its colour go back to their
    // defaults here, so noProof is the only property expected on this run.
    test::AppendRun(*par,
        Format({ { csLanguage, kLanguageNone }, { csUnderline, 0 }, { csUnderlineColor, kAutoColor } }),
        u"none");
    par->AppendCode(pcSpecialChar, scParEnd);
}

void LeftIndentOnly(TDoc& doc)
{
    // 720 twips are half an inch. The first line indent is left alone here but still appears in
    // the file as 0.
    TDocBuilder(doc).Par(u"x").Format.Set(ppLeftIndent, 720);
}

void HyphenLeaderTab(TDoc& doc)
{
    // The paragraph stores the value that InternTabStop returns for the tab, not the tab itself.
    // The position is in twips, 1440 to the inch.
    TDocBuilder(doc).Par(u"x").Format.Set(ppTabs, test::InternTabStop(1440, taRight, tlHyphens));
}

void NoBordersUnderABorderedStyle(TDoc& doc)
{
    // The Normal style gets a top border and the paragraph asks for border set 0, which means no
    // borders. Writing nothing for the paragraph would let the style's border through, so each
    // side is expected as "none".
    TBorderSet set;
    InitBorderSet(set);
    set.Sides[bsTop].Style = 1;
    set.Sides[bsTop].Width = 20;
    (*doc.Styles)[0].ParFormat.Set(ppBorders, InternBorderSet(set));
    TDocBuilder(doc).Par(u"x").Format.Set(ppBorders, 0);
}

void SpecialCharacters(TDoc& doc)
{
    TPar* par = &TDocBuilder(doc).Par(u"a", { .end = TParEnd::None });
    // All of these stand between two letters in one run, and the expected fragment shows that none
    // of them splits it. The no-break space becomes a character in a text element, while the
    // others become elements of their own.
    for (const TSpecialChar c :
        { scTab, scLineBreak, scPageBreak, scColumnBreak, scNoBreakSpace, scNoBreakHyphen, scOptionalHyphen })
        par->AppendCode(pcSpecialChar, c);
    par->AppendText(u"b");
    par->AppendCode(pcSpecialChar, scParEnd);
}

void FieldWithEmptyResultAndIndexEntry(TDoc& doc)
{
    TField* page = doc.AddMark(NewField(ftPage));
    page->Text = u"PAGE";
    TField* entry = doc.AddMark(NewField(ftIndexEntry));
    entry->Text = u"XE \"word\"";
    TPar* par = &TDocBuilder(doc).Par(u"p", { .end = TParEnd::None });
    // Start and end follow each other directly, so neither field has a result. PAGE still gets its
    // "separate" mark, because a result could stand after it; the index entry never shows one and
    // goes from the instruction straight to the end.
    for (TField* field : { page, entry }) {
        par->AppendCode(pcMarkStart, field->Handle());
        par->AppendCode(pcMarkEnd, field->Handle());
    }
    par->AppendCode(pcSpecialChar, scParEnd);
}

// A bookmark whose end follows the paragraph mark of its first paragraph, and one doing the same
// in the last paragraph.
void BookmarksPastTheParagraphEnd(TDoc& doc)
{
    TField* first = doc.AddMark(NewBookmark(u"first"));
    TField* last = doc.AddMark(NewBookmark(u"last"));
    TField* hidden = doc.AddMark(NewBookmark(u"secret"));
    // A hidden bookmark is not written at all, neither its name nor its ends, yet it uses up a
    // number: the others have the ids 0, 1 and 3, in the order they were added to the document.
    hidden->MarkFlags = mfHiddenBookmark;
    TDocBuilder build(doc);
    TPar* one = &build.Par(u"", { .end = TParEnd::None });
    one->AppendCode(pcMarkStart, first->Handle());
    one->AppendCode(pcMarkStart, hidden->Handle());
    one->AppendText(u"one");
    one->AppendCode(pcSpecialChar, scParEnd);
    // Nothing can follow the paragraph mark within a w:p, so this end moves to the start of the
    // next paragraph in the file.
    one->AppendCode(pcMarkEnd, first->Handle());
    one->AppendCode(pcMarkEnd, hidden->Handle());
    TPar* two = &build.Par(u"", { .end = TParEnd::None });
    two->AppendCode(pcMarkStart, last->Handle());
    two->AppendText(u"two");
    two->AppendCode(pcSpecialChar, scParEnd);
    // Here no paragraph follows to take the end, so it is written before the last w:p closes.
    two->AppendCode(pcMarkEnd, last->Handle());
    // One that begins and ends after the paragraph mark of the last paragraph.
    TField* after = doc.AddMark(NewBookmark(u"after"));
    // Both ends lie past the last paragraph mark. They are kept as an empty bookmark in the last
    // paragraph, behind the end of the one before.
    two->AppendCode(pcMarkStart, after->Handle());
    two->AppendCode(pcMarkEnd, after->Handle());
}

void TwoSectionsWithAContinuousBreak(TDoc& doc)
{
    TSection* second = doc.AddSection(std::make_unique<TSection>(&doc));
    second->SetDefaults();
    // 15840 by 12240 twips are 11 by 8.5 inches. The swapped size alone does not say landscape;
    // the orientation comes from the page flag.
    second->PageSetup.PageWidth = 15840;
    second->PageSetup.PageHeight = 12240;
    second->PageSetup.PageFlag = 1;
    second->PageSetup.LineNumberCountBy = 5;
    // The file counts the start from 0: the first number 3 is written as w:start 2.
    second->PageSetup.LineNumberStart = 3;
    TSection* first = doc.Sections.front().get();
    // The document keeps the kind of break with the section it ends, while DOCX keeps it with the
    // section it begins. The continuous type is therefore expected beside the page size of the
    // second section.
    first->SectionFormat.BreakKind = sbContinuous;
    TDocBuilder build(doc);
    // The break replaces the paragraph's end and carries the handle of the section it closes. No
    // extra paragraph may appear for it between "one" and "two".
    build.Par(u"one", { .end = TParEnd::SectionBreak, .endValue = first->Handle() });
    build.Par(u"two");
}

// Three rows over the edges 0, 1000, 2000, 3000: a full row, one starting at the second edge and
// one of a single cell spanning two columns.
void RaggedTable(TDoc& doc)
{
    TDocBuilder build(doc);
    for (const char16_t* text : { u"a", u"b", u"c" })
        build.Cell(text);
    TTableRow* full = build.RowEnd(3);
    // First cell of a vertical merge, written as "restart". A cell with Merged but without
    // MergeFirst, as in the last row, is written as "continue".
    full->Format.Cells[0].MergeFirst = 1;
    full->Format.Cells[0].Merged = 1;
    build.Cell(u"d");
    build.Cell(u"e");
    TTableRow* late = build.RowEnd(2);
    // The row starts one column in, and cell edges are measured from the table's zero, not from
    // the row's start. The column left out becomes a gridBefore of 1 that is 1000 wide.
    late->Format.Left = 1000;
    late->Format.Cells[0].Right = 2000;
    late->Format.Cells[1].Right = 3000;
    build.Cell(u"f");
    TTableRow* wide = build.RowEnd(1);
    // The cell reaches from 0 to 2000 and so crosses the edge at 1000, which gives a gridSpan of
    // 2. The column from 2000 to 3000 stays empty and becomes a gridAfter of 1.
    wide->Format.Cells[0].Right = 2000;
    wide->Format.Cells[0].Merged = 1;
    build.Par(u"after");
}

// A bookmark from the first paragraph to the row end of a table, then two paragraphs.
void BookmarkEndingInARowEnd(TDoc& doc)
{
    TField* mark = doc.AddMark(NewBookmark(u"table"));
    TDocBuilder build(doc);
    TPar* first = &build.Par(u"", { .end = TParEnd::None });
    first->AppendCode(pcMarkStart, mark->Handle());
    first->AppendText(u"before");
    first->AppendCode(pcSpecialChar, scParEnd);
    build.Cell(u"cell");
    build.RowEnd(1);
    // RowEnd has just added the row end as the last paragraph, so the bookmark's end lands there
    // and not in the cell.
    doc.Pars.back()->AppendCode(pcMarkEnd, mark->Handle());
    build.Par(u"after");
    build.Par(u"last");
}

void DropCap(TDoc& doc)
{
    auto mark = NewMark(uint8_t(mkDropCap));
    auto settings = std::make_unique<TDropCapSettings>();
    // Three values packed in one number: 1 in the low byte gives "drop", 3 in the next byte the
    // lines, and 144 from bit 16 up the distance to the text in twips. Together they are 1 + 768 +
    // 9437184 = 9437953.
    settings->Values[0] = 1 | (3 << 8) | (144 << 16);
    // A negative line height means exactly that height, so -720 is written as 720 with the rule
    // "exact".
    settings->Values[1] = -720;
    mark->OwnedData = std::move(settings);
    TField* dropCap = doc.AddMark(std::move(mark));
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    // The marks enclose only the initial letter. DOCX has no such mark within a paragraph, so the
    // letter becomes a framed paragraph of its own and the rest of the text a second one.
    par->AppendCode(pcMarkStart, dropCap->Handle());
    par->AppendText(u"O");
    par->AppendCode(pcMarkEnd, dropCap->Handle());
    par->AppendText(u"nce upon a time");
    par->AppendCode(pcSpecialChar, scParEnd);
}

// The fragments spell out whole tag sequences on purpose: the format prescribes the order of the
// elements within a property group, and a change of order would make a file that strict readers
// reject.
INSTANTIATE_TEST_SUITE_P(Cases, DocxWriterBody,
    ::testing::Values(BodyCase { "BlanksAreKeptAndRunsFollowFormats", BoldThenPlainWithBlanks,
                          { "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Some "
                            "</w:t></w:r><w:r><w:t>word</w:t></w:r>"
                            "</w:p>" },
                          {} },
        BodyCase { "AToggleOffInABoldStyleIsWritten", ToggleOffInABoldStyle,
            { "<w:pStyle w:val=\"Loud\"/>", "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>quiet</w:t>" }, {} },
        BodyCase { "StandardColoursHighlightOthersShade", Highlights,
            { "<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr><w:t>yellow</w:t>",
                "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" "
                "w:fill=\"ffff99\"/></w:rPr><w:t>light</w:t>" },
            {} },
        BodyCase { "LanguageTagsNoProofAndUnderline", LanguagesAndUnderline,
            { "<w:u w:val=\"double\" w:color=\"ff0000\"/><w:lang w:val=\"de-DE\"/></w:rPr><w:t>de</w:t>",
                "<w:r><w:rPr><w:noProof w:val=\"1\"/></w:rPr><w:t>none</w:t>" },
            {} },
        // An indent changed alone still writes both indents: one means nothing without the other.
        BodyCase { "LeftIndentWritesBothIndents", LeftIndentOnly,
            { "<w:ind w:left=\"720\" w:firstLine=\"0\"/>" }, {} },
        BodyCase { "HyphenLeader", HyphenLeaderTab,
            { "<w:tabs><w:tab w:val=\"right\" w:pos=\"1440\" w:leader=\"hyphen\"/></w:tabs>" }, {} },
        BodyCase { "BorderSetZeroWritesEverySideAsNone", NoBordersUnderABorderedStyle,
            { "<w:pBdr><w:top w:val=\"none\" w:sz=\"0\" w:space=\"4\" w:color=\"auto\"/><w:left "
              "w:val=\"none\"",
                "<w:right w:val=\"none\"", "<w:bottom w:val=\"none\"", "<w:between w:val=\"none\"" },
            {} },
        BodyCase { "SpecialCharacters", SpecialCharacters,
            { "<w:t>a</w:t><w:tab/><w:br w:type=\"textWrapping\"/><w:br w:type=\"page\"/><w:br "
              "w:type=\"column\"/><w:t>\xC2\xA0</w:t><w:noBreakHyphen/><w:softHyphen/><w:t>b</w:t>" },
            {} },
        BodyCase { "EmptyFieldResultAndIndexEntry", FieldWithEmptyResultAndIndexEntry,
            { "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\"> PAGE "
              "</w:instrText>"
              "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
                "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\"> XE \"word\" "
                "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" },
            {} },
        BodyCase { "BookmarkEndAfterTheParagraphMark", BookmarksPastTheParagraphEnd,
            { "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"first\"/><w:r><w:t>one</w:t></w:r></w:p>",
                "<w:p><w:bookmarkEnd w:id=\"0\"/><w:bookmarkStart w:id=\"1\" "
                "w:name=\"last\"/><w:r><w:t>two</w:t>"
                "</w:r><w:bookmarkEnd w:id=\"1\"/><w:bookmarkStart w:id=\"3\" "
                "w:name=\"after\"/><w:bookmarkEnd "
                "w:id=\"3\"/></w:p>" },
            { "secret" } },
        BodyCase { "SectionBreakStartsTheNextSection", TwoSectionsWithAContinuousBreak,
            { "<w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t>",
                "<w:type w:val=\"continuous\"/><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>",
                "<w:lnNumType w:countBy=\"5\" w:start=\"2\"/>" },
            {} },
        BodyCase { "TableGrid", RaggedTable,
            { "<w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/><w:gridCol "
              "w:w=\"1000\"/></w:tblGrid>",
                "<w:tr><w:tblPrEx><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPrEx><w:trPr><w:gridBefore "
                "w:val=\"1\"/>"
                "<w:wBefore w:w=\"1000\" w:type=\"dxa\"/>",
                "<w:gridAfter w:val=\"1\"/>",
                "<w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"continue\"/>",
                "<w:vMerge w:val=\"restart\"/>", "</w:tbl><w:p><w:r><w:t>after</w:t>" },
            {} },
        // The row end is no paragraph of the file: the bookmark ends where the next paragraph begins.
        BodyCase { "BookmarkEndingInARowEnd", BookmarkEndingInARowEnd,
            { "</w:tbl><w:p><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>after</w:t>" }, {} },
        BodyCase { "DropCapIsAFramedParagraph", DropCap,
            { "<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:hSpace=\"144\" w:wrap=\"auto\" "
              "w:vAnchor=\"text\" "
              "w:hAnchor=\"text\"/>",
                "<w:spacing w:line=\"720\" w:lineRule=\"exact\"/>", "<w:t>O</w:t></w:r></w:p><w:p>",
                "<w:t>nce upon a time</w:t>" },
            {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocxWriter, HeaderPartIsReferencedFromItsSection)
{
    auto doc = StyledDoc();
    test::AddSectionHeader(*doc);
    TSavedPackage package = SaveDocx(*doc);
    ASSERT_TRUE(package.Has("word/header1.xml"));
    EXPECT_NE(package.Part("word/header1.xml").find("<w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>"),
        std::string::npos);
    const std::string rels = package.Part("word/_rels/document.xml.rels");
    const size_t at = rels.find("Target=\"header1.xml\"");
    ASSERT_NE(at, std::string::npos) << rels;
    // Looks back from the target to the id of the same relationship. The 4 skipped characters are
    // Id=" and the value runs up to the next quote, so the test does not depend on which number
    // the header got.
    const size_t id = rels.rfind("Id=\"", at);
    const std::string rid = rels.substr(id + 4, rels.find('"', id + 4) - id - 4);
    // The reference in the section must use the very id found in the relationships, or the header
    // would not be shown.
    EXPECT_NE(Body(package).find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + rid + "\"/>"),
        std::string::npos)
        << Body(package);
    EXPECT_NE(package.Part("[Content_Types].xml").find("<Override PartName=\"/word/header1.xml\""),
        std::string::npos);
}

TEST_F(DocxWriter, AnEmptyFirstHeaderIsLeftOutOneWithAPictureIsNot)
{
    auto doc = StyledDoc();
    test::AddSectionHeader(*doc);
    // The header's paragraph was added last, so it is the one at the back of the list.
    TPar& header = *doc->Pars.back();
    header.Content.Clear();
    // Clearing the content removed the header's own start and end codes too. They are put back
    // around a bare paragraph mark, which leaves a header that exists but shows nothing.
    header.AppendCode(pcMarkStart, doc->Sections.front()->Header->Handle());
    header.AppendCode(pcSpecialChar, scParEnd);
    header.AppendCode(pcMarkEnd, doc->Sections.front()->Header->Handle());
    // The content was changed directly, so the paragraph's character count has to be brought up to
    // date by hand.
    header.RecountChars();
    EXPECT_FALSE(SaveDocx(*doc).Has("word/header1.xml"));

    TShape* picture = test::NewPicture(*doc, test::PatternPng(4, 4), pkPng, 300, 300);
    // Wrapping makes the picture a floating one, expected as wp:anchor and not as wp:inline.
    picture->Props.WrapKind = wkSquare;
    header.Content.Clear();
    header.AppendCode(pcMarkStart, doc->Sections.front()->Header->Handle());
    // The anchor is the only thing added compared with the empty header above, so it alone must
    // make the header worth writing.
    test::AppendAnchor(*doc, header, *picture);
    header.AppendCode(pcSpecialChar, scParEnd);
    header.AppendCode(pcMarkEnd, doc->Sections.front()->Header->Handle());
    header.RecountChars();
    header.ContentChanged();
    TSavedPackage package = SaveDocx(*doc);
    ASSERT_TRUE(package.Has("word/header1.xml"));
    EXPECT_NE(package.Part("word/header1.xml").find("<wp:anchor "), std::string::npos);
    // A picture is looked up in the relationships of the part that shows it, so this one belongs
    // to the header's and not to the main part's.
    EXPECT_NE(
        package.Part("word/_rels/header1.xml.rels").find("Target=\"media/image1.png\""), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------
// Pictures

TEST_F(DocxWriter, APictureShownTwiceIsStoredOnce)
{
    auto doc = StyledDoc();
    const std::vector<uint8_t> png = test::PatternPng(20, 10);
    // Two shapes with pictures of the same bytes, and the first one shown again.
    TShape* first = NewPicture(*doc, png, pkPng, 1440, 720);
    first->Props.ScaleX = 50;
    TShape* second = NewPicture(*doc, png, pkPng, 1440, 720);
    TPar* par = &TDocBuilder(*doc).Par(u"", { .end = TParEnd::None });
    // Three places but only two shapes, both with the same picture data. The file must hold one
    // image, one relationship and three drawings.
    for (TShape* shape : { first, second, first })
        par->AppendCode(pcShape, shape->Handle());
    par->AppendCode(pcSpecialChar, scParEnd);
    TSavedPackage package = SaveDocx(*doc);
    EXPECT_TRUE(package.Has("word/media/image1.png"));
    // Equal bytes are stored once even though they come from two different shapes.
    EXPECT_FALSE(package.Has("word/media/image2.png"));
    EXPECT_EQ(package.Part("word/media/image1.png"), std::string(png.begin(), png.end()));
    const std::string rels = package.Part("word/_rels/document.xml.rels");
    EXPECT_EQ(CountOf(rels, "Target=\"media/image1.png\""), 1u) << rels;
    const std::string body = Body(package);
    EXPECT_EQ(CountOf(body, "<w:drawing><wp:inline>"), 3u);
    // All three drawings share the one relationship, numbered after the settings (0) and the
    // styles (1).
    EXPECT_EQ(CountOf(body, "<a:blip r:embed=\"rId2\"/>"), 3u) << body;
    // 1440 twips at 50 % across, 720 down, in EMU.
    EXPECT_NE(body.find("<wp:extent cx=\"457200\" cy=\"457200\"/>"), std::string::npos);
    // The third drawing repeats the first shape but still needs an id of its own, as ids count
    // drawings and not shapes.
    EXPECT_NE(body.find("<wp:docPr id=\"3\" name=\"\"/>"), std::string::npos) << "drawing ids are unique";
    EXPECT_EQ(CountOf(package.Part("[Content_Types].xml"), "Extension=\"png\""), 1u);
}

TEST_F(DocxWriter, SvgPictureHasItsPngFallback)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\">"
                            "<rect width=\"30\" height=\"10\" fill=\"#00ff00\"/></svg>";
    auto doc = StyledDoc();
    // 450 by 150 twips match the 30 by 10 pixels of the drawing at 15 twips to a pixel.
    TShape* shape = NewPicture(*doc, std::vector<uint8_t>(svg.begin(), svg.end()), pkSvg, 450, 150);
    TPar* par = &TDocBuilder(*doc).Par(u"", { .end = TParEnd::None });
    par->AppendCode(pcShape, shape->Handle());
    par->AppendCode(pcSpecialChar, scParEnd);
    TSavedPackage package = SaveDocx(*doc);
    // One SVG picture gives two files numbered by one counter: the PNG made from it comes first as
    // image1, and the SVG follows as image2.
    ASSERT_TRUE(package.Has("word/media/image1.png"));
    ASSERT_TRUE(package.Has("word/media/image2.svg"));
    EXPECT_EQ(package.Part("word/media/image2.svg"), svg);
    // The first byte of a PNG file is not a letter; the three after it spell the format's name.
    EXPECT_EQ(package.Part("word/media/image1.png").substr(1, 3), "PNG");
    const std::string rels = package.Part("word/_rels/document.xml.rels");
    EXPECT_NE(
        rels.find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                  "image\" Target=\"media/image1.png\""),
        std::string::npos)
        << rels;
    EXPECT_NE(
        rels.find("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                  "image\" Target=\"media/image2.svg\""),
        std::string::npos);
    // The blip itself points to the PNG, so a reader that does not know the extension still shows
    // a picture. One that does takes the SVG through the inner r:embed.
    EXPECT_NE(Body(package).find("<a:blip r:embed=\"rId2\"><a:extLst><a:ext "
                                 "uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
                                 "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" "
                                 "r:embed=\"rId3\"/></a:ext></a:extLst></a:blip>"),
        std::string::npos)
        << Body(package);
    const std::string types = package.Part("[Content_Types].xml");
    EXPECT_NE(types.find("<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>"), std::string::npos);
}

TEST_F(DocxWriter, FloatingPicturesWrapAndPosition)
{
    auto doc = StyledDoc();
    const std::vector<uint8_t> png = test::PatternPng(8, 8);
    TShape* square = NewPicture(*doc, png, pkPng, 1440, 1440);
    square->Props.WrapKind = wkSquare;
    square->Props.WrapSide = wsLargest;
    // Left, top, right and bottom in twips, 1440 each way. The top is written as 200 * 635 =
    // 127000 EMU.
    square->Props.PositionRect = TRect { 100, 200, 1540, 1640 };
    // The alignment takes the place of the horizontal offset: the file says "center", and the left
    // edge of 100 does not appear in it.
    square->Props.SetProp(spPosH, 2);
    TShape* tight = NewPicture(*doc, png, pkPng, 1440, 1440);
    tight->Props.WrapKind = wkTight;
    tight->Props.PositionRect = TRect { 0, 0, 1440, 1440 };
    // The name is written as the description, where the carriage return becomes an escaped line
    // feed. A bare line break in an attribute would be read back as a blank.
    tight->Props.ShapeName = u"A\rpicture";
    TPar* par = &TDocBuilder(*doc).Par(u"x", { .end = TParEnd::None });
    AppendAnchor(*doc, *par, *square);
    AppendAnchor(*doc, *par, *tight);
    par->AppendCode(pcSpecialChar, scParEnd);
    const std::string body = Body(SaveDocx(*doc));
    EXPECT_NE(
        body.find("<wp:anchor distT=\"0\" distB=\"0\" distL=\"114305\" distR=\"114305\" simplePos=\"0\" "
                  "relativeHeight=\"0\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                  "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>center"
                  "</wp:align></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>127000"
                  "</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"914400\"/><wp:wrapSquare "
                  "wrapText=\"largest\"/><wp:docPr"),
        std::string::npos)
        << body;
    // The shape has no outline of its own, so the polygon is its full rectangle. Its corners are
    // in units of 1/21600 of the picture's size, and the last point returns to the first.
    EXPECT_NE(
        body.find("<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" "
                  "y=\"0\"/><wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo "
                  "x=\"0\" y=\"21600\"/><wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>"),
        std::string::npos)
        << body;
    EXPECT_NE(body.find("descr=\"A&#xA;picture\""), std::string::npos);
    EXPECT_EQ(CountOf(body, "<wp:wrapPolygon"), 1u) << "square wrapping has no polygon";
}

TEST_F(DocxWriter, HorizontalRuleIsAVmlRectangle)
{
    auto doc = StyledDoc();
    auto rule = std::make_unique<TShape>(doc.get());
    // In tenths of a percent, so 500 makes the rule half as wide as the text.
    rule->Props.SetProp(spPctHR, 500);
    rule->Props.SetProp(spAlignHR, 1);
    // Red sits in the low byte here as well, so the fill is written as "#ff0000".
    rule->Props.SetProp(spFillColor, 0x0000FF);
    // Completes the shape as a rule. The percentage, alignment and colour set before it must still
    // be in the output, next to the height and the flags that the test does not set itself.
    SetHorizontalLineProps(rule->Props);
    TShape* shape = doc->AddShape(std::move(rule));
    TPar* par = &TDocBuilder(*doc).Par(u"", { .end = TParEnd::None });
    par->AppendCode(pcShape, shape->Handle());
    par->AppendCode(pcSpecialChar, scParEnd);
    TSavedPackage package = SaveDocx(*doc);
    EXPECT_NE(
        Body(package).find("<w:r><w:pict><v:rect style=\"height:1.5pt\" o:hrpct=\"500\" o:hralign=\"center\" "
                           "o:hrstd=\"t\" o:hrnoshade=\"t\" o:hr=\"t\" fillcolor=\"#ff0000\" "
                           "stroked=\"f\"/></w:pict></w:r>"),
        std::string::npos)
        << Body(package);
    EXPECT_FALSE(package.Has("word/media/image1.png")) << "a rule has no picture";
}

TEST_F(DocxWriter, PictureBulletsAreVmlPicturesOfTheNumberingPart)
{
    auto doc = StyledDoc();
    // 180 twips are 9 points, the size expected in the shape's style.
    TShape* picture = NewPicture(*doc, test::PatternPng(8, 8), pkPng, 180, 180);
    TAutoList* list = doc->AddList(NewAutoList());
    list->ListKind = 1;
    list->Levels[0].NumberFormat = nfBullet;
    // The level refers to the picture by its handle. In the file the picture is defined once at
    // the top of the numbering part, and the level points to it by its number there, 0.
    list->Levels[0].PictureBullet = picture->Handle();
    TPar* par = &TDocBuilder(*doc).Par(u"item");
    par->Format.SetList(list->Handle());
    TSavedPackage package = SaveDocx(*doc);
    const std::string numbering = package.Part("word/numbering.xml");
    // The fragment stops within the relationship id, so the test does not fix its number.
    EXPECT_NE(numbering.find(
                  "<w:numPicBullet w:numPicBulletId=\"0\"><w:pict><v:shape style=\"width:9pt;height:9pt\">"
                  "<v:imagedata r:id=\"rId"),
        std::string::npos)
        << numbering;
    EXPECT_NE(numbering.find("<w:lvlPicBulletId w:val=\"0\"/>"), std::string::npos);
    // The picture is used by the numbering part, so the relationship must be in that part's own
    // list.
    EXPECT_NE(
        package.Part("word/_rels/numbering.xml.rels").find("Target=\"media/image1.png\""), std::string::npos);
    EXPECT_TRUE(package.Has("word/media/image1.png"));
}

// ---------------------------------------------------------------------------------------------------
// Corpus documents through the load method

struct CorpusCase {
    // Path below the corpus folder; its stem also names the test.
    const char* file;
    std::vector<std::string> parts;
    // Parts that would be in the package only if the writer added something the document does not
    // use.
    std::vector<std::string> absentParts;
};

class DocxWriterCorpus : public test::ImportTest, public ::testing::WithParamInterface<CorpusCase> { };

TEST_P(DocxWriterCorpus, SavedPackageHasThePartsItsContentNeeds)
{
    const CorpusCase& c = GetParam();
    // Works on a copy of the corpus file, so nothing done while loading or saving can change the
    // original.
    auto loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / c.file));
    ASSERT_TRUE(loaded.ok) << c.file;
    TSavedPackage package = SaveDocx(*loaded.doc);
    for (const std::string& part : c.parts)
        EXPECT_TRUE(package.Has(part)) << part;
    for (const std::string& part : c.absentParts)
        EXPECT_FALSE(package.Has(part)) << part;
    for (const std::string& name : package.Names()) {
        // Pictures and other binary parts cannot be parsed as XML and are passed over. The
        // relationship parts end in ".rels" and are checked as well.
        if (name.find(".xml") == std::string::npos && name.find(".rels") == std::string::npos)
            continue;
        const std::string part = package.Part(name);
        const TXmlTree tree(ParseXML(part.c_str()));
        EXPECT_TRUE(tree) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DocxWriterCorpus,
    ::testing::Values(CorpusCase { "libreoffice/rtf/notes.rtf", { "word/footnotes.xml", "word/endnotes.xml" },
                          { "word/numbering.xml" } },
        CorpusCase { "libreoffice/rtf/lists.rtf", { "word/numbering.xml" }, { "word/footnotes.xml" } },
        CorpusCase {
            "libreoffice/rtf/image.rtf", { "word/media/image1.jpeg" }, { "word/media/image2.jpeg" } },
        CorpusCase { "libreoffice/rtf/tables.rtf", {}, { "word/numbering.xml", "word/media" } }),
    [](const auto& info) {
        // Turns "libreoffice/rtf/notes.rtf" into "notes". Two files with the same stem would give
        // two tests of one name, which the test library does not accept.
        std::string name = std::filesystem::path(info.param.file).stem().string();
        return name;
    });

// The company, manager, category, revision and statistics a file recorded come back from our own
// DOCX as they were read.
TEST_F(DocxWriterCorpus, DocumentPropertiesSurviveADocxRoundTrip)
{
    // Shares the fixture of the corpus cases but runs without a parameter, so GetParam() must not
    // be called in here.
    const std::filesystem::path original = test::PrivateCopy(test::CorpusDir() / "pandoc/docx/comments.docx");
    auto loaded = test::LoadFile(original);
    ASSERT_TRUE(loaded.ok);
    TDocProperties& read = loaded.doc->Properties;
    EXPECT_EQ(read.Company, u"Johns Hopkins University");
    EXPECT_EQ(read.Revision, 10);
    // Makes sure there is a real count to bring back: two zeros would also compare equal at the
    // end.
    EXPECT_GT(read.Words, 0);
    // This is set on the loaded document, since "read" is a reference to its properties. The
    // accented letter tests the encoding and the ampersand the escaping, both on the way out and
    // back in.
    read.Manager = u"M\u00fcller & Co";
    read.Category = u"Minutes";
    const std::filesystem::path copy = original.parent_path() / "round trip.docx";
    std::error_code ec;
    // Fatal, because without the written file the second load would fail for a reason that has
    // nothing to do with the properties.
    ASSERT_TRUE(WriteFileAtomic(copy, test::SaveToMemory(*loaded.doc, 2), ec));
    auto again = test::LoadFile(copy);
    ASSERT_TRUE(again.ok);
    const TDocProperties& back = again.doc->Properties;
    // Compared with the first document as it is now, so the two values set by the test are checked
    // along with those that came from the file.
    EXPECT_EQ(back.Company, read.Company);
    EXPECT_EQ(back.Manager, read.Manager);
    EXPECT_EQ(back.Category, read.Category);
    EXPECT_EQ(back.Revision, read.Revision);
    EXPECT_EQ(back.Pages, read.Pages);
    EXPECT_EQ(back.Words, read.Words);
    EXPECT_EQ(back.Characters, read.Characters);
    EXPECT_EQ(back.CharactersWithSpaces, read.CharactersWithSpaces);
}

} // namespace
} // namespace vel
