// The style commands with windows: the Style dialog (9200), whose changed style list is applied to
// the target document as one step, and Apply Document Template (9270), whose chosen template's styles
// replace the document's, also as one step, shown at once while the dialog previews them.
#pragma once

#include "editing/undo/UndoStack.h"

#include <memory>

namespace vel {

class TCommandManager;
class TDoc;
class TFormatStyleListInfo;

// The styles of a template put into a document, ready to be taken back while the user previews
// templates; the step stays when the user keeps it.
class TTemplateStyles {
public:
    explicit TTemplateStyles(TDoc& doc);
    TDoc& Doc() const { return doc_; }
    // Replaces the document's styles by those of `source` (taking back a previous application first).
    void Apply(TDoc& source);
    // Takes an application back and drops the redo history it made, keeping the user's own.
    void Revert();
    bool Applied() const { return applied_; }

private:
    TDoc& doc_;
    bool applied_ = false;
    TStashedRedo stashedRedo_;
};

class IStyleDialogs {
public:
    virtual ~IStyleDialogs() = default;
    // The Style dialog on a working copy of the document's styles; the changes to apply, or null on
    // Cancel.
    virtual std::unique_ptr<TFormatStyleListInfo> StyleList(TDoc& doc) = 0;
    // Apply Document Template: the dialog applies (and, on Cancel, takes back) the chosen template's
    // styles through `styles`.
    virtual void ApplyTemplate(TTemplateStyles& styles) = 0;
};

// The dialogs must outlive the manager's handlers.
void RegisterStyleDialogHandlers(TCommandManager& commands, IStyleDialogs& dialogs);

} // namespace vel
