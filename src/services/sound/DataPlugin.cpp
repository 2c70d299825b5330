/*
 * Opens a package, checks its magic number and indexes its elements by name and file offset. Only
 * headers are read at first; ReadData fetches an element's bytes later through the plugin pointer
 * stored in it. The TDataPlugin must therefore outlive its elements and stay at the same address.
 */
#include "services/sound/DataPlugin.h"

#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"

namespace vel {

bool TDPElement::ReadData(std::string& out) const
{
    // The buffer is sized before the read, so a failed read leaves it filled, not empty; ReadText
    // clears it for that reason.
    out.assign(size_t(DataSize()), '\0');
    return plugin && plugin->ReadAt(dataStart, out.data(), out.size());
}

// Each header is a 32-bit little-endian size, a kind byte, a name length byte and the name. The
// size counts everything after its own four bytes. At position 4, a size of 10 and a name of 3
// bytes put the data at 13 to 18, 5 bytes long. An empty range succeeds with no elements.
bool TDPElementList::Read(TDataPlugin& plugin, uint64_t start, uint64_t end)
{
    elements_.clear();
    uint64_t pos = start;
    while (pos < end) {
        uint8_t head[6];
        // pos never passes end inside the loop, so this subtraction cannot wrap.
        if (end - pos < sizeof head || !plugin.ReadAt(pos, head, sizeof head)) {
            elements_.clear();
            return false;
        }
        const uint64_t size
            = uint64_t(head[0]) | uint64_t(head[1]) << 8 | uint64_t(head[2]) << 16 | uint64_t(head[3]) << 24;
        TDPElement e;
        e.kind = head[4];
        const uint8_t nameLength = head[5];
        e.plugin = &plugin;
        e.dataStart = pos + 6 + nameLength;
        e.dataEnd = pos + 4 + size;
        // An element must hold its own kind, name length and name, and end inside its range.
        if (size < 2u + nameLength || e.dataEnd > end) {
            elements_.clear();
            return false;
        }
        e.name.assign(nameLength, '\0');
        if (nameLength > 0 && !plugin.ReadAt(pos + 6, e.name.data(), nameLength)) {
            elements_.clear();
            return false;
        }
        // The accepted size is at least 2, so each round moves on by 6 bytes or more and the loop
        // ends.
        pos = e.dataEnd;
        elements_.push_back(std::move(e));
    }
    return true;
}

const TDPElement* TDPElementList::Find(std::string_view name) const
{
    for (const TDPElement& e : elements_)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::string TDPElementList::ReadText(std::string_view name) const
{
    std::string text;
    if (const TDPElement* e = Find(name); !e || !e->ReadData(text))
        text.clear();
    return text;
}

bool TDataPlugin::ReadAt(uint64_t offset, void* buffer, size_t size)
{
    // Subtracting after the first test avoids offset + size, which could overflow and pass.
    if (offset > fileSize_ || size > fileSize_ - offset)
        return false;
    // An earlier read that hit the end leaves error flags set, and these would make the next read
    // fail.
    stream_.clear();
    stream_.seekg(std::streamoff(offset));
    stream_.read(static_cast<char*>(buffer), std::streamsize(size));
    return stream_.good() || (stream_.gcount() == std::streamsize(size));
}

bool TDataPlugin::Open(const fs::path& file, uint32_t expectedMagic)
{
    fileName_ = file;
    std::error_code ec;
    const bool regular = fs::is_regular_file(file, ec);
    const uintmax_t size = regular ? fs::file_size(file, ec) : 0;
    if (regular && !ec)
        stream_.open(file, std::ios::binary);
    if (!regular || ec || !stream_.is_open()) {
        ShowErrorBoxFmtW("Cannot open file \"%s\".", file.u16string());
        return false;
    }
    // Must be set before the first ReadAt, which checks against it.
    fileSize_ = size;
    uint8_t magic[4];
    // The order matters: elements are parsed only after the magic matches, from byte 4 just behind
    // it. A file holding the magic alone is valid and has no elements.
    const bool valid = ReadAt(0, magic, 4)
        && (uint32_t(magic[0]) | uint32_t(magic[1]) << 8 | uint32_t(magic[2]) << 16
               | uint32_t(magic[3]) << 24)
            == expectedMagic
        && elements_.Read(*this, 4, fileSize_);
    if (!valid) {
        ShowErrorBoxFmtW("File \"%s\" is not a valid data plugin.", file.u16string());
        return false;
    }
    return true;
}

fs::path ResolvePluginFileName(const fs::path& name)
{
    std::error_code ec;
    // A bare name goes to the data folder even if the current directory has such a file. For a
    // missing file with a folder, only the last part of the name is kept.
    if (!name.has_parent_path() || !fs::exists(name, ec))
        return GetDataFilePath(name.filename().string());
    return name;
}

} // namespace vel
