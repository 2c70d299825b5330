// doctool's dump counts the pictures of a document read by the load method as the tool reads it:
// those standing in the text and those floating at their anchors.
#include "PictureCount.h"
#include "ReadOnlyLoad.h"

#include "document/doc/Doc.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TPictureCase {
    const char* file; // in the corpus
    int inlinePictures;
    int floatingPictures;
};

class PictureCount : public test::EngineTest, public ::testing::WithParamInterface<TPictureCase> { };

TEST_P(PictureCount, InlineAndFloatingPicturesAreCounted)
{
    const TPictureCase& c = GetParam();
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = (test::CorpusDir() / c.file).string();
    ASSERT_TRUE(LoadForReading(*doc, options));
    const TPictureCount count = CountPictures(*doc);
    EXPECT_EQ(count.Inline, c.inlinePictures);
    EXPECT_EQ(count.Floating, c.floatingPictures);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PictureCount,
    ::testing::Values(TPictureCase { "libreoffice/doc/image_vml.doc", 0, 1 },
        TPictureCase { "poi/drawing.docx", 20, 1 }, TPictureCase { "poi/Bug50936_3.doc", 4, 6 }));

} // namespace
} // namespace vel
