/*
 * Checks list definitions: their starting values, cloning, comparison, classification as numbered
 * or bulleted, and the limits on start numbers. Much of it turns on ListKind, since a single-level
 * list uses level 0 alone while a multi-level list uses all nine. Equals therefore looks at
 * different levels depending on the kind, and flags or a callback can loosen what it compares. The
 * same split decides which picture bullets are copied when a list is assigned into another
 * document.
 */
#include "document/lists/AutoList.h"
#include "document/doc/Doc.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class AutoListTest : public test::EngineTest { };

TEST_F(AutoListTest, NewListHasNineUnsetLevelsStartingAtOne)
{
    auto list = NewAutoList();
    for (const TListLevel& level : list->Levels) {
        EXPECT_EQ(level.StartAt, 1);
        EXPECT_TRUE(IsCharFormatEmpty(level.CharFormat));
        EXPECT_TRUE(IsParAttrUnset(level.ParFormat, ppLeftIndent));
    }
    // The handle leads back to the very same object, not to an equal one.
    EXPECT_EQ(ListOfHandle(list->Handle()), list.get());
}

TEST_F(AutoListTest, CloneCopiesLevelsAndKindButNotIdentity)
{
    auto list = NewAutoList();
    list->ListId = 77;
    list->ListKind = 1;
    list->ListName = "Mine";
    list->Levels[0].NumberFormat = nfLowerRoman;
    // The zero character stands for the number of level 0. It is built by count because a literal
    // starting with it would end at once when read as a C string.
    list->Levels[0].NumberText = std::u16string(1, u'\0') + u")";
    auto copy = CloneAutoList(*list);
    EXPECT_EQ(copy->ListKind, 1);
    EXPECT_EQ(copy->Levels[0].NumberFormat, nfLowerRoman);
    EXPECT_EQ(copy->Levels[0].NumberText, list->Levels[0].NumberText);
    EXPECT_EQ(copy->ListId, 0);
    EXPECT_EQ(copy->ListName, "");
    EXPECT_NE(copy->Handle(), list->Handle());
    // Equality covers what the list looks like, not who it is: the ids are 77 and 0 here and the
    // handles differ.
    EXPECT_TRUE(copy->Equals(*list));
}

TEST_F(AutoListTest, SingleLevelListsCompareOnlyLevelZero)
{
    auto a = NewAutoList();
    auto b = NewAutoList();
    a->ListKind = b->ListKind = 1;
    // Differs at a level that a single-level list does not use, so the lists stay equal until both
    // become multi-level.
    b->Levels[5].NumberFormat = nfUpperLetter;
    EXPECT_TRUE(a->Equals(*b));
    b->ListKind = 0;
    EXPECT_FALSE(a->Equals(*b)) << "single-level never equals multi-level";
    a->ListKind = 0;
    EXPECT_FALSE(a->Equals(*b)) << "multi-level lists compare every level";
}

struct TEqualsCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(TListLevel& level);
    uint32_t flags;
    bool wantEqual;
};

class AutoListEqualsTest : public test::EngineTest, public ::testing::WithParamInterface<TEqualsCase> { };

TEST_P(AutoListEqualsTest, ComparesWhatTheFlagsAskFor)
{
    auto a = NewAutoList();
    auto b = CloneAutoList(*a);
    // Level 3 counts only because a new list is multi-level; in a single-level list the change
    // would go unseen.
    GetParam().change(b->Levels[3]);
    EXPECT_EQ(a->Equals(*b, GetParam().flags), GetParam().wantEqual);
}

// With no flags, a difference in number format, text, indents, character format, follow, legal or
// picture bullet breaks equality. leNumberFormatsOnly narrows the check, so changed text passes
// but a changed format does not. NumberPrefix has no say.
INSTANTIATE_TEST_SUITE_P(Cases, AutoListEqualsTest,
    ::testing::Values(TEqualsCase { "StartDiffers", [](TListLevel& l) { l.StartAt = 5; }, 0, false },
        TEqualsCase { "StartIgnored", [](TListLevel& l) { l.StartAt = 5; }, leIgnoreStartNumbers, true },
        TEqualsCase {
            "FormatDiffers", [](TListLevel& l) { l.NumberFormat = nfBullet; }, leNumberFormatsOnly, false },
        TEqualsCase { "TextIgnoredForFormatsOnly", [](TListLevel& l) { l.NumberText = u"x"; },
            leNumberFormatsOnly, true },
        TEqualsCase { "TextDiffers", [](TListLevel& l) { l.NumberText = u"x"; }, 0, false },
        TEqualsCase {
            "ParFormatDiffers", [](TListLevel& l) { l.ParFormat.Set(ppLeftIndent, 720); }, 0, false },
        TEqualsCase { "CharFormatDiffers", [](TListLevel& l) { l.CharFormat[csBold] = 1; }, 0, false },
        TEqualsCase { "FollowDiffers", [](TListLevel& l) { l.Follow = 1; }, 0, false },
        TEqualsCase { "LegalDiffers", [](TListLevel& l) { l.Legal = 1; }, 0, false },
        TEqualsCase { "PictureBulletDiffers", [](TListLevel& l) { l.PictureBullet = 42; }, 0, false },
        TEqualsCase { "ReaderFieldsDoNotCount", [](TListLevel& l) { l.NumberPrefix = "("; }, 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoListTest, PictureBulletsCompareByTheirPictures)
{
    auto a = NewAutoList();
    auto b = NewAutoList();
    a->Levels[0].PictureBullet = 10;
    b->Levels[0].PictureBullet = 11;
    // Without a callback the handles themselves are compared, so 10 and 11 differ even if they
    // show the same picture.
    EXPECT_FALSE(a->Equals(*b));
    // The callback accepts only neighbouring handles and would reject two equal ones, so the other
    // levels must match without it.
    EXPECT_TRUE(a->Equals(*b, 0, [](TShapeHandle x, TShapeHandle y) { return x + 1 == y || y + 1 == x; }));
}

TEST_F(AutoListTest, AssigningIntoAnotherDocumentCopiesPictureBullets)
{
    auto target = NewDocWithoutForm();
    auto source = NewAutoList();
    source->Levels[0].PictureBullet = 5;
    source->Levels[4].PictureBullet = 6;
    auto copy = NewAutoList();
    copy->AssignWithPictures(*source, *target, [](TShapeHandle shape, TDoc&) { return shape + 100; });
    EXPECT_EQ(copy->Levels[0].PictureBullet, 105u);
    EXPECT_EQ(copy->Levels[4].PictureBullet, 106u);
    // The second assignment starts again from the source's handles: level 0 becomes 105, not 205,
    // while level 4 goes from 106 to the plain 6, copied as a value without its picture.
    source->ListKind = 1; // single level: only level 0 is in use
    copy->AssignWithPictures(*source, *target, [](TShapeHandle shape, TDoc&) { return shape + 100; });
    EXPECT_EQ(copy->Levels[0].PictureBullet, 105u);
    EXPECT_EQ(copy->Levels[4].PictureBullet, 6u);
}

TEST_F(AutoListTest, KindsAndBullets)
{
    auto list = NewAutoList();
    EXPECT_EQ(list->GetKind(), lkMultiLevel);
    EXPECT_FALSE(list->IsBulletList());
    // The extra bit must not disturb the kind: the list still counts as single-level.
    list->ListKind = 1 | 0x80;
    EXPECT_EQ(list->GetKind(), lkNumbered);
    list->Levels[0].NumberFormat = nfBullet;
    EXPECT_EQ(list->GetKind(), lkBulleted);
    EXPECT_TRUE(list->IsBulletLevel(7)) << "a single-level list's level 0 serves every level";
    EXPECT_TRUE(list->IsBulletList());
    // nfNone lies above the bullet formats in value, so a simple "23 or more" test would wrongly
    // take it for a bullet.
    list->Levels[0].NumberFormat = nfNone;
    EXPECT_TRUE(list->IsNumberedLevel(0)) << "255 is no number, not a bullet";
    EXPECT_TRUE(IsBulletFormat(60));
    EXPECT_FALSE(IsBulletFormat(nfDecimalZero));
}

TEST_F(AutoListTest, StartNumbersAreCapped)
{
    TListLevel level;
    level.SetStartAt(2147483647);
    EXPECT_EQ(level.StartAt, kMaxListStartAt);
    // Writing the field directly bypasses the cap in SetStartAt, so UsableStartAt limits the value
    // again on reading, to between 0 and kMaxListStartAt.
    level.StartAt = -50; // as a reader may store it
    EXPECT_EQ(level.UsableStartAt(), 0);
    level.StartAt = 1000000000;
    EXPECT_EQ(level.UsableStartAt(), kMaxListStartAt);
}

} // namespace
} // namespace vel
