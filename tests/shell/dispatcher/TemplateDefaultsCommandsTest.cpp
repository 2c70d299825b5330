// "&Default..." of the Font, Paragraph and Page Settings dialogs through their commands, with
// stand-in dialogs that answer a record: a confirmed default choice goes into the user's default
// template file (through the writer the dispatcher installs), whether the dialog then ends with OK or
// Cancel, and leaves the document alone; without it the template file is not touched.
#include "commands/CommandTestSupport.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/handlers/SectionHandlers.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "editing/selection/Selection.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/settings/QuietDocHost.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace vel::test {
namespace {

// Answers as a user would: edits the record, maybe confirms "&Default..." with the values then
// shown, then OK or Cancel.
class TStandInDialogs final : public IFormatDialogs, public ISectionDialogs {
public:
    // The record is edited before it is copied, so asDefault carries the edited values and not
    // those the dialog opened with. The copy does not depend on ok, so a test can confirm a
    // default and still cancel.
    bool FontFormat(TCharFormat& record, uint8_t, uint32_t, std::optional<TCharFormat>& asDefault) override
    {
        if (font)
            font(record);
        if (makeDefault)
            asDefault = record;
        return ok;
    }
    bool ParFormat(TParFormat& record, uint8_t, uint32_t, std::optional<TParFormat>& asDefault) override
    {
        if (par)
            par(record);
        if (makeDefault)
            asDefault = record;
        return ok;
    }
    bool PageSettings(
        TPageParams& setup, TApplyToChoices&, bool, std::optional<TPageParams>& asDefault) override
    {
        if (page)
            page(setup);
        if (makeDefault)
            asDefault = setup;
        return ok;
    }
    bool Tabs(int32_t&, int32_t&, int32_t) override { return false; }
    bool Borders(int32_t&, int32_t&, bool) override { return false; }
    bool ScaleFont(int32_t&) override { return false; }
    bool DropCap(TDropCapRecord&, std::u16string&) override { return false; }
    bool Columns(TSectionFormat&, const TPageParams&, TApplyToChoices&) override { return false; }
    bool PageNumberFormat(TPageNumbers&) override { return false; }
    bool DocProperties(TDocProperties&) override { return false; }

    std::function<void(TCharFormat&)> font;
    std::function<void(TParFormat&)> par;
    std::function<void(TPageParams&)> page;
    // Two independent switches. Both start false, so the dialogs of a fresh fixture cancel without
    // choosing a default.
    bool makeDefault = false;
    bool ok = false;
};

class TemplateDefaultsCommandsTest : public CommandTest {
protected:
    // The folders are placed under the temporary folder before the templates folder is asked for.
    // In the other order, normal could name a template file outside it, and the tests would check
    // the wrong place.
    void SetUp() override
    {
        CommandTest::SetUp();
        PlaceFoldersUnder(temp.Path());
        dispatcher = std::make_unique<TDocDispatcher>(docHost, recent);
        normal = TDocDispatcher::GetTemplatesFolder() / std::string(kNormalTemplate);
        // A heading: where a paragraph stands (its style) is no part of a default.
        const fs::path file = temp / "heading.rtf";
        // The stream is a temporary and closes at the end of this statement, so the whole text is
        // on disk before LoadDocument opens the file. Title becomes paragraph 0 in style 1, Body
        // text paragraph 1.
        std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}"
                                                 "{\\s1\\b\\fs32 heading 1;}}\\pard\\s1\\b\\fs32 Title\\par"
                                                 "\\pard Body text\\par}";
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        // openDocs and host get plain pointers while loaded owns the document, so TearDown has to
        // take the pointer out of openDocs before it frees the document.
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
        // Runs from the start of Title to just after Body, so the commands act on both paragraphs;
        // the check of paragraph 1 in the second test relies on this.
        SetSelection(*loaded, 0, 0, 1, 4, ssReplace);
        RegisterFormatDialogHandlers(*commands, dialogs);
        RegisterSectionDialogHandlers(*commands, dialogs);
        dialogs.font = [](TCharFormat& record) { record[csSize] = 30; };
        dialogs.par = [](TParFormat& record) { record.Set(ppSpaceBefore, 180); };
        dialogs.page = [](TPageParams& setup) { setup.LeftMargin = 2880; };
    }
    void TearDown() override
    {
        services->openDocs.erase(loaded.get());
        loaded.reset();
        dispatcher.reset();
        RestoreDefaultFolders();
        CommandTest::TearDown();
    }
    // Each command gets whatever answers are set in dialogs at that moment. With makeDefault the
    // three defaults go into one file one after another, so a later write has to keep what an
    // earlier one stored.
    void RunAll()
    {
        for (const int id : { cmFontFormat, cmParagraphFormat, cmPageSettings })
            commands->Execute(id);
    }
    // Loads the file afresh into a document of its own, so the checks see what reached the disk.
    // EXPECT_TRUE is used because the ASSERT macros of gtest need a function that returns void.
    std::unique_ptr<TDoc> ReadNormal()
    {
        std::unique_ptr<TDoc> read = NewDocWithoutForm();
        TDocOpeningOptions opening;
        opening.Format = 7;
        opening.FileName = normal;
        EXPECT_TRUE(LoadDocument(*read, opening));
        return read;
    }
    // A read error is not reported, so a caller must check that the first result is not empty
    // before comparing; otherwise two failed reads could pass as equal.
    std::string NormalBytes() const
    {
        std::string bytes;
        std::error_code ec;
        ReadFileBytes(normal, bytes, ec);
        return bytes;
    }

    TQuietDocHost docHost;
    TQuietRecent recent;
    std::unique_ptr<TDocDispatcher> dispatcher;
    std::unique_ptr<TDoc> loaded;
    TStandInDialogs dialogs;
    fs::path normal;
};

TEST_F(TemplateDefaultsCommandsTest, TheConfirmedDefaultGoesIntoTheTemplateEvenWhenTheDialogIsCancelled)
{
    int32_t builtInStyle = 0;
    {
        // Read while no template file exists yet, so this is the style to expect after a default
        // has been stored. The inner block releases the document before the commands run.
        TWorkDoc builtIn = dispatcher->LoadTemplateDoc(normal);
        ASSERT_TRUE(builtIn);
        builtInStyle = builtIn->ParAt(0)->Format.Get(ppStyle);
    }
    const int32_t size = loaded->ParAt(0)->CharFormatAt(0)[csSize];
    const int32_t before = loaded->ParAt(0)->Format.Get(ppSpaceBefore);
    const int32_t margin = loaded->SectionsByIndex.front()->PageSetup.LeftMargin;
    dialogs.makeDefault = true;
    RunAll(); // Cancel after "&Default..."
    EXPECT_EQ(loaded->ParAt(0)->CharFormatAt(0)[csSize], size);
    EXPECT_EQ(loaded->ParAt(0)->Format.Get(ppSpaceBefore), before);
    EXPECT_EQ(loaded->SectionsByIndex.front()->PageSetup.LeftMargin, margin);
    ASSERT_TRUE(fs::exists(normal));
    std::unique_ptr<TDoc> read = ReadNormal();
    ASSERT_GT(read->ParCount(), 0);
    EXPECT_EQ(read->ParAt(0)->CharFormatAt(0)[csSize], 30);
    EXPECT_EQ(read->ParAt(0)->Format.Get(ppSpaceBefore), 180);
    EXPECT_EQ(read->ParAt(0)->Format.Get(ppStyle), builtInStyle) << "the heading style stays out";
    ASSERT_FALSE(read->SectionsByIndex.empty());
    EXPECT_EQ(read->SectionsByIndex.front()->PageSetup.LeftMargin, 2880);

    // OK with the default choice: the document takes the values too.
    dialogs.ok = true;
    // 36 differs from the 30 already stored, so finding it in the template proves a second write.
    // The paragraph and page edits are still those from SetUp, hence 180 again.
    dialogs.font = [](TCharFormat& record) { record[csSize] = 36; };
    RunAll();
    EXPECT_EQ(loaded->ParAt(0)->CharFormatAt(0)[csSize], 36);
    EXPECT_EQ(loaded->ParAt(0)->Format.Get(ppSpaceBefore), 180);
    EXPECT_EQ(ReadNormal()->ParAt(0)->CharFormatAt(0)[csSize], 36);
}

TEST_F(TemplateDefaultsCommandsTest, WithoutTheDefaultChoiceTheTemplateFileIsUntouched)
{
    RunAll(); // Cancel
    EXPECT_FALSE(fs::exists(normal));
    dialogs.ok = true;
    RunAll();
    // Shows that the commands really ran, so the absent file checked next is not just the result
    // of nothing happening.
    EXPECT_EQ(loaded->ParAt(1)->CharFormatAt(0)[csSize], 30) << "OK changed the document";
    EXPECT_FALSE(fs::exists(normal));

    dialogs.makeDefault = true;
    dialogs.ok = false;
    RunAll();
    const std::string bytes = NormalBytes();
    ASSERT_FALSE(bytes.empty());
    dialogs.makeDefault = false;
    // 40 is not the stored 30, so a stray write of the font default would change the bytes.
    dialogs.font = [](TCharFormat& record) { record[csSize] = 40; };
    for (const bool ok : { false, true }) {
        dialogs.ok = ok;
        RunAll();
        EXPECT_EQ(NormalBytes(), bytes) << (ok ? "OK" : "Cancel");
    }
}

} // namespace
} // namespace vel::test
