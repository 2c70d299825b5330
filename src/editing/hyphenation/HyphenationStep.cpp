/*
 * Reads and changes the document's hyphenation options as one undoable step. The command worker
 * compares the requested options with the current ones and runs a step only when they differ. The
 * step swaps its stored set with the document's, then has the layout redone.
 */
#include "editing/hyphenation/HyphenationStep.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <cstring>

namespace vel {

THyphenationOptions HyphenationOptionsOf(const TDoc& doc)
{
    THyphenationOptions options;
    options.Automatic = doc.AutoHyphenation;
    options.Capitals = doc.HyphenateCapitals;
    options.Zone = doc.HyphenationZone;
    options.ConsecutiveLimit = doc.ConsecutiveHyphenLimit;
    return options;
}

void TChangeHyphOptionsOperation::Undo()
{
    const THyphenationOptions now = HyphenationOptionsOf(Doc);
    Doc.AutoHyphenation = Options.Automatic;
    Doc.HyphenateCapitals = Options.Capitals;
    Doc.HyphenationZone = Options.Zone;
    Doc.ConsecutiveHyphenLimit = Options.ConsecutiveLimit;
    // Keeping the replaced values makes the next call reverse this one.
    Options = now;
    RelayoutFromStart(Doc);
    DropAllLines(Doc);
}

void RegisterHyphenationCommands()
{
    RegisterCommandWorker<dcChangeHyphOptions>([](TDoc& doc, const TChangeHyphOptionsArgs& args) {
        const THyphenationOptions* options = args.Options;
        if (!options)
            return true;
        const THyphenationOptions now = HyphenationOptionsOf(doc);
        // The comparison covers Reserved too, so those bytes must stay zero for equal options to
        // count as equal.
        if (std::memcmp(&now, options, sizeof(now)) != 0)
            ExecuteStep(std::make_unique<TChangeHyphOptionsOperation>(doc, *options));
        return true;
    });
}

} // namespace vel
