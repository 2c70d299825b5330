// The List Gallery as the program builds it: from the built-in gallery document or the user's saved
// copy (the "ListGallery" setting) through the RTF reader, with its fallbacks when the saved copy is
// damaged or incomplete, and the edits the Bullets and Numbering dialog makes to it.
#include "formats/lists/ListGallery.h"
#include "document/doc/Doc.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class ListGalleryTest : public EngineTest {
protected:
    void TearDown() override
    {
        FreeListGallery();
        EngineTest::TearDown();
    }
};

TEST_F(ListGalleryTest, BuiltInGalleryHoldsTwentyListsGroupedByKind)
{
    GetConfigMan().General().listGallery.clear();
    TListGallery& gallery = LoadListGallery();
    EXPECT_EQ(gallery.Kind(0).size(), 8u);
    EXPECT_EQ(gallery.Kind(1).size(), 7u);
    EXPECT_EQ(gallery.Kind(2).size(), 5u);
    EXPECT_FALSE(gallery.Customised());
    // The table keeps the kinds together: bulleted, numbered, outline.
    int last = 0;
    for (const auto& list : gallery.Doc().Lists) {
        EXPECT_GE(list->GetKind(), last);
        last = list->GetKind();
    }
    const TAutoList& bullet = *gallery.Kind(0)[0];
    EXPECT_EQ(bullet.Levels[0].NumberText, u"\u2022");
    EXPECT_EQ(bullet.Levels[0].ParFormat.Get(ppFirstIndent), -360);
    EXPECT_EQ(bullet.Levels[0].ParFormat.Get(ppLeftIndent), 720);
    const TAutoList& roman = *gallery.Kind(1)[2];
    EXPECT_EQ(roman.Levels[0].NumberFormat, nfUpperRoman);
    EXPECT_EQ(roman.Levels[0].Alignment, 2);
    // The legal outline: "Section " and levels 1 and 2 with leading zeros.
    const TAutoList& legal = *gallery.Kind(2)[3];
    EXPECT_EQ(legal.Levels[1].NumberText, std::u16string(u"Section ") + char16_t(0) + u'.' + char16_t(1));
    EXPECT_EQ(legal.Levels[1].Legal, 1);
}

struct TSavedGalleryCase {
    const char* name;
    const char* rtf;
};

class SavedGalleryTest : public ListGalleryTest, public ::testing::WithParamInterface<TSavedGalleryCase> { };

// A saved gallery that is not RTF, or lacks a kind, gives the built-in gallery with its defaults reset
// and the customised flag clear.
TEST_P(SavedGalleryTest, FallsBackToTheBuiltInGallery)
{
    TGeneralOptions& general = GetConfigMan().General();
    general.listGallery = GetParam().rtf;
    general.flags |= kGfListGalleryInSettings;
    general.defNumList = 3;
    TListGallery& gallery = LoadListGallery();
    EXPECT_EQ(gallery.Kind(2).size(), 5u);
    EXPECT_FALSE(gallery.Customised());
    EXPECT_EQ(gallery.DefaultIndex(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Damaged, SavedGalleryTest,
    ::testing::Values(TSavedGalleryCase { "NotRtf", "this is no gallery" },
        TSavedGalleryCase { "Truncated", "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1" },
        TSavedGalleryCase { "NoOutlineList",
            "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1\\listsimple1{\\listlevel\\levelnfc23"
            "{\\leveltext\\'01\\u8226 "
            "?;}}\\listid1}{\\list\\listtemplateid2\\listsimple1{\\listlevel\\levelnfc0"
            "{\\leveltext\\'02\\'00.;}}\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}"
            "{\\listoverride\\listid2\\ls2}}\\pard\\par}" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListGalleryTest, DefaultIndexBeyondItsKindBecomesZero)
{
    GetConfigMan().General().listGallery.clear();
    GetConfigMan().General().defBulList = 40;
    GetConfigMan().General().defOutlList = 2;
    TListGallery& gallery = LoadListGallery();
    EXPECT_EQ(gallery.DefaultIndex(0), 0);
    EXPECT_EQ(gallery.DefaultIndex(2), 2);
    EXPECT_EQ(gallery.DefaultList(2), gallery.Kind(2)[2]);
}

TEST_F(ListGalleryTest, EditsKeepTheSameDefaultAndMarkTheGalleryCustomised)
{
    GetConfigMan().General().listGallery.clear();
    TListGallery& gallery = LoadListGallery();
    gallery.SetDefaultIndex(1, 2);
    TAutoList* defaultList = gallery.DefaultList(1);
    // Deleting an entry before the default keeps the same list as default.
    TAutoList* first = gallery.Kind(1)[0];
    EXPECT_TRUE(gallery.Delete(first));
    EXPECT_EQ(gallery.DefaultList(1), defaultList);
    EXPECT_TRUE(gallery.Customised());
    // The default entry itself cannot be deleted.
    EXPECT_FALSE(gallery.Delete(defaultList));
    // Moving the default moves its index with it.
    EXPECT_TRUE(gallery.Move(defaultList, -1));
    EXPECT_EQ(gallery.DefaultList(1), defaultList);
    EXPECT_EQ(gallery.DefaultIndex(1), 0);
    EXPECT_FALSE(gallery.Move(defaultList, -1));
    // An added list joins its kind's group, whatever the table order before.
    const size_t bulleted = gallery.Kind(0).size();
    TAutoList* added = gallery.Add(*gallery.Kind(0)[1]);
    EXPECT_EQ(gallery.Kind(0).size(), bulleted + 1);
    EXPECT_EQ(gallery.Kind(0).back(), added);
    EXPECT_EQ(gallery.Doc().Lists[bulleted].get(), added);
}

TEST_F(ListGalleryTest, LevelStoresComeFromTheBuiltInGallery)
{
    std::unique_ptr<TDoc> doc = LoadBuiltInGalleryDoc();
    int found = 0;
    for (const auto& list : doc->Lists) {
        if (list->ListId == kBulletedLevelStoreId) {
            ++found;
            for (int level = 0; level < kListLevelCount; ++level)
                EXPECT_TRUE(list->IsBulletLevel(level)) << level;
        } else if (list->ListId == kNumberedLevelStoreId) {
            ++found;
            EXPECT_EQ(list->Levels[2].NumberText,
                std::u16string({ char16_t(0), u'.', char16_t(1), u'.', char16_t(2), u'.' }));
            EXPECT_EQ(list->Levels[8].ParFormat.Get(ppLeftIndent), 4320);
        }
    }
    EXPECT_EQ(found, 2);
}

} // namespace
} // namespace vel::test
