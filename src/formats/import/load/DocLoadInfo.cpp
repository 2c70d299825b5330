#include "formats/import/load/DocLoadInfo.h"

#include "document/doc/Doc.h"

#include <unistd.h>

namespace vel {

namespace {

// The record as one of the document's extensions: the kept file is closed however the record goes.
struct TLoadInfoSlot {
    TDocLoadInfo Info;
    TLoadInfoSlot() = default;
    TLoadInfoSlot(const TLoadInfoSlot&) = delete;
    TLoadInfoSlot& operator=(const TLoadInfoSlot&) = delete;
    ~TLoadInfoSlot() { Close(); }
    void Close()
    {
        if (Info.FileHandle >= 0) {
            ::close(Info.FileHandle);
            Info.FileHandle = -1;
        }
    }
};

} // namespace

TDocLoadInfo& DocLoadInfo(const TDoc& doc)
{
    return doc.Extension<TLoadInfoSlot>().Info;
}

void CloseDocFileHandle(const TDoc& doc)
{
    if (TLoadInfoSlot* slot = doc.FindExtension<TLoadInfoSlot>())
        slot->Close();
}

void ForgetDocLoadInfo(const TDoc& doc)
{
    doc.DropExtension<TLoadInfoSlot>();
}

} // namespace vel
