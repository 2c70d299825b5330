// TRegFont: one entry of the font registry, one per face name, kept for the whole run. Character
// formats refer to an entry by its 32-bit handle (slot 0), never by pointer.
#pragma once

#include "document/model/HandleRegistry.h"
#include "platform/Charsets.h"
#include "platform/graphics/FontFace.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vel {

// Data that other parts of the program attach to an entry on demand (font-file data for embedding);
// freed when the installed fonts change.
class TRegFontAttachment {
public:
    virtual ~TRegFontAttachment() = default;
};

class TRegFont {
public:
    std::u16string Name; // as enumerated or as a document named it
    int32_t CharSet = kDefaultCharSet;
    int32_t PitchAndFamily = 0;
    uint8_t Installed = 0; // 1 when the last enumeration saw the face
    // 1 while nobody has asked yet whether the system draws this name with a look-alike face
    // (TFontManager::IsInstalledFont asks on first need and settles Installed).
    uint8_t LookAlikePending = 0;
    uint8_t DirectWriteAvailable = 0;
    uint8_t IsSymbol = 0;
    // Two slots other subsystems attach data to (see TRegFontAttachment).
    std::array<std::unique_ptr<TRegFontAttachment>, 2> Attached;

    TFontHandle Handle = kNilHandle;

    // The face that draws the entry in each style (regular, bold, italic, bold italic), found through
    // the system's font matching on first use. A document may name a face this machine lacks; the
    // face used then is a metric-compatible or similar one, and UsedFamily says which.
    struct TResolved {
        TFontFacePtr face;
        bool syntheticBold = false;
        bool syntheticItalic = false;
    };
    std::array<TResolved, 4> Resolved;
    std::array<bool, 4> ResolvedDone {};
    // The family of the regular face actually used ("" until resolved).
    std::string UsedFamily;
    // Faces given directly (test faces, memory faces): used instead of the system's matching.
    std::array<TFontFacePtr, 4> Given;
};

} // namespace vel
