// The pictures of real RTF files written by other programs: each file gives the pictures it shows,
// and every one of them decodes.
#include "../ImportTestSupport.h"
#include "PictureTestSupport.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <map>

namespace vel {
namespace {

// Pictures per file, for the files that have "pict" groups; every other corpus file gives none.
// diagram.rtf fills its only picture frame through "fillBlip" (its "pib" picture is empty), which is
// no property this reader takes; german_styled_lists.rtf writes the same header twice, once for the
// document and once for its section, and the section's header takes the slot.
const std::map<std::string, size_t> kExpected = {
    { "pandoc/rtf/image.rtf", 1 },
    { "libreoffice/rtf/diagram.rtf", 0 },
    { "libreoffice/rtf/german_styled_lists.rtf", 1 },
    { "libreoffice/rtf/image.rtf", 1 },
    { "libreoffice/rtf/image_vml.rtf", 1 },
    { "libreoffice/rtf/image_vml_as_object.rtf", 1 },
    { "libreoffice/rtf/image_with_textbox_caption.rtf", 1 },
    { "libreoffice/rtf/inline_images.rtf", 2 },
    { "libreoffice/rtf/textbox_image.rtf", 1 },
    { "libreoffice/rtf/textbox_image_duplicate_encoding.rtf", 1 },
};

class RtfPictureCorpus : public test::ImportTest { };

TEST_F(RtfPictureCorpus, EveryFileGivesItsPicturesAndEachDecodes)
{
    size_t total = 0, files = 0;
    for (const char* folder : { "pandoc/rtf", "libreoffice/rtf" }) {
        for (const auto& entry : std::filesystem::directory_iterator(test::CorpusDir() / folder)) {
            if (entry.path().extension() != ".rtf")
                continue;
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            SCOPED_TRACE(name);
            ++files;
            auto loaded = test::LoadFile(test::PrivateCopy(entry.path()), 0);
            ASSERT_TRUE(loaded.ok);
            const auto pictures = test::PicturesInText(*loaded.doc);
            const auto it = kExpected.find(name);
            EXPECT_EQ(pictures.size(), it == kExpected.end() ? 0u : it->second);
            EXPECT_EQ(loaded.doc->Shapes.size(), pictures.size()); // nothing dropped stays registered
            for (const test::TFoundPicture& found : pictures) {
                ASSERT_NE(found.shape, nullptr);
                TDocGraphic& graphic = *found.shape->Graphic;
                graphic.SetUnloaded(false);
                EXPECT_FALSE(graphic.IsUnloaded()) << graphic.LoadError();
                int32_t w = 0, h = 0;
                graphic.GetNaturalPixelSize(w, h);
                EXPECT_GT(w, 0);
                EXPECT_GT(h, 0);
                EXPECT_GT(found.shape->Props.NaturalWidth, 0);
                EXPECT_GT(found.shape->Props.NaturalHeight, 0);
            }
            total += pictures.size();
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_EQ(total, 10u);
}

} // namespace
} // namespace vel
