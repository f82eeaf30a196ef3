#include "game/shell/shell_services.h"

#include <cstdio>

TShellServices ShellServices;

void ResetShellServices() {
    ShellServices = TShellServices{};
}

void ShellReport(const std::string& text) {
    if (ShellServices.ReportProblem != nullptr) {
        ShellServices.ReportProblem(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}
