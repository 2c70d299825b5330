// The toolbar settings records come from the settings file, which the user (or another version of the
// program) may have written. Every record reads without fault and what it reads writes back to a
// record that reads to the same values.
#include "commands/toolbars/ToolbarSettings.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> record(data, size);
    for (vel::TToolbarKind kind : { vel::tkToolBands, vel::tkClassic }) {
        vel::TToolbarSettings settings(kind);
        settings.Load(record);
        const std::vector<uint8_t> written = settings.Build();
        vel::TToolbarSettings again(kind);
        again.Load(written);
        if (again.Build() != written)
            __builtin_trap();
        for (int i = 0; i < vel::kToolbarCount; ++i) {
            settings.CommandList(i);
            settings.GetToolbarRows(i);
        }
    }
    return 0;
}
