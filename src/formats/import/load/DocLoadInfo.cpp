#include "formats/import/load/DocLoadInfo.h"

#include "document/doc/Doc.h"

#include <map>
#include <unistd.h>
#include <utility>

namespace vel {

namespace {

// Keyed by the document's address and serial number: a new document at a freed one's address has a
// new serial number and never inherits its record.
std::map<std::pair<const TDoc*, int32_t>, TDocLoadInfo>& Infos()
{
    static std::map<std::pair<const TDoc*, int32_t>, TDocLoadInfo> infos;
    return infos;
}

} // namespace

TDocLoadInfo& DocLoadInfo(const TDoc& doc)
{
    return Infos()[{ &doc, doc.SerialNumber() }];
}

void CloseDocFileHandle(const TDoc& doc)
{
    auto it = Infos().find({ &doc, doc.SerialNumber() });
    if (it != Infos().end() && it->second.FileHandle >= 0) {
        ::close(it->second.FileHandle);
        it->second.FileHandle = -1;
    }
}

void ForgetDocLoadInfo(const TDoc& doc)
{
    CloseDocFileHandle(doc);
    Infos().erase({ &doc, doc.SerialNumber() });
}

} // namespace vel
