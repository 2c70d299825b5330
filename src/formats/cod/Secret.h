// Bytes that must not outlive their use in memory: typed passwords, their scrambled copies and key
// material. The buffer is overwritten with zeros when it is cleared, replaced or destroyed, so a freed
// block of the heap never keeps a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

class TSecret {
public:
    TSecret() = default;
    explicit TSecret(std::string_view bytes) { Assign(bytes); }
    TSecret(const TSecret& other) { Assign(other.View()); }
    TSecret& operator=(const TSecret& other);
    TSecret(TSecret&& other) noexcept;
    TSecret& operator=(TSecret&& other) noexcept;
    ~TSecret() { Clear(); }

    void Assign(std::string_view bytes);
    void Clear();
    bool Empty() const { return bytes_.empty(); }
    size_t Size() const { return bytes_.size(); }
    std::string_view View() const { return bytes_; }
    std::span<const uint8_t> Bytes() const
    {
        return { reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size() };
    }
    std::span<uint8_t> MutableBytes() { return { reinterpret_cast<uint8_t*>(bytes_.data()), bytes_.size() }; }
    bool operator==(const TSecret& other) const { return bytes_ == other.bytes_; }

private:
    std::string bytes_;
};

// Overwrites the characters of a string that held a secret (a text taken from an edit) and empties it.
void WipeString(std::string& text);
void WipeString(std::u16string& text);

} // namespace vel
