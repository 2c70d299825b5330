/*
 * Starts the program for the fixture, passing each file as one argument, under the variables
 * Environment sets; StartDisplay must have supplied the display name before.
 */
#include "app/ProgramOnDisplayTest.h"

#include "TestPaths.h"

namespace vel::test {

bool ProgramOnDisplayTest::StartProgram(const std::vector<std::filesystem::path>& files)
{
    QStringList arguments;
    for (const std::filesystem::path& file : files)
        arguments << QString::fromStdString(file.string());
    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, arguments);
    return program_.waitForStarted(kHangLimitMs);
}

} // namespace vel::test
