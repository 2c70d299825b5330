// What the model needs of the proofing subsystem.
#pragma once

#include "document/model/TextPos.h"

namespace vel {

class TDoc;

class TPar;

// An engine service (services/EngineServices.h).
class IProofingService {
public:
    virtual ~IProofingService() = default;
    // Whether the program has a spelling engine; without one nothing is checked and no paragraph's
    // spelling state changes.
    virtual bool HasSpellchecker() const = 0;
    // Restarts the background spell check of an open document from its start.
    virtual void RestartSpellcheck(TDoc& doc) = 0;
    // The same unless the background check has not started.
    virtual void RestartSpellcheckIfStarted(TDoc& doc) = 0;
    // The text of one paragraph changed and no paragraph came or went: the background check goes
    // over that paragraph again, keeping its place elsewhere. The edit put `inserted` characters in
    // place of `removed` ones at `at` (a negative `at`: somewhere in the paragraph); the word being
    // typed follows it.
    virtual void SpellcheckParEdited(TDoc& doc, int32_t par, int32_t at, int32_t removed, int32_t inserted)
        = 0;
    // Checks the word recorded as pending at the typing position.
    virtual void SpellcheckPendingWord(TDoc& doc, bool refresh) = 0;
    // Checks the spelling of a range of the document now. Mode 2 is the painter's: it refreshes the
    // stale results of a line about to be drawn.
    virtual void CheckDocument(TDoc& doc, int mode, const TTextRange& range) = 0;
    // Whether a check is running (the painter then leaves stale results as they are).
    virtual bool IsCheckRunning() const = 0;
    // A paragraph's spelling state was reset (the document's background check extent follows it).
    virtual void SpellStateReset(TPar& par) = 0;
};

} // namespace vel
