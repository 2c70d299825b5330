// Passwords for doctool from standard input, one per line: the password of an encrypted document being
// read, then the one a document is saved with. A line that is not there is a Cancel.
#pragma once

#include "document/interfaces/FileServices.h"

namespace vel {

class TStdinPasswords final : public IPasswordPrompts {
public:
    bool ShowOpenPasswordDialog(TOpenPasswordModel& model) override;
    bool ShowSavePasswordDialog(TSavePasswordModel& model) override;
};

} // namespace vel
