/*
 * Turns a fatal halt into an exception carrying the log.
 */
#include "tests/support/halt_catcher.h"

#include "engine/system.h"

namespace {

void ThrowingHalt() {
    std::string log = ErrorLog;
    // Emptied before the throw, so a later halt in the same test does not repeat these lines.
    ErrorLog.clear();
    throw HaltException(log);
}

} // namespace

void InstallThrowingHalt() {
    SetHaltProc(ThrowingHalt);
}

std::string LastHaltMessage(const HaltException& e) {
    size_t pos = e.Log.rfind("\n\r");
    return pos == std::string::npos ? e.Log : e.Log.substr(pos + 2);
}
