// Copying a selection: the selection is first copied into a working document of its own (so the
// copy stays what the user copied whatever happens to the document afterwards), and that document
// is written in each format the clipboard or a drag asks for, only when it asks: HTML, RTF, plain text
// or the picture when the copy is a single picture, and the program's own word that tells a later
// paste how the copy was made.
#pragma once

#include "document/model/TextPos.h"
#include "services/clipboard/Clipboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TShape;

// Bits of the Edit "ClipFmts" option: the formats a copy leaves out.
enum TClipFormatOmission : int32_t {
    cfoRtf = 1 << 0,
    cfoHtml = 1 << 1,
    cfoText = 1 << 2,
    cfoPictures = 1 << 3,
};

// The Windows clipboard's "HTML Format" as Qt names it, so programs running under Wine and Qt
// programs that exchange it find the page with its header.
inline constexpr std::string_view kCfHtmlMime = "application/x-qt-windows-mime;value=\"HTML Format\"";

// A selection copied into a working document: `range` is what was copied, the working document's
// whole main text without the paragraph mark that closes it.
struct TScratchCopy {
    std::unique_ptr<TDoc> doc;
    TTextRange range {};
    // The copy ends with a paragraph mark of its own (the selection ended at a paragraph's end).
    bool endsAtParEnd = false;
    // Only floating shapes were selected: the copy is those shapes.
    bool shapesOnly = false;
    // Nothing was taken: the selection was the document's last paragraph mark alone, which stays.
    bool Empty() const
    {
        return !shapesOnly && range.Start.Par == range.End.Par && range.Start.Offset == range.End.Offset;
    }
};

// Copies the selection of the document (every range in order, separated by paragraph marks), or the
// selected floating shapes when no text is selected, into a new working document. The document is
// null when nothing is selected or the copy failed.
TScratchCopy CopySelectionToScratch(TDoc& source);

// The program's own word for a copy of the document's selection (clipmime::Program): a block
// selection, a copy that is not one run of whole words, a block of table cells with its kind.
uint16_t SelectionCopyMarker(TDoc& source, bool rtfOffered);

// A copy of a selection ready to be rendered on demand.
class TSelectionCopy final : public IClipRenderer {
public:
    // The formats left out come from the Edit "ClipFmts" option; `noRich` leaves out HTML and RTF.
    // Null when nothing is selected or the copy could not be made.
    static std::shared_ptr<TSelectionCopy> Make(TDoc& source, int32_t omitted, bool noRich = false);
    ~TSelectionCopy() override;

    std::vector<std::string> Formats() const override;
    TClipBytes Render(std::string_view mime) override;

    // The single picture the copy consists of; null when it is text.
    TShape* Picture() const;
    const TScratchCopy& Scratch() const { return scratch_; }

private:
    TSelectionCopy() = default;
    TClipBytes RenderRtf();
    TClipBytes RenderText();
    TClipBytes RenderHtmlPage();
    TClipBytes RenderPicture();

    TScratchCopy scratch_;
    std::vector<std::string> formats_;
    uint16_t marker_ = 0;
    uint32_t pictureHandle_ = 0;
    std::string htmlPage_; // rendered once: the page and its header form share it
    bool htmlRendered_ = false;
};

} // namespace vel
