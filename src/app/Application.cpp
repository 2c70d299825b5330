#include "app/Application.h"

#include "app/MainForm.h"
#include "document/doc/Doc.h"
#include "services/MessageBox.h"
#include "services/SilentAbort.h"
#include "services/startup/ProgramTrace.h"

namespace vel {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ESilentAbort&) {
        // A quiet exit from some work: nothing to tell, and no document work runs any more.
        ResetGuardedWork();
    } catch (const std::exception& error) {
        Trace(std::string("error reached the loop: ") + error.what());
        if (TMainForm2* form = GetMainForm())
            form->HandleException(error.what());
        else
            ShowErrorBox(error.what());
    }
    return false;
}

} // namespace vel
