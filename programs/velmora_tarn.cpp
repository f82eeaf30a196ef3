// The game program.
#include "engine/system.h"

int main() {
    SystemStartup();
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}
