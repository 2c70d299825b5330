// The engine as the program sets it up, made once per fuzzing process in LLVMFuzzerInitialize.
// Set-up allocates for the whole run (fontconfig's configuration, the managers' pools); doing it
// while the first input runs made that memory look leaked by the input and stopped the fuzzer.
#pragma once

#include "document/doc/Doc.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "services/startup/ProgramTrace.h"
#include "shell/EngineStart.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Forgets what the engine kept of the inputs before this one. The program's trace notes every
// message box shown (two lines a damaged document); kept from earlier inputs, those lines made each
// later input that showed a message look as if it kept memory, and libFuzzer turns its leak check of
// every input off after a thousand such inputs. Called first by each target that runs the engine.
inline void BeginInput()
{
    ProgramTrace().Clear();
}

// A small document of a few paragraphs in a format the program writes (1 DOC, 2 DOCX, 0 RTF), made
// by its own reader and save method: reading it once before the first input sets up what reading
// that format keeps for the whole run.
inline std::vector<uint8_t> SavedDocument(int32_t format)
{
    const std::string_view rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First \\b bold\\b0 line.\\par "
                                 "\\trowd\\cellx2000\\cellx4000 a\\cell b\\cell\\row Last.\\par}";
    TMemory in(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = 0;
    opening.Block = &in;
    TLoadFlags flags;
    flags.CompleteDocument = true;
    if (!LoadDocument(*doc, opening, flags))
        return {};
    TMemory out;
    TDocSavingOptions saving;
    saving.Destination = 1;
    saving.Format = format;
    saving.Output = &out;
    saving.Range = MainTextRange(*doc);
    if (SaveDocument(*doc, saving) != srOk)
        return {};
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

} // namespace vel::fuzz
