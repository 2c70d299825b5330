// TInsDelOperation: the step that inserts or deletes text. It alternates between two states: with the
// text in the document its next application deletes it and keeps it as a content block; with the
// text kept its next application inserts it back. Objects embedded in the text (sections, table
// rows, shapes, marks) leave the document's lists with the text and come back with it, each to the
// place it had, so that an undone deletion restores the paragraphs, their formats and their objects
// exactly.
#pragma once

#include "document/model/HandleRegistry.h"
#include "document/model/TextPos.h"
#include "editing/undo/SubOperation.h"
#include "platform/Memory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class TDoc;
class TField;
class TSection;
class TTableRow;

// An object the stored text owns while it is out of the document, with its former index in the
// document's list (-1: appended when it comes back).
template <class T> struct TOwnedObject {
    std::unique_ptr<T> Object;
    int32_t Index = -1;
};

class TInsDelOperation final : public TSubOperation {
public:
    // A step that inserts a content block (see ContentBlock.h) at a position; Redo performs it.
    static std::unique_ptr<TInsDelOperation> ForInsertion(TDoc& doc, const TTextPos& at, TMemory content);
    // A step that deletes a range made by NormalizeDeletionRange; Redo performs it.
    static std::unique_ptr<TInsDelOperation> ForDeletion(TDoc& doc, const TTextRange& range);
    ~TInsDelOperation() override;

    void Undo() override;
    size_t MemoryUse() const override;

    // The range of the text: where it is (state 1) or where it goes (state 0).
    TTextRange Range() const;
    bool TextInDocument() const { return State == 1; }

    // The marks whose codes stood at the insertion point when the text was inserted; deleting the
    // text leaves their codes in the document.
    std::vector<THandle> Marks;
    uint8_t Story = 0;
    uint8_t State = 0;
    uint8_t TrackObjects = 1;
    uint8_t Typing = 0;
    // The text is whole paragraphs at the end of a story that another story follows: they go and come
    // back as paragraphs of their own, never merged with the next story's first paragraph.
    uint8_t WholePars = 0;
    int32_t StartPar = 0;
    int32_t StartOffset = 0;
    int32_t EndPar = 0;
    int32_t EndOffset = 0;
    int32_t ParCount = 0;
    TMemory Content;

private:
    explicit TInsDelOperation(TDoc& doc);

    void DeleteText();
    void InsertText();
    void DeleteInPar();
    void DeleteAcrossPars();
    void DeleteToDocumentEnd();
    void InsertInPar();
    void InsertAcrossPars();
    void AppendAtDocumentEnd();
    void DeleteWholePars();
    void InsertWholePars();
    // Takes the objects of the stored text out of the document's lists (deletion) or puts them back
    // (insertion); true when sections came or went.
    bool UnregisterObjects();
    bool RegisterObjects();
    void AfterParagraphsChanged(bool sectionsChanged);
    bool IsMarkKept(THandle mark) const;

    std::vector<TOwnedObject<TField>> ownedMarks_;
    std::vector<TOwnedObject<TTableRow>> ownedRows_;
    std::vector<TOwnedObject<TSection>> ownedSections_;
};

// Brings a range to the form a deletion step takes: within the document, start before end, a start
// at the very end of a paragraph moved to the next one, an end after a paragraph mark expressed as
// the start of the next paragraph. A story's last paragraph mark is never deleted, except that whole
// paragraphs at the end of the document go as a whole (then the end is the paragraph count). False
// when nothing is left to delete. (The typing work's DeleteRange applies the full rules of deletion;
// this is the simple form the field updates use.)
bool NormalizeDeletionRange(const TDoc& doc, TTextRange& range);

// Positions other parts of the program keep in the document follow the text that replaced `removed`
// by `inserted`: the other pane of a split view and the remembered edit positions.
void AdjustPositionsForReplace(TDoc& doc, const TTextRange& removed, const TTextRange& inserted);

} // namespace vel
