// Addresses of linked pictures and hyperlinks: their scheme, the local file they name, and relative
// addresses made absolute against the address of a page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

// The scheme of an address in lower case ("http", "file", "c" for a drive letter), empty without one.
std::u16string AddressScheme(std::u16string_view address);
// True for http and https addresses (the only ones ever downloaded).
bool IsWebAddress(std::u16string_view address);
// True when the address names a file on this computer (no scheme, "file", or a drive letter); `file`
// receives its path.
bool LocalFileOfAddress(std::u16string_view address, std::filesystem::path& file);
// The address made absolute against a base address; an address with a scheme stays as it is.
std::u16string ResolveRelativeAddress(std::u16string_view base, std::u16string_view address);

} // namespace vel
