// The global settings object's data root for a test program: a temporary
// folder of the process, removed when the program ends. Call it before the
// first GetAppSettings() (in a fixture's SetUp, say); the global object is
// then made there and never in the user's real profile.
#pragma once
#include <string>

// The folder; the same one on every call.
const std::string& UseTestDataRoot();
