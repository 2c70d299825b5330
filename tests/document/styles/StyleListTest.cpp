/*
 * Exercises a style sheet whose styles refer to each other by index: parent, next style and own
 * number. The tests build small sheets, then delete, look up, rename or import styles and check
 * that the links still point at the right ones. Cyclic and self-referring sheets are included,
 * since walks along the parents must end on them too. The import tests queue answers for the
 * message boxes first, then run the import and look at both the styles and the questions shown.
 */
#include "document/styles/StyleList.h"
#include "document/fields/StyleRefInstruction.h"
#include "document/styles/StyleManager.h"
#include "document/styles/StyleSheetTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <set>

namespace vel {
namespace {

using test::BuildSheet;

class StyleListTest : public test::EngineTest {
protected:
    std::vector<std::u16string> Names(const TStyleList& l) const
    {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < l.Count(); ++i)
            names.push_back(l[i].Name);
        return names;
    }
    // A style's own number is stored in its paragraph format as ppStyle. Whatever moves styles
    // around must rewrite it, or it would name a different style.
    void ExpectStyleNumbersMatchPositions(const TStyleList& l) const
    {
        for (int32_t i = 0; i < l.Count(); ++i)
            EXPECT_EQ(l[i].ParFormat.Get(ppStyle), i) << i;
    }

    TStyleList list;
};

TEST_F(StyleListTest, NewStylesFollowThemselvesAndKnowTheirNumber)
{
    // NewStyle hands over a style that is not in the list yet, but already has the list as owner
    // and the index it would get on being appended. With an empty list that is 0, so it follows
    // itself.
    auto loose = list.NewStyle();
    EXPECT_EQ(loose->NextStyle, 0);
    EXPECT_EQ(loose->BasedOn, -1);
    EXPECT_EQ(loose->BuiltInId, -1);
    EXPECT_EQ(loose->Owner, &list);
    EXPECT_EQ(list.Count(), 0);
    list.Append(std::move(loose));
    TStyle& second = list.AddStyle();
    EXPECT_EQ(second.NextStyle, 1);
    EXPECT_EQ(second.CopiedFromIndex, -1);
    ExpectStyleNumbersMatchPositions(list);

    TStyleList other;
    BuildSheet(other, { { u"X" }, { u"Y", 0, 0 } });
    list.Assign(other);
    EXPECT_EQ(Names(list), (std::vector<std::u16string> { u"X", u"Y" }));
    EXPECT_EQ(list[1].BasedOn, 0);
    EXPECT_EQ(&list[1], list.At(1));
    EXPECT_EQ(list.At(2), nullptr);
    ExpectStyleNumbersMatchPositions(list);
}

TEST_F(StyleListTest, DeletingReparentsChildrenAndRenumbersLinks)
{
    // Each entry gives the name, the parent and the next style; left out, these mean no parent and
    // the style itself. Deleting B at index 2 moves C and D down by one, so C ends at 2 with
    // parent A, and D at 3 with parent 2.
    BuildSheet(list, { { u"Normal" }, { u"A", 0, 2 }, { u"B", 1 }, { u"C", 2, 1 }, { u"D", 3 } });
    list.DeleteStyle(2);
    EXPECT_EQ(Names(list), (std::vector<std::u16string> { u"Normal", u"A", u"C", u"D" }));
    EXPECT_EQ(list[1].NextStyle, 1); // followed the deleted style: now follows itself
    EXPECT_EQ(list[2].BasedOn, 1); // C took B's parent
    EXPECT_EQ(list[2].NextStyle, 1);
    EXPECT_EQ(list[3].BasedOn, 2);
    EXPECT_EQ(list[3].NextStyle, 3);
    ExpectStyleNumbersMatchPositions(list);
}

TEST_F(StyleListTest, DeletingKeepsChildrenOnTheRightParentWhenItStandsLater)
{
    BuildSheet(list, { { u"X", 2 }, { u"Y", 0 }, { u"Z" }, { u"Self", 3 }, { u"Child", 3 } });
    list.DeleteStyle(0);
    ASSERT_EQ(list.Count(), 4);
    // Y takes over X's parent, index 2, which must then drop to 1 because X stood before it.
    // Without that second step Y would point at Self.
    EXPECT_EQ(list[list[0].BasedOn].Name, u"Z"); // Y re-parented to X's parent, renumbered
    // Self is now at index 2 with itself as parent. Handing that parent on would link Child to the
    // deleted style, so it ends up with none.
    list.DeleteStyle(2); // a style based on itself
    EXPECT_EQ(list[2].Name, u"Child");
    EXPECT_EQ(list[2].BasedOn, -1);
    // Indexes outside the list are ignored.
    list.DeleteStyle(7);
    list.DeleteStyle(-1);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(StyleListTest, LookUpsIgnoreCaseAndPreferTheHighestIndex)
{
    BuildSheet(list, { { u"Quote" }, { u"Body" }, { u"quote" } });
    list[1].DisplayName = u"Corps";
    list[0].HotKey = 7;
    list[1].BuiltInId = 66;
    list[2].ParFormat.Set(ppList, 40);
    list[2].ParFormat.Set(ppListLevel, 3);
    // Both "Quote" and "quote" match, and the later one wins.
    EXPECT_EQ(list.FindByName(u"QUOTE"), 2);
    // FindByName does not look at display names; FindStyle below accepts either kind.
    EXPECT_EQ(list.FindByName(u"Corps"), -1);
    EXPECT_EQ(list.FindByDisplayName(u"corps"), 1);
    EXPECT_EQ(list.FindStyle(u"corps"), 1);
    EXPECT_EQ(list.FindStyle(u"Body"), 1);
    EXPECT_EQ(list.FindStyle(u"Nothing"), -1);
    EXPECT_EQ(list.FindByKind(66), 1);
    EXPECT_EQ(list.FindByKind(1), -1);
    EXPECT_EQ(list.FindByHotKey(7), 0);
    EXPECT_EQ(list.FindByListLevel(40, 3), 2);
    EXPECT_EQ(list.FindByListLevel(40, 2), -1);

    // BuildSheet appends to the list, so these two get indexes 3 and 4. Case is compared by
    // Unicode rules, where ß equals SS, but an accent still makes a different letter.
    BuildSheet(list, { { u"Été" }, { u"Straße" } });
    EXPECT_EQ(list.FindByName(u"ÉTÉ"), 3);
    EXPECT_EQ(list.FindByName(u"STRASSE"), 4);
    EXPECT_EQ(list.FindByName(u"Ete"), -1);
}

TEST_F(StyleListTest, ChainsAndDerivedStyles)
{
    BuildSheet(list, { { u"Root" }, { u"A", 0 }, { u"A1", 1 }, { u"B", 0 }, { u"B1", 3 }, { u"A2", 1 } });
    // The chain is appended to what the vector already holds. It starts with the parent and ends
    // at the root, without the style itself.
    std::vector<int32_t> chain { 42 };
    list.GetBasedOnChain(2, chain);
    EXPECT_EQ(chain, (std::vector<int32_t> { 42, 1, 0 }));
    EXPECT_EQ(list.GetDerivedStyles(0, false), (std::vector<int32_t> { 3, 1 }));
    // Depth first, with the later sibling ahead: 3 and its child 4, then 1 and its children 5 and
    // 2.
    EXPECT_EQ(list.GetDerivedStyles(0, true), (std::vector<int32_t> { 3, 4, 1, 5, 2 }));
    EXPECT_TRUE(list.GetDerivedStyles(4, true).empty());

    EXPECT_FALSE(list.CanBaseOn(1, 1));
    EXPECT_FALSE(list.CanBaseOn(1, 0)); // already its parent
    EXPECT_FALSE(list.CanBaseOn(1, 2)); // would make a circle
    EXPECT_FALSE(list.CanBaseOn(0, 5));
    EXPECT_TRUE(list.CanBaseOn(1, 3));
    // Both are children of different branches, so no path from 5 (by way of 1 to 0) leads back to
    // 3.
    EXPECT_TRUE(list.CanBaseOn(3, 5));

    std::vector<std::pair<std::u16string, int32_t>> names { { u"stale", 9 } };
    // The old content is replaced. The order is from the last style to the first, not
    // alphabetical, and each name carries its index.
    list.GetDisplayNames(names);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front(), std::make_pair(std::u16string(u"A2"), 5));
    EXPECT_EQ(names.back(), std::make_pair(std::u16string(u"Root"), 0));
}

struct TocStylesCase {
    const char* name;
    const char16_t* text;
    bool matched;
    // One entry for each style in the sheet; 0 means that the style is not used.
    std::vector<int32_t> levels;
};

class TocStylesTest : public StyleListTest, public ::testing::WithParamInterface<TocStylesCase> { };

TEST_P(TocStylesTest, AssignsLevelsToNamedStyles)
{
    BuildSheet(list, { { u"Normal" }, { u"Heading 1" }, { u"Mine" }, { u"TOC 1" }, { u"TOC Title" } });
    list[3].BuiltInId = 19;
    list[4].BuiltInId = 91;
    // The stale entry must be gone afterwards, even when the text is rejected.
    std::vector<int32_t> levels { 7 };
    EXPECT_EQ(list.ParseTocStyles(GetParam().text, levels), GetParam().matched);
    EXPECT_EQ(levels, GetParam().levels);
}

// Names are trimmed and matched without regard to case, and levels run from 1 to 9. An unknown
// name or bad level drops just its own pair, whereas an odd number of parts rejects the whole
// text. The result is true when at least one style got a level.
INSTANTIATE_TEST_SUITE_P(Table, TocStylesTest,
    ::testing::Values(TocStylesCase { "Pairs", u"Heading 1,1, mine , 2", true, { 0, 1, 2, 0, 0 } },
        TocStylesCase { "OddCount", u"Heading 1,1,Mine", false, { 0, 0, 0, 0, 0 } },
        TocStylesCase { "OnlyTocStyles", u"TOC 1,1,TOC Title,2", false, { 0, 0, 0, 0, 0 } },
        TocStylesCase { "BadLevels", u"Heading 1,0,Mine,10", false, { 0, 0, 0, 0, 0 } },
        TocStylesCase { "UnknownName", u"Nope,1,Mine,3", true, { 0, 0, 3, 0, 0 } },
        TocStylesCase { "FirstPairWins", u"Mine,2,Mine,3", true, { 0, 0, 2, 0, 0 } },
        TocStylesCase { "Empty", u"", false, { 0, 0, 0, 0, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StyleListTest, DuplicateNamesAndHotKeysAreFixedLaterInTheList)
{
    BuildSheet(list, { { u"Style 1" }, { u"Alpha" }, { u"ALPHA" }, { u"" }, { u"Beta" }, { u"Gamma" } });
    list[1].HotKey = 5;
    list[4].HotKey = 5;
    list[5].HotKey = 6;
    list[2].BuiltInId = 3;
    EXPECT_EQ(list.MakeUniqueName(), u"Style 2");
    // The first holder of a name or hot key keeps it and later ones give way. "ALPHA" becomes
    // "Style 2" because "Style 1" is taken, and the empty name then gets "Style 3".
    list.FixNamesAndHotKeys();
    EXPECT_EQ(Names(list),
        (std::vector<std::u16string> { u"Style 1", u"Alpha", u"Style 2", u"Style 3", u"Beta", u"Gamma" }));
    EXPECT_EQ(list[2].DisplayName, u"Style 2");
    // The renamed style also loses its built-in id, since it no longer stands for that built-in
    // style.
    EXPECT_EQ(list[2].BuiltInId, -1);
    EXPECT_EQ(list[1].HotKey, 5u);
    EXPECT_EQ(list[4].HotKey, 0u);
    EXPECT_EQ(list[5].HotKey, 6u);
}

TEST_F(StyleListTest, ManyUnnamedStylesAllGetDistinctNames)
{
    for (int i = 0; i < 2000; ++i)
        list.AddStyle();
    // A name in use further down must be respected too: the first two styles get 1 and 2, and the
    // third has to skip to "Style 4".
    list[7].Name = u"Style 3";
    list.FixNamesAndHotKeys();
    std::set<std::u16string> names;
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_FALSE(list[i].Name.empty());
        names.insert(list[i].Name);
    }
    EXPECT_EQ(names.size(), size_t(list.Count()));
    EXPECT_EQ(list[7].Name, u"Style 3");
    EXPECT_EQ(list[0].Name, u"Style 1");
    EXPECT_EQ(list[2].Name, u"Style 4");
}

TEST_F(StyleListTest, EnsureBuiltInStylesAddsNormalOnlyWhenMissing)
{
    // "Normal" as the second style: nothing is added, but the names are recognised.
    BuildSheet(list, { { u"heading 1" }, { u"Normal" } });
    list.EnsureBuiltInStyles();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Name, u"Heading 1");
    EXPECT_EQ(list[0].BuiltInId, 1);
    EXPECT_EQ(list[1].BuiltInId, 0);

    TStyleList missing;
    BuildSheet(missing, { { u"Intro" }, { u"Body", 0 } });
    // Normal goes to the end of the list, so the indexes by which the existing styles refer to
    // each other stay valid.
    missing.EnsureBuiltInStyles();
    ASSERT_EQ(missing.Count(), 3);
    EXPECT_EQ(missing[2].Name, u"Normal");
    EXPECT_EQ(missing[2].BuiltInId, 0);
    EXPECT_EQ(missing[2].NextStyle, 2);
    EXPECT_EQ(missing[2].CharFormat[csSize], 20);
    EXPECT_EQ(missing[2].ParFormat.Get(ppStyle), 2);

    TStyleList empty;
    empty.EnsureBuiltInStyles();
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty[0].Name, u"Normal");

    TStyleList first;
    // A French built-in name is recognised as well and replaced by the English one.
    BuildSheet(first, { { u"Normal" }, { u"titre 2" } });
    first.EnsureBuiltInStyles();
    EXPECT_EQ(first.Count(), 2);
    EXPECT_EQ(first[1].Name, u"Heading 2");
}

TEST_F(StyleListTest, CyclicSheetLoadsAndResolves)
{
    // Loop A and Loop B are each other's parent, Self is its own, and Child's next style 9 does
    // not exist.
    BuildSheet(list, { { u"Loop A", 1, 1 }, { u"Loop B", 0, 0 }, { u"Child", 1, 9 }, { u"Self", 3, 3 } });
    list[0].CharFormat[csBold] = 1;
    list.EnsureBuiltInStyles();
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[4].Name, u"Normal");
    TCharFormat chr;
    // Child has no bold of its own. It comes from Loop A by way of Loop B, where the walk has to
    // stop instead of going round again.
    list[2].GetEffectiveFormat(&chr, nullptr);
    EXPECT_EQ(chr[csBold], 1);
    EXPECT_FALSE(list.CanBaseOn(0, 2));
    // Style 0 is itself based on 1, but it is not listed among its own descendants.
    EXPECT_EQ(list.GetDerivedStyles(0, true), (std::vector<int32_t> { 1, 2 }));

    // Importing from the cyclic sheet terminates and keeps the two styles linked to each other.
    TStyleList dest;
    BuildSheet(dest, { { u"Normal" } });
    TImportStylesInfo info(&list);
    // Requesting Child brings in Loop B as its parent and Loop A as the parent of that.
    info.Requested = { 2, 3 };
    EXPECT_TRUE(dest.ImportStyles(info, nullptr, false));
    const int32_t child = dest.FindByName(u"Child");
    const int32_t a = dest.FindByName(u"Loop A");
    const int32_t b = dest.FindByName(u"Loop B");
    const int32_t self = dest.FindByName(u"Self");
    ASSERT_TRUE(child > 0 && a > 0 && b > 0 && self > 0);
    EXPECT_EQ(dest[child].BasedOn, b);
    EXPECT_EQ(dest[b].BasedOn, a);
    EXPECT_EQ(dest[a].BasedOn, b);
    EXPECT_EQ(dest[child].NextStyle, child); // its next style was out of range
    EXPECT_EQ(dest[self].BasedOn, -1); // no loop onto itself
    EXPECT_EQ(dest[self].NextStyle, self);

    list.DeleteStyle(0);
    EXPECT_EQ(list[0].Name, u"Loop B");
    EXPECT_EQ(list[0].BasedOn, 0); // took A's parent, itself: the walk still ends
    list[0].GetEffectiveFormat(&chr, nullptr);
}

class ImportStylesTest : public StyleListTest {
protected:
    ImportStylesTest()
        : info(&source)
    {
        // Quote follows itself, Note is followed by Normal, and Extra depends on both Quote as
        // parent and Note as next style. The destination has the first three under the same names,
        // one of them in another case, but lacks Extra.
        BuildSheet(source, { { u"Normal" }, { u"Quote", 0, 1 }, { u"Note", 0, 0 }, { u"Extra", 1, 2 } });
        source[1].CharFormat[csBold] = 1;
        source[2].CharFormat[csItalic] = 1;
        BuildSheet(list, { { u"Normal" }, { u"quote" }, { u"Note" } });
        list[0].CharFormat[csSize] = 30;
    }
    // Queues the button for the next message box. Answers are used in the order in which they were
    // queued.
    void Answer(int result) { messages.script.push_back({ result, false }); }

    // Declared before info, which holds a pointer to it, so it is constructed first and destroyed
    // last.
    TStyleList source;
    TImportStylesInfo info;
};

TEST_F(ImportStylesTest, NewStylesBringTheirDependencies)
{
    TStyleList dest;
    BuildSheet(dest, { { u"Normal" } });
    dest[0].CharFormat[csSize] = 30;
    info.Requested = { 3 };
    EXPECT_TRUE(dest.ImportStyles(info, nullptr, false));
    // The requested style comes first and its dependencies after it, so Extra's links must be
    // mapped to styles that stand later in the list. Normal exists already and is linked to by
    // name.
    EXPECT_EQ(Names(dest), (std::vector<std::u16string> { u"Normal", u"Extra", u"Quote", u"Note" }));
    EXPECT_EQ(info.Imported, (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ(dest[1].BasedOn, 2);
    EXPECT_EQ(dest[1].NextStyle, 3);
    EXPECT_EQ(dest[2].BasedOn, 0);
    EXPECT_EQ(dest[2].NextStyle, 2); // a style that follows itself points at its new index
    EXPECT_EQ(dest[0].CharFormat[csSize], 30); // dependencies never overwrite
    ExpectStyleNumbersMatchPositions(dest);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ImportStylesTest, ExistingStylesAreOverwrittenOnlyWhenAllowed)
{
    info.Requested = { 1 };
    // Quote exists and overwriting is not allowed, so nothing is imported and the result is false.
    EXPECT_FALSE(list.ImportStyles(info, nullptr, false));
    EXPECT_EQ(list[1].CharFormat[csBold], kUnset32);

    info.Requested = { 1 };
    info.Flags = kImportOverwrite;
    EXPECT_TRUE(list.ImportStyles(info, nullptr, false));
    EXPECT_EQ(list[1].CharFormat[csBold], 1);
    // Overwriting also takes over the spelling of the source; the destination had "quote".
    EXPECT_EQ(list[1].Name, u"Quote");
    EXPECT_EQ(list[1].NextStyle, 1);
    EXPECT_EQ(list[1].ParFormat.Get(ppStyle), 1);
}

TEST_F(ImportStylesTest, ConfirmationAsksPerOverwrite)
{
    info.Flags = kImportOverwrite;
    info.Requested = { 1, 2 };
    Answer(mrYes);
    Answer(mrNo);
    // Collects the destination indexes reported as changed. The refused style must not be among
    // them.
    struct TSink : IStyleChangeSink {
        void MarkStyleChanged(int32_t index) override { marked.push_back(index); }
        std::vector<int32_t> marked;
    } sink;
    EXPECT_TRUE(list.ImportStyles(info, &sink, true));
    ASSERT_EQ(messages.shown.size(), 2u);
    const auto& box = messages.shown[0];
    EXPECT_EQ(box.kind, TMessageKind::Confirm);
    EXPECT_NE(box.text.find("Replace style \"Quote\" in destination"), std::string::npos) << box.text;
    EXPECT_EQ(box.buttons, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
    EXPECT_EQ(box.lastButton, ButtonIndexOfResult(mrCancel));
    EXPECT_EQ(list[1].CharFormat[csBold], 1);
    EXPECT_EQ(list[2].CharFormat[csItalic], kUnset32);
    EXPECT_EQ(sink.marked, (std::vector<int32_t> { 1 }));
}

TEST_F(ImportStylesTest, CancelLeavesTheDestinationUnchanged)
{
    info.Flags = kImportOverwrite;
    // Extra is new and needs no question, and it is requested before Note, whose question is
    // cancelled. It must still not remain in the list: a cancelled import leaves nothing behind.
    info.Requested = { 3, 2 };
    Answer(mrCancel);
    EXPECT_FALSE(list.ImportStyles(info, nullptr, true));
    EXPECT_EQ(Names(list), (std::vector<std::u16string> { u"Normal", u"quote", u"Note" }));
    EXPECT_EQ(list[2].CharFormat[csItalic], kUnset32);
}

TEST_F(ImportStylesTest, AnswersForAllStopTheQuestions)
{
    info.Flags = kImportOverwrite;
    info.Requested = { 1, 2, 3 };
    // One answer is queued for two styles in conflict. It settles Quote and then Note without a
    // second box, while Extra is added because it overwrites nothing.
    Answer(mrNoToAll);
    EXPECT_TRUE(list.ImportStyles(info, nullptr, true)); // "Extra" is still new
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(list[2].CharFormat[csItalic], kUnset32);
    EXPECT_EQ(list.FindByName(u"Extra"), 3);

    TStyleList other;
    BuildSheet(other, { { u"Normal" }, { u"Quote" }, { u"Note" } });
    TImportStylesInfo all(&source);
    all.Flags = kImportOverwrite;
    all.Requested = { 1, 2 };
    messages.shown.clear();
    Answer(mrYesToAll);
    EXPECT_TRUE(other.ImportStyles(all, nullptr, true));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(other[1].CharFormat[csBold], 1);
    EXPECT_EQ(other[2].CharFormat[csItalic], 1);
}

TEST_F(StyleListTest, StyleRefFindsTheStyleByAnyOfItsNames)
{
    BuildSheet(list, { { u"Normal" }, { u"Heading 1" }, { u"Quote" } });
    // The built-in ids must be set first, as they let the French "Titre 1" below lead to "Heading
    // 1".
    StyleManager().RecognizeBuiltInStyles(list);
    list[2].DisplayName = u"Citation";
    struct Case {
        const char16_t* instruction;
        int32_t index;
        bool fromBottom, number;
        const char16_t* name;
    };
    // A comma ends the name, even inside quotes, and MERGEFORMAT belongs to the switch before it,
    // so it is not taken for a style. The name returned is the display name of the style found, or
    // the text as given when there is none. The return value tells whether \l was present.
    for (const Case& c : { Case { uR"(STYLEREF "Heading 1,x" \l \n)", 1, true, true, u"Heading 1" },
             Case { uR"(STYLEREF "Titre 1")", 1, false, false, u"Heading 1" },
             Case { uR"(STYLEREF \* MERGEFORMAT quote)", 2, false, false, u"Citation" },
             Case { uR"(STYLEREF citation \l)", 2, true, false, u"Citation" },
             Case { uR"(STYLEREF "Missing")", -1, false, false, u"Missing" },
             Case { uR"(STYLEREF \l)", -1, true, false, u"" } }) {
        // Filled with values that no case expects together, so an output the parser leaves
        // untouched is noticed.
        int32_t index = 99;
        bool number = true;
        std::u16string name = u"stale";
        EXPECT_EQ(ParseStyleRefInstruction(list, c.instruction, index, number, name), c.fromBottom);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(name, c.name);
    }
}

} // namespace
} // namespace vel
