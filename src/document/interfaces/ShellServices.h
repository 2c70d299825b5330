// What the model needs of the application shell (the document dispatcher and its list of open
// documents, the main window's bars) and of the settings.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TShape;

// The dispatcher's fast-navigation return slot: where the user was before jumping away with the
// fast-navigation popup (the document, the caret and the selected ranges). Empty while Doc is null.
struct TFastNavReturn {
    TDoc* Doc = nullptr;
    TTextPos Pos {};
    std::vector<TTextRange> Ranges;
};

class IDocShell {
public:
    virtual ~IDocShell() = default;
    // Whether the document is in the dispatcher's list of open documents.
    virtual bool IsDocOpen(const TDoc& doc) const = 0;
    // The document of the active document window, or null.
    virtual TDoc* ActiveDoc() const = 0;
    // The active document is closing: the dispatcher forgets it as such.
    virtual void ForgetActiveDoc(const TDoc& doc) = 0;
    // The open document of that file, or null.
    virtual TDoc* FindOpenDoc(const std::filesystem::path& fileName) const = 0;
    // The open document with that serial number, or null.
    virtual TDoc* FindDocBySerial(int32_t /*serial*/) const { return nullptr; }
    // The fast-navigation return slot, or null when the shell keeps none.
    virtual TFastNavReturn* FastNavigationReturn() { return nullptr; }
    // While picture memory is high, another picture of the open documents (the least used one) gives
    // up its decoded data before the shape's picture is decoded; false when none could.
    virtual bool FreePictureMemory(TShape& /*shape*/) { return true; }
    virtual bool IsInTemplatesFolder(const std::filesystem::path& path) const = 0;
    // Marks the toolbars, command bars and status bar out of date.
    virtual void RequestUpdateBars() = 0;
    // Sets a byte of the program-wide state markers that the idle handler reads.
    virtual void SetStateMarker(int marker) = 0;
    // True once the main loop has received the quit message.
    virtual bool ProgramEnding() const = 0;
};

class IDocSettings {
public:
    virtual ~IDocSettings() = default;
    // The encoding for new plain-text documents (negative: UTF-8).
    virtual int32_t NewTextEncoding() const = 0;
    virtual std::u16string UserName() const = 0;
    // The folder in which new documents are proposed.
    virtual std::filesystem::path NewDocumentsFolder() const = 0;
    // The default table format document ("Default Table.rtf" in the user data folder).
    virtual std::filesystem::path DefaultTableFileName() const = 0;
    // The setting that turns the read-only refusal of editing commands off.
    virtual bool ReadOnlyRefusalOff() const = 0;
};

} // namespace vel
