// The RTF header tables on outside bytes: fonts, colours, the style sheet, lists, list overrides,
// older numbering and the information group, each read from the start of the input.
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfProps.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    auto doc = vel::NewDocWithoutForm();
    vel::TRtfProps props(*doc, nullptr);
    vel::TCharFormat chr = vel::DefaultCharFormat();
    vel::TParFormat par = vel::DefaultParFormat();
    vel::TStoringCharSink sink;
    vel::TRtfPropTarget target { chr, par, sink };
    auto run = [&](auto reader) {
        vel::TLoadInput in;
        in.InitMemory(data, size);
        reader(in);
    };
    run([&](vel::TLoadInput& in) { vel::RtfReadFontTable(props, in, target); });
    run([&](vel::TLoadInput& in) { vel::RtfReadColorTable(props, in); });
    run([&](vel::TLoadInput& in) { vel::RtfReadStyleSheet(props, in); });
    run([&](vel::TLoadInput& in) { vel::RtfReadListTable(props, in); });
    run([&](vel::TLoadInput& in) { vel::RtfReadListOverrideTable(props, in); });
    run([&](vel::TLoadInput& in) { vel::RtfReadOldNumbering(props, in, par); });
    run([&](vel::TLoadInput& in) { vel::RtfReadInfo(props, in); });
    // Every style's base lies inside the sheet and no based-on chain runs in a circle.
    const vel::TStyleList& styles = *doc->Styles;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        int32_t at = i;
        for (int32_t steps = 0; styles.IsValidIndex(styles[at].BasedOn); ++steps) {
            if (steps > styles.Count())
                __builtin_trap();
            at = styles[at].BasedOn;
        }
    }
    return 0;
}
