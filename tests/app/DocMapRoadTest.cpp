// The program driven as a user drives it, on a virtual display: a document of three sections opened,
// the first section dragged down below the second in the document map of the control board, Ctrl+S.
// The saved file has the section in its new place; one Ctrl+Z and another Ctrl+S give back the
// original order.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/text/TextExtraction.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "support/TestFolders.h"

#include <QRect>
#include <QRegularExpression>

namespace vel {
namespace {

const char* const kRtf
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
      "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0\\fs32 heading 1;}}\n"
      "\\pard\\plain\\s1\\outlinelevel0\\fs32 Alpha\\par\n\\pard\\plain Alpha text.\\par\n"
      "\\pard\\plain\\s1\\outlinelevel0\\fs32 Beta\\par\n\\pard\\plain Beta text.\\par\n"
      "\\pard\\plain\\s1\\outlinelevel0\\fs32 Gamma\\par\n\\pard\\plain Gamma text.\\par\n}";

std::string Order(const fs::path& file)
{
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = file;
    if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc)))
        return "(unreadable)";
    std::string order;
    for (int32_t p = 0; p <= doc->LastParOfStory(stMain); ++p) {
        const std::string text = Utf16ToUtf8(GetParTextWithLabel(*doc, p));
        if (!text.empty())
            order += text + "/";
    }
    return order;
}

class DocMapRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool MoveTo(QPoint p)
    {
        return Xdo({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) }).has_value();
    }
    std::optional<QRect> Row(int row)
    {
        return WaitForTracedRect(QRegularExpression(
            QStringLiteral(R"(document map row %1 at (-?\d+),(-?\d+) size (\d+)x(\d+)$)").arg(row)));
    }
    // Waits until the file's bytes differ from `old`; the new order.
    std::string WaitSaved(const fs::path& file, const std::string& old)
    {
        const std::string bytes = WaitForChange(file, old);
        if (bytes == old)
            return "(not saved)";
        // The program locks the file it has open: a copy of the saved bytes is read.
        const fs::path copy = temp / ("check" + std::to_string(++checks_) + ".rtf");
        std::ofstream(copy, std::ios::binary) << bytes;
        return Order(copy);
    }
    int checks_ = 0;
};

TEST_F(DocMapRoadTest, DraggingASectionDownSavesItThereAndCtrlZPutsItBack)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("docmap-road");
    const fs::path file = folder / "Sections.rtf";
    std::ofstream(file, std::ios::binary) << kRtf;
    ASSERT_EQ(Order(file), "Alpha/Alpha text./Beta/Beta text./Gamma/Gamma text./");
    // The control board on the left showing the Headings panel (the defaults, written out).
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
        << "[View]\nControlBoard=1\nCBTab=0\nDisCBTabs=0\n";
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window("Sections.rtf");
    ASSERT_TRUE(found);
    const QString window = *found;
    ASSERT_TRUE(SettledViewPlace()) << "the program did not show its document view";
    const std::optional<QRect> first = Row(0);
    const std::optional<QRect> third = Row(2);
    ASSERT_TRUE(first && third) << "the document map shows no rows";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    // Alpha's row dragged down onto the top of Gamma's: Alpha's section goes between Beta and Gamma.
    const QPoint from = first->center();
    const QPoint to = QPoint(third->center().x(), third->top() + 2);
    ASSERT_TRUE(MoveTo(from + QPoint(1, 0)) && MoveTo(from));
    ASSERT_TRUE(Xdo({ "mousedown", "1" }));
    for (int step = 1; step <= 6; ++step)
        ASSERT_TRUE(MoveTo(from + (to - from) * step / 6));
    ASSERT_TRUE(Xdo({ "mouseup", "1" }));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string moved = WaitSaved(file, original);
    EXPECT_EQ(moved, "Beta/Beta text./Alpha/Alpha text./Gamma/Gamma text./");

    // One Ctrl+Z takes the whole move back.
    std::string saved;
    ReadFileBytes(file, saved, ec);
    ASSERT_TRUE(Keys({ "ctrl+z", "ctrl+s" }));
    EXPECT_EQ(WaitSaved(file, saved), "Alpha/Alpha text./Beta/Beta text./Gamma/Gamma text./");
    program_.terminate();
    program_.waitForFinished(kHangLimitMs);
}

} // namespace
} // namespace vel
