// Build-time generator: turns the text sources of resources/ into one C++ source with the built-in
// English interface texts and the id-keyed text tables (command names, command hints, event names).
//
// usage: velresgen <output.cpp> <English.txt> <Commands.txt> <CommandHints.txt> <Events.txt>
//                  <HelpIndex.txt>
//
// Every source is UTF-8 text, one entry per line: a decimal id, a tab, the text. Lines that are empty or
// start with "#" are skipped. Escapes in texts: \r \n \t \\ and \xHH (one byte).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TEntry {
    uint32_t id;
    std::string text;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& why)
{
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + why);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Unescape(const std::string& s, const std::string& file, int line)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            Fail(file, line, "backslash at the end of the text");
        switch (s[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            const int hi = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                Fail(file, line, "bad \\x escape");
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            Fail(file, line, std::string("unknown escape \\") + s[i]);
        }
    }
    return out;
}

std::vector<TEntry> ReadSource(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + file);
    std::map<uint32_t, std::string> entries;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        const size_t tab = text.find('\t');
        if (tab == std::string::npos || tab == 0)
            Fail(file, lineNo, "expected an id, a tab and a text");
        uint64_t id = 0;
        for (size_t i = 0; i < tab; ++i) {
            if (text[i] < '0' || text[i] > '9' || id > 0xFFFFFFFFull / 10)
                Fail(file, lineNo, "bad id");
            id = id * 10 + uint64_t(text[i] - '0');
        }
        if (id > 0xFFFFFFFFull)
            Fail(file, lineNo, "id too large");
        if (!entries.emplace(uint32_t(id), Unescape(text.substr(tab + 1), file, lineNo)).second)
            Fail(file, lineNo, "id given twice");
    }
    std::vector<TEntry> out;
    for (auto& [id, t] : entries)
        out.push_back({ id, std::move(t) });
    return out;
}

// UTF-8 to Windows-1252; a character the code page lacks is an error in the source.
std::string ToCp1252(const std::string& utf8, const std::string& file, uint32_t id)
{
    static const uint16_t kHigh[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
        0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = uint8_t(utf8[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            cp = (c & 0x1Fu) << 6 | (uint8_t(utf8[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            cp = (c & 0x0Fu) << 12 | (uint8_t(utf8[i + 1]) & 0x3Fu) << 6 | (uint8_t(utf8[i + 2]) & 0x3Fu);
            len = 3;
        } else {
            throw std::runtime_error(file + ": id " + std::to_string(id) + ": bad UTF-8");
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (kHigh[k] == cp)
                found = k;
        }
        if (found < 0)
            throw std::runtime_error(
                file + ": id " + std::to_string(id) + ": character outside Windows-1252");
        out += char(0x80 + found);
    }
    return out;
}

std::vector<uint8_t> BuildTable(const std::vector<TEntry>& entries, const std::string& file)
{
    std::vector<std::string> texts;
    for (const TEntry& e : entries) {
        texts.push_back(ToCp1252(e.text, file, e.id));
        if (texts.back().size() > 1023)
            throw std::runtime_error(file + ": id " + std::to_string(e.id) + ": text longer than 1023 bytes");
    }
    std::vector<uint8_t> out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t n = uint32_t(entries.size());
    put32(n);
    for (const TEntry& e : entries)
        put32(e.id);
    uint32_t offset = 4 + 8 * n;
    for (const std::string& t : texts) {
        put32(offset << 10 | uint32_t(t.size()));
        offset += uint32_t(t.size());
    }
    for (const std::string& t : texts)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

// A C string literal that survives any compiler's source character set: everything outside
// printable ASCII is an octal escape.
std::string Literal(const std::string& s)
{
    std::string out = "\"";
    for (const char ch : s) {
        const uint8_t c = uint8_t(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
            out += buf;
        }
    }
    return out + "\"";
}

void EmitBytes(std::ostream& os, const char* name, const std::vector<uint8_t>& bytes)
{
    os << "alignas(4) const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0)
            os << "\n    ";
        os << unsigned(bytes[i]) << ",";
    }
    os << "\n};\nconst size_t " << name << "Size = " << bytes.size() << ";\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::cerr
            << "usage: velresgen <output.cpp> <English.txt> <Commands.txt> <CommandHints.txt> <Events.txt> "
               "<HelpIndex.txt>\n";
        return 2;
    }
    try {
        const std::vector<TEntry> texts = ReadSource(argv[2]);
        for (const TEntry& e : texts) {
            if (e.id < 100 || e.id > 2505)
                throw std::runtime_error(
                    std::string(argv[2]) + ": id " + std::to_string(e.id) + " out of 100..2505");
        }
        std::ostringstream os;
        os << "// Generated by velresgen from resources/; do not edit.\n#include "
              "\"velres/ResourceData.h\"\n\n"
              "namespace vel::res {\n\n";
        os << "const TTextEntry kEnglishTexts[] = {\n";
        for (const TEntry& e : texts)
            os << "    {" << e.id << ", " << Literal(e.text) << "},\n";
        if (texts.empty())
            os << "    {0, \"\"},\n";
        os << "};\nconst size_t kEnglishTextCount = " << texts.size() << ";\n\n";
        EmitBytes(os, "kCommandsTable", BuildTable(ReadSource(argv[3]), argv[3]));
        EmitBytes(os, "kCommandHintsTable", BuildTable(ReadSource(argv[4]), argv[4]));
        EmitBytes(os, "kEventsTable", BuildTable(ReadSource(argv[5]), argv[5]));
        EmitBytes(os, "kHelpIndexTable", BuildTable(ReadSource(argv[6]), argv[6]));
        os << "} // namespace vel::res\n";

        const std::string content = os.str();
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "velresgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
