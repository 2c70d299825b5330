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
    }

    // The shared batch ran to its end. A missing, broken or hung LibreOffice fails every check that
    // reads the batch; it never passes them. The checks of the batches of their own (web pages,
    // ODT) and of conversions of their own do not depend on it.
    ::testing::AssertionResult SharedBatchRan() const
    {
        if (run->error.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << run->error << "\n" << run->log;
    }

    const TInteropRun* run = nullptr;
};

} // namespace vel::test
