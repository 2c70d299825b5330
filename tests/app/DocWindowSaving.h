// The window fixture with the save road: the document saved with its command, closed and opened
// again, so a test reads back what the file holds rather than what the window kept.
#pragma once

#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"

namespace vel::test {

class DocWindowSavingTest : public DocWindowTest {
protected:
    // Saves the document with its command (it must lie outside the temporary folder, where saving
    // asks for another name), closes it and opens the file again as the fixture's document.
    void SaveCloseAndReopen()
    {
        RunCommand(cmSaveDocument);
        Settle();
        ASSERT_EQ(doc->Modified, 0) << "the document was not saved";
        const fs::path file = doc->FileName;
        dispatcher->CloseDoc(doc, true);
        Settle();
        Open(file);
    }
};

} // namespace vel::test
