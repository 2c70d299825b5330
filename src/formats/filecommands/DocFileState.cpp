/*
 * Creates, finds and cleans up the per-document file state, whose destruction also removes the
 * safeguard copy from disk.
 */
#include "formats/filecommands/DocFileState.h"

#include <system_error>

namespace vel {

TDocFileState::~TDocFileState()
{
    DeleteRecoveryCopy();
}

void TDocFileState::DeleteRecoveryCopy()
{
    if (!RecoveryName.empty()) {
        // The error code keeps a failed removal from throwing, since the destructor runs this too.
        std::error_code ec;
        std::filesystem::remove(RecoveryName, ec);
        RecoveryName.clear();
    }
    HasRecoveryCopy = false;
}

TDocFileState& DocFileState(TDoc& doc)
{
    return doc.Extension<TDocFileState>();
}

const TDocFileState* FindDocFileState(const TDoc& doc)
{
    return doc.FindExtension<TDocFileState>();
}

bool HasDocPassword(const TDoc& doc)
{
    const TDocFileState* state = FindDocFileState(doc);
    return state && !state->Password.Empty();
}

} // namespace vel
