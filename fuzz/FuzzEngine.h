// The engine as the program sets it up, made once per fuzzing process in LLVMFuzzerInitialize.
// Set-up allocates for the whole run (fontconfig's configuration, the managers' pools); doing it
// while the first input runs made that memory look leaked by the input and stopped the fuzzer.
#pragma once

#include "core/Velcore.h"
#include "services/Engine.h"
#include "services/MessageBox.h"

#include <string>

namespace vel::fuzz {

// Answers every message the way a user who wants to see the document would (Yes to questions, OK
// to notices, Cancel to retries) and counts what was shown, so targets can check that a damaged
// input is reported once.
class TFuzzMessages final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        ++shown;
        last = request.text;
        if (request.buttons & mbYes)
            return { mrYes, false };
        if (request.buttons & mbOK)
            return { mrOk, false };
        return { mrCancel, false };
    }
    int shown = 0;
    std::string last;
};

inline TFuzzMessages& Messages()
{
    static TFuzzMessages messages;
    return messages;
}

inline void SetUpEngine()
{
    ConnectEngineServices();
    EngineSetUp();
    ConnectDocumentHooks();
    MessageBoxes().SetPresenter(&Messages());
}

} // namespace vel::fuzz
