/*
 * Checks the steps that tidy a document once a reader has filled it, from bookmarks, styles and
 * lists to pictures, shapes, tables and note references. Apart from the cell border cases, each
 * test builds a small document in code, wraps it in a TAfterLoadContext, sets the context fields
 * the step depends on, runs the step and then looks at the document, the context or both. A mark
 * has two parts, an entry in the document's mark list and start and end codes in the paragraphs;
 * tests that don't care where a mark lies leave the codes out.
 */
#include "../ImportTestSupport.h"

#include "document/fields/FieldInstructions.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleManager.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "platform/TextConv.h"
#include "support/FakeDocServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::ParTexts;

// Builds documents in code: paragraphs of text with marks around parts of them.
class AfterLoadTest : public test::ImportTest {
protected:
    // Empties Pars and the story counts together, because both describe the same paragraphs and
    // clearing one alone would leave them in disagreement. A test's first paragraph is then
    // Pars[0].
    void SetUp() override
    {
        test::ImportTest::SetUp();
        doc = NewDocWithoutForm();
        doc->Pars.clear();
        doc->StoryCounts = { 0, 0, 0, 0 };
    }

    // Appends a paragraph to a story and returns it for further changes; the document owns it.
    // Pass false for end when the content must close with another code, such as a cell or row end,
    // or when more runs have to go in before the paragraph end.
    TPar& Par(std::u16string_view text = u"", int story = stMain, bool end = true)
    {
        auto par = doc->NewPar();
        par->AppendText(text);
        if (end)
            par->AppendCode(pcSpecialChar, scParEnd);
        return *doc->AppendPar(story, std::move(par));
    }

    // Adds the bookmark to the mark list alone. A test that needs it to cover text inserts the
    // start and end codes itself, using the mark's handle.
    TField* Bookmark(const std::u16string& name) { return doc->AddMark(NewBookmark(name)); }

    // Like Bookmark, this puts no codes into a paragraph; the instruction is kept as the mark's
    // Text.
    TField* Field(uint8_t type, const std::u16string& instruction)
    {
        TField* field = doc->AddMark(NewField(type));
        field->Text = instruction;
        return field;
    }

    std::unique_ptr<TDoc> doc;
};

// Joins the bookmark names with a semicolon after each, so that one comparison checks the names,
// their number and their order.
std::u16string Names(const TDoc& doc)
{
    std::u16string out;
    for (const TField* b : DocBookmarks(doc))
        out += b->Text + u";";
    return out;
}

// --- reserved bookmarks

struct ReservedCase {
    const char* name;
    std::u16string bookmark;
    // Whether the name must set the caret; par and offset are compared in that case alone.
    bool caret;
    int32_t par, offset;
    bool target;
};

class ReservedBookmarks : public AfterLoadTest, public ::testing::WithParamInterface<ReservedCase> { };

// A reserved bookmark has to disappear whether or not its numbers can be read: "_CursorPos_x_3"
// sets no caret, yet it must be gone from the list afterwards.
TEST_P(ReservedBookmarks, AreReadAndDeleted)
{
    const ReservedCase& c = GetParam();
    TPar& par = Par();
    TField* mark = Bookmark(c.bookmark);
    par.AppendCode(pcMarkStart, mark->Handle());
    par.AppendCode(pcMarkEnd, mark->Handle());
    // An ordinary name shows that the step picks bookmarks by name and does not clear the whole
    // list.
    Bookmark(u"Kept");
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfDoc;
    RestoreReservedBookmarks(ctx);
    EXPECT_EQ(Names(*doc), u"Kept;");
    EXPECT_EQ(ctx.CaretFromFile, c.caret);
    if (c.caret) {
        EXPECT_EQ(ctx.CaretPar, c.par);
        EXPECT_EQ(ctx.CaretOffset, c.offset);
    }
    EXPECT_EQ(ctx.WritingTarget.Present, c.target);
    EXPECT_EQ(ParTexts(*doc), std::vector<std::string> { "<2>" });
}

// A caret name carries exactly two numbers, paragraph and offset, so "_CursorPos_12_3" gives 12
// and 3 while a third number spoils it. The writing target is accepted with three numbers and
// refused with two. GoogleTest needs the case names to be unique and made of letters, digits or
// underscores, as they become part of the test names.
INSTANTIATE_TEST_SUITE_P(Names, ReservedBookmarks,
    ::testing::Values(ReservedCase { "Caret", u"_CursorPos_12_3", true, 12, 3, false },
        ReservedCase { "CaretWithThreeNumbersIsIgnored", u"_CursorPos_12_3_4", false, 0, 0, false },
        ReservedCase { "CaretNotNumeric", u"_CursorPos_x_3", false, 0, 0, false },
        ReservedCase { "WritingTarget", u"_WritingTarget_2_500_10", false, 0, 0, true },
        ReservedCase { "WritingTargetShort", u"_WritingTarget_2_500", false, 0, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AfterLoadTest, CollapsedHeadingBookmarkFlagsItsParagraph)
{
    Par(u"Intro");
    TPar& heading = Par(u"Heading");
    TField* mark = Bookmark(u"_collapsedh_1");
    // The start code goes in at the very beginning and the end code after everything else, so the
    // bookmark covers this one paragraph. The paragraph before it is checked as well, to catch a
    // flag that spreads too far.
    InsertCodeAt(heading, 0, pcMarkStart, mark->Handle());
    heading.AppendCode(pcMarkEnd, mark->Handle());
    TAfterLoadContext ctx(*doc);
    RestoreReservedBookmarks(ctx);
    EXPECT_EQ(doc->Pars[1]->Format.Get(ppCollapsed), 1);
    EXPECT_NE(doc->Pars[0]->Format.Get(ppCollapsed), 1);
    EXPECT_TRUE(ctx.CollapsedRangesDirty);
    EXPECT_TRUE(doc->Marks.empty());
}

// --- renaming on paste

TEST_F(AfterLoadTest, ClashingBookmarksGetNumberedNamesAndReferencesFollow)
{
    Par(u"x");
    Bookmark(u"Intro");
    Bookmark(u"Other");
    Bookmark(u"Part_vlm7");
    Bookmark(u"Summary");
    TField* pageRef = Field(ftPageRef, u"PAGEREF Intro \\h");
    TField* link = Field(ftHyperlink, u"HYPERLINK \\l \"Summary\"");
    TField* web = Field(ftHyperlink, u"HYPERLINK \"http://x/\" \\l \"Summary\"");
    TAfterLoadContext ctx(*doc);
    // Names clash without regard to case, as "intro" here stops the document's "Intro". A name
    // that already ends in a numbered suffix loses it before it gets the new one, so "Part_vlm7"
    // becomes "Part_vlm3" and not "Part_vlm7_vlm3".
    ctx.TargetBookmarks = { u"intro", u"Part_vlm7", u"Summary", u"Intro_vlm1" };
    RenameImportedBookmarks(ctx);
    // Intro_vlm1 is taken in the target, so Intro gets 2; the counter runs on for the next names.
    EXPECT_EQ(Names(*doc), u"Intro_vlm2;Other;Part_vlm3;Summary_vlm4;");
    // The switch after the name has to survive the rewriting of the instruction.
    EXPECT_EQ(pageRef->Text, u"PAGEREF Intro_vlm2 \\h");
    std::u16string address, location, tip;
    ParseHyperlinkInstruction(link->Text, address, location, &tip);
    EXPECT_EQ(location, u"Summary_vlm4");
    ParseHyperlinkInstruction(web->Text, address, location, &tip);
    EXPECT_EQ(location, u"Summary"); // a link to another document keeps its location
    EXPECT_TRUE(ctx.MarksChanged);
}

TEST_F(AfterLoadTest, LongNamesAreShortenedToFortyCharacters)
{
    Par(u"x");
    const std::u16string longName(45, u'a');
    Bookmark(longName);
    TAfterLoadContext ctx(*doc);
    ctx.TargetBookmarks = { longName };
    RenameImportedBookmarks(ctx);
    // The suffix counts towards the limit: "_vlm1" takes 5 of the 40 characters, which leaves 35
    // of the 45 letters.
    EXPECT_EQ(Names(*doc), std::u16string(35, u'a') + u"_vlm1;");
}

TEST_F(AfterLoadTest, InvalidNamesAreMadeValid)
{
    TFakeDocServices services;
    Par(u"x");
    Bookmark(u"has space");
    TField* ref = Field(ftPageRef, u"PAGEREF \"has space\"");
    // TargetBookmarks stays empty, so no clash can be the cause of the renaming.
    TAfterLoadContext ctx(*doc);
    RenameImportedBookmarks(ctx);
    std::u16string valid = u"has space";
    services.MakeValidBookmarkName(valid);
    // The expected name comes from the service and not from a fixed spelling. If the service left
    // the name as it was, the checks below could pass without any renaming, so the test stops here
    // in that case.
    ASSERT_NE(valid, u"has space");
    EXPECT_EQ(Names(*doc), valid + u";");
    EXPECT_NE(ref->Text.find(valid), std::u16string::npos);
}

// --- picture bullets

TEST_F(AfterLoadTest, PictureBulletsComeFromTheHiddenBookmarkWhoseTextGoes)
{
    TPar& first = Par(u"Before");
    TPar& second = Par(u"After");
    TField* mark = Bookmark(u"_PictureBullets");
    // The bookmark runs from the end of the first paragraph into the second: two pictures.
    const size_t beforeEnd = first.CharByteOffset(first.CharCount - 1);
    // Each inserted code moves what follows by kCodeEntrySize. The first picture therefore goes in
    // one entry after the mark's start, and in the second paragraph the mark's end goes in one
    // entry after its picture.
    InsertCodeAt(first, beforeEnd, pcMarkStart, mark->Handle());
    InsertCodeAt(first, beforeEnd + kCodeEntrySize, pcShape, 7);
    InsertCodeAt(second, 0, pcShape, 9);
    InsertCodeAt(second, kCodeEntrySize, pcMarkEnd, mark->Handle());
    auto list = NewAutoList();
    list->Levels[0].ReaderWork = 2; // the second picture
    list->Levels[1].ReaderWork = 3; // beyond the pictures
    TAutoList* l = doc->AddList(std::move(list));
    TAfterLoadContext ctx(*doc);
    ApplyPictureBullets(ctx);
    // ReaderWork counts pictures from one across both paragraphs: picture 1 is handle 7 and
    // picture 2 is handle 9. With two pictures, number 3 finds none and the level gets the nil
    // handle.
    EXPECT_EQ(l->Levels[0].PictureBullet, 9u);
    EXPECT_EQ(l->Levels[1].PictureBullet, kNilHandle);
    // The text removed with the bookmark includes the first paragraph's end, so the two paragraphs
    // become one.
    EXPECT_EQ(ParTexts(*doc), std::vector<std::string> { "BeforeAfter<2>" });
    EXPECT_TRUE(doc->Marks.empty());
}

// --- style sheet

TEST_F(AfterLoadTest, NormalMovesFirstAndEveryIndexFollows)
{
    TStyleList& styles = *doc->Styles;
    for (const char16_t* name : { u"Alpha", u"Beta", u"Normal", u"Gamma" }) {
        TStyle& s = styles.AddStyle();
        s.Name = name;
    }
    styles.FindByName(u"Normal");
    styles[0].BasedOn = 2; // Alpha on Normal
    styles[1].BasedOn = 0; // Beta on Alpha
    styles[3].BasedOn = 1; // Gamma on Beta
    // Gamma follows itself and keeps its place, so this index must come out unchanged.
    styles[3].NextStyle = 3;
    for (int32_t s : { 0, 1, 2, 3 })
        Par(u"p").Format.Set(ppStyle, s);
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(styles);
    TAfterLoadContext ctx(*doc);
    // The order Alpha, Beta, Normal, Gamma becomes Normal, Alpha, Beta, Gamma, so old index 0
    // turns into 1, 1 into 2, 2 into 0, and 3 stays. BasedOn, NextStyle and the paragraphs'
    // ppStyle must all go through this same mapping, or they would point at the wrong style.
    CompactStyleList(ctx);
    ASSERT_EQ(styles[0].Name, u"Normal");
    EXPECT_EQ(styles[1].Name, u"Alpha");
    EXPECT_EQ(styles[2].Name, u"Beta");
    EXPECT_EQ(styles[3].Name, u"Gamma");
    EXPECT_EQ(styles[1].BasedOn, 0);
    EXPECT_EQ(styles[2].BasedOn, 1);
    EXPECT_EQ(styles[3].BasedOn, 2);
    EXPECT_EQ(styles[3].NextStyle, 3);
    std::vector<int32_t> parStyles;
    for (const auto& p : doc->Pars)
        parStyles.push_back(p->Format.Get(ppStyle));
    EXPECT_EQ(parStyles, (std::vector<int32_t> { 1, 2, 0, 3 }));
    // The step also has to leave every style without a language of its own.
    for (int32_t i = 0; i < styles.Count(); ++i)
        EXPECT_TRUE(styles[i].CharFormat.Slot[csLanguage] == kUnset32) << i;
}

TEST_F(AfterLoadTest, CompleteStyleFormatsKeepOnlyDifferences)
{
    TStyleList& styles = *doc->Styles;
    TStyle& normal = styles.AddStyle();
    normal.Name = u"Normal";
    TStyle& child = styles.AddStyle();
    child.Name = u"Child";
    child.BasedOn = 0;
    normal.CharFormat = DefaultCharFormat();
    normal.CharFormat[csSize] = 22;
    child.CharFormat = normal.CharFormat;
    child.CharFormat[csBold] = 1;
    Par(u"x");
    TAfterLoadContext ctx(*doc);
    // With this flag false the step reduces a style to what differs from its base. Child's size of
    // 22 equals Normal's and becomes unset, its bold differs and stays, and Normal keeps its own
    // 22.
    ctx.StyleFormatsComplete = false;
    CompactStyleList(ctx);
    EXPECT_EQ(styles[0].CharFormat[csSize], 22);
    EXPECT_EQ(styles[1].CharFormat[csSize], kUnset32);
    EXPECT_EQ(styles[1].CharFormat[csBold], 1);
}

TEST_F(AfterLoadTest, RowEndParagraphLosesItsFormatting)
{
    TPar& row = Par(u"", stMain, false);
    row.AppendCode(csBold, 1);
    row.AppendCode(pcRowEnd, 0);
    row.Format.Set(ppAlignment, 2);
    TAfterLoadContext ctx(*doc);
    CompactStyleList(ctx);
    EXPECT_EQ(row.Format, TableParFormat());
    // ParText would not show formatting codes, so the content is read entry by entry: the row end
    // must be the only entry left, with the bold code before it gone.
    TContentReader reader(row.Content);
    TContentItem item;
    ASSERT_TRUE(reader.Next(item));
    EXPECT_EQ(item.Entry.Code, pcRowEnd);
    EXPECT_FALSE(reader.Next(item));
}

// --- older numbered lists

TEST_F(AfterLoadTest, ConsecutiveNumberedParagraphsShareOneList)
{
    // The first two lists agree in number format and suffix and can be merged; the third differs
    // in format and has neither prefix nor suffix.
    auto a = NewAutoList();
    a->Levels[0].NumberFormat = nfDecimal;
    a->Levels[0].NumberSuffix = ")";
    auto b = NewAutoList();
    b->Levels[0].NumberFormat = nfDecimal;
    b->Levels[0].NumberSuffix = ")";
    auto c = NewAutoList();
    c->Levels[0].NumberFormat = nfUpperRoman;
    TAutoList* la = doc->AddList(std::move(a));
    TAutoList* lb = doc->AddList(std::move(b));
    TAutoList* lc = doc->AddList(std::move(c));
    Par(u"one").Format.SetList(la->Handle());
    Par(u"two").Format.SetList(lb->Handle());
    Par(u"plain");
    Par(u"three").Format.SetList(lc->Handle());
    TStyle& style = doc->Styles->AddStyle();
    // The style refers to the second list, which is dropped in the merge. Its handle must be moved
    // to the first list like those of the paragraphs, or it would name a list that is gone.
    style.ParFormat.SetList(lb->Handle());
    TAfterLoadContext ctx(*doc);
    ConvertLegacyLists(ctx);
    EXPECT_EQ(style.ParFormat.List(), la->Handle());
    ASSERT_EQ(doc->Lists.size(), 2u);
    EXPECT_EQ(doc->Pars[0]->Format.List(), la->Handle());
    EXPECT_EQ(doc->Pars[1]->Format.List(), la->Handle());
    EXPECT_EQ(doc->Pars[3]->Format.List(), lc->Handle());
    // In NumberText a level's number is held as a unit with the level's index, so level 0 with the
    // suffix ")" is a zero unit followed by ")". The length has to be given, because a string
    // built from the bare literal would end at the zero.
    EXPECT_EQ(la->Levels[0].NumberText, std::u16string(u"\0)", 2));
    EXPECT_EQ(lc->Levels[0].NumberText, std::u16string(u"\0.", 2)); // no prefix or suffix: a full stop
    EXPECT_TRUE(la->IsSingleLevel());
}

TEST_F(AfterLoadTest, DeeperLevelMakesAMultiLevelList)
{
    auto a = NewAutoList();
    a->Levels[0].NumberFormat = nfDecimal;
    a->Levels[0].NumberSuffix = ".";
    a->Levels[0].ParFormat.Set(ppLeftIndent, 360);
    auto b = NewAutoList();
    b->Levels[1].NumberFormat = nfLowerLetter;
    b->Levels[1].NumberSuffix = ")";
    TAutoList* la = doc->AddList(std::move(a));
    TAutoList* lb = doc->AddList(std::move(b));
    Par(u"one").Format.SetList(la->Handle());
    TPar& sub = Par(u"sub");
    sub.Format.SetList(lb->Handle());
    // The paragraph uses level 1 of its list, the one level of that list which the test has filled
    // in.
    sub.Format.Set(ppListLevel, 1);
    TAfterLoadContext ctx(*doc);
    ConvertLegacyLists(ctx);
    ASSERT_EQ(doc->Lists.size(), 1u);
    EXPECT_FALSE(la->IsSingleLevel());
    // The merged list takes this level from the second list: index 1 and its suffix ")". The first
    // list had nothing set there.
    EXPECT_EQ(la->Levels[1].NumberText, std::u16string(u"\1)", 2));
    // Level 2 was never used: a copy of level 1 that shows the numbers above, indented further.
    EXPECT_EQ(la->Levels[2].NumberText, std::u16string(u"\1)\2)", 4));
    EXPECT_EQ(sub.Format.List(), la->Handle());
}

TEST_F(AfterLoadTest, UnsetListIndentsBecomeZero)
{
    TAutoList* list = doc->AddList(NewAutoList());
    list->Levels[3].ParFormat.Set(ppLeftIndent, 720);
    TAfterLoadContext ctx(*doc);
    // Just the left indent of level 3 is set beforehand. The first and the last level are checked
    // for the zeros, and the 720 must not be overwritten.
    ZeroUnsetListIndents(ctx);
    EXPECT_EQ(list->Levels[0].ParFormat.Get(ppFirstIndent), 0);
    EXPECT_EQ(list->Levels[8].ParFormat.Get(ppLeftIndent), 0);
    EXPECT_EQ(list->Levels[3].ParFormat.Get(ppLeftIndent), 720);
}

// --- linked pictures

class LinkedPictures : public AfterLoadTest {
protected:
    // Adds a paragraph whose field encloses "[pic]" but not the paragraph end. The offset for the
    // end code is worked out after the start code has gone in, so it already allows for the shift.
    TField* IncludePicture(const std::u16string& instruction)
    {
        TPar& par = Par(u"[pic]");
        TField* field = Field(67, instruction);
        InsertCodeAt(par, 0, pcMarkStart, field->Handle());
        InsertCodeAt(par, par.CharByteOffset(par.CharCount - 1), pcMarkEnd, field->Handle());
        return field;
    }

    // Replaces the download and the picture reader with functions that record their calls and
    // succeed. The download writes a real file, so there is something on disk to load and to
    // delete afterwards, and each loaded picture gets the handle 5. The functions keep a pointer
    // to the fixture, so the context must not outlive it.
    void Wire(TAfterLoadContext& ctx)
    {
        ctx.Pictures.Download = [this](const std::u16string& address, const std::filesystem::path& file) {
            downloads.push_back(address);
            test::WriteBytes(file, "data");
            return true;
        };
        ctx.Pictures.LoadPicture = [this](TDoc&, const std::filesystem::path& file) {
            loaded.push_back(file);
            return uint32_t(5);
        };
    }

    std::vector<std::u16string> downloads;
    std::vector<std::filesystem::path> loaded;
};

// With an RTF document the paste address must have no effect, even though it is set: the relative
// "pic.png" stays as written. Both picture options are left alone, so neither callback may be
// reached.
TEST_F(LinkedPictures, FileDocumentsNeverFetchOrResolveAgainstAPaste)
{
    TField* field = IncludePicture(u"INCLUDEPICTURE \"pic.png\"");
    TField* web = IncludePicture(u"INCLUDEPICTURE \"http://example.com/a.png\"");
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfRtf;
    ctx.PasteSourceAddress = u"http://example.com/page/index.html";
    Wire(ctx);
    ResolveLinkedPictures(ctx);
    EXPECT_EQ(field->Text, u"INCLUDEPICTURE \"pic.png\"");
    EXPECT_EQ(web->Text, u"INCLUDEPICTURE \"http://example.com/a.png\"");
    EXPECT_TRUE(downloads.empty());
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(doc->Marks.size(), 2u);
}

TEST_F(LinkedPictures, PastedPageFetchesRelativePictureWhenAllowed)
{
    IncludePicture(u"INCLUDEPICTURE \"../img/pic.png\" \\d");
    IncludePicture(u"INCLUDEPICTURE \"/img/pic.png\"");
    IncludePicture(u"INCLUDEPICTURE \"ftp://example.com/x.png\"");
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfClipboardHtml;
    ctx.PasteSourceAddress = u"https://example.com/page/index.html";
    ctx.Pictures.FetchWebPictures = true;
    Wire(ctx);
    ResolveLinkedPictures(ctx);
    // Two fields name the same absolute address: one download serves both.
    EXPECT_EQ(downloads, std::vector<std::u16string> { u"https://example.com/img/pic.png" });
    // The picture is still loaded once for each of the two fields, though it was downloaded once.
    EXPECT_EQ(loaded.size(), 2u);
    ASSERT_EQ(doc->Marks.size(), 1u); // the ftp picture stays a field
    EXPECT_EQ(doc->Marks[0]->Text, u"INCLUDEPICTURE \"ftp://example.com/x.png\"");
    // The picture shows as character 10 in front of the field's former text, which stays in the
    // paragraph.
    EXPECT_EQ(test::ParText(*doc->Pars[0]), "<10>[pic]<2>");
    // The temporary download is gone.
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()) || !std::filesystem::exists(loaded[0]));
}

TEST_F(LinkedPictures, WebPicturesNeedTheOptionAndLocalFilesTheirOwn)
{
    const std::filesystem::path local = temp / "local.png";
    test::WriteBytes(local, "x");
    IncludePicture(u"INCLUDEPICTURE \"http://example.com/a.png\"");
    IncludePicture(u"INCLUDEPICTURE \"" + local.u16string() + u"\"");
    IncludePicture(u"INCLUDEPICTURE \"file://" + local.u16string() + u"\"");
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfClipboardHtml;
    ctx.PasteSourceAddress = u"http://example.com/";
    Wire(ctx);
    ResolveLinkedPictures(ctx);
    EXPECT_TRUE(downloads.empty());
    EXPECT_TRUE(loaded.empty());
    // The second run works on the document as the first one left it, now as RTF and with local
    // pictures allowed. Web pictures are still not allowed, so the http field must again cause no
    // download.
    ctx.Format = dfRtf;
    ctx.Pictures.ReadLocalPictures = true;
    ResolveLinkedPictures(ctx);
    EXPECT_TRUE(downloads.empty());
    // The plain path was made relative to the pasted page in the first run; the file address stays.
    EXPECT_EQ(loaded, std::vector<std::filesystem::path> { local });
}

TEST_F(LinkedPictures, PastedHyperlinksBecomeAbsolute)
{
    Par(u"x");
    // From /a/page.html the path "../b.html" leads to /b.html. The picture callbacks are not wired
    // up, as the document holds no picture field.
    TField* link = Field(ftHyperlink, u"HYPERLINK \"../b.html\"");
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfClipboardHtml;
    ctx.PasteSourceAddress = u"http://example.com/a/page.html";
    ResolveLinkedPictures(ctx);
    std::u16string address, location, tip;
    ParseHyperlinkInstruction(link->Text, address, location, &tip);
    EXPECT_EQ(address, u"http://example.com/b.html");
}

// --- shapes

TEST_F(AfterLoadTest, ShapesGetTypeWrapSettingsAndDrawingOrder)
{
    // Makes a shape that gives each rule something to act on: no shape type, a natural size of
    // 1000 by 500, and a polygon that repeats its first point and closes on it again.
    auto add = [&](int32_t wrap, int32_t z) {
        doc->Shapes.push_back(std::make_unique<TShape>(doc.get()));
        TShape& s = *doc->Shapes.back();
        s.Props.RemoveProp(spShapeType);
        s.Props.WrapKind = wrap;
        s.Props.ZOrder = z;
        s.Props.NaturalWidth = 1000;
        s.Props.NaturalHeight = 500;
        s.Props.WrapPolygon = { { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 0 } };
        return &s;
    };
    TShape* square = add(wkSquare, 9);
    TShape* tight = add(wkTight, 4);
    TShape* inlined = add(wkInline, 1);
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfRtf;
    NormalizeShapes(ctx);
    EXPECT_EQ(square->Props.GetProp(spShapeType), kShapeTypePictureFrame);
    EXPECT_EQ(square->Props.GetProp(spLockAspectRatio), 1);
    // Square wrapping drops the polygon, while the tight shape below keeps a tidied one.
    EXPECT_TRUE(square->Props.WrapPolygon.empty());
    // The position rectangle was not set by the test, so its right edge comes from the natural
    // width.
    EXPECT_EQ(square->Props.PositionRect.right, 1000);
    EXPECT_EQ(square->Props.GetProp(spLayoutInCell), 1);
    EXPECT_EQ(tight->Props.GetProp(spBehindDocument), 1);
    // The repeated first point and the closing point go, which leaves three of the five points.
    EXPECT_EQ(tight->Props.WrapPolygon, (std::vector<TPolygonPoint> { { 0, 0 }, { 10, 0 }, { 10, 10 } }));
    // Floating shapes are numbered from 0 in their old drawing order: 4 comes before 9, so the
    // tight shape gets 0 and the square one 1, although the square one was added first.
    EXPECT_EQ(tight->Props.ZOrder, 0);
    EXPECT_EQ(square->Props.ZOrder, 1);
    EXPECT_EQ(inlined->Props.ZOrder, 1); // inline shapes are not numbered
}

// --- tables

struct BorderCase {
    const char* name;
    int32_t style, width, wantStyle, wantWidth;
};

class CellBorders : public ::testing::TestWithParam<BorderCase> { };

TEST_P(CellBorders, AreMadeUsable)
{
    const BorderCase& c = GetParam();
    TBorderSide side {};
    side.Style = c.style;
    side.Width = c.width;
    NormalizeCellBorder(side, nullptr);
    EXPECT_EQ(side.Style, c.wantStyle);
    EXPECT_EQ(side.Width, c.wantWidth);
}

// A single border's width is brought into range: 2 rises to 10 and 200 falls to 120. Style 0 turns
// into 255 and its width is cleared, while a side that already has 255 keeps its width of 3.
INSTANTIATE_TEST_SUITE_P(Borders, CellBorders,
    ::testing::Values(BorderCase { "ThinWidened", 1, 2, 1, 10 },
        BorderCase { "WideNarrowed", 1, 200, 1, 120 }, BorderCase { "DoubleStaysDouble", 3, 15, 3, 15 },
        BorderCase { "DottedBecomesSingle", 6, 15, 1, 15 }, BorderCase { "UnsetBecomesNone", 0, 30, 255, 0 },
        BorderCase { "NoneStays", 255, 3, 255, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AfterLoadTest, TableWithoutRowEndBecomesPlainParagraphs)
{
    // Two paragraphs are flagged as being in a table, but no row end follows them, so they belong
    // to no row and the flag must go.
    Par(u"before");
    Par(u"cell").Format.Set(ppInTable, 1);
    Par(u"cell2").Format.Set(ppInTable, 1);
    TAfterLoadContext ctx(*doc);
    ctx.CompleteDocument = true;
    NormalizeTables(ctx);
    for (const auto& par : doc->Pars)
        EXPECT_NE(par->Format.Get(ppInTable), 1);
}

TEST_F(AfterLoadTest, TableEndingItsStoryGetsAParagraphAfterIt)
{
    auto row = std::make_unique<TTableRow>();
    InitNewRowFormat(row->Format, 1);
    row->Format.Cells[0].Right = 2000;
    // The document has to own the row before the row end code can refer to it by handle.
    TTableRow* r = doc->AddRow(std::move(row));
    TPar& cell = Par(u"cell", stMain, false);
    cell.AppendCode(pcCellEnd, 0);
    cell.Format.Set(ppInTable, 1);
    TPar& rowEnd = Par(u"", stMain, false);
    rowEnd.AppendCode(pcRowEnd, r->Handle());
    // Text behind the row end code must be removed: the paragraph is expected as a bare "<5>".
    rowEnd.AppendText(u"junk");
    rowEnd.Format.Set(ppInTable, 1);
    // The footnote makes the table the last thing in its story but not in Pars. The added
    // paragraph must therefore go in between, at index 2, and be counted in the main story, which
    // grows from 2 to 3.
    Par(u"note", stFootnotes);
    TAfterLoadContext ctx(*doc);
    ctx.CompleteDocument = true;
    NormalizeTables(ctx);
    EXPECT_EQ(ParTexts(*doc), (std::vector<std::string> { "cell<4>", "<5>", "<2>", "note<2>" }));
    EXPECT_EQ(doc->StoryCounts[stMain], 3);
    EXPECT_NE(doc->Pars[2]->Format.Get(ppInTable), 1);
    EXPECT_EQ(r->Format.Cells[0].Borders[0].Style, 1);
}

// --- note reference styles

TEST_F(AfterLoadTest, NoteNumbersTakeTheFootnoteReferenceStyle)
{
    TStyleList& styles = *doc->Styles;
    styles.AddStyle().Name = u"Normal";
    TStyle& ref = styles.AddStyle();
    ref.Name = u"footnote reference";
    // Runs name the style by this source number, 12, and not by its index in the list, which is 1.
    ref.SourceNumber = 12;
    ref.CharFormat[csVertPos] = 1;
    TPar& body = Par(u"Text", stMain, false);
    // The style is switched on before "1" and off after it, so the styled run lies between
    // positions 4 and 5, behind the four characters of "Text".
    body.AppendCode(csCharStyle, 12);
    body.AppendText(u"1");
    body.AppendCode(csCharStyle, uint32_t(-1));
    body.AppendCode(pcSpecialChar, scParEnd);
    TPar& note = Par(u"", stFootnotes, false);
    // The note's own number starts without a character style, so any style found on it later was
    // put there by the step.
    note.AppendCode(pcSpecialChar, scAutoNoteNumber);
    note.AppendText(u" note");
    note.AppendCode(pcSpecialChar, scParEnd);
    TAfterLoadContext ctx(*doc);
    ctx.Format = dfRtf;
    ApplyNoteReferenceStyles(ctx);
    EXPECT_EQ(doc->FootnoteRefFormat[csVertPos], 1);
    // The note's number is wrapped in the style (and so becomes a reference run itself).
    EXPECT_EQ(note.CharFormatAt(0)[csCharStyle], 12);
    // The style must end right after the number, so that the note's text does not take it on.
    EXPECT_EQ(note.CharFormatAt(1)[csCharStyle], -1);
    // The styled run of the main text is now inside a mark.
    ASSERT_FALSE(doc->Marks.empty());
    TCodeSpot start, end;
    FindMarkCodes(*doc, *doc->Marks[0], start, end);
    ASSERT_TRUE(start.Found() && end.Found());
    EXPECT_EQ(start.Par, 0);
    // Offsets count the codes in the content as well, so they are turned into character positions
    // before the comparison.
    EXPECT_EQ(PositionOfOffset(body, start.Offset), 4);
    EXPECT_EQ(PositionOfOffset(body, end.Offset), 5);
}

} // namespace
} // namespace vel
