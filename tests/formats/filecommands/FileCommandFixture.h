// The file commands under test: the engine set up as the program sets it up (the real load and save
// methods), fakes of the save dialog, the password prompts and the shell, and documents opened from
// real files through the load method. Documents live in a folder under the build tree, not under the
// system's temp folder (Save would take a document there for one to be moved to a safer place).
#pragma once

#include "document/doc/Doc.h"
#include "document/interfaces/FileServices.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "support/EngineFixture.h"
#include "support/FakeDocServices.h"
#include "support/TestServices.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel::test {

class TFakeFileCommandUi final : public IFileCommandUi {
public:
    // What the user does in one run of the save dialog.
    struct TDialogAnswer {
        bool ok = true;
        std::filesystem::path name;
        int32_t format = -1; // -1: the type shown
        bool move = false;
    };
    bool RunSaveDialog(TSaveDialogRequest& request) override;
    bool AskTextSaveEncoding(TTextSaveEncodingRequest& request) override;
    bool EditDocProperties(TDocProperties& properties) override;
    void AddRecentDocument(const std::filesystem::path& file) override { recentAdded.push_back(file); }
    void RenameRecentDocument(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        recentRenamed.emplace_back(from, to);
    }
    void UpdateDocCaptions(TDoc&) override { ++captionUpdates; }
    std::filesystem::path TemplatesFolder() const override { return templatesFolder; }
    void PlayEventSound(int eventId) override { sounds.push_back(eventId); }

    std::deque<TDialogAnswer> dialogAnswers; // none left: Cancel
    std::vector<TSaveDialogRequest> dialogs; // as they were shown
    std::optional<int32_t> encodingAnswer; // none: Cancel
    std::vector<TTextSaveEncodingRequest> encodingRequests;
    bool propertiesAnswer = true;
    int propertiesShown = 0;
    // What the dialog was shown, and what the user types into it (nothing: OK as shown).
    TDocProperties propertiesSeen;
    std::optional<TDocProperties> propertiesTyped;
    std::vector<std::filesystem::path> recentAdded;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> recentRenamed;
    int captionUpdates = 0;
    std::filesystem::path templatesFolder;
    std::vector<int> sounds;
};

// The password dialogs: each entry is what the user types before pressing OK. A dialog whose model
// refuses OK shows the refusal and takes the next entry, as the real one stays open; Cancel when no
// entry is left.
class TFakePasswordPrompts final : public IPasswordPrompts {
public:
    struct TTyped {
        TTyped(std::u16string typed)
            : password(std::move(typed))
        {
        }
        // Typed with the check box ticked.
        static TTyped Ticked(std::u16string typed)
        {
            TTyped entry(std::move(typed));
            entry.tick = true;
            return entry;
        }
        TTyped(std::u16string typed, std::u16string retyped)
            : password(std::move(typed))
            , confirmation(std::move(retyped))
        {
        }
        static TTyped Cancel()
        {
            TTyped entry(u"");
            entry.cancel = true;
            return entry;
        }
        std::u16string password;
        std::optional<std::u16string> confirmation; // none: the password again
        bool tick = false; // the dialog's check box
        bool cancel = false;
    };
    bool ShowOpenPasswordDialog(TOpenPasswordModel& model) override;
    bool ShowSavePasswordDialog(TSavePasswordModel& model) override;

    std::deque<TTyped> typed;
    int openShown = 0;
    int saveShown = 0;
    std::vector<bool> checkBoxShown; // the check box's state when each dialog opened
    std::vector<std::u16string> prefilled; // the saving dialog's password edit when it opened
};

class FileCommandTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the documents folder and opens it through the load method as the program
    // opens a document (a document with a window, detection of the format).
    std::unique_ptr<TDoc> Open(const std::string& name, const std::string& bytes);
    std::unique_ptr<TDoc> OpenFile(const std::filesystem::path& file);
    // A new, untitled document with some text.
    std::unique_ptr<TDoc> NewDocument(const std::u16string& text);
    // Types text at the document's start as an edit would, and marks it modified.
    void Edit(TDoc& doc, const std::u16string& text);
    std::filesystem::path Path(const std::string& name) const { return folder / name; }
    // Whether a message containing the text was shown.
    bool Shown(const std::string& needle) const;
    // The file names in a folder.
    static std::vector<std::string> Entries(const std::filesystem::path& folder);

    std::filesystem::path folder;
    TFakeDocServices services;
    TDocLoader loader;
    TDocSaver saver;
    // The program's own loader and saver over the stand-ins: these tests read and write real files.
    std::optional<test::TServiceOverride<IDocLoader>> realLoader;
    std::optional<test::TServiceOverride<IDocSaver>> realSaver;
    TFakeFileCommandUi ui;
    TFakePasswordPrompts prompts;
};

std::string ReadBytes(const std::filesystem::path& file);
// Words of the main text, paragraphs joined by "|".
std::string MainText(const TDoc& doc);
// A small RTF document with one paragraph per text.
std::string SmallRtf(const std::vector<std::string>& paragraphs);

} // namespace vel::test
