/*
 * Turns program event numbers into sound. PlayEvent filters an event, then tries its sources in a
 * fixed order: the user's file, the typewriter set, the scheme's own sample, the desktop theme and
 * finally the message sounds or the beep. Files and scheme images pass through PlayWave, which
 * limits how many run at once and keeps the started streams in a list; desktop sounds go straight
 * to the sink. The scheme is opened by the first call that needs it, so samples of a newly set
 * scheme file are heard only once Reload runs.
 */
#include "services/sound/SoundManager.h"

#include "services/MessageBox.h"
#include "services/download/Download.h"
#include "services/files/TempFiles.h"
#include "services/folders/AppFolders.h"
#include "services/notify/Notifications.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsStorage.h"

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

// Not owned: the constructor puts the manager here and its destructor takes it out.
TSoundManager* g_manager = nullptr;

bool ParseInt(const std::string& text, int& value)
{
    // The whole text must be a number: "12" passes, while "12a" and the empty text fail. The
    // failure is what ends the numbered lists in Load.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The key events that take the typewriter's key samples (Enter has its own).
bool IsKeyEvent(int eventId)
{
    // The range is 12000 to 12399; kLineAdvanceEventId (12400) is the first number outside it.
    return eventId >= kKeystrokeEventId && eventId < 12400;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Settings

void TSoundSettings::Load(TSettingsStorage& s)
{
    *this = TSoundSettings {};
    s.PushSectionPrefix("Sounds\\");
    s.OpenSection("General Settings");
    schemeFile = s.ReadPath("SoundScheme");
    volume = std::clamp(s.ReadIntDef("Volume", 8), 1, 10);
    // Only the lower bound is checked here, since the number of sets is not known before a scheme
    // is loaded; TypewriterInUse applies the upper one.
    typewriter = std::max(0, s.ReadIntDef("TW", 0));
    s.OpenSection("Disabled Events");
    // Entries are numbered from 0 without gaps: the first one that is not a number ends the list,
    // so a gap at 2 hides entry 3.
    for (int i = 0;; ++i) {
        int id = 0;
        if (!ParseInt(s.ReadStr(std::to_string(i)), id))
            break;
        if (!IsDisabled(id))
            disabled.push_back(id);
    }
    s.OpenSection("Overrides");
    for (int i = 0;; ++i) {
        int id = 0;
        if (!ParseInt(s.ReadStr(std::to_string(i)), id))
            break;
        // An entry without a path is skipped but does not end the list. Of two entries for one
        // event the later wins, because SetOverride replaces.
        const std::filesystem::path file = s.ReadPath("Wav" + std::to_string(i));
        if (!file.empty())
            SetOverride(id, file);
    }
    s.PopSectionPrefix();
}

void TSoundSettings::Save(TSettingsStorage& s) const
{
    s.PushSectionPrefix("Sounds\\");
    s.OpenSection("General Settings");
    if (!schemeFile.empty())
        s.WritePath("SoundScheme", schemeFile);
    s.WriteIntIfNotDefault("Volume", volume, 8);
    // 0 and 1 both select the first set, so neither needs an entry.
    if (typewriter > 1)
        s.WriteInt("TW", typewriter);
    if (!disabled.empty()) {
        s.OpenSection("Disabled Events");
        // The position in the vector becomes the key, which gives the unbroken numbering from 0
        // that Load depends on.
        for (size_t i = 0; i < disabled.size(); ++i)
            s.WriteInt(std::to_string(i), disabled[i]);
    }
    if (!overrides.empty()) {
        s.OpenSection("Overrides");
        for (size_t i = 0; i < overrides.size(); ++i) {
            s.WriteInt(std::to_string(i), overrides[i].first);
            s.WritePath("Wav" + std::to_string(i), overrides[i].second);
        }
    }
    s.PopSectionPrefix();
}

bool TSoundSettings::IsDisabled(int eventId) const
{
    return std::find(disabled.begin(), disabled.end(), eventId) != disabled.end();
}

void TSoundSettings::SetDisabled(int eventId, bool off)
{
    if (!off)
        std::erase(disabled, eventId);
    else if (!IsDisabled(eventId))
        disabled.push_back(eventId);
}

std::filesystem::path TSoundSettings::GetOverride(int eventId) const
{
    // The shared number replaces the event's own before the search, so 12005 and 12400 both find
    // the file stored under 12000. SetOverride does no such mapping: a file meant for the key
    // events must be stored under kKeystrokeEventId.
    if (eventId == 13100)
        eventId = kMouseClickEventId;
    else if (eventId >= kKeystrokeEventId && eventId <= 12450)
        eventId = kKeystrokeEventId;
    for (const auto& [id, file] : overrides)
        if (id == eventId)
            return file;
    return {};
}

void TSoundSettings::SetOverride(int eventId, const std::filesystem::path& file)
{
    // Erasing first keeps one entry per event. A replaced entry moves to the end, and operator==
    // on the settings sees that change of order.
    std::erase_if(overrides, [&](const auto& o) { return o.first == eventId; });
    if (!file.empty())
        overrides.emplace_back(eventId, file);
}

// ---------------------------------------------------------------------------------------------------
// Manager

bool IsPriorityEvent(int eventId)
{
    // PlayWave neither refuses these events for the stream limit nor counts them towards it.
    switch (eventId) {
    case kNotificationEventId:
    case 2065:
    case 2180:
    case 2190:
    case 2200:
    case kMarginBellEventId:
        return true;
    default:
        return false;
    }
}

TSoundManager* SoundManager()
{
    return g_manager;
}

TSoundManager::TSoundManager(std::unique_ptr<IAudioSink> sink)
    : sink_(std::move(sink))
{
    // Only the settings are read here; the scheme waits for the first PlayEvent or HasSound.
    settings_.Load(SettingsStorage());
    g_manager = this;
}

TSoundManager::~TSoundManager()
{
    // A manager created later may have taken the place already, and then it must stay registered.
    if (g_manager == this)
        g_manager = nullptr;
    streams_.clear();
    Close();
}

void TSoundManager::Close()
{
    // Pointers obtained from Scheme() or FindSample are dead after this, so callers must not keep
    // them across Close or Reload.
    if (!loaded_)
        return;
    // Scheme sounds share their images with the streams, so the streams may outlive the scheme.
    scheme_.reset();
    loaded_ = false;
}

void TSoundManager::Reload()
{
    Close();
    // Loading can show an error box while loaded_ is still false, and an event played then would
    // enter Reload again. The guard makes PlayEvent return before it gets that far.
    TSoundsSuspended quiet;
    scheme_ = std::make_unique<TSoundScheme>(settings_.schemeFile);
    if (!scheme_->Valid()) {
        // With the name cleared, the next save writes no scheme and later loads do not repeat the
        // error. The empty scheme is valid by construction, so loading ends with a usable scheme_
        // either way.
        settings_.schemeFile.clear();
        scheme_ = std::make_unique<TSoundScheme>();
    }
    loaded_ = true;
}

int TSoundManager::TypewriterInUse() const
{
    if (!scheme_)
        return 0;
    // With three sets in the scheme a setting of 0 gives 1 and a setting of 5 gives 3; with no
    // sets the result is 0, which PlayEvent takes as no typewriter.
    return std::min(std::max(settings_.typewriter, 1), scheme_->TypewriterCount());
}

void TSoundManager::OnProgramEvent(int eventId, bool repeated)
{
    if (repeated)
        repeatedEvent_ = eventId;
    PlayEvent(eventId);
}

std::string_view DesktopThemeSoundName(int eventId)
{
    switch (eventId) {
    case 200: // program start
        return "service-login";
    case 220: // program exit
        return "service-logout";
    case kNotificationEventId:
        return "message";
    case 2400: // clearing the Doziza Vode
        return "trash-empty";
    case kLockWarningEventId:
        return "dialog-warning";
    case kMarginBellEventId:
        return "bell";
    case 15000: // writing target reached
        return "complete";
    default:
        return {};
    }
}

bool TSoundManager::PlayEvent(int eventId)
{
    // These tests come before loading, so a disabled event does not open the scheme.
    if (eventId == 0 || ProgramEvents().SoundsSuspended() || settings_.IsDisabled(eventId))
        return false;
    if (!loaded_)
        Reload();
    if (!loaded_)
        return false;
    // The custom file is final: when it cannot be played, no scheme or desktop sound takes its
    // place.
    if (const std::filesystem::path custom = settings_.GetOverride(eventId); !custom.empty())
        return PlayWave(custom, nullptr, eventId);
    std::shared_ptr<const std::string> image;
    if (const int set = TypewriterInUse(); set > 0) {
        TSoundSample* sample = nullptr;
        if (IsKeyEvent(eventId)) {
            if (lastCharacter_ == 32)
                sample = scheme_->FindSample(TypewriterSampleName(set, "SPACE"));
            // The same character keeps the same key sample: "a" (97) with 10 keys gives 97 % 10 +
            // 1 = 8, so "TW_1_KEY_08" in set 1. The divisor is not zero, because a set is counted
            // only if its first key exists.
            if (!sample)
                sample = scheme_->FindSample(
                    TypewriterKeyName(set, int(lastCharacter_ % uint32_t(scheme_->KeyCount(set))) + 1));
        } else if (eventId == kLineAdvanceEventId) {
            sample = scheme_->FindSample(TypewriterSampleName(set, "RET"));
        } else if (eventId == kMarginBellEventId) {
            sample = scheme_->FindSample(TypewriterSampleName(set, "BELL"));
        }
        if (sample)
            image = sample->GetWave();
    }
    // Also reached when the typewriter sample exists but could not be inflated.
    if (!image)
        image = scheme_->GetEventWave(eventId);
    // A key without a sound of its own sounds like any key.
    if (!image && IsKeyEvent(eventId) && eventId != kKeystrokeEventId)
        image = scheme_->GetEventWave(kKeystrokeEventId);
    if (image)
        return PlayWave({}, std::move(image), eventId);
    // Without a scheme the desktop's sound theme is the default one, for the events it has a sound for.
    if (settings_.schemeFile.empty())
        if (const std::string_view name = DesktopThemeSoundName(eventId); !name.empty())
            if (const TThemeSound theme = sink_->PlayThemeSound(name, !ProgramEvents().ProtectCurrentSound());
                theme != TThemeSound::None)
                return theme == TThemeSound::Played;
    int beep = 0;
    // Only message events and the notification have a last resort; other events stay silent here.
    switch (eventId) {
    case kNotificationEventId:
    case 1002:
        beep = btAsterisk;
        break;
    case 1000:
        beep = btExclamation;
        break;
    case 1001:
        beep = btHand;
        break;
    case 1003:
        beep = btQuestion;
        break;
    default:
        return false;
    }
    // The desktop's sound of the kind (a question without one sounds like a warning), else the beep.
    const bool mayCutOff = !ProgramEvents().ProtectCurrentSound();
    TThemeSound theme = sink_->PlaySystemSound(beep, mayCutOff);
    if (theme == TThemeSound::None && beep == btQuestion)
        theme = sink_->PlaySystemSound(btExclamation, mayCutOff);
    // A held sound is left silent without a beep and still counts as handled, but only one that
    // really played lifts the protection.
    if (theme == TThemeSound::None)
        sink_->Beep();
    else if (theme == TThemeSound::Played)
        ProgramEvents().SetProtectCurrentSound(false);
    return true;
}

void TSoundManager::CollectFinished()
{
    // Streams do not report their end, so finished ones stay listed until PlayWave or
    // ActiveStreams comes by.
    std::erase_if(streams_, [](const TActive& a) { return !a.stream->Playing(); });
}

size_t TSoundManager::ActiveStreams()
{
    CollectFinished();
    return streams_.size();
}

bool TSoundManager::PlayWave(
    const std::filesystem::path& file, std::shared_ptr<const std::string> image, int eventId)
{
    // A file takes precedence over the image and is read anew for each play, so a changed file is
    // heard the next time.
    if (!file.empty()) {
        auto bytes = std::make_shared<std::string>();
        if (!ReadWaveFile(file, *bytes))
            return false;
        image = std::move(bytes);
    }
    if (!image)
        return false;
    // Must run before the two checks below, or ended sounds would block a repeated key and use up
    // the limit.
    CollectFinished();
    // A held key does not pile up copies of its sound.
    if (repeatedEvent_ != 0 && eventId == repeatedEvent_
        && std::any_of(
            streams_.begin(), streams_.end(), [&](const TActive& a) { return a.eventId == eventId; }))
        return true;
    if (!IsPriorityEvent(eventId)) {
        // With six ordinary sounds playing the seventh is dropped, not queued.
        const auto ordinary = std::count_if(
            streams_.begin(), streams_.end(), [](const TActive& a) { return !IsPriorityEvent(a.eventId); });
        if (size_t(ordinary) >= kMaxOrdinaryStreams)
            return false;
    }
    repeatedEvent_ = 0;
    // Parsed before the image is moved into the sink; the result holds offsets, not pointers, so
    // it stays usable.
    const TWaveInfo info = ParseWave(*image);
    if (!info.Playable())
        return false;
    std::unique_ptr<IAudioStream> stream = sink_->Play(std::move(image), info, settings_.volume);
    if (!stream)
        return false;
    streams_.push_back({ std::move(stream), eventId });
    ProgramEvents().SetProtectCurrentSound(false);
    return true;
}

bool TSoundManager::HasSound(int eventId, bool onlyLoaded)
{
    if (!loaded_)
        Reload();
    if (!loaded_)
        return false;
    // Answers only whether a scheme, even the empty one, is in place; the event plays no part.
    if (onlyLoaded)
        return true;
    if (settings_.IsDisabled(eventId))
        return false;
    if (!settings_.GetOverride(eventId).empty())
        return true;
    if (settings_.schemeFile.empty())
        if (const std::string_view name = DesktopThemeSoundName(eventId);
            !name.empty() && sink_->HasThemeSound(name))
            return true;
    // Tells that a sample exists, not that it inflates, which is first tried when it plays.
    return scheme_->HasEvent(eventId);
}

void SaveSoundSettings(TSettingsStorage& store)
{
    if (g_manager)
        g_manager->Settings().Save(store);
}

bool DownloadStandardScheme(bool force)
{
    constexpr std::string_view kFile = "Standard.vsn";
    const std::filesystem::path target = GetDataFilePath(kFile);
    std::error_code ec;
    const TWebServerOptions& web = GetConfigMan().webServer;
    // Without a configured server there is nothing to offer; a forced download says why.
    if (web.baseUrl.empty() || web.soundSchemePath.empty()) {
        if (force)
            ShowInfoBox("No web server is set for downloads, so the sound scheme cannot be downloaded.");
        return false;
    }
    // The file is looked for first, so the question appears only when it is missing.
    if (!force
        && (std::filesystem::exists(target, ec)
            || !AskYesNo("Would you like to download and install the \"Standard\" sound scheme with "
                         "sounds of multiple typewriters?")))
        return false;
    TDownloadLimits limits;
    limits.CaFile = web.caFile;
    // The scheme arrives in a temporary file and takes its place only whole.
    const std::filesystem::path temp = NewTempFileNameExt(".vsn");
    const bool fetched = DownloadAddress(web.Url(web.soundSchemePath), dlStatusProgress, temp, limits);
    if (fetched) {
        std::filesystem::create_directories(target.parent_path(), ec);
        // A rename fails when the temporary folder is on another file system; copying covers that
        // case. After a successful rename the removal below finds nothing, which is no error.
        std::filesystem::rename(temp, target, ec);
        if (ec) {
            std::filesystem::copy_file(temp, target, std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    std::filesystem::remove(temp, ec);
    if (!fetched || !std::filesystem::exists(target, ec))
        return false;
    if (TSoundManager* manager = SoundManager()) {
        manager->Settings().schemeFile = std::string(kFile);
        manager->Settings().disabled.clear();
        // Needed because the scheme loaded before would otherwise stay in use despite the new
        // name.
        manager->Reload();
    }
    Notifications().Cancel(nkSoundSchemeUpdate);
    return true;
}

} // namespace vel
