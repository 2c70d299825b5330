// Support of the command tests: a program shell whose facts a test sets, and a fixture that gives the
// engine's command manager that shell and a document in a headless window as its target.
#pragma once

#include "commands/manager/CommandManager.h"
#include "editing/EditTestSupport.h"

#include <map>
#include <vector>

namespace vel::test {

class TTestCommandHost final : public TNoWindowsHost {
public:
    int Fact(THostFact fact, int arg) override
    {
        const auto it = facts.find({ fact, arg });
        return it != facts.end() ? it->second : TNoWindowsHost::Fact(fact, arg);
    }
    std::vector<TDoc*> OpenDocs() override { return docs; }
    TDoc* ActiveDoc() override { return active; }
    bool OpenDocument(const std::filesystem::path& path) override
    {
        opened.push_back(path);
        return true;
    }

    bool CopyText(const std::string& text) override
    {
        copied.push_back(text);
        return true;
    }

    std::map<std::pair<THostFact, int>, int> facts;
    std::vector<std::string> copied;
    std::vector<TDoc*> docs;
    TDoc* active = nullptr;
    std::vector<std::filesystem::path> opened;
};

// The engine with its command manager, which answers through the test host; `doc` (in a headless
// window) is the active document.
class CommandTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        commands = GetCommandManager();
        ASSERT_NE(commands, nullptr);
        commands->SetHost(&host);
        host.docs = { doc.get() };
        host.active = doc.get();
    }
    void TearDown() override
    {
        if (commands)
            commands->SetHost(nullptr);
        EditTest::TearDown();
    }
    // Records the ids a handler was run with.
    void RecordRuns(int id)
    {
        commands->RegisterHandler(id, [this](int ran) { runs.push_back(ran); });
    }
    void NoDocument()
    {
        host.docs.clear();
        host.active = nullptr;
    }

    TTestCommandHost host;
    TCommandManager* commands = nullptr;
    std::vector<int> runs;
};

} // namespace vel::test
