/*
 * Runs the registration of the text commands and of the language commands.
 */
#include "editing/executor/CommandWorkers.h"

#include "editing/insertion/TextPrimitives.h"
#include "editing/language/DefaultLanguage.h"

namespace vel {

void InstallCommandWorkers()
{
    RegisterTextCommands();
    RegisterLanguageCommands();
}

} // namespace vel
