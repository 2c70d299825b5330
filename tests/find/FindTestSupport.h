// Support of the find tests: documents read from RTF through the load method into a document with a
// (headless) window, a find session whose questions and messages a script answers and records, and the
// texts of found ranges.
#pragma once

#include "document/doc/Doc.h"
#include "find/FindReplace.h"
#include "support/EngineFixture.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel::test {

class TScriptedFindUi final : public IFindUi {
public:
    bool Confirm(const std::string& text, int) override
    {
        questions.push_back(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Inform(const std::string& text) override { messages.push_back(text); }
    bool PollStop() override { return stopAfterPolls >= 0 && polls++ >= stopAfterPolls; }
    std::u16string ClipboardText() override { return clipboard; }

    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::u16string clipboard;
    int stopAfterPolls = -1;
    int polls = 0;
};

class FindFileTest : public EngineTest {
protected:
    void SetUp() override;

    // An RTF document of the paragraphs (RTF body text, each ended by \par by the caller).
    std::unique_ptr<TDoc> LoadRtfBody(const std::string& body);
    std::unique_ptr<TDoc> LoadRtf(const std::string& rtf);
    std::unique_ptr<TDoc> LoadPath(const std::filesystem::path& file);
    // Saves as RTF through the save method and reads the file back.
    std::unique_ptr<TDoc> SaveAndReload(TDoc& doc);
    // Every occurrence from the start of the document, in the session's direction, as text.
    std::vector<std::string> FindAllTexts(TDoc& doc, const std::u16string& pattern, uint8_t options);
    // The text of a range, paragraph ends written as "|".
    static std::string RangeText(TDoc& doc, const TTextRange& range);
    // The main text, each paragraph followed by "/".
    static std::string MainText(TDoc& doc);

    TTempDir temp;
    TScriptedFindUi ui;
    TFindSession session;
    int files_ = 0;
};

} // namespace vel::test
