// The shell and the document-window factory as the program installs them. The document dispatcher
// and the main window's factory exist only once start-up has made the main window, and tools and
// tests run without them; the installed services are these relays, which answer as a program
// without windows until the dispatcher or factory attaches itself, and again after it detaches.
#pragma once

#include "document/interfaces/DialogServices.h"
#include "document/interfaces/DocWindow.h"
#include "document/interfaces/HeadlessServices.h"
#include "document/interfaces/ShellServices.h"

namespace vel {

class TShellRelay final : public IDocShell {
public:
    void Attach(IDocShell& shell) { target_ = &shell; }
    void Detach(const IDocShell& shell);

    bool IsDocOpen(const TDoc& doc) const override { return Target().IsDocOpen(doc); }
    TDoc* ActiveDoc() const override { return Target().ActiveDoc(); }
    void ForgetActiveDoc(const TDoc& doc) override { Target().ForgetActiveDoc(doc); }
    TDoc* FindOpenDoc(const std::filesystem::path& fileName) const override
    {
        return Target().FindOpenDoc(fileName);
    }
    TDoc* FindDocBySerial(int32_t serial) const override { return Target().FindDocBySerial(serial); }
    TFastNavReturn* FastNavigationReturn() override { return Target().FastNavigationReturn(); }
    bool FreePictureMemory(TShape& shape) override { return Target().FreePictureMemory(shape); }
    bool IsInTemplatesFolder(const std::filesystem::path& path) const override
    {
        return Target().IsInTemplatesFolder(path);
    }
    void RequestUpdateBars() override { Target().RequestUpdateBars(); }
    void SetStateMarker(int marker) override { Target().SetStateMarker(marker); }
    bool ProgramEnding() const override { return Target().ProgramEnding(); }

private:
    IDocShell& Target() const { return target_ ? *target_ : headless_; }
    IDocShell* target_ = nullptr;
    mutable THeadlessShell headless_;
};

class TWindowFactoryRelay final : public IDocWindowFactory {
public:
    void Attach(IDocWindowFactory& factory) { target_ = &factory; }
    void Detach(const IDocWindowFactory& factory);
    std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override
    {
        return target_ ? target_->CreateDocWindow(doc) : headless_.CreateDocWindow(doc);
    }

private:
    IDocWindowFactory* target_ = nullptr;
    THeadlessWindows headless_;
};

// The formatting dialogs as the program installs them: the window layer attaches its dialogs at
// start-up; until then (and in tools) every dialog answers as cancelled.
class TDialogRelay final : public IDialogService {
public:
    void Attach(IDialogService& dialogs) { target_ = &dialogs; }
    void Detach(const IDialogService& dialogs);
    bool ShowListForm(
        TAutoList*& list, int32_t& level, TDoc& doc, const std::string& caption, int32_t style) override
    {
        return Target().ShowListForm(list, level, doc, caption, style);
    }
    void FillColumnWidths(TSectionFormat& format, const TPageParams& page) override
    {
        Target().FillColumnWidths(format, page);
    }
    TPageNumberChoice PageNumberChoice() override { return Target().PageNumberChoice(); }

private:
    IDialogService& Target() { return target_ ? *target_ : headless_; }
    IDialogService* target_ = nullptr;
    THeadlessDialogs headless_;
};

TShellRelay& ShellRelay();
TDialogRelay& DialogRelay();
TWindowFactoryRelay& WindowFactoryRelay();

} // namespace vel
