/*
 * Writes a long report as one RTF string: a fixed header with fonts, colours, styles and lists,
 * then page after page of headings, body text, lists, tables and notes, then the closing brace.
 * The page number decides which elements a page gets, while one seeded generator picks words,
 * lengths and styled runs. The methods append to one string and draw from one generator, so the
 * order of their calls is part of the result. The style, font, colour and list numbers they write
 * refer to the header and must change together with it.
 */
#include "BenchDocumentsRtf.h"

#include <array>
#include <random>
#include <string_view>

namespace vel::bench {

namespace {

// Words as RTF writes them: accented letters as code-page escapes, Cyrillic and dashes as Unicode
// escapes with their fallback.
constexpr std::array<std::string_view, 40> kRtfWords = { "the", "quick", "brown", "fox", "jumps", "over",
    "lazy", "dog", "letter", "paragraph", "and", "more", "report", "figures", "quarter", "budget", "caf\\'e9",
    "na\\'efve", "r\\'e9sum\\'e9", "Stra\\'dfe", "\\u1078?\\u1080?\\u1079?\\u1085?\\u1100?", "committee",
    "meeting", "agreed", "following", "results", "of", "in", "with", "for", "section", "measure", "growth",
    "customer", "service", "annual", "review", "plan", "\\u8212?", "draft" };

constexpr std::array<std::string_view, 8> kOpeners
    = { "The", "Every", "In", "A", "Our", "This", "Each", "After" };

// Styled runs as a word processor writes them: a group around a few words with the changes it makes.
constexpr std::array<std::string_view, 9> kRunStarts = { "{\\b ", "{\\i ", "{\\ul ", "{\\f1 ", "{\\cf2 ",
    "{\\fs28 ", "{\\cs12\\b\\cf3 ", "{\\b\\i\\cf4 ", "{\\f2\\fs20 " };

// Colour indexes count from the empty entry before the first semicolon, so \cf2 is the red of 192
// and \clcbpat6 the grey of 217. \ls1 leads through the override table to the bulleted list and
// \ls2 to the numbered one.
constexpr std::string_view kLongRtfHeader
    = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deflang1033\\deftab720\n"
      "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
      "{\\f2\\fmodern\\fcharset0 Courier New;}{\\f3\\froman\\fcharset2 Symbol;}}\n"
      "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green96\\blue192;"
      "\\red0\\green128\\blue0;\\red128\\green0\\blue128;\\red217\\green217\\blue217;}\n"
      "{\\stylesheet{\\s0\\ql\\widctlpar\\sa160\\sl360\\slmult1\\f0\\fs24 Normal;}\n"
      "{\\s1\\sbasedon0\\snext0\\keepn\\pagebb\\widctlpar\\sb360\\sa120\\b\\f1\\fs32 heading 1;}\n"
      "{\\s2\\sbasedon0\\snext0\\keepn\\widctlpar\\sb240\\sa60\\b\\i\\f1\\fs28 heading 2;}\n"
      "{\\s4\\sbasedon0\\snext4\\ql\\widctlpar\\fi-360\\li720\\sa60\\sl360\\slmult1\\f0\\fs24 List "
      "Paragraph;}\n"
      "{\\s5\\sbasedon0\\snext5\\ql\\widctlpar\\f0\\fs20 footnote text;}\n"
      "{\\s6\\sbasedon0\\snext6\\ql\\widctlpar\\f1\\fs20 Table Text;}\n"
      "{\\*\\cs10\\additive Default Paragraph Font;}\n"
      "{\\*\\cs11\\additive\\sbasedon10\\super footnote reference;}\n"
      "{\\*\\cs12\\additive\\sbasedon10\\b\\cf3 Strong;}}\n"
      "{\\*\\listtable\n"
      "{\\list\\listtemplateid1001{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1"
      "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\f3\\fi-360\\li720}{\\listlevel\\levelnfc23\\leveljc0"
      "\\levelfollow0\\levelstartat1{\\leveltext\\'01o;}{\\levelnumbers;}\\f2\\fi-360\\li1440}\\listid1}\n"
      "{\\list\\listtemplateid1002{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levelstartat1"
      "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\leveljc0"
      "\\levelfollow0\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
      "\\listid2}}\n"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n"
      "{\\info{\\title A long report}{\\author Velmoria benchmarks}}\n"
      "\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\widowctrl\\ftnbj\\aenddoc"
      "\\fet2\n\\sectd\\pgndec\n"
      "{\\footer\\pard\\plain\\s0\\qc\\f0\\fs20 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";

class TLongRtfWriter {
public:
    explicit TLongRtfWriter(int pages)
        : pages_(pages)
    {
        // A little more than a page's text takes, plus room for the header, so that appending
        // seldom has to move the string.
        out_.reserve(size_t(pages) * 3900 + 4096);
    }

    // For one call only: the text is moved out of the member at the end, and the generator and the
    // note count stay advanced.
    std::string Write()
    {
        out_ += kLongRtfHeader;
        for (int page = 0; page < pages_; ++page)
            WritePage(page);
        out_ += "}\n";
        return std::move(out_);
    }

private:
    // Where the notes fall: 734 in 1,000 pages, spread evenly over any page count.
    static int NotesOnPage(int page) { return (page + 1) * 734 / 1000 - page * 734 / 1000; }

    void WritePage(int page)
    {
        // Page 24 lies in chapter 24 / 10 + 1 = 3 and opens section 24 % 10 / 2 + 1 = 3, written
        // "3.3 ". A page divisible by ten gets both headings, as page 20 does with "3. " and "3.1
        // ".
        if (page % 10 == 0)
            Heading(1, std::to_string(page / 10 + 1) + ". ");
        if (page % 2 == 0)
            Heading(2, std::to_string(page / 10 + 1) + "." + std::to_string(page % 10 / 2 + 1) + " ");
        // At most one, as 734 is below 1,000: page 0 gives 0 - 0, page 1 gives 1 - 0 and page 3
        // gives 2 - 2. The page's second paragraph takes it.
        int notes = NotesOnPage(page);
        const int paragraphs = page % 4 == 3 ? 4 : 3;
        for (int i = 0; i < paragraphs; ++i) {
            BodyParagraph(notes > 0 && i == 1);
            if (notes > 0 && i == 1)
                --notes;
            // Pages 1, 4 and 7 get list kinds 0, 1 and 2, and page 10 starts again with 0.
            if (i == 0 && page % 3 == 1)
                List(page / 3 % 3);
            if (i == 1 && page % 5 == 2)
                Table();
        }
        if (notes > 0)
            BodyParagraph(true);
    }

    std::string_view Word() { return kRtfWords[rng_() % kRtfWords.size()]; }

    // Leaves no space after the last word, so the caller can set a full stop, a brace or \par
    // right against it.
    void Words(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out_ += ' ';
            out_ += Word();
        }
    }

    // A sentence of 8 to 17 words, some of them in a styled run.
    void Sentence()
    {
        out_ += kOpeners[rng_() % kOpeners.size()];
        out_ += ' ';
        const int words = 8 + int(rng_() % 10);
        // About two sentences in three get a run, which starts at words - 4 at the latest. It
        // stands for three positions whatever its own length, so the last word is still written
        // outside it and carries the full stop: with 8 words and runAt 4, the loop goes on at 7.
        const int runAt = rng_() % 3 == 0 ? -1 : int(rng_() % unsigned(words - 3));
        for (int i = 0; i < words; ++i) {
            if (i == runAt) {
                out_ += kRunStarts[rng_() % kRunStarts.size()];
                Words(2 + int(rng_() % 3));
                out_ += "} ";
                i += 2;
                continue;
            }
            out_ += Word();
            out_ += i + 1 < words ? " " : ".";
        }
    }

    void Heading(int level, const std::string& number)
    {
        // \pagebb puts each chapter on a new page; \keepn holds a heading on the page of the text
        // after it.
        out_ += level == 1
            ? "\\pard\\plain\\s1\\keepn\\pagebb\\widctlpar\\sb360\\sa120\\outlinelevel0\\b\\f1\\fs32 "
            : "\\pard\\plain\\s2\\keepn\\widctlpar\\sb240\\sa60\\outlinelevel1\\b\\i\\f1\\fs28 ";
        out_ += number;
        Words(3 + int(rng_() % 4));
        out_ += "\\par\n";
    }

    void BodyParagraph(bool withNote)
    {
        out_ += "\\pard\\plain\\s0\\ql\\widctlpar\\sa160\\sl360\\slmult1\\f0\\fs24 ";
        // Five to eight, so the third sentence, after which the note goes, is there in every
        // paragraph.
        const int sentences = 5 + int(rng_() % 4);
        for (int i = 0; i < sentences; ++i) {
            Sentence();
            if (withNote && i == 2)
                Note();
            out_ += i + 1 < sentences ? " " : "";
            if (i == 3 && rng_() % 4 == 0)
                out_ += "\\tab ";
        }
        out_ += "\\par\n";
    }

    // A footnote, every tenth an endnote; one in five has a second paragraph.
    void Note()
    {
        // Counts run on across the whole document: 9, 19, 29 and so on are the endnotes.
        const bool endnote = notes_++ % 10 == 9;
        // \chftn stands for the automatic number, once in the body and once at the start of the
        // note; \ftnalt turns the footnote into an endnote.
        out_ += "{\\cs11\\super\\chftn}{\\footnote";
        out_ += endnote ? "\\ftnalt" : "";
        out_ += "\\pard\\plain\\s5\\ql\\widctlpar\\f0\\fs20 {\\cs11\\super\\chftn} ";
        Sentence();
        if (rng_() % 5 == 0) {
            out_ += "\\par\\pard\\plain\\s5\\ql\\widctlpar\\f0\\fs20 ";
            Sentence();
        }
        out_ += "}";
    }

    // Bulleted (kind 0) or numbered (kinds 1 and 2) items, some numbered ones with a second level.
    void List(int kind)
    {
        const int items = 4 + int(rng_() % 3);
        int number = 0;
        int sub = 0;
        for (int i = 0; i < items; ++i) {
            // Six items of kind 2 come out as 1. 2. a) 3. 4. a), because sub goes back to 0 at
            // each first-level item.
            const bool second = kind == 2 && i % 3 == 2;
            out_ += "\\pard\\plain\\s4\\ql\\widctlpar";
            out_ += second ? "\\fi-360\\li1440" : "\\fi-360\\li720";
            out_ += kind == 0 ? "\\ls1" : "\\ls2";
            out_ += second ? "\\ilvl1" : "\\ilvl0";
            // The written-out marker serves readers that don't know list tables; others number the
            // item from \ls and \ilvl, so the text here has to agree with the header's level
            // formats.
            out_ += "\\sa60\\sl360\\slmult1\\f0\\fs24 {\\listtext\\pard\\plain";
            if (kind == 0)
                out_ += "\\f3\\fs24 \\u8226 ?";
            else if (second)
                out_ += "\\f0\\fs24 " + std::string(1, char('a' + sub++ % 26)) + ")";
            else {
                out_ += "\\f0\\fs24 " + std::to_string(++number) + ".";
                sub = 0;
            }
            out_ += "\\tab}";
            Words(6 + int(rng_() % 10));
            out_ += ".\\par\n";
        }
    }

    // Five rows of four bordered cells; the first row is a shaded heading row repeated on each page.
    void Table()
    {
        constexpr std::string_view kBorder = "\\brdrs\\brdrw10";
        for (int row = 0; row < 5; ++row) {
            out_ += "\\trowd\\trgaph108\\trleft0";
            if (row == 0)
                out_ += "\\trhdr";
            for (const char* side : { "t", "l", "b", "r", "h", "v" })
                out_ += std::string("\\trbrdr") + side + std::string(kBorder);
            // In RTF the borders and shading of a cell come before its \cellx, which closes the
            // definition with the cell's right edge in twips: 2340, 4680, 7020 and 9360.
            for (int cell = 0; cell < 4; ++cell) {
                if (row == 0)
                    out_ += "\\clcbpat6";
                for (const char* side : { "t", "l", "b", "r" })
                    out_ += std::string("\\clbrdr") + side + std::string(kBorder);
                out_ += "\\cellx" + std::to_string(2340 * (cell + 1));
            }
            out_ += "\n";
            for (int cell = 0; cell < 4; ++cell) {
                out_ += "\\pard\\plain\\intbl\\s6\\ql\\widctlpar\\f1\\fs20 ";
                if (row == 0) {
                    out_ += "{\\b ";
                    Words(2);
                    out_ += "}";
                } else if (cell == 3) {
                    // Adding 10 to a draw below 90 keeps the decimals at two digits, 10 to 99.
                    out_
                        += "\\qr " + std::to_string(rng_() % 100000) + "." + std::to_string(rng_() % 90 + 10);
                } else {
                    Words(2 + int(rng_() % 5));
                }
                out_ += "\\cell ";
            }
            out_ += "\\row\n";
        }
        // \pard ends the \intbl state, and with no \par here no empty paragraph is left after the
        // table.
        out_ += "\\pard\\plain\\s0\\ql\\widctlpar\\sa160\\sl360\\slmult1\\f0\\fs24\n";
    }

    int pages_;
    int notes_ = 0;
    std::mt19937 rng_ { 20261214 };
    std::string out_;
};

} // namespace

std::string MakeLongRtf(int pages)
{
    return TLongRtfWriter(pages).Write();
}

} // namespace vel::bench
