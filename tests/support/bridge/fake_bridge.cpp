// A stand-in achievements bridge for the tests: it records every call it receives.
#include <cstdint>
#include <string>

namespace {

std::string calls;

} // namespace

extern "C" {

void VSAPI_Start();
void VSAPI_Shutdown();
uint8_t VSAPI_SetAchievement(const char* name);
const char* FakeBridgeCalls();

__attribute__((visibility("default"))) void VSAPI_Start() {
    calls += "start;";
}

__attribute__((visibility("default"))) void VSAPI_Shutdown() {
    calls += "shutdown;";
}

__attribute__((visibility("default"))) uint8_t VSAPI_SetAchievement(const char* name) {
    calls += "set ";
    calls += name;
    calls += ";";
    return 1;
}

// Read by the tests through the library's own handle.
__attribute__((visibility("default"))) const char* FakeBridgeCalls() {
    return calls.c_str();
}
}
