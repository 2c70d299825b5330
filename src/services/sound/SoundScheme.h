// Sound schemes (".vsn" data-plugin packages): a sample per program event, and "typewriters", sets of
// key, space, Enter and margin-bell samples that sound while the user types. Each sample's WAVE file
// is stored deflated; it is inflated on first use, never beyond a fixed size.
#pragma once

#include "services/sound/DataPlugin.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

inline constexpr uint32_t kSoundSchemeMagic = 0xAFE54C04;
// The largest inflated WAVE image of a sample.
inline constexpr size_t kMaxSampleWaveBytes = size_t(64) << 20;

class TSoundSample {
public:
    std::string name; // the EVENT text
    int eventId = -1; // -1 for a name that is no program event, or without a WAVE element
    std::optional<TDPElement> wave;

    // The inflated WAVE image (made on first use, shared with the sounds that play it); null when it
    // cannot be inflated.
    std::shared_ptr<const std::string> GetWave();

private:
    bool inflated_ = false;
    std::shared_ptr<const std::string> image_;
};

class TSoundScheme {
public:
    // No file: the empty scheme (valid, no sounds). Otherwise the package is opened (its reader tells
    // the user what is wrong) and read; Valid() says whether that worked.
    explicit TSoundScheme(const fs::path& file = {});

    bool Valid() const { return valid_; }
    bool HasEvent(int eventId) const { return IndexOfEvent(eventId) >= 0; }
    // The last sample in package order that belongs to the event; -1 when none.
    int IndexOfEvent(int eventId) const;
    TSoundSample* FindSample(std::string_view name);
    // The WAVE image of the event's sample; null when the scheme has none (or it cannot be inflated).
    std::shared_ptr<const std::string> GetEventWave(int eventId);

    int TypewriterCount() const { return typewriterCount_; }
    int KeyCount(int set) const { return set >= 1 && set <= 9 ? keyCounts_[size_t(set - 1)] : 0; }
    const std::vector<std::unique_ptr<TSoundSample>>& Samples() const { return samples_; }

private:
    TDataPlugin package_;
    std::vector<std::unique_ptr<TSoundSample>> samples_;
    std::map<std::string, TSoundSample*, std::less<>> names_;
    int typewriterCount_ = 0;
    std::array<uint8_t, 9> keyCounts_ {};
    bool valid_ = false;
};

// "TW_1_KEY_03" and its kin.
std::string TypewriterKeyName(int set, int key);
std::string TypewriterSampleName(int set, std::string_view what); // "SPACE", "RET", "BELL"

// Inflates one zlib stream (RFC 1950) of at most `maxOut` bytes; false for damaged or larger data.
bool InflateZlib(std::string_view in, size_t maxOut, std::string& out);

} // namespace vel
