// A document turned into a picture: a file loaded quietly into a document nobody sees (or a document
// made in memory, such as an envelope), laid out and its first page painted as it prints, at full
// size or at the zoom at which its text width fills a given width.
#pragma once
#include "document/interfaces/ImportServices.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace vel {

class TBitmap;
class TDoc;

class TDocPreviewer {
public:
    TDocPreviewer();
    ~TDocPreviewer();
    TDocPreviewer(const TDocPreviewer&) = delete;
    TDocPreviewer& operator=(const TDocPreviewer&) = delete;

    // Loads the file (`format` 7 detects it), freeing what was loaded before; false, and nothing
    // loaded, when it cannot be read.
    bool LoadFile(const std::filesystem::path& file, int32_t format = dfDetect);
    // Takes a document made in memory in place of a loaded one.
    void Adopt(std::unique_ptr<TDoc> doc);
    bool Loaded() const { return doc_ != nullptr; }
    // The loaded document, for reading its pages meanwhile; null when none is.
    TDoc* Document() const { return doc_.get(); }
    // The first page as a picture: at 100 % without `fitWidth`, else at the zoom at which the page's
    // text width fills `fitWidth` pixels less 40. False when nothing is loaded or there is no page.
    bool RenderToBitmap(std::unique_ptr<TBitmap>& out, int32_t fitWidth = 0);
    void Unload();

private:
    std::unique_ptr<TDoc> doc_;
};

} // namespace vel
