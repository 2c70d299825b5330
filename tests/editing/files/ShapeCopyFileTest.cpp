// Pictures copied and freed by edits of a document read through the load method: a list whose
// bullets are pictures made into typed text gives each paragraph a picture of its own, which the
// saved file keeps and which goes (with its share of picture memory) once nothing can bring it back.
#include "containers/pictures/PngImage.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pictures/DocShapes.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/lists/ListCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// A PNG of the given size, as hexadecimal text for an RTF picture.
std::string PngHex(int width, int height)
{
    TPNGImage png;
    png.Allocate(width, height, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    std::string hex;
    char digits[3];
    for (size_t i = 0; i < stream.Size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", stream.Data()[i]);
        hex += digits;
    }
    return hex;
}

// Two paragraphs of a list whose bullet is a 6 x 6 pixel picture, and one plain paragraph.
std::string PictureBulletRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
           "{\\*\\listtable{\\*\\listpicture{\\*\\shppict{\\pict\\pngblip\\picwgoal90\\pichgoal90 "
        + PngHex(6, 6)
        + "}}}{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1\\levelpicture0"
          "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
          "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
          "\\pard\\ls1\\fi-360\\li720\\fs24 First item\\par"
          "\\pard\\ls1\\fi-360\\li720\\fs24 Second item\\par"
          "\\pard After the list\\par}";
}

// The shapes standing in a paragraph's text, in order.
std::vector<THandle> ShapesInText(const TPar& par)
{
    std::vector<THandle> shapes;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcShape)
            shapes.push_back(item.Entry.Value);
    return shapes;
}

class ShapeCopyFileTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        folder_ = NewDocumentFolder("shape-copy-");
    }
    void TearDown() override
    {
        ImportTest::TearDown();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(ShapeCopyFileTest, ManualListBulletsBecomePicturesOfTheirOwn)
{
    const auto source = folder_ / "bullets.rtf";
    WriteBytes(source, PictureBulletRtf());
    auto doc = LoadForLayout(source);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Shapes.size(), 1u);
    TShape* bullet = doc->Shapes.front().get();
    TAutoList* list = ListOfHandle(doc->ParAt(0)->Format.List());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Levels[0].PictureBullet, bullet->Handle());
    doc->RenumberListsIfStale();
    const TPar* labelPar = doc->ParAt(0)->LabelPar();
    ASSERT_NE(labelPar, nullptr);
    const TAutoListPar* label = AsLabelPar(*labelPar);
    ASSERT_NE(label, nullptr);
    const int32_t labelScale = label->BulletSize;
    ASSERT_GT(labelScale, 0);

    ExecuteCommand<dcConvertToManualList>(*doc, { .List = list });

    // Each former list paragraph starts with a picture of its own, drawn at the label's scale and
    // read from a data file of its own; the list's picture stays the list's.
    std::vector<TShape*> copies;
    for (int32_t p : { 0, 1 }) {
        const std::vector<THandle> inText = ShapesInText(*doc->ParAt(p));
        ASSERT_EQ(inText.size(), 1u) << "paragraph " << p;
        TShape* copy = ShapeOfHandle(inText[0]);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, bullet);
        EXPECT_EQ(copy->Doc, doc.get());
        EXPECT_EQ(copy->Props.ScaleX, labelScale);
        EXPECT_EQ(copy->Props.ScaleY, labelScale);
        EXPECT_NE(copy->Graphic->FileName, bullet->Graphic->FileName);
        const TRaster* raster = copy->Graphic->GetRasterGraphic();
        ASSERT_NE(raster, nullptr) << copy->Graphic->LoadError();
        EXPECT_EQ(raster->Width(), 6);
        copies.push_back(copy);
    }
    EXPECT_EQ(doc->Shapes.size(), 3u);
    EXPECT_TRUE(ShapesInText(*doc->ParAt(2)).empty());

    // The saved file holds the pictures in the text.
    const auto saved = folder_ / "saved.rtf";
    TDocSavingOptions options;
    options.Format = 0;
    options.FileName = saved;
    options.Range = MainTextRange(*doc);
    ASSERT_EQ(SaveDocument(*doc, options), srOk);
    {
        auto reloaded = LoadForLayout(saved);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(ShapesInText(*reloaded->ParAt(0)).size(), 1u);
        EXPECT_EQ(ShapesInText(*reloaded->ParAt(1)).size(), 1u);
        EXPECT_EQ(PlainParText(*reloaded->ParAt(1)).substr(1), "Second item");
    }

    // Undone, the pictures wait in the history; once the history lets go of them they leave the
    // document and give back their decoded memory.
    const int64_t memoryWithCopies = PictureMemoryTotal();
    const int64_t copiesSize = int64_t(copies[0]->Graphic->DecodedSize) + copies[1]->Graphic->DecodedSize;
    ASSERT_GT(copiesSize, 0);
    Undo(*doc);
    EXPECT_TRUE(ShapesInText(*doc->ParAt(0)).empty());
    EXPECT_EQ(ListOfHandle(doc->ParAt(0)->Format.List()), list);
    ClearRedoHistory(*doc);
    ASSERT_EQ(doc->Shapes.size(), 1u);
    EXPECT_EQ(doc->Shapes.front().get(), bullet);
    EXPECT_EQ(PictureMemoryTotal(), memoryWithCopies - copiesSize);
}

// The picture that gives up its decoded data first is the least used decoded one, never the one
// asked to be kept; pictures without decoded data are not candidates.
TEST_F(ShapeCopyFileTest, OldestPictureIsTheLeastUsedDecodedOne)
{
    const auto source = folder_ / "pictures.rtf";
    std::string rtf = "{\\rtf1\\ansi\\pard ";
    for (int i = 0; i < 3; ++i)
        rtf += "{\\pict\\pngblip\\picwgoal90\\pichgoal90 " + PngHex(6 + i, 6) + "} ";
    rtf += "\\par}";
    WriteBytes(source, rtf);
    auto doc = LoadForLayout(source);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Shapes.size(), 3u);
    TShape* first = doc->Shapes[0].get();
    TShape* second = doc->Shapes[1].get();
    TShape* third = doc->Shapes[2].get();
    for (TShape* shape : { first, second, third })
        shape->Graphic->SetUnloaded(true);
    EXPECT_EQ(OldestPictureShape(*doc, nullptr), nullptr);

    TBitmap surface(40, 40);
    TCairoCanvas canvas(surface);
    TPicturePaint paint;
    paint.canvas = &canvas;
    paint.rect = { 0, 0, 20, 20 };
    for (int i = 0; i < 2; ++i)
        second->Graphic->Paint(paint);
    third->Graphic->Paint(paint);
    EXPECT_EQ(OldestPictureShape(*doc, nullptr), third);
    EXPECT_EQ(OldestPictureShape(*doc, third), second);
    first->Graphic->SetUnloaded(false);
    EXPECT_EQ(OldestPictureShape(*doc, nullptr), first);
    EXPECT_EQ(OldestPictureShape(*doc, first), third);
}

} // namespace
} // namespace vel::test
