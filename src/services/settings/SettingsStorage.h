// The settings store: named values inside named sections, read with a default (integers also with a
// range) and written as text. The base class is the null store, used when there is no settings file:
// every read returns its default and every write is dropped, so each loader runs unchanged and
// simply yields the built-in defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

class TSettingsStorage {
public:
    TSettingsStorage() = default;
    virtual ~TSettingsStorage() = default;
    TSettingsStorage(const TSettingsStorage&) = delete;
    TSettingsStorage& operator=(const TSettingsStorage&) = delete;

    // The seven primitives. Key and section names are ASCII; 8-bit values hold UTF-8.
    virtual void OpenSection(std::string_view name);
    virtual bool ReadBool(std::string_view key, bool def);
    virtual int32_t ReadInt(std::string_view key, int32_t min, int32_t max, int32_t def);
    virtual std::string ReadString(std::string_view key, std::string_view def);
    virtual void WriteBool(std::string_view key, bool value);
    virtual void WriteInt(std::string_view key, int32_t value);
    virtual void WriteString(std::string_view key, std::string_view value);

    // The section prefix is put in front of every name given to OpenSection; pushes nest.
    void PushSectionPrefix(std::string_view text);
    void PopSectionPrefix();
    const std::string& SectionPrefix() const { return prefix_; }

    // Typed accessors built on the primitives.
    int32_t ReadIntDef(std::string_view key, int32_t def);
    int32_t ReadIntOrZero(std::string_view key) { return ReadIntDef(key, 0); }
    // Reads one integer and spreads its bytes (byte 0 lowest) over the destinations; a byte below
    // the same byte of min or above the same byte of max takes the default's byte instead. Null
    // destinations end the list.
    void ReadPackedBytes(std::string_view key, uint8_t* d0, uint8_t* d1, uint8_t* d2, uint8_t* d3,
        uint32_t min, uint32_t max, uint32_t def);
    std::string ReadStr(std::string_view key) { return ReadString(key, {}); }
    // A present but empty value gives the empty string; only an absent key gives the default.
    std::u16string ReadWideStrDef(std::string_view key, std::u16string_view def);
    std::u16string ReadWideStr(std::string_view key) { return ReadWideStrDef(key, {}); }
    // Stored paths: "%" + a path in the user data folder, "%%" + a path on the program's medium.
    fs::path ReadPath(std::string_view key);
    // Absent or empty gives an empty block; an odd last digit is ignored.
    std::vector<uint8_t> ReadHexBinary(std::string_view key);
    // Decodes only a text of exactly 2 x dest.size() digits; anything else copies the default.
    void ReadHexBinaryInto(std::string_view key, std::span<uint8_t> dest, std::span<const uint8_t> def);
    // Lines stored as one value joined with "||".
    std::vector<std::string> ReadList(std::string_view key);
    std::vector<std::u16string> ReadWideList(std::string_view key);

    void WriteIntIfNotDefault(std::string_view key, int32_t value, int32_t def)
    {
        if (value != def)
            WriteInt(key, value);
    }
    void WriteIntIfNonZero(std::string_view key, int32_t value)
    {
        if (value != 0)
            WriteInt(key, value);
    }
    // Packs the sources (null ends the list) into one integer, byte 0 lowest; written unless it
    // equals the default.
    void WritePackedBytes(std::string_view key, const uint8_t* s0, const uint8_t* s1, const uint8_t* s2,
        const uint8_t* s3, uint32_t def);
    void WriteWideStr(std::string_view key, std::u16string_view value);
    void WriteStrIfNotDefault(std::string_view key, std::string_view value, std::string_view def)
    {
        if (value != def)
            WriteString(key, value);
    }
    void WriteWideStrIfNotDefault(std::string_view key, std::u16string_view value, std::u16string_view def)
    {
        if (value != def)
            WriteWideStr(key, value);
    }
    void WriteStrIfNotEmpty(std::string_view key, std::string_view value)
    {
        if (!value.empty())
            WriteString(key, value);
    }
    void WriteWideStrIfNotEmpty(std::string_view key, std::u16string_view value)
    {
        if (!value.empty())
            WriteWideStr(key, value);
    }
    void WritePath(std::string_view key, const fs::path& path);
    void WriteHexBinary(std::string_view key, std::span<const uint8_t> bytes);
    void WriteList(std::string_view key, const std::vector<std::string>& lines);
    void WriteWideList(std::string_view key, const std::vector<std::u16string>& lines);

private:
    std::string prefix_;
    std::vector<size_t> prefixStack_;
};

// Helpers shared by the stores and the settings records.
std::string HexEncode(std::span<const uint8_t> bytes);
// Decodes digit pairs, high nibble first, into dest (up to dest.size() bytes); stops at the first pair
// with a character that is not a hexadecimal digit. Returns the number of bytes decoded.
size_t HexDecodeInto(std::string_view text, std::span<uint8_t> dest);
std::string JoinList(const std::vector<std::string>& lines);
std::vector<std::string> SplitList(std::string_view text);

} // namespace vel
