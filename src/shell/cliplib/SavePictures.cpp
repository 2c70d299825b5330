/*
 * Writes the selected pictures to files, asking for a name once and numbering the rest from it.
 * SaveSelectedPictures reads the stored type, digit count and name pattern, builds a proposal from
 * them, and turns the user's answer back into those three settings before anything is written. The
 * running counter is a static shared through SavedPictureCounter, so the numbers go on from one
 * save to the next within a run. Write does the file work for each picture and reports a failure
 * itself.
 */
#include "shell/cliplib/SavePictures.h"

#include "commands/enabling/EnablingQueries.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ShellServices.h"
#include "document/pictures/Shape.h"
#include "formats/cliplib/ClipLibrary.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"
#include "shell/cliplib/ClipCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace vel {

namespace {

constexpr std::string_view kDefaultPattern = "Img%s%s";
constexpr std::string_view kExtensions[sptCount] = { ".bmp", ".emf", ".wmf", ".jpg", ".png", ".gif", ".svg" };
constexpr TPictureFileKind kKinds[sptCount]
    = { TPictureFileKind::Bmp, TPictureFileKind::Emf, TPictureFileKind::Wmf, TPictureFileKind::Jpeg,
          TPictureFileKind::Png, TPictureFileKind::Gif, TPictureFileKind::Svg };
constexpr int kMaxDigits = 10;
constexpr std::string_view kNotWritten = "Unable to save picture \"%s\".";

// The settings: the type (1-based) and the digit count of the running number.
uint8_t& StoredType()
{
    return GetConfigMan().General().osDlgData[2];
}
uint8_t& StoredDigits()
{
    return GetConfigMan().General().osDlgData[3];
}

// Gives the stored pattern only if every '%' begins a "%s" and there are exactly two of them;
// "Img%s" falls back to the default.
std::string Pattern()
{
    const std::string& stored = GetConfigMan().General().savePicTmplt;
    // A pattern must hold the two places, the number's and the extension's, and nothing else.
    size_t places = 0;
    for (size_t at = stored.find('%'); at != std::string::npos; at = stored.find('%', at + 1)) {
        if (at + 1 >= stored.size() || stored[at + 1] != 's')
            return std::string(kDefaultPattern);
        ++places;
    }
    return places == 2 ? stored : std::string(kDefaultPattern);
}

// Case does not matter, so "A.JPEG" and "A.jpg" both give sptJpeg; an unlisted or missing
// extension gives the fallback.
int TypeOfExtension(const fs::path& file, int fallback)
{
    std::string ext = file.extension().string();
    std::transform(
        ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".jpeg")
        return sptJpeg;
    for (int t = 0; t < sptCount; ++t)
        if (ext == kExtensions[t])
            return t;
    return fallback;
}

// Needs a type from 0 to sptCount - 1, since it indexes kKinds unchecked. A shape without a
// graphic counts as a failed write and gets the same message.
bool Write(TShape& shape, const fs::path& file, int type)
{
    std::string error;
    if (!shape.Graphic || !shape.Graphic->SaveToFile(file, kKinds[type], error)) {
        ShowErrorBoxFmtW(kNotWritten, file.u16string());
        return false;
    }
    // A picture written into the clip library shows in its panel.
    if (IsInClipLibrary(file.parent_path()))
        RequestClipLibraryUpdate();
    return true;
}

} // namespace

std::string_view SavedPictureExtension(int type)
{
    return type >= 0 && type < sptCount ? kExtensions[type] : kExtensions[sptPng];
}

int32_t& SavedPictureCounter()
{
    static int32_t counter = 0;
    return counter;
}

// Substitutes by hand, so the pattern is never used as a printf format: the first "%s" takes the
// number and a later one the extension. "Img%s%s" with 7, three digits and ".png" gives
// "Img007.png"; 1234 with three digits stays "1234", since the width is a minimum.
fs::path PictureNameFromPattern(const std::string& pattern, int32_t number, int digits, std::string_view ext)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", std::clamp(digits, 1, kMaxDigits), int(number));
    std::string name;
    int place = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            name += place++ == 0 ? std::string(text) : std::string(ext);
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return fs::path(name);
}

int SaveSelectedPictures(TDoc& doc, const TSavePictureChooser& choose)
{
    const std::vector<TShape*> pictures = cmdq::SelectedPictures(doc);
    if (pictures.empty() || !choose)
        return 0;
    // Stored types count from 1, so 5 becomes 4 (sptPng); a stored 0 or a value past the end is
    // clamped into the list.
    int type = std::clamp(int(StoredType()) - 1, 0, sptCount - 1);
    // SVG holds only what was an SVG drawing already; with any other picture among them PNG is proposed.
    const bool allowSvg = std::all_of(pictures.begin(), pictures.end(),
        [](const TShape* shape) { return shape->Graphic && shape->Graphic->PictureKind == pkSvg; });
    if (type == sptSvg && !allowSvg)
        type = sptPng;
    int digits = std::clamp(int(StoredDigits()), 1, kMaxDigits);
    std::string pattern = Pattern();
    int32_t& counter = SavedPictureCounter();
    ++counter;

    fs::path folder = doc.FileName.empty() || doc.Flag(TModeFlag::NoFileYet)
        ? EngineService<IDocSettings>().NewDocumentsFolder()
        : doc.FileName.parent_path();
    TSavePictureRequest request;
    request.Type = type;
    request.AllowSvg = allowSvg;
    request.FileName = folder / PictureNameFromPattern(pattern, counter, digits, SavedPictureExtension(type));
    if (!choose(request))
        return 0;
    fs::path file = request.FileName;
    // A known extension in the name wins over the type chosen in the dialog, which serves only
    // when the extension is missing or unlisted.
    type = TypeOfExtension(file, std::clamp(request.Type, 0, sptCount - 1));
    // The SVG rule is applied again to the returned name, so with other pictures selected
    // "Plan.svg" becomes "Plan.png".
    if (type == sptSvg && !allowSvg) {
        type = sptPng;
        file.replace_extension(std::string(SavedPictureExtension(type)));
    }
    if (file.extension().empty())
        file += std::string(SavedPictureExtension(type));
    StoredType() = uint8_t(type + 1);

    // The chosen name sets the numbering: its trailing digits are the number the next picture counts
    // on from, and the text before them the new pattern.
    const std::string stem = file.stem().string();
    size_t cut = stem.size();
    while (cut > 0 && std::isdigit(static_cast<unsigned char>(stem[cut - 1])))
        --cut;
    // At most nine digits are taken as a number, so the value fits int32_t. "Img007" gives cut 3,
    // pattern "Img%s%s", counter 7 and digits 3.
    if (cut < stem.size() && stem.size() - cut <= size_t(kMaxDigits - 1)) {
        pattern = stem.substr(0, cut) + "%s%s";
        counter = int32_t(std::stol(stem.substr(cut)));
        digits = int(stem.size() - cut);
    } else {
        // A name without a usable number counts as number 1 and keeps the current digit count:
        // with three digits, "Plan.png" is followed by "Plan002.png".
        counter = 1;
        pattern = stem.empty() ? std::string(kDefaultPattern) : stem + "%s%s";
    }
    // A '%' the user typed stays literal text in the pattern.
    if (std::count(pattern.begin(), pattern.end(), '%') != 2)
        pattern = std::string(kDefaultPattern);
    GetConfigMan().General().savePicTmplt = pattern;
    StoredDigits() = uint8_t(digits);

    // Several pictures: the status bar counts them as they are written.
    struct TPictureProgress {
        explicit TPictureProgress(size_t count)
            : shown(count > 1)
        {
            if (shown)
                Progress().Begin("Saving pictures...", int64_t(count));
        }
        // Ending the display in the destructor covers every way out, including the early return
        // when the first picture fails.
        ~TPictureProgress()
        {
            if (shown)
                Progress().End();
        }
        void Step(size_t done) const
        {
            if (shown)
                Progress().Step(int64_t(done));
        }
        bool shown;
    } progress(pictures.size());
    // A failed first picture ends the whole save, while a later failure is only left out of the
    // returned count.
    if (!Write(*pictures.front(), file, type))
        return 0;
    progress.Step(1);
    int written = 1;
    folder = file.parent_path();
    const std::string_view ext = SavedPictureExtension(type);
    for (size_t i = 1; i < pictures.size(); ++i) {
        fs::path next;
        std::error_code ec;
        // The counter refers to the static, so skipped numbers are used up too: if "Img008.png"
        // exists, the second picture becomes "Img009.png" and the next save proposes number 10.
        do {
            ++counter;
            next = folder / PictureNameFromPattern(pattern, counter, digits, ext);
        } while (fs::exists(next, ec));
        if (Write(*pictures[i], next, type))
            ++written;
        progress.Step(i + 1);
    }
    PlayEventSound(2060);
    return written;
}

} // namespace vel
