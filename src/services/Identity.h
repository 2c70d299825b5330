// Identities the program writes into files: new GUIDs and the user's name.
#pragma once

#include <string>

namespace vel {

// A new random GUID in registry form without braces, upper-case ("3F2504E0-4F89-41D3-9A0C-0305E82C3301"),
// from the system's random source.
std::string NewGuidText();

// The login name of the user, empty when it cannot be had.
std::string GetUserNameText();

} // namespace vel
