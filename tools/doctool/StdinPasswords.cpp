/*
 * Answers the password prompts from standard input, one line per prompt, in the order they are
 * asked. The model's own check then decides whether the password is accepted.
 */
#include "StdinPasswords.h"

#include "formats/cod/PasswordModels.h"
#include "formats/cod/Secret.h"
#include "platform/TextConv.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace vel {

namespace {

bool ReadLine(std::u16string& out)
{
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    // getline removes only the newline, so input with CRLF endings would otherwise leave a
    // carriage return in the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    out = Utf8ToUtf16(line);
    WipeString(line);
    return true;
}

// The model's refusal, as the dialog would show it; false when the model refuses.
bool Accepted(const std::optional<TPasswordRefusal>& refusal)
{
    if (!refusal)
        return true;
    std::fprintf(stderr, "%s\n", refusal->Message.c_str());
    return false;
}

} // namespace

bool TStdinPasswords::ShowOpenPasswordDialog(TOpenPasswordModel& model)
{
    return ReadLine(model.Password) && Accepted(model.CheckOk());
}

bool TStdinPasswords::ShowSavePasswordDialog(TSavePasswordModel& model)
{
    if (!ReadLine(model.Password))
        return false;
    // Only one line is read, so it also serves as the confirmation.
    model.Confirmation = model.Password;
    return Accepted(model.CheckOk());
}

} // namespace vel
