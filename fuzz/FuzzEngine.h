// The engine as the program sets it up, made once per fuzzing process in LLVMFuzzerInitialize.
// Set-up allocates for the whole run (fontconfig's configuration, the managers' pools); doing it
// while the first input runs made that memory look leaked by the input and stopped the fuzzer.
#pragma once

#include "services/Engine.h"
#include "services/MessageBox.h"
#include "shell/EngineStart.h"

#include <string>

// LeakSanitizer's switches, present only in sanitized builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace vel::fuzz {

// Runs one-time set-up with leak checking off: what it allocates lives for the whole run, and the
// system's fontconfig loses a few hundred bytes for good while it reads its configuration, which
// every later leak check would report again.
template <typename TSetUp> void WithoutLeakChecks(TSetUp&& setUp)
{
    if (__lsan_disable)
        __lsan_disable();
    setUp();
    if (__lsan_enable)
        __lsan_enable();
}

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
    WithoutLeakChecks([] {
        StartEngine();
        MessageBoxes().SetPresenter(&Messages());
    });
}

} // namespace vel::fuzz
