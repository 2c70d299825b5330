// The typed executor: a command code with an argument record takes that record and nothing else (the
// checks are at compile time: a wrong record does not build), and the record reaches the worker as
// the caller wrote it.
#include "editing/executor/TypedCommands.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/paragraphs/ReducePictureColors.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

static_assert(CommandTakes<dcMoveParagraphs, TMoveParagraphsArgs>);
static_assert(CommandTakes<dcConvertText, const TConvertTextArgs&>);
// Another code's record, a bare number, a pointer: none is accepted.
static_assert(!CommandTakes<dcMoveParagraphs, TConvertTextArgs>);
static_assert(!CommandTakes<dcReducePictureColors, TMoveParagraphsArgs>);
static_assert(!CommandTakes<dcMoveParagraphs, int>);
static_assert(!CommandTakes<dcConvertText, const TTextRange*>);
// Codes still run through the slots have no record at all.
static_assert(!CommandTakes<dcDeleteText, TMoveParagraphsArgs>);

TEST(TypedCommands, RecordsSurviveTheSlotsWhole)
{
    const TTextRange range {};
    const TLayoutRequest layout { 2, 1, 0 };
    const TConvertTextArgs sent { nullptr, &range, TCaseMode::Sentence, kConvertKeepsSelection, &layout };
    const TConvertTextArgs got
        = TCommandArgsOf<dcConvertText>::Unpack(TCommandArgsOf<dcConvertText>::Pack(sent));
    EXPECT_EQ(got.Ranges, nullptr);
    EXPECT_EQ(got.Range, &range);
    EXPECT_EQ(got.Mode, TCaseMode::Sentence);
    EXPECT_EQ(got.Flags, kConvertKeepsSelection);
    EXPECT_EQ(got.Layout, &layout);
    // Moving up is a negative direction: it must not come back as a large positive one.
    EXPECT_EQ(
        TCommandArgsOf<dcMoveParagraphs>::Unpack(TCommandArgsOf<dcMoveParagraphs>::Pack({ -1 })).Direction,
        -1);
    EXPECT_EQ(
        TCommandArgsOf<dcReducePictureColors>::Unpack(TCommandArgsOf<dcReducePictureColors>::Pack({ 7 }))
            .Level,
        7);
}

} // namespace
} // namespace vel::test
