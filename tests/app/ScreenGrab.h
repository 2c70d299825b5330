// What the program on a virtual display shows: a grab of the whole screen (xwd) read pixel by pixel,
// and where a text of a saved document lies in the program's document view, laid out here as the
// program lays the file out in a view of the size, zoom and mode it traced.
#pragma once

#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "platform/Files.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vel::test {

// A screen grab in the X window dump format (xwd) of a 24-bit screen.
struct TGrab {
    int width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 4;
    bool lsbFirst = true;
    std::string pixels;
    // Red, green and blue of a pixel.
    std::array<int, 3> At(int x, int y) const
    {
        const size_t at = size_t(y) * size_t(bytesPerLine) + size_t(x) * size_t(bytesPerPixel);
        const auto b = [&](size_t i) { return int(static_cast<unsigned char>(pixels[at + i])); };
        if (bytesPerPixel == 3)
            return lsbFirst ? std::array<int, 3> { b(2), b(1), b(0) }
                            : std::array<int, 3> { b(0), b(1), b(2) };
        return lsbFirst ? std::array<int, 3> { b(2), b(1), b(0) } : std::array<int, 3> { b(1), b(2), b(3) };
    }
};

inline std::optional<TGrab> ReadXwd(const std::filesystem::path& file, std::string& why)
{
    std::string bytes;
    std::error_code ec;
    if (!ReadFileBytes(file, bytes, ec) || bytes.size() < 100) {
        why = "unreadable: " + ec.message() + " " + std::to_string(bytes.size());
        return std::nullopt;
    }
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    TGrab grab;
    const uint32_t headerSize = field(0);
    grab.width = int(field(4));
    grab.height = int(field(5));
    grab.lsbFirst = field(7) == 0;
    const uint32_t bitsPerPixel = field(11);
    grab.bytesPerLine = int(field(12));
    const uint32_t colours = field(19);
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    // Xvfb's 24-bit screen is dumped with 3-byte pixels in lines padded to 32 bits a pixel.
    grab.bytesPerPixel = int(bitsPerPixel / 8);
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || grab.width <= 0
        || grab.bytesPerLine < grab.width * grab.bytesPerPixel
        || bytes.size() < start + size_t(grab.bytesPerLine) * size_t(grab.height)) {
        why = "format: " + std::to_string(bitsPerPixel) + " bits a pixel, "
            + std::to_string(grab.bytesPerLine) + " bytes a line";
        return std::nullopt;
    }
    grab.pixels = bytes.substr(start);
    return grab;
}

// Grabs the display's whole screen into `file` with xwd and reads it; nothing when xwd is missing
// or its dump unreadable (`why` says which).
inline std::optional<TGrab> GrabScreen(
    const QProcessEnvironment& environment, const std::filesystem::path& file, std::string& why)
{
    QProcess xwd;
    xwd.setProcessEnvironment(environment);
    xwd.start("xwd", { "-root", "-silent", "-out", QString::fromStdString(file.string()) });
    if (!xwd.waitForFinished(kHangLimitMs) || xwd.exitCode() != 0) {
        why = "xwd is missing (package x11-apps) or failed";
        return std::nullopt;
    }
    return ReadXwd(file, why);
}

// The red pixels of a spelling wave under a text whose line is `text` (screen coordinates): those
// in the lower half of the line and a little below it.
inline int RedUnder(const TGrab& grab, const QRect& text)
{
    const QRect band(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2 + 4);
    int red = 0;
    for (int y = std::max(0, band.top()); y <= band.bottom() && y < grab.height; ++y)
        for (int x = std::max(0, band.left()); x <= band.right() && x < grab.width; ++x) {
            const auto [r, g, b] = grab.At(x, y);
            red += r > 180 && g < 110 && b < 110;
        }
    return red;
}

// Where a text lies in the view (its left, right, top and height in view pixels), laid out here as
// the program lays the saved file out in a view of the size, zoom and mode of the traced place `m`
// (SettledViewPlace); the first paragraph that holds the text.
inline std::optional<QRect> TextInView(
    const std::filesystem::path& file, const std::u16string& text, const QRegularExpressionMatch& m)
{
    auto doc = LaidOutAsInView(
        file, m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!doc)
        return std::nullopt;
    for (size_t p = 0; p < doc->Pars.size(); ++p) {
        const TPar* par = doc->Pars[p].get();
        std::u16string chars;
        for (int32_t i = 0; i < par->CharCount; ++i)
            chars += par->GetChar(i);
        const size_t at = chars.find(text);
        if (at == std::u16string::npos)
            continue;
        TTextPos pos { int32_t(p), int32_t(at), 0, 0 };
        LocatePos(*doc, pos);
        TLine* line = par->Lines[size_t(pos.Line)];
        const int32_t left = LineDocX(*doc, *line, int32_t(at)) - doc->ScrollPos[0];
        const int32_t right = LineDocX(*doc, *line, int32_t(at + text.size())) - doc->ScrollPos[0];
        const int32_t top = LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) - doc->ScrollPos[1];
        return QRect(left, top, right - left, LinePixelHeight(*line));
    }
    return std::nullopt;
}

} // namespace vel::test
