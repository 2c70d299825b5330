/*
 * Reads a scheme package into samples and unpacks their WAVE images on demand. The constructor
 * fills an owning list and a name index that points into it, then finds the typewriter sets by
 * probing for their key names. Typewriter sounds are looked up by name and event sounds by number;
 * both ways end in TSoundSample::GetWave, which does the inflating once and hands out a shared
 * image.
 */
#include "services/sound/SoundScheme.h"

#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"

#include <cstdio>
#include <zlib.h>

namespace vel {

bool InflateZlib(std::string_view in, size_t maxOut, std::string& out)
{
    out.clear();
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    constexpr size_t kStep = 16 * 1024;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (out.size() >= maxOut) {
            rc = Z_BUF_ERROR;
            break;
        }
        const size_t had = out.size();
        // The buffer grows by at most 16 KiB a round and not past maxOut: a limit of 20000 gives
        // steps of 16384 and 3616. Small data that would unpack to a huge size therefore stops at
        // the limit.
        out.resize(had + std::min(kStep, maxOut - had));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        z.avail_out = uInt(out.size() - had);
        rc = inflate(&z, Z_NO_FLUSH);
        // Cuts off what inflate left unused, so the size is again the count of real bytes, on
        // which the next round builds.
        out.resize(out.size() - z.avail_out);
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break; // the input ended before the stream did
    }
    inflateEnd(&z);
    // Only a stream that reached its end counts; partial output is thrown away.
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

std::shared_ptr<const std::string> TSoundSample::GetWave()
{
    if (!inflated_) {
        // Set before the attempt, so a damaged sample is tried once and gives null from then on.
        inflated_ = true;
        std::string packed;
        auto image = std::make_shared<std::string>();
        if (wave && wave->ReadData(packed) && InflateZlib(packed, kMaxSampleWaveBytes, *image))
            image_ = std::move(image);
    }
    return image_;
}

std::string TypewriterKeyName(int set, int key)
{
    char name[32];
    // At least two digits: 3 becomes "03" and 120 stays "120".
    std::snprintf(name, sizeof name, "TW_%d_KEY_%.2d", set, key);
    return name;
}

std::string TypewriterSampleName(int set, std::string_view what)
{
    return "TW_" + std::to_string(set) + "_" + std::string(what);
}

TSoundScheme::TSoundScheme(const fs::path& file)
{
    if (file.empty()) {
        valid_ = true;
        return;
    }
    if (!package_.Open(ResolvePluginFileName(file), kSoundSchemeMagic))
        return;
    for (const TDPElement& element : package_.Elements().Elements()) {
        if (element.name != "SOUND")
            continue;
        TDPElementList inner;
        // One unreadable sound rejects the whole scheme. The index points into the list, so both
        // are emptied together.
        if (!inner.Read(package_, element.dataStart, element.dataEnd)) {
            ShowErrorBoxFmtW("File \"%s\" is not a valid data plugin.", package_.FileName().u16string());
            samples_.clear();
            names_.clear();
            return;
        }
        auto sample = std::make_unique<TSoundSample>();
        sample->name = inner.ReadText("EVENT");
        if (const TDPElement* wave = inner.Find("WAVE"))
            sample->wave = *wave;
        sample->eventId = sample->wave ? FindEventIdByName(sample->name) : -1;
        // Of two samples with one name the later is the one the name finds.
        names_[sample->name] = sample.get();
        samples_.push_back(std::move(sample));
    }
    // Sets count from 1 without a gap, and so do their keys: keys 01, 02 and 04 give a count of 2.
    // The stop at 255 keeps the count within its uint8_t.
    for (int set = 1; set <= 9; ++set) {
        if (!FindSample(TypewriterKeyName(set, 1)))
            break;
        int keys = 0;
        while (keys < 255 && FindSample(TypewriterKeyName(set, keys + 1)))
            ++keys;
        keyCounts_[size_t(set - 1)] = uint8_t(keys);
        ++typewriterCount_;
    }
    valid_ = true;
}

int TSoundScheme::IndexOfEvent(int eventId) const
{
    // Searched from the back so that the later of two samples wins, as it does in the name index.
    for (int i = int(samples_.size()) - 1; i >= 0; --i)
        if (samples_[size_t(i)]->eventId == eventId)
            return i;
    return -1;
}

TSoundSample* TSoundScheme::FindSample(std::string_view name)
{
    const auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

std::shared_ptr<const std::string> TSoundScheme::GetEventWave(int eventId)
{
    const int i = IndexOfEvent(eventId);
    return i < 0 ? nullptr : samples_[size_t(i)]->GetWave();
}

} // namespace vel
