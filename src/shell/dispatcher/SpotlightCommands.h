// Spotlight (8120), its settings (8121), Close Spotlight (8122) and Convert Text Between Keyboard
// Layouts (3960): the commands that switch the mode of the target document, keep its settings and
// convert text typed on the wrong keyboard layout. The dialogs they open are asked through
// ISpotlightDialogs, which the program's windows install; the settings dialog's preview is a sample
// document made here.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vel {

class TCommandManager;
class TDoc;

// The bits of the "Spotlight" setting.
enum TSpotlightBits : uint32_t {
    sbBlur = 0x01,
    sbDimLight = 0x02,
    sbDimModerate = 0x04,
    sbDimStrong = 0x08,
    sbDimHeavy = 0x10,
    sbDimMask = 0x1E,
    sbParagraph = 0x20,
    sbCentre = 0x40,
    sbNeverChosen = 0x80,
    sbHideCursor = 0x100,
};

// The Spotlight setting and its minimum height (pixels, 0 none).
struct TSpotlightSettings {
    uint32_t Flags = 0;
    int32_t MinHeight = 0;
};

// Two keyboard layouts, as indexes into the layout manager's list.
struct TKeyLayoutPair {
    int32_t Source = 0;
    int32_t Destination = 0;
};

class ISpotlightDialogs {
public:
    virtual ~ISpotlightDialogs() = default;
    // The settings dialog filled from `shown`; the settings chosen, or nullopt on Cancel.
    virtual std::optional<TSpotlightSettings> SpotlightSettings(const TSpotlightSettings& shown) = 0;
    // The layout pair dialog; the chosen pair (two different layouts), or nullopt.
    virtual std::optional<TKeyLayoutPair> KeyLayouts(const TKeyLayoutPair& shown) = 0;
    // Makes the layout the keyboard's active one where the display allows; false when it could not.
    virtual bool ActivateKeyboardLayout(int32_t index) = 0;
    // The height of the primary screen in pixels (how far Close Spotlight scrolls back).
    virtual int32_t ScreenHeight() = 0;
};

// Runs the settings dialog with the Spotlight of every document window suspended, telling the user
// first when the settings were never chosen; true and the new values on OK. Whatever the answer,
// the "never chosen" bit is cleared in `settings` and in the setting.
bool AskSpotlightSettings(ISpotlightDialogs& dialogs, TSpotlightSettings& settings);

// The settings dialog's sample: three paragraphs on a page `widthTwips` by `heightTwips` without
// margins, the middle one of three lines with `caret` (the blinking caret's text) at the end of its
// second line, where the document's caret stands.
std::unique_ptr<TDoc> MakeSpotlightPreviewDoc(
    const std::u16string& caret, int32_t widthTwips, int32_t heightTwips);
// The band of the sample the settings light, in the pixels of its page painted `pictureWidth` wide
// at `scale` pixels per twip (grown to the minimum height); nullopt when the sample has no lines.
std::optional<TRect> SpotlightPreviewBand(
    TDoc& sample, const TSpotlightSettings& settings, int32_t pictureWidth, double scale);

// The dialogs must outlive the manager's handlers.
void RegisterSpotlightHandlers(TCommandManager& commands, ISpotlightDialogs& dialogs);

} // namespace vel
