// The Caps Lock key of an X11 desktop for AutoCorrect's accidental-Caps-Lock correction.
#pragma once

namespace vel {

// Installs the key while the program runs on an X11 display (nothing elsewhere: there the
// correction fixes the word and leaves the key alone). Answers whether it was installed.
bool InstallX11CapsLockKey();

} // namespace vel
