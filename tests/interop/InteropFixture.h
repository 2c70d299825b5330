// The fixture of the interop checks: the engine set up as for every test, and the shared run of
// LibreOffice over the documents (made by the first check that asks).
#pragma once

#include "formats/import/ImportTestSupport.h"
#include "interop/InteropRun.h"

#include <gtest/gtest.h>

namespace vel::test {

class InteropTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Questions are answered as doctool answers them: Yes (a file in use is read from a copy).
        messages.defaultAnswer = { mrYes, false };
        run = &SharedInteropRun(&messages);
        // A missing or broken LibreOffice fails every check that needs it; it never passes them.
        ASSERT_TRUE(run->error.empty()) << run->error << "\n" << run->log;
    }

    const TInteropRun* run = nullptr;
};

} // namespace vel::test
