/*
 * Holds the table through which the shell calls the screens, restores its inert defaults and
 * passes problem reports on.
 */
#include "game/shell/shell_services.h"

#include <cstdio>

TShellServices ShellServices;

void ResetShellServices() {
    ShellServices = TShellServices{};
}

void ReportToStandardError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ShellReport(const std::string& text) {
    ShellServices.ReportProblem(text);
}
