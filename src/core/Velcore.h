// velcore gathers the engine's layers into one library for the program and the tools.
#pragma once

namespace vel {

// The version the program reports.
const char* VelcoreVersion();

// Connects services of the lower layers to their implementations in higher ones (for example,
// language packs are read through the zip reader, and documents the model asks for are opened
// by the load method). The program and the tools call it once, before
// the engine's set-up.
void ConnectEngineServices();

// Installs the document hooks of the higher layers (what a freed document's view and layout state
// become). The engine's set-up clears every document hook, so this comes after it.
void ConnectDocumentHooks();

} // namespace vel
