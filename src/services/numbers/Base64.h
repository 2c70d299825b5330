// Base64 (RFC 4648, alphabet A-Z a-z 0-9 + /) as the program's data files and downloads use it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vel {

// Decodes 4 characters at a time. A text whose length is not a multiple of 4 gives an empty result,
// as does any character outside the alphabet; "=" ends a group early (the standard's fill), and
// only more "=" may follow it within that group.
std::vector<uint8_t> DecodeBase64(std::string_view text);

} // namespace vel
