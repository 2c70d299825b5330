// Builds a thesaurus file of the program (".thes") from a thesaurus of Debian's mythes packages:
// the first line (the file's encoding) is dropped, the text is re-encoded to UTF-8 when it was
// ISO-8859-1, a byte order mark is put first, and entries whose headword is empty (the German
// data has one) are left out, since the program refuses a file with one. Each entry's count of
// meaning lines is checked against the lines that follow.
//
// Usage: velthesgen OUTPUT INPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ValidUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& s)
{
    std::string out;
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: velthesgen OUTPUT INPUT\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "velthesgen: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string data = buffer.str();
    const size_t firstEnd = data.find('\n');
    const std::string encoding = data.substr(0, firstEnd == std::string::npos ? data.size() : firstEnd);
    data.erase(0, firstEnd == std::string::npos ? data.size() : firstEnd + 1);
    if (encoding.rfind("UTF-8", 0) != 0 || !ValidUtf8(data))
        data = Latin1ToUtf8(data);

    std::vector<std::string> lines;
    for (size_t at = 0; at < data.size();) {
        size_t end = data.find('\n', at);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    std::string out = "\xEF\xBB\xBF";
    size_t entries = 0, dropped = 0;
    for (size_t i = 0; i < lines.size();) {
        const std::string& head = lines[i];
        if (head.empty()) {
            ++i;
            continue;
        }
        const size_t bar = head.rfind('|');
        const std::string count = bar == std::string::npos ? std::string() : head.substr(bar + 1);
        if (bar == std::string::npos || count.empty()
            || count.find_first_not_of("0123456789") != std::string::npos || count.size() > 6
            || std::stoul(count) == 0 || i + std::stoul(count) >= lines.size() + 1) {
            std::cerr << "velthesgen: " << argv[2] << ": bad head line " << i + 2 << "\n";
            return 1;
        }
        const size_t n = std::stoul(count);
        if (bar == 0 || head.find('|') != bar) {
            ++dropped;
        } else {
            out += head + "\n";
            for (size_t k = 1; k <= n; ++k)
                out += lines[i + k] + "\n";
            ++entries;
        }
        i += n + 1;
    }
    const std::string temp = std::string(argv[1]) + ".part";
    std::ofstream file(temp, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    file.close();
    if (!file || std::rename(temp.c_str(), argv[1]) != 0) {
        std::cerr << "velthesgen: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << argv[1] << ": " << entries << " headwords (" << dropped << " without a headword left out)\n";
    return 0;
}
