// The settings store on an ini file. A store is opened either for reading (the whole file is parsed
// at construction) or for writing (lines are collected in memory and written as a whole, atomically,
// by Commit or at destruction); one object never does both.
//
// The format is deliberately plain: no comments, nothing trimmed, case-sensitive section and key
// names, values unescaped. A file holding any byte of 0x80 or above starts with a UTF-8 byte order mark.
#pragma once

#include "services/settings/SettingsStorage.h"

#include <map>
#include <memory>
#include <system_error>

namespace vel {

class TIniFile : public TSettingsStorage {
public:
    // Reading: parses the file now and throws std::system_error when it cannot be read (callers test
    // that it exists first). Writing: starts an empty buffer; nothing touches the disk until Commit.
    TIniFile(fs::path fileName, bool writing);
    // Parses text held in memory (the update-information file arrives this way).
    static std::unique_ptr<TIniFile> FromBytes(std::string_view bytes);
    // A writing store that was never committed commits now and reports a failure in a message box.
    ~TIniFile() override;

    void OpenSection(std::string_view name) override;
    bool ReadBool(std::string_view key, bool def) override;
    int32_t ReadInt(std::string_view key, int32_t min, int32_t max, int32_t def) override;
    std::string ReadString(std::string_view key, std::string_view def) override;
    void WriteBool(std::string_view key, bool value) override;
    void WriteInt(std::string_view key, int32_t value) override;
    void WriteString(std::string_view key, std::string_view value) override;

    bool Writing() const { return writing_; }
    const fs::path& FileName() const { return fileName_; }

    // Writes the collected lines over the file, atomically: on failure the previous file stays as it
    // was and false is returned with the error. Later writes start a new round (the store may be
    // committed again).
    bool Commit(std::error_code& ec);
    // The bytes Commit writes: the lines without the trailing line end, with a byte order mark when
    // any byte is 0x80 or above.
    std::string FileBytes() const;

    // Reading: the names of the sections and of the keys of one section, sorted.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    TIniFile() = default;
    void Parse(std::string_view bytes);

    using TGroup = std::map<std::string, std::string, std::less<>>;
    fs::path fileName_;
    bool writing_ = false;
    bool committed_ = false;
    std::map<std::string, TGroup, std::less<>> sections_;
    const TGroup* current_ = nullptr;
    std::string out_;
    size_t pendingHeader_ = std::string::npos; // offset of a header line with no key under it yet
};

// Parses an integer value as the store reads it: leading blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits; nothing may follow. False when the text is not such a number.
bool ParseIniInt(std::string_view text, int32_t& value);

} // namespace vel
