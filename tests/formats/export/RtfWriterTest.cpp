/*
 * Builds small documents in memory, saves them as RTF and searches the result for the exact words
 * the writer should or should not produce. Header groups, styles, information strings, partial
 * ranges, lists and pictures have tests of their own, while body text is covered by a table of
 * cases, each pairing a build function with fragments to find and fragments that must be missing.
 * Nothing is read back through the RTF reader here, so a change in spelling, order or spacing of
 * the output fails a test even if the file would still load the same.
 */
#include "ExportTestSupport.h"

#include "containers/pictures/PngImage.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "support/EngineFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace vel {
namespace {

using test::Format;
using test::TDocBuilder;
using test::TParEnd;

// Build function of the footnote case in the table below, also called directly by the test of
// partial ranges.
void Footnote(TDoc& doc)
{
    test::AddFootnote(doc);
}

// The body of the RTF: what follows the reset at the start of the body.
std::string RtfWriterBody(const std::string& rtf)
{
    // The first match is the start of the body, because the header groups come before it. Without
    // a match the whole text is returned, so the checks still run on something and the failure
    // message shows it.
    const size_t at = rtf.find("\\pard\\plain\\f");
    return at == std::string::npos ? rtf : rtf.substr(at);
}

class RtfWriter : public test::EngineTest { };

TEST_F(RtfWriter, EmptyDocumentHasEveryHeaderGroupInOrder)
{
    auto doc = test::EmptyDoc();
    TDocBuilder(*doc).Par(u"");
    const std::string rtf = test::SaveToMemory(*doc, 0);
    // A reverse search limited to position 0 is a prefix test: it matches at the very start or not
    // at all.
    ASSERT_EQ(rtf.rfind("{\\rtf1\\ansi\\uc0\\deflang", 0), 0u) << rtf;
    size_t last = 0;
    for (const char* group :
        { "{\\fonttbl{\\f0\\fcharset0 ", "{\\colortbl;}", "{\\stylesheet{", "{\\*\\listtable}",
            "{\\*\\listoverridetable}", "{\\*\\generator Velmoria Word Processor 5.0.0.10;}", "{\\info",
            "\\htmautsp\\useltbaln\\alntblind", "\\pard\\plain\\f0\\fs24", "\\par\r\n}" }) {
        // Each search starts where the last group was found, so a group that is present but too
        // early counts as missing. This is what checks the order.
        const size_t at = rtf.find(group, last);
        // Fatal, because the position found is the starting point of the next search.
        ASSERT_NE(at, std::string::npos) << group << " in " << rtf;
        last = at;
    }
    EXPECT_EQ(rtf.back(), '}');

    // Without document information: no info group, no settings, no character styles.
    const std::string bare = test::SaveToMemory(*doc, 0, 0, sfNoDocInfo);
    for (const char* absent : { "{\\info", "\\htmautsp", "\\additive", "\\sectd", "\\fet" })
        EXPECT_EQ(bare.find(absent), std::string::npos) << absent;
}

TEST_F(RtfWriter, StyleSheetEntries)
{
    auto doc = test::EmptyDoc();
    // The built-in styles come first, so that index 0 is Normal when the new style names it as its
    // base.
    doc->Styles->EnsureBuiltInStyles();
    TStyle& headingStyle = doc->Styles->AddStyle();
    headingStyle.Name = u"Heading 1";
    // The name alone does not identify the style: FindByKind(1) further down finds it through this
    // number.
    headingStyle.BuiltInId = 1;
    headingStyle.BasedOn = 0;
    headingStyle.CharFormat[csBold] = 1;
    // Set on purpose, so that the check for a missing outline level at the end has something to
    // leave out.
    headingStyle.ParFormat.Set(ppOutlineLevel, 0);
    TDocBuilder(*doc).Par(u"x");
    const std::string rtf = test::SaveToMemory(*doc, 0);
    const size_t start = rtf.find("{\\stylesheet{");
    const size_t end = rtf.find("{\\*\\listtable");
    // A missing style sheet gives npos, the largest value, and so fails here as well.
    ASSERT_LT(start, end);
    const std::string sheet = rtf.substr(start, end - start);
    // Normal has no style number; built-in headings are named in lower case and carry no outline level.
    EXPECT_EQ(sheet.rfind("{\\stylesheet{\\snext0", 0), 0u) << sheet;
    EXPECT_NE(sheet.find("Normal;}"), std::string::npos) << sheet;
    // The style's index depends on how many built-in styles were made, so it is looked up. It must
    // be above 0, which is Normal.
    const int32_t heading = doc->Styles->FindByKind(1);
    ASSERT_GT(heading, 0);
    EXPECT_NE(
        sheet.find("\\sbasedon0\\snext" + std::to_string(heading) + "\\f0\\fs20\\b{\\*\\stloverrides\\b}"),
        std::string::npos)
        << sheet;
    // The trailing backslash ends the number: without it a search for style 1 would also match
    // style 10.
    const size_t entry = sheet.find("{\\s" + std::to_string(heading) + "\\");
    ASSERT_NE(entry, std::string::npos) << sheet;
    // The style name ends with a semicolon and a brace. The overrides group closes with a brace
    // alone, so the cut does not stop there and the entry is taken up to its name.
    const std::string headingEntry = sheet.substr(entry, sheet.find(";}", entry) - entry);
    EXPECT_NE(headingEntry.find("heading 1"), std::string::npos) << headingEntry;
    EXPECT_NE(headingEntry.find("{\\*\\stloverrides"), std::string::npos) << headingEntry;
    EXPECT_EQ(headingEntry.find("\\outlinelevel"), std::string::npos) << headingEntry;
}

TEST_F(RtfWriter, InfoStringsUseTheUnicodePairOnlyWhenNeeded)
{
    auto doc = test::EmptyDoc();
    TDocBuilder(*doc).Par(u"x");
    doc->Properties.Title = u"Plain";
    doc->Properties.Subject = u"Caf\u00e9";
    const std::string rtf = test::SaveToMemory(*doc, 0);
    EXPECT_NE(rtf.find("{\\title Plain}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\upr{\\subject Caf\\'e9}{\\*\\ud{\\subject Caf\\u233}}}"), std::string::npos)
        << rtf;
    // An ordinary save must not carry the original format; the next save turns the option on and
    // expects it.
    EXPECT_EQ(rtf.find("autosavedorig"), std::string::npos);

    // A safeguard copy records the document's format so that a restore gives it back.
    TSaveSettings safeguard;
    safeguard.SafeguardCopy = true;
    // Any document format the writer can name would do; this code is expected to come out as
    // "Plain Text".
    doc->FormatCode = 6;
    EXPECT_NE(test::SaveToMemory(*doc, 0, 0, 0, safeguard).find("{\\*\\autosavedorigfmt Plain Text}"),
        std::string::npos);
}

using BodyCase = test::TBodyCase;

class RtfBody : public test::EngineTest, public ::testing::WithParamInterface<BodyCase> { };

TEST_P(RtfBody, WritesFragments)
{
    const BodyCase& c = GetParam();
    auto doc = test::EmptyDoc();
    c.build(*doc);
    const std::string rtf = test::SaveToMemory(*doc, 0);
    const std::string body = RtfWriterBody(rtf);
    // Wanted fragments may be anywhere in the file, but unwanted ones are looked for in the body
    // alone: the header has words of its own, such as those of the style sheet, that must not fail
    // a case.
    for (const std::string& fragment : c.present)
        EXPECT_NE(rtf.find(fragment), std::string::npos) << fragment << "\nin " << rtf;
    for (const std::string& fragment : c.absent)
        EXPECT_EQ(body.find(fragment), std::string::npos) << fragment << "\nin " << rtf;
}

void BoldWithItalicWord(TDoc& doc)
{
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    test::AppendRun(*par, Format({ { csBold, 1 } }), u"Some ");
    test::AppendRun(*par, Format({ { csItalic, 1 } }), u"word");
    // An empty run that only takes italic off again, so the paragraph end is not italic. The
    // writer is expected to close the group around "word" for this and not to write \i0.
    test::AppendRun(*par, Format({ { csItalic, 0 } }), u"");
    par->AppendCode(pcSpecialChar, scParEnd);
}

void TwoCentredParagraphs(TDoc& doc)
{
    // Both paragraphs get the same alignment, so the word for it is expected once, before "one",
    // and "two" follows without any paragraph words.
    TDocBuilder build(doc);
    for (const char16_t* text : { u"one", u"two" })
        build.Par(text).Format.Set(ppAlignment, 1);
}

void TabsAfterNoTabs(TDoc& doc)
{
    TDocBuilder build(doc);
    // Left without tabs, so the second paragraph differs from it in the tab stop alone and only
    // the tab words are expected between them.
    build.Par(u"a");
    build.Par(u"b").Format.Set(ppTabs, test::InternTabStop(1440, 1, 1));
}

void CyrillicAndCjk(TDoc& doc)
{
    // The first letter exists in the Cyrillic code page as byte C6. The second does not fit the
    // code page in use and is written by number: hexadecimal 4E00 is 19968.
    TDocBuilder(doc).Par(u"\u0416\u4E00");
}

void SpacingWords(TDoc& doc)
{
    TPar* par = &TDocBuilder(doc).Par(u"s");
    // The automatic marker is expected as a pair: a plain distance of 280 and the word that says
    // it is automatic.
    par->Format.Set(ppSpaceBefore, kAutoSpace);
    // Expected with \slmult1, which makes it a multiple of single spacing: 360 against 240 is one
    // and a half lines.
    par->Format.Set(ppLineSpacing, 360);
}

void PageField(TDoc& doc)
{
    TField* field = doc.AddMark(NewField(ftPage));
    // The instruction is kept in the mark and the result "3" in the paragraph; the writer puts
    // them in separate groups and sets a blank on each side of the instruction.
    field->Text = u"PAGE";
    TPar* par = &TDocBuilder(doc).Par(u"p", { .end = TParEnd::None });
    par->AppendCode(pcMarkStart, field->Handle());
    par->AppendText(u"3");
    par->AppendCode(pcMarkEnd, field->Handle());
    par->AppendCode(pcSpecialChar, scParEnd);
}

void FieldOverTwoParagraphs(TDoc& doc)
{
    TField* field = doc.AddMark(NewField(ftToc));
    field->Text = u"TOC";
    TDocBuilder build(doc);
    TPar* first = &build.Par(u"", { .end = TParEnd::None });
    // The field opens in this paragraph and closes in the next, so its result group has to stay
    // open across a paragraph end.
    first->AppendCode(pcMarkStart, field->Handle());
    first->AppendText(u"one");
    first->AppendCode(pcSpecialChar, scParEnd);
    TPar* second = &build.Par(u"two", { .end = TParEnd::None });
    second->Format.Set(ppAlignment, 1);
    // The end code comes before the paragraph end, so the field's braces close while the centred
    // paragraph is still open. Closing them drops the centring, which is why \qc is expected
    // twice.
    second->AppendCode(pcMarkEnd, field->Handle());
    second->AppendCode(pcSpecialChar, scParEnd);
}

void TwoCellRow(TDoc& doc)
{
    TDocBuilder build(doc);
    build.Cell(u"x");
    build.Cell(u"y");
    // Ends the row after two cells of width 1000, which gives the expected cell edges 1000 and
    // 2000.
    build.RowEnd(2, 1000);
    build.Par(u"after");
}

void Bookmark(TDoc& doc)
{
    TField* mark = doc.AddMark(NewBookmark(u"here"));
    TField* hidden = doc.AddMark(NewBookmark(u"secret"));
    // The flag keeps the second bookmark out of the file. It covers the same text as the visible
    // one, so the codes of both stand next to each other.
    hidden->MarkFlags = mfHiddenBookmark;
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    for (TField* m : { mark, hidden })
        par->AppendCode(pcMarkStart, m->Handle());
    // The braces must come out escaped, or they would open and close a group inside the bookmark.
    par->AppendText(u"x{y}");
    for (TField* m : { mark, hidden })
        par->AppendCode(pcMarkEnd, m->Handle());
    par->AppendCode(pcSpecialChar, scParEnd);
}

void TwoSections(TDoc& doc)
{
    TSection* second = doc.AddSection(std::make_unique<TSection>(&doc));
    // The defaults go in before the values below, or they would overwrite them.
    second->SetDefaults();
    second->PageSetup.PageWidth = 15840;
    // Becomes \linemod5, and the start value 3 becomes \linestarts3, both after the section break.
    second->PageSetup.LineNumberCountBy = 5;
    second->PageSetup.LineNumberStart = 3;
    second->SectionFormat.BreakKind = sbContinuous;
    TSection* first = doc.Sections.front().get();
    first->SectionFormat.BreakKind = sbContinuous;
    TDocBuilder build(doc);
    // The break carries the handle of the section it ends, so "one" belongs to the first section
    // and "two" to the added one. The writer must therefore describe the second section right
    // after \sect.
    build.Par(u"one", { .end = TParEnd::SectionBreak, .endValue = first->Handle() });
    build.Par(u"two");
}

void NumberedList(TDoc& doc)
{
    TAutoList* list = doc.AddList(NewAutoList());
    list->ListKind = 1;
    // The character with value 0 stands for the number of level 0. It is made with the count
    // constructor because a string built from a literal that begins with a null would be empty.
    list->Levels[0].NumberText = std::u16string(1, u'\0') + u".";
    TPar* par = &TDocBuilder(doc).Par(u"item");
    par->Format.SetList(list->Handle());
    par->Format.Set(ppListLevel, 0);
    // Together with the hanging first line this is where the text after the label begins, so a
    // list tab at 720 is expected.
    par->Format.Set(ppLeftIndent, 720);
    par->Format.Set(ppFirstIndent, -360);
    // The label "1." and its tab form a small paragraph of their own, built by hand here and
    // handed over to the list paragraph, which then owns it. The writer puts it in the \listtext
    // group.
    auto label = std::make_unique<TAutoListPar>(*par);
    label->AppendText(u"1.");
    label->AppendCode(pcSpecialChar, scTab);
    par->SetLabelPar(std::move(label));
}

// Each case has a name, a build function, the fragments to find and the fragments that must be
// missing. The name becomes the test's suffix, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtfBody,
    ::testing::Values(BodyCase { "BoldWithItalicWordIsOneGroup", BoldWithItalicWord,
                          { "\\b Some {\\i word}\\par" }, { "\\i0" } },
        BodyCase {
            "SameFormatWritesNoParagraphWords", TwoCentredParagraphs, { "\\qc one\\par\r\ntwo\\par" }, {} },
        BodyCase {
            "TabsAfterNoTabsAreADiff", TabsAfterNoTabs, { "a\\par\r\n\\tqc\\tldot\\tx1440 b\\par" }, {} },
        BodyCase {
            "CyrillicSwitchesFontEntryCjkIsUnicode", CyrillicAndCjk, { "\\f0\\fs24\\'c6\\u19968\\par" }, {} },
        BodyCase { "AutomaticSpaceAndLineSpacingPairs", SpacingWords,
            { "\\sl360\\slmult1", "\\sb280\\sbauto1" }, {} },
        BodyCase {
            "PageField", PageField, { "p{{\\field{\\*\\fldinst{\\f0  PAGE }}{\\fldrslt{3}}}}\\par" }, {} },
        // The closing braces take the reader back to the first paragraph's format: it is restated.
        BodyCase { "FieldOverTwoParagraphs", FieldOverTwoParagraphs,
            { "{\\fldrslt{one\\par\r\n\\qc two}}}}\\qc\\par" }, {} },
        BodyCase { "FootnoteFollowsItsReference", Footnote,
            { "a\\cs", "\\chftn{\\footnote\\pard\\plain\\f0\\fs24 note\r\n}", "b\\par" }, { " note\\par" } },
        BodyCase { "TableRow", TwoCellRow,
            { "\\trowd\\trgaph108\\trleft0", "\\cellx1000", "\\cellx2000", "\\intbl x\\cell", "y\\cell",
                "\\row", "\\pard after\\par" },
            {} },
        BodyCase { "BookmarkHiddenOnesLeftOut", Bookmark,
            { "{\\*\\bkmkstart here}x\\{y\\}{\\*\\bkmkend here}" }, { "secret" } },
        BodyCase { "HeaderOfTheSection", test::AddSectionHeader,
            { "{\\header\\pard\\plain\\f0\\fs24 head\\par\r\n}" }, {} },
        BodyCase { "SectionBreakWritesTheNextSection", TwoSections,
            { "one\\sect\\sectd\\pgwsxn15840", "\\sbknone", "\\linemod5", "\\linestarts3", "two\\par" }, {} },
        BodyCase { "ListParagraphGetsListTextAndListTab", NumberedList,
            { "{\\listtext\\pard\\plain\\f0\\fs24 1.\\tab}", "\\ls1\\ilvl0", "\\jclisttab\\tx720" }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfWriter, PartialRangesWriteOnlyTheirNotesAndEndWithAParagraph)
{
    auto doc = test::EmptyDoc();
    Footnote(*doc);
    // Paragraph 0 holds the reference; a range inside it carries the note, one outside does not.
    TTextRange withNote;
    MakeRange(0, 0, 0, 2, withNote);
    // The range is passed by pointer as the last argument; the calls that leave it out save the
    // whole document.
    const std::string noted = test::SaveToMemory(*doc, 0, 0, 0, {}, &withNote);
    EXPECT_NE(noted.find("{\\*\\ftnsep"), std::string::npos);
    EXPECT_NE(noted.find("{\\footnote"), std::string::npos);

    TTextRange without;
    MakeRange(0, 2, 0, 3, without);
    const std::string plain = test::SaveToMemory(*doc, 0, 0, 0, {}, &without);
    EXPECT_EQ(plain.find("ftnsep"), std::string::npos) << plain;
    // The word for the kind of notes is still written even when the range has no note and the
    // separator groups are gone.
    EXPECT_NE(plain.find("\\fet0"), std::string::npos);

    // A range ending inside its paragraph, saved to a file, still ends with a paragraph mark.
    TDocSavingOptions options;
    options.Format = 0;
    options.Range = without;
    options.FileName = temp.Path() / "part.rtf";
    ASSERT_EQ(SaveDocument(*doc, options), 0);
    const std::string file = test::ReadAll(options.FileName);
    // The last eight characters are the "b", a return, a line feed, the four of \par and the
    // closing brace.
    EXPECT_EQ(file.substr(file.size() - 8), "b\r\n\\par}") << file;
}

TEST_F(RtfWriter, FontUsedWithTwoScriptsIsListedPerCharacterSet)
{
    auto doc = test::EmptyDoc();
    // One font, but the letters belong to two code pages, Western and Cyrillic, so the font needs
    // an entry for each.
    TDocBuilder(*doc).Par(u"\u00e9\u0416");
    const std::string rtf = test::SaveToMemory(*doc, 0);
    const size_t table = rtf.find("{\\fonttbl");
    ASSERT_NE(table, std::string::npos);
    // Character set 204 is the Russian one and 0 the Western one. The Cyrillic entry comes first
    // here, so the body has to begin in entry 1.
    EXPECT_NE(rtf.find("{\\f0\\fcharset204 ", table), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f1\\fcharset0 ", table), std::string::npos) << rtf;
    // The body starts in the Western entry and switches entries with the script.
    EXPECT_NE(rtf.find("\\f1\\fs24\\'e9\\f0\\'c6\\par"), std::string::npos) << rtf;
}

TEST_F(RtfWriter, StaleHandlesInTheTextAreSkipped)
{
    auto doc = test::EmptyDoc();
    TPar* par = &TDocBuilder(*doc).Par(u"a", { .end = TParEnd::None });
    // None of the handles in this paragraph belong to an object of the document. The mark and
    // shape codes stand between "a" and "b", so finding "ab" shows that they left no trace.
    par->AppendCode(pcMarkStart, 0x7700FF);
    par->AppendCode(pcShape, 99);
    par->AppendCode(pcMarkEnd, 0x7700FF);
    par->AppendText(u"b");
    par->Format.SetList(0x123456);
    // Unlike the other codes, a section break still has to end the paragraph although its section
    // does not exist.
    par->AppendCode(pcSectionBreak, 0x654321);
    const std::string rtf = test::SaveToMemory(*doc, 0);
    const std::string body = RtfWriterBody(rtf);
    EXPECT_NE(body.find("ab\\sect\\sectd"), std::string::npos) << rtf;
    EXPECT_EQ(body.find("\\ls"), std::string::npos);
    EXPECT_EQ(body.find("\\pict"), std::string::npos);
    EXPECT_EQ(rtf.back(), '}');
}

TEST_F(RtfWriter, ListTableNamesListsByNumber)
{
    auto doc = test::EmptyDoc();
    TAutoList* list = doc->AddList(NewAutoList());
    // The writer puts the length in front: 2 characters, the placeholder for level 0 and the
    // bracket. The level numbers group then gives the placeholder's position, 1.
    list->Levels[0].NumberText = std::u16string(1, u'\0') + u")";
    TPar* par = &TDocBuilder(*doc).Par(u"item");
    par->Format.SetList(list->Handle());
    const std::string rtf = test::SaveToMemory(*doc, 0);
    EXPECT_NE(rtf.find("{\\leveltext \\'02\\'00);}{\\levelnumbers\\'01;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\listid65536}"), std::string::npos);
    // The override links the two numbers: paragraphs refer to the list as 1, and this entry leads
    // from there to the list's identifier in the list table.
    EXPECT_NE(rtf.find("{\\listoverride\\listid65536\\listoverridecount0\\ls1}"), std::string::npos);
}

// A 2 x 1 PNG picture shown at 1440 x 720 twips.
TShape& AddPicture(TDoc& doc)
{
    // The picture is drawn and encoded in memory, so the tests need no image file.
    TRaster raster;
    raster.Allocate(2, 1, TPixelFormat::Rgb24);
    TPNGImage png(raster);
    TMemory bytes;
    png.SaveToStream(bytes);
    auto shape = std::make_unique<TShape>(&doc);
    shape->Graphic = std::make_unique<TDocGraphic>(shape.get());
    // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value and
    // this function has to return a shape.
    EXPECT_TRUE(shape->Graphic->SetDataFile(nullptr, bytes.Bytes(), false));
    shape->Graphic->SetPictureKind(pkPng);
    shape->Props.NaturalWidth = 1440;
    shape->Props.NaturalHeight = 720;
    // The document takes ownership of the shape here, so from now on it is reached through the
    // returned pointer, which also supplies the handle for the paragraph.
    TShape* added = doc.AddShape(std::move(shape));
    TPar* par = &TDocBuilder(doc).Par(u"", { .end = TParEnd::None });
    par->AppendCode(pcShape, added->Handle());
    par->AppendCode(pcSpecialChar, scParEnd);
    return *added;
}

TEST_F(RtfWriter, PicturesAsMetafileOrNative)
{
    auto doc = test::EmptyDoc();
    AddPicture(*doc);
    const auto file = temp.Path() / "p.rtf";
    ASSERT_EQ(test::SaveToFile(*doc, file, 0), 0);
    // 1440 twips are one inch, or 2540 hundredths of a millimetre, and 720 twips are 1270; the
    // writer gives both units for each side.
    const std::string rtf = test::ReadAll(file);
    // A standard metafile header (in memory, 9 header words, version 3) in hexadecimal text.
    EXPECT_NE(rtf.find("\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 010009000003"),
        std::string::npos)
        << rtf;
    EXPECT_EQ(rtf.find("\\pngblip"), std::string::npos);

    TSaveSettings compact;
    // With this option the PNG data is kept as it is: the hexadecimal 89504e47 is the start of the
    // PNG signature.
    compact.CompactRtf = true;
    const std::string native = test::SaveToMemory(*doc, 0, 0, 0, compact);
    EXPECT_NE(
        native.find("\\pngblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 89504e47"), std::string::npos);

    // Added on top of the compact option, which is still set, so the native picture is now written
    // as raw bytes after \bin instead of hexadecimal text.
    compact.BinaryRtfPictures = true;
    const auto binaryFile = temp.Path() / "b.rtf";
    ASSERT_EQ(test::SaveToFile(*doc, binaryFile, 0, 0, 0, compact), 0);
    EXPECT_NE(test::ReadAll(binaryFile).find("\\pichgoal720\\bin"), std::string::npos);
}

TEST_F(RtfWriter, FloatingShapeWithClosedWrapPolygon)
{
    auto doc = test::EmptyDoc();
    TShape& shape = AddPicture(*doc);
    shape.Props.WrapKind = wkSquare;
    // Four points that do not return to the start. The writer must repeat the first one, which
    // makes the count in the file 5.
    shape.Props.WrapPolygon = { { 0, 0 }, { 21600, 0 }, { 21600, 10000 }, { 0, 21600 } };
    // Left, top, right and bottom, written in that order. The size is 1440 by 720, the same as the
    // picture's own.
    shape.Props.PositionRect = TRect { 10, 20, 1450, 740 };
    // The save flag below writes the selected shapes, so without this line there would be nothing
    // to write.
    doc->SelectedShapes = { shape.Handle() };
    const std::string rtf = test::SaveToMemory(*doc, 0, 0, sfSelectedShapes);
    EXPECT_NE(rtf.find("\\shpsel{\\shp{\\*\\shpinst\\shpleft10\\shptop20\\shpright1450\\shpbottom740"),
        std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\shpwr2\\shpwrk0\\shpz0\\shpbxignore\\shpbyignore"), std::string::npos);
    EXPECT_NE(rtf.find("{\\sv 8;5;(0,0);(21600,0);(21600,10000);(0,21600);(0,0)}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\sp{\\sn pib}{\\sv {\\pict"), std::string::npos);
}

} // namespace
} // namespace vel
