// Builds a hyphenation pattern file of the program (".hyph") from a pattern file of Debian's hyphen
// packages: the first line (the file's encoding) is dropped and the text re-encoded to UTF-8 when it
// was ISO-8859-1 or -15; the minimums become the two header lines the program reads first (the
// source may give them anywhere). A file with two levels (the patterns that find where compound
// words join, then "NEXTLEVEL" and the patterns that hyphenate each joined word) keeps both, with
// the compound minimums after the header lines; the source's NOHYPHEN keyword and comments are
// left out.
//
// Usage: velhyphgen OUTPUT INPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Latin1ToUtf8(const std::string& s, bool latin9)
{
    std::string out;
    for (const char ch : s) {
        unsigned c = static_cast<unsigned char>(ch);
        if (latin9) {
            // The eight places where ISO-8859-15 differs from ISO-8859-1.
            switch (c) {
            case 0xA4:
                c = 0x20AC;
                break;
            case 0xA6:
                c = 0x160;
                break;
            case 0xA8:
                c = 0x161;
                break;
            case 0xB4:
                c = 0x17D;
                break;
            case 0xB8:
                c = 0x17E;
                break;
            case 0xBC:
                c = 0x152;
                break;
            case 0xBD:
                c = 0x153;
                break;
            case 0xBE:
                c = 0x178;
                break;
            default:
                break;
            }
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: velhyphgen OUTPUT INPUT\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 1;
    }
    std::string charset;
    std::getline(in, charset);
    charset = Trim(charset);
    const bool utf8 = charset == "UTF-8";
    const bool latin1 = charset == "ISO8859-1" || charset == "ISO-8859-1";
    const bool latin9 = charset == "ISO8859-15" || charset == "ISO-8859-15";
    if (!utf8 && !latin1 && !latin9) {
        std::cerr << argv[2] << ": unknown encoding " << charset << "\n";
        return 1;
    }
    std::string left = "2", right = "2", compoundLeft, compoundRight;
    std::vector<std::string> compounds;
    std::vector<std::string> level;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(utf8 ? line : Latin1ToUtf8(line, latin9));
        if (line.empty() || line[0] == '#' || line[0] == '%')
            continue;
        if (StartsWith(line, "LEFTHYPHENMIN")) {
            left = Trim(line.substr(13));
        } else if (StartsWith(line, "RIGHTHYPHENMIN")) {
            right = Trim(line.substr(14));
        } else if (StartsWith(line, "COMPOUNDLEFTHYPHENMIN")) {
            compoundLeft = Trim(line.substr(21));
        } else if (StartsWith(line, "COMPOUNDRIGHTHYPHENMIN")) {
            compoundRight = Trim(line.substr(22));
        } else if (line == "NEXTLEVEL") {
            compounds.swap(level);
            level.clear();
        } else if (StartsWith(line, "NOHYPHEN")) {
            continue;
        } else {
            level.push_back(line);
        }
    }
    if (level.empty()) {
        std::cerr << argv[2] << ": no patterns\n";
        return 1;
    }
    std::ostringstream out;
    out << "LEFTHYPHENMIN " << left << "\nRIGHTHYPHENMIN " << right << "\n";
    if (!compounds.empty()) {
        if (!compoundLeft.empty())
            out << "COMPOUNDLEFTHYPHENMIN " << compoundLeft << "\n";
        if (!compoundRight.empty())
            out << "COMPOUNDRIGHTHYPHENMIN " << compoundRight << "\n";
        for (const std::string& pattern : compounds)
            out << pattern << "\n";
        out << "NEXTLEVEL\n";
    }
    for (const std::string& pattern : level)
        out << pattern << "\n";
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
