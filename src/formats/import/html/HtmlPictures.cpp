// Pictures and horizontal rules of the HTML import. A picture comes from a "data:" address, from a
// file beside the page that was opened (never from anywhere else on this computer), or, when the user
// allowed it, from the web; one that cannot be had is left out without a message.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/pictures/Shape.h"
#include "formats/export/html/CssValues.h"
#include "formats/import/afterload/LinkAddresses.h"
#include "formats/import/html/HtmlReadState.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/PictureShapes.h"
#include "platform/Files.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "services/download/Download.h"
#include "services/files/TempFiles.h"
#include "services/numbers/Base64.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// A paste or page may name many pictures; beyond this many none is downloaded.
constexpr int32_t kMaxPictureDownloads = 100;
// In percent. Fitting a picture to the page does not shrink it below this, so a huge picture may
// still end up larger than the room for text.
constexpr int32_t kMinPictureScale = 5;
// Widths of rules are counted in tenths of a percent, so 1000 is the full width.
constexpr int32_t kFullWidthTenths = 1000;
// All three colour bytes are equal, so their order does not matter.
constexpr int32_t kRuleGrey = 0x808080;

// Only the ASCII capitals of the text are folded, so the prefix must be given in lower case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Everything up to U+0020 counts as blank, tabs and line breaks included, but a no-break space
// does not. The result is a view into the caller's text and must not outlive it.
std::u16string_view TrimBlanks(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one. The separator
// must not be empty, or the loop would never move on. The parts are views into the text.
std::vector<std::u16string_view> Split(std::u16string_view text, std::u16string_view separator)
{
    std::vector<std::u16string_view> parts;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(separator, at);
        parts.push_back(
            text.substr(at, next == std::u16string_view::npos ? std::u16string_view::npos : next - at));
        if (next == std::u16string_view::npos)
            return parts;
        at = next + separator.size();
    }
}

// Unlike Split, this gives no empty parts: runs of blanks count as one separator, and a blank text
// gives an empty list.
std::vector<std::u16string_view> Words(std::u16string_view text)
{
    std::vector<std::u16string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] <= u' ')
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] > u' ')
            ++end;
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The picture's address: the candidate of "srcset" with the largest width or density, else "src".
std::u16string PictureSource(const TXML* node)
{
    std::u16string srcset;
    if (node->GetAttrW("srcset", srcset) && !srcset.empty()) {
        // A comma followed by a blank is tried first, so that commas inside the addresses of such
        // a list do not cut them. Only a list without that separator is cut at each comma.
        std::vector<std::u16string_view> candidates = Split(srcset, u", ");
        if (candidates.size() <= 1)
            candidates = Split(srcset, u",");
        // Starts below zero, so that a candidate without a readable descriptor, which counts as 0,
        // can still be chosen.
        double best = -1;
        std::u16string chosen;
        // The walk goes from the last candidate to the first and replaces the choice only for a
        // larger number, so among equals the one written last wins.
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            const std::vector<std::u16string_view> words = Words(*it);
            if (words.empty())
                continue;
            double number = 0;
            if (words.size() >= 2) {
                // The last character is the unit and is dropped: "640w" gives 640 and "2x" gives
                // 2. Words returns no empty words, so there is always a character to drop.
                const std::string descriptor = HtmlCssText(words.back().substr(0, words.back().size() - 1));
                if (!HtmlParseNumber(descriptor, number))
                    number = 0;
            }
            if (number > best) {
                best = number;
                chosen = words.front();
            }
        }
        if (!chosen.empty())
            return chosen;
    }
    std::u16string src;
    node->GetAttrW("src", src);
    // A "data:" address may be a hundred megabytes: no copy of it when there is nothing to trim.
    const std::u16string_view trimmed = TrimBlanks(src);
    if (trimmed.size() == src.size())
        return src;
    return std::u16string(trimmed);
}

// Reads only Base64 data; an address without the marker, such as one with percent-escaped data,
// gives no picture.
std::unique_ptr<TShape> PictureFromData(THtmlReadState& state, std::u16string_view source)
{
    const size_t marker = source.find(u";base64,");
    if (marker == std::u16string_view::npos)
        return nullptr;
    std::string text;
    text.reserve(source.size() - marker);
    // The 8 is the length of the marker. Blanks and line breaks inside the data are skipped, and a
    // character beyond ASCII becomes "?", which is not in the Base64 alphabet.
    for (char16_t c : source.substr(marker + 8))
        if (c > u' ')
            text += c < 0x80 ? char(c) : '?';
    const std::vector<uint8_t> bytes = DecodeBase64(text);
    if (bytes.empty())
        return nullptr;
    return MakePictureShape(state.Doc, bytes);
}

// Returns -1 for anything that is not a hexadecimal digit, which DecodedPath uses to tell an
// escape from a plain "%".
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A file address's path with its escapes ("%20") decoded as UTF-8.
std::filesystem::path DecodedPath(const std::filesystem::path& path)
{
    const std::u16string text = path.u16string();
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there; a "%" without them stays as it is, so "100%.png" keeps its
        // name.
        if (text[i] == u'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0
            && HexDigit(text[i + 2]) >= 0) {
            // Each escape gives one byte, not one character: "%C3" is 12 * 16 + 3 = 195, and with
            // the byte of "%A9" after it makes one letter in UTF-8. That is why the path is
            // gathered as bytes.
            bytes += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += Utf16ToUtf8(std::u16string_view(&text[i], 1));
        }
    }
    return std::filesystem::path(bytes);
}

// The picture file an address names on this computer, when it lies inside the folder of the page the
// user opened; empty otherwise.
std::filesystem::path ConfinedLocalFile(const THtmlReadState& state, const std::filesystem::path& named)
{
    // Without a page folder there is nothing to confine a file to, so no local picture is read.
    if (state.PictureFolder.empty())
        return {};
    std::error_code ec;
    // Escapes are decoded before the folder check, so "%2E%2E" is judged there as "..".
    const std::filesystem::path decoded = DecodedPath(named);
    const std::filesystem::path candidate = decoded.is_absolute() ? decoded : state.PictureFolder / decoded;
    const std::filesystem::path real = std::filesystem::weakly_canonical(candidate, ec);
    if (ec)
        return {};
    // The folder is resolved as well; if it were itself reached through a link, its unresolved
    // form would not match the resolved file.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(state.PictureFolder, ec);
    if (ec)
        return {};
    // Links are resolved first, so neither ".." nor a link can lead out of the folder.
    const auto [folderEnd, realAt] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    // Paths are compared part by part, not as text, so "/a/page2/x.png" does not count as inside
    // "/a/page". The second test turns away the folder itself.
    if (folderEnd != folder.end() || realAt == real.end())
        return {};
    return std::filesystem::is_regular_file(real, ec) ? real : std::filesystem::path();
}

// Gives the extension for the temporary file, with its dot, or ".tmp" when the address has no
// short, plain one.
std::string ExtensionOfAddress(std::u16string_view address)
{
    // The query and the fragment go first, as they may hold slashes and dots of their own.
    std::u16string_view path = address.substr(0, address.find_first_of(u"?#"));
    // Only the last segment is looked at, so a dot in a host or folder name is not taken for the
    // start of an extension.
    path = path.substr(path.rfind(u'/') == std::u16string_view::npos ? 0 : path.rfind(u'/') + 1);
    const size_t dot = path.rfind(u'.');
    // The count includes the dot, so at most five characters may follow it: ".jpeg" passes.
    if (dot == std::u16string_view::npos || path.size() - dot > 6)
        return ".tmp";
    std::string extension = ".";
    for (char16_t c : path.substr(dot + 1)) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return ".tmp";
        extension += char(c);
    }
    // A name that ends in a dot leaves just "." here.
    return extension.size() > 1 ? extension : ".tmp";
}

// Downloads into a temporary file and loads the shape from it. Any failure gives null, and the
// import goes on without the picture.
std::unique_ptr<TShape> PictureFromWeb(THtmlReadState& state, std::u16string_view address)
{
    if (!state.FetchWebPictures || state.Downloads >= kMaxPictureDownloads)
        return nullptr;
    // Counted before the attempt, so failed downloads use up the limit too.
    ++state.Downloads;
    std::filesystem::path file;
    try {
        file = CreateUniqueFile("~Vel", ExtensionOfAddress(address), GetTempFolder());
    } catch (const std::exception&) {
        // If no file can be made with the address's extension, a plain one is tried; a second
        // failure drops the picture instead of letting the exception end the import.
        try {
            file = CreateUniqueFile("~Vel", ".tmp", GetTempFolder());
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    // Listed before the download starts, so the file is on record even when the download fails.
    state.TempFiles.push_back(file);
    std::string url;
    // Only spaces are escaped; the other bytes of the UTF-8 address go out unchanged.
    for (char c : Utf16ToUtf8(address))
        url += c == ' ' ? std::string("%20") : std::string(1, c);
    TDownloadLimits limits;
    limits.MaxBytes = kMaxPictureFileBytes;
    limits.TotalTimeout = std::chrono::seconds(60);
    if (!DownloadAddress(url, dlSilent, file, limits))
        return nullptr;
    return LoadPictureShape(state.Doc, file);
}

// Chooses the reader by the kind of address. "data:" is tested first, on the raw source, because
// it needs no base address; the rest is resolved against the page's address before web and local
// files are told apart.
std::unique_ptr<TShape> PictureOfSource(THtmlReadState& state, const std::u16string& source)
{
    if (source.empty())
        return nullptr;
    if (StartsWithNoCase(source, u"data:"))
        return PictureFromData(state, source);
    const std::u16string address = ResolveRelativeAddress(state.SourceAddress, source);
    if (IsWebAddress(address))
        return PictureFromWeb(state, address);
    // A drive letter names nothing on this system.
    if (AddressScheme(address).size() == 1)
        return nullptr;
    std::filesystem::path named;
    if (!LocalFileOfAddress(address, named))
        return nullptr;
    // The path from the address is not used directly: only the resolved path that passed the
    // folder check is opened.
    const std::filesystem::path file = ConfinedLocalFile(state, named);
    return file.empty() ? nullptr : LoadPictureShape(state.Doc, file);
}

// The scale in percent that gives a natural size the wanted length: 3000 for a natural 1500 gives
// 200. A natural size of zero or less cannot be scaled and leaves the scale unset.
int32_t ScaleFor(int32_t length, int32_t natural)
{
    if (natural <= 0)
        return kUnset32;
    return std::clamp(MulDiv(length, 100, natural), 1, 100000);
}

} // namespace

// Loads the picture, applies the element's CSS in order, so that later entries override earlier
// ones, fits the result to the page and adds it at the end of the current paragraph, either inline
// or through an anchor mark.
void HtmlConvertPicture(THtmlReadState& state, const THtmlElement& element)
{
    std::unique_ptr<TShape> shape = PictureOfSource(state, PictureSource(element.Node));
    if (!shape)
        return;
    TShapeProps& props = shape->Props;
    std::u16string alt;
    if (element.Node->GetAttrW("alt", alt))
        props.ShapeName = alt;
    int32_t scaleX = kUnset32, scaleY = kUnset32;
    for (size_t i = element.FirstCss; i < element.LastCss; ++i) {
        const THtmlCssEntry& entry = state.Css[i];
        const std::string value = HtmlCssText(entry.Value);
        // Any value but "left" or "right" puts the picture back in the line and undoes an earlier
        // float.
        if (entry.Property == cpFloat) {
            if (value == "left" || value == "right") {
                props.WrapKind = wkSquare;
                props.SetProp(spPosH, value == "left" ? 1 : 3);
            } else {
                props.WrapKind = wkInline;
                props.RemoveProp(spPosH);
            }
        } else if (entry.Property == cpWidth || entry.Property == cpHeight) {
            const bool width = entry.Property == cpWidth;
            int32_t& scale = width ? scaleX : scaleY;
            // "auto" cancels a length set by an earlier entry, while an invalid, zero or negative
            // length below leaves that earlier scale in force.
            if (value == "auto") {
                scale = kUnset32;
                continue;
            }
            TCSS_NumAttrVal length;
            HtmlParseLength(state, value, length, element);
            if (length.Valid && length.Twips != kUnset32 && length.Twips > 0)
                scale = ScaleFor(length.Twips, width ? props.NaturalWidth : props.NaturalHeight);
        }
    }
    // When only one side was given, the other takes the same scale, which keeps the proportions: a
    // width of 200 percent makes the height 200 too.
    if (scaleX == kUnset32)
        scaleX = scaleY;
    if (scaleY == kUnset32)
        scaleY = scaleX;
    if (scaleX == kUnset32)
        scaleX = scaleY = 100;
    // A picture larger than the room for text is made to fit, keeping its proportions.
    const double width = double(props.NaturalWidth) * scaleX / 100;
    const double height = double(props.NaturalHeight) * scaleY / 100;
    // The tests for a positive size keep the divisions below from dividing by zero.
    if ((width > state.AvailableWidth || height > state.AvailableHeight) && width > 0 && height > 0) {
        // The tighter side decides. A picture of 12000 by 6000 in a room of 9000 by 12000 gives
        // the smaller of 0.75 and 2, so a scale of 100 becomes 75.
        const double factor = std::min(state.AvailableWidth / width, state.AvailableHeight / height);
        scaleX = std::max(kMinPictureScale, RoundHalfEven(scaleX * factor));
        scaleY = std::max(kMinPictureScale, RoundHalfEven(scaleY * factor));
    }
    props.ScaleX = scaleX;
    props.ScaleY = scaleY;
    props.SetProp(spLockAspectRatio, 1);

    TPar& par = *state.Load.CurPar;
    if (props.WrapKind != wkInline) {
        props.SetProp(spPosRelH, 0);
        // Uses the final scales, so it has to come after the fitting above.
        props.PositionRect = TRect { 0, 0, MulDiv(props.NaturalWidth, scaleX, 100),
            MulDiv(props.NaturalHeight, scaleY, 100) };
        // The document takes over the shape here and the local pointer is empty afterwards, so the
        // handle is read through the returned pointer.
        TShape* added = state.Doc.AddShape(std::move(shape));
        auto anchor = NewMark(uint8_t(mkShapeAnchor));
        anchor->DataValue = added->Handle();
        anchor->Range.Start.Par = par.GetIndex();
        // The anchor is an empty range at the current end of the paragraph. It is taken before the
        // two mark codes are appended.
        anchor->Range.Start.Offset = par.CharCount;
        anchor->Range.End = anchor->Range.Start;
        TField* mark = state.Doc.AddMark(std::move(anchor));
        par.AppendCode(pcMarkStart, uint32_t(mark->Handle()));
        par.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
        return;
    }
    // Comes before the shape's code is appended, so that the character format precedes the picture
    // in the paragraph.
    HtmlEmitCharFormat(state, element);
    TShape* added = state.Doc.AddShape(std::move(shape));
    state.Load.CurPar->AppendCode(pcShape, uint32_t(added->Handle()));
}

// Builds a rule as a shape filled with one colour. Defaults come first, then the "align"
// attribute, then the CSS, each overriding what was set before.
void HtmlConvertRule(THtmlReadState& state, const THtmlElement& element)
{
    auto shape = std::make_unique<TShape>(&state.Doc);
    TShapeProps& props = shape->Props;
    props.SetProp(spPctHR, kFullWidthTenths);
    props.SetProp(spFillColor, kRuleGrey);
    props.SetProp(spAlignHR, 1);
    std::u16string align;
    // Values other than "left" and "right" leave the default alignment of 1.
    if (element.Node->GetAttrW("align", align)) {
        const std::string lower = HtmlCssText(align);
        if (lower == "left")
            props.SetProp(spAlignHR, 0);
        else if (lower == "right")
            props.SetProp(spAlignHR, 2);
    }
    for (size_t i = element.FirstCss; i < element.LastCss; ++i) {
        const THtmlCssEntry& entry = state.Css[i];
        const std::string value = HtmlCssText(entry.Value);
        if (entry.Property == cpColor) {
            int32_t colour = kUnset32;
            // A colour that cannot be read leaves the one set before, at first the grey.
            if (ParseCssColor(value, colour))
                props.SetProp(spFillColor, colour);
            continue;
        }
        if (entry.Property != cpHeight && entry.Property != cpWidth)
            continue;
        TCSS_NumAttrVal length;
        HtmlParseLength(state, value, length, element);
        if (!length.Valid)
            continue;
        if (entry.Property == cpHeight) {
            // Heights of one twip or less are ignored, and 31680 twips, or 22 inches, is the most.
            if (length.Twips != kUnset32 && length.Twips > 1)
                props.SetProp(spHeightHR, std::min(length.Twips, 31680));
        } else if (length.Unit == huPercent) {
            // 50 percent becomes 500 tenths. The clamp keeps an enormous number within the integer
            // range before rounding; results outside 1 to 100 percent are then ignored.
            const int32_t tenths = RoundHalfEven(std::clamp(length.Number * 10, -1e6, 1e6));
            if (tenths >= 10 && tenths <= kFullWidthTenths)
                props.SetProp(spPctHR, tenths);
        } else if (length.Twips != kUnset32 && length.Twips > 0) {
            // A fixed width is held to the room for text, and the percentage is cleared so that
            // the full-width default does not stand beside it.
            props.SetProp(spWidthHR, std::min(length.Twips, state.AvailableWidth));
            props.SetProp(spPctHR, 0);
        }
    }
    SetHorizontalLineProps(props);
    // Comes after the loop, when the colour and size are final. On failure the shape is freed on
    // return and the paragraph gets no code.
    if (!shape->SetSolidColorPicture())
        return;
    TShape* added = state.Doc.AddShape(std::move(shape));
    state.Load.CurPar->AppendCode(pcShape, uint32_t(added->Handle()));
}

} // namespace vel
