// The typed executor: a command code takes its own argument record and nothing else (the checks are at
// compile time: a wrong record does not build), and the record reaches the worker as the caller wrote it.
#include "editing/EditTestSupport.h"

#include "editing/content/TextPrimitives.h"
#include "editing/executor/TypedCommands.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/paragraphs/ReducePictureColors.h"
#include "editing/paste/Paste.h"
#include "editing/tables/TableCommands.h"
#include "editing/typing/TypingCommands.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace vel::test {
namespace {

template <TDocCommand Code, class... Args>
concept Runs = requires(TDoc& doc, Args&&... args)
{
    ExecuteCommand<Code>(doc, std::forward<Args>(args)...);
};

static_assert(Runs<dcMoveParagraphs, TMoveParagraphsArgs>);
static_assert(Runs<dcConvertText, const TConvertTextArgs&>);
static_assert(Runs<dcMergeCells>);
// Another code's record, a bare number, a pointer where the record belongs, a missing record: none
// builds.
static_assert(!Runs<dcMoveParagraphs, TConvertTextArgs>);
static_assert(!Runs<dcReducePictureColors, TMoveParagraphsArgs>);
static_assert(!Runs<dcMoveParagraphs, int>);
static_assert(!Runs<dcMoveParagraphs>);
static_assert(!Runs<dcConvertText, const TTextRange*>);
static_assert(!Runs<dcPaste, const TPasteData*>);
static_assert(!Runs<dcDeleteText, const TTextPos*, const TTextPos*>);
static_assert(!Runs<dcMergeCells, TMoveParagraphsArgs>);

class TypedCommandsTest : public EditTest { };

TEST_F(TypedCommandsTest, RecordReachesTheWorkerAsWritten)
{
    BuildMarked(*doc, u"ab[|]\n");
    const TTextRange range {};
    const TLayoutRequest layout { 2, 1, 0 };
    std::optional<TConvertTextArgs> got;
    RegisterCommandWorker<dcConvertText>([&got](TDoc& d, const TConvertTextArgs& args) {
        got = args;
        InsertTextAt(d, d.Caret, u"x");
        return true;
    });
    ExecuteCommand<dcConvertText>(*doc,
        { .Range = &range, .Mode = TCaseMode::Sentence, .Flags = kConvertKeepsSelection, .Layout = &layout });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Ranges, nullptr);
    EXPECT_EQ(got->Range, &range);
    EXPECT_EQ(got->Mode, TCaseMode::Sentence);
    EXPECT_EQ(got->Flags, kConvertKeepsSelection);
    EXPECT_EQ(got->Layout, &layout);
}

} // namespace
} // namespace vel::test
