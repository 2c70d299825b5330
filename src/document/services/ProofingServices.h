// What the model needs of the proofing subsystem.
#pragma once

namespace vel {

class TDoc;

class IProofingService {
public:
    virtual ~IProofingService() = default;
    // Restarts the background spell check of an open document from its start.
    virtual void RestartSpellcheck(TDoc& doc) = 0;
    // The same unless the background check has not started.
    virtual void RestartSpellcheckIfStarted(TDoc& doc) = 0;
    // Checks the word recorded as pending at the typing position.
    virtual void SpellcheckPendingWord(TDoc& doc, bool refresh) = 0;
};

} // namespace vel
