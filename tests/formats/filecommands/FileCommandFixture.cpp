/*
 * Plays the user's part in the file commands, so that they run unattended against real files on
 * disk. A test queues answers, runs a command and then reads back what each dialog was shown; a
 * queue that has run out means Cancel. SetUp puts the fakes and the real loader and saver in place
 * before the test body runs, and TearDown takes the loader and saver overrides out again before it
 * deletes the test's folder. The free functions at the end build input and turn files and
 * documents into strings that are easy to compare.
 */
#include "FileCommandFixture.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/UiPresenters.h"

#include "document/model/ParContent.h"
#include "formats/cod/PasswordModels.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"
#include "support/TestFolders.h"

#include <algorithm>
#include <fstream>

namespace vel::test {

bool TFakeFileCommandUi::RunSaveDialog(TSaveDialogRequest& request)
{
    // Recorded before any answer is applied, so dialogs holds what the command proposed and not
    // what the user chose. Cancelled runs are counted too.
    dialogs.push_back(request);
    if (dialogAnswers.empty())
        return false;
    const TDialogAnswer answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    if (!answer.ok)
        return false;
    request.FileName = answer.name;
    // Format 0 is a real choice, so only a negative value leaves the type box as it was.
    if (answer.format >= 0)
        request.Format = answer.format;
    request.MoveTicked = answer.move;
    return true;
}

bool TFakeFileCommandUi::AskTextSaveEncoding(TTextSaveEncodingRequest& request)
{
    // Unlike the save dialog's answers, encodingAnswer is not used up: one value answers every
    // encoding question of the test.
    encodingRequests.push_back(request);
    if (!encodingAnswer)
        return false;
    request.Encoding = *encodingAnswer;
    return true;
}

bool TFakeFileCommandUi::EditDocProperties(TDocProperties& properties)
{
    ++propertiesShown;
    propertiesSeen = properties;
    // Typed properties reach the caller only on OK; on Cancel the request goes back unchanged.
    if (propertiesAnswer && propertiesTyped)
        properties = *propertiesTyped;
    return propertiesAnswer;
}

namespace {

// Shows a model's refusal as the dialog does; true when the model accepts OK.
template <typename TModel> bool Accepts(const TModel& model)
{
    const auto refusal = model.CheckOk();
    if (refusal)
        ShowMessageBox(refusal->Message, refusal->Kind, mbOK);
    return !refusal;
}

} // namespace

namespace {

// Types the entries into the dialog's model one after the other until one is accepted; false on
// Cancel or when no entry is left.
template <typename TModel, typename TFill>
bool TypeUntilAccepted(std::deque<TFakePasswordPrompts::TTyped>& typed, TModel& model, TFill fill)
{
    // An entry is used up whether it is accepted or refused, so a test can queue a wrong password
    // followed by a right one and see the refusal in between.
    while (!typed.empty()) {
        const TFakePasswordPrompts::TTyped entry = typed.front();
        typed.pop_front();
        if (entry.cancel)
            return false;
        fill(entry);
        if (Accepts(model))
            return true;
    }
    return false;
}

} // namespace

bool TFakePasswordPrompts::ShowOpenPasswordDialog(TOpenPasswordModel& model)
{
    ++openShown;
    // Taken before the typed entry overwrites the model, so it shows the state the command chose
    // for the check box.
    checkBoxShown.push_back(model.TryForAll);
    return TypeUntilAccepted(typed, model, [&](const TTyped& entry) {
        model.Password = entry.password;
        model.TryForAll = entry.tick;
    });
}

bool TFakePasswordPrompts::ShowSavePasswordDialog(TSavePasswordModel& model)
{
    ++saveShown;
    checkBoxShown.push_back(model.Suggest);
    prefilled.push_back(model.Password);
    return TypeUntilAccepted(typed, model, [&](const TTyped& entry) {
        model.Password = entry.password;
        // Without a separate confirmation the password is repeated, so a mismatch arises only from
        // an entry built with two texts.
        model.Confirmation = entry.confirmation.value_or(entry.password);
        model.Suggest = entry.tick;
    });
}

void FileCommandTest::SetUp()
{
    EngineTest::SetUp();
    folder = NewDocumentFolder("filecmds-");
    std::filesystem::create_directories(folder);
    realLoader.emplace(&TEngineServices::Loader, loader);
    realSaver.emplace(&TEngineServices::Saver, saver);
    UiPresenters().FileUi = &ui;
    UiPresenters().Passwords = &prompts;
    services.newDocumentsFolder = folder;
    // The trash and the data folders of this test (backup copies that go, go there).
    PlaceFoldersUnder(temp.Path());
    // Backups are made only where a test asks for them.
    GetConfigMan().LoadSave().flags &= ~0x10;
}

void FileCommandTest::TearDown()
{
    // The overrides go in the reverse order of their making, before the base class tears down the
    // engine they were laid over.
    realSaver.reset();
    realLoader.reset();
    RestoreDefaultFolders();
    EngineTest::TearDown();
    // The error code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::unique_ptr<TDoc> FileCommandTest::Open(const std::string& name, const std::string& bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load opens it.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return OpenFile(Path(name));
}

std::unique_ptr<TDoc> FileCommandTest::OpenFile(const std::filesystem::path& file)
{
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Source = 0;
    options.Format = 7;
    options.FileName = file;
    // A failed load gives null, which tests check before they use the document.
    if (!LoadDocument(*doc, options))
        return nullptr;
    return doc;
}

std::unique_ptr<TDoc> FileCommandTest::NewDocument(const std::u16string& text)
{
    // The document gets a name but no file: NoFileYet tells the commands so, and Edit leaves it
    // marked modified.
    auto doc = NewDocWithForm();
    doc->InitNewDocument();
    doc->FileName = doc->DefaultDocName();
    doc->SetFlag(TModeFlag::NoFileYet, true);
    Edit(*doc, text);
    return doc;
}

void FileCommandTest::Edit(TDoc& doc, const std::u16string& text)
{
    // After the attribute entries that open the paragraph, so the text takes their format.
    TPar& par = *doc.Pars.front();
    // Steps over whole code entries and stops at the first text or the first code that is no
    // attribute.
    size_t offset = 0;
    while (IsCodeEntryAt(par.Content.Data(), par.Content.Size(), offset)
        && IsAttributeCode(ReadCodeEntry(par.Content.Data() + offset).Code))
        offset += kCodeEntrySize;
    // The content is rebuilt as attributes, new text, old rest: "Changed " typed into "kept as it
    // was" gives "Changed kept as it was".
    TMemory content;
    content.Append(par.Content.Data(), offset);
    AppendContentText(content, text);
    content.Append(par.Content.Data() + offset, par.Content.Size() - offset);
    par.Content = std::move(content);
    // CharCount must match the new content before anyone walks the paragraph by it, as MainText
    // does.
    par.RecountChars();
    par.ContentChanged();
    doc.SetModified(true);
}

bool FileCommandTest::Shown(const std::string& needle) const
{
    return std::any_of(messages.shown.begin(), messages.shown.end(),
        [&](const TMessageBoxRequest& r) { return r.text.find(needle) != std::string::npos; });
}

std::vector<std::string> FileCommandTest::Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read yields an empty list instead of an exception. Sorting makes the
    // result independent of the order in which the file system lists names.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::string bytes;
    std::error_code ec;
    ReadFileBytes(file, bytes, ec);
    return bytes;
}

std::string MainText(const TDoc& doc)
{
    std::string out;
    for (int32_t i = doc.FirstParOfStory(stMain); i <= doc.LastParOfStory(stMain); ++i) {
        const TPar& par = *doc.ParAt(i);
        TParText text(par);
        std::u16string units;
        // Units below 32 are control codes, paragraph ends among them, and are left out of the
        // words.
        for (int32_t k = 0; k < par.CharCount; ++k)
            if (text[size_t(k)] >= 32)
                units += text[size_t(k)];
        if (!out.empty())
            out += "|";
        out += Utf16ToUtf8(units);
    }
    return out;
}

std::string SmallRtf(const std::vector<std::string>& paragraphs)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    // The texts go in unescaped, so a test can pass RTF control words. "\par" stands only between
    // paragraphs: two texts a and b give "a\par b".
    for (size_t i = 0; i < paragraphs.size(); ++i)
        rtf += paragraphs[i] + (i + 1 < paragraphs.size() ? "\\par " : "");
    return rtf + "}";
}

} // namespace vel::test
