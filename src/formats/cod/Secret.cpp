#include "formats/cod/Secret.h"

#include <cstring>
#include <utility>

namespace vel {

namespace {

void Wipe(void* data, size_t size)
{
    if (size > 0)
        ::explicit_bzero(data, size);
}

} // namespace

TSecret& TSecret::operator=(const TSecret& other)
{
    if (this != &other)
        Assign(other.View());
    return *this;
}

TSecret::TSecret(TSecret&& other) noexcept
{
    // A moved string may hand over its buffer or copy a short one; either way the source is wiped.
    bytes_ = other.bytes_;
    other.Clear();
}

TSecret& TSecret::operator=(TSecret&& other) noexcept
{
    if (this != &other) {
        Assign(other.View());
        other.Clear();
    }
    return *this;
}

void TSecret::Assign(std::string_view bytes)
{
    Clear();
    // Reserve first, so the buffer never moves (and leaves a copy behind) while it fills.
    bytes_.reserve(bytes.size());
    bytes_.assign(bytes.data(), bytes.size());
}

void TSecret::Clear()
{
    Wipe(bytes_.data(), bytes_.capacity());
    bytes_.clear();
}

void WipeString(std::string& text)
{
    Wipe(text.data(), text.capacity());
    text.clear();
}

void WipeString(std::u16string& text)
{
    Wipe(text.data(), text.capacity() * sizeof(char16_t));
    text.clear();
}

} // namespace vel
