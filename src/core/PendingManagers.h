// The managers that are not built yet. Each is an honest empty implementation of its interface: it
// refuses what it cannot do, answers "none" where it has nothing, and writes into the program trace
// what it was asked, so nobody mistakes it for the real thing. The start-up creates them in the
// places the real managers will take.
#pragma once

#include "core/ShellManagers.h"

#include <functional>
#include <string>
#include <vector>

namespace vel {

class TPendingSoundManager final : public ISoundManager {
public:
    std::string_view ClassName() const override { return "TPendingSoundManager"; }
    // Plays nothing: no sound is built yet. The event is traced.
    void OnProgramEvent(int eventId, bool repeated) override;
};

class TPendingClipboardManager final : public IClipboardManager {
public:
    std::string_view ClassName() const override { return "TPendingClipboardManager"; }
    bool CopyText(const std::string& text) override;
};

class TPendingAutocorrectManager final : public IAutocorrectManager {
public:
    std::string_view ClassName() const override { return "TPendingAutocorrectManager"; }
};

class TPendingHelpManager final : public IHelpManager {
public:
    std::string_view ClassName() const override { return "TPendingHelpManager"; }
    void ShowTopic(uint32_t topic) override;
};

class TPendingToolbarManager final : public IToolbarManager {
public:
    std::string_view ClassName() const override { return "TPendingToolbarManager"; }
    void ApplyLayout() override;
};

class TPendingFindReplaceWindow final : public IFindReplaceWindow {
public:
    std::string_view ClassName() const override { return "TPendingFindReplaceWindow"; }
};

// Opens no document: it records each file it was asked to open, so the main window can list them.
class TPendingDocDispatcher final : public IDocDispatcher {
public:
    std::string_view ClassName() const override { return "TPendingDocDispatcher"; }
    std::vector<fs::path> FindSafeCopies() override;
    bool HasDocumentsToReopen() override;
    void OpenStartupDocuments(const TCommandLine& line) override;
    void OpenHandedOverFile(const fs::path& path, bool print) override;
    bool ActivateOpenDocument(const fs::path& path) override;
    bool CloseAllDocuments() override;

    struct TRequest {
        std::string how; // "open" or "print"
        fs::path path;
        bool operator==(const TRequest&) const = default;
    };
    // The files it was asked to open, in order, and who wants to know.
    const std::vector<TRequest>& Requests() const { return requests_; }
    void SetRequestsChanged(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    void Request(const fs::path& path, std::string_view how);

    std::vector<TRequest> requests_;
    std::function<void()> changed_;
};

} // namespace vel
