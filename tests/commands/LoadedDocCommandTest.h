// A command test on a document read by the load method: the file written for the test, the
// document in a window as the command manager's target, commands checked as one undo step each
// against the saved RTF, and the result saved and read back.
#pragma once

#include "commands/CommandTestSupport.h"
#include "document/model/Par.h"
#include "editing/selection/Selection.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vel::test {

class LoadedDocCommandTest : public CommandTest {
protected:
    // Reads the RTF through the load method into a document with a window, the command manager's
    // target.
    void LoadRtf(std::string_view rtf)
    {
        const auto file = temp.Path() / "loaded.rtf";
        WriteBytes(file, rtf);
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
    }
    void TearDown() override
    {
        if (loaded)
            services->openDocs.erase(loaded.get());
        loaded.reset();
        CommandTest::TearDown();
    }
    void CaretAt(int32_t par, int32_t offset)
    {
        Deselect(*loaded, 0);
        loaded->Caret = { par, offset, 0, 0 };
    }
    // Runs the command, checks that it is one undo step (Undo brings back the saved RTF before), and
    // redoes it.
    void RunUndoable(int id)
    {
        const std::string before = SaveRtf(*loaded);
        EXPECT_TRUE(commands->IsCommandEnabled(id)) << id << ": " << commands->GetReasonText();
        RunCommand(id);
        const std::string after = SaveRtf(*loaded);
        EXPECT_NE(after, before) << id;
        RunCommand(cmUndo);
        EXPECT_EQ(SaveRtf(*loaded), before) << id;
        RunCommand(cmRedo);
        EXPECT_EQ(SaveRtf(*loaded), after) << id;
    }
    static std::string SaveRtf(TDoc& doc)
    {
        for (auto& par : doc.Pars)
            par->Analyze();
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        options.Range = MainTextRange(doc);
        EXPECT_EQ(SaveDocument(doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    // The document saved and read back by the load method.
    TLoaded ReadBack() { return LoadMemory(SaveRtf(*loaded), 0, true); }

    std::unique_ptr<TDoc> loaded;
};

} // namespace vel::test
