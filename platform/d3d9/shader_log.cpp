#include "platform/d3d9/shader_log.h"

#include <cstdio>

namespace d3d9 {

namespace {

std::string sourceName;
std::string lastFailure;

} // namespace

void SetShaderSourceName(std::string_view name) {
    sourceName = name;
}

const std::string& ShaderSourceName() {
    return sourceName;
}

void ReportShaderFailure(const std::string& text) {
    // The renderer retries a failed creation; the same report is written once.
    if (text == lastFailure)
        return;
    lastFailure = text;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

const std::string& LastShaderFailure() {
    return lastFailure;
}

void ResetShaderLog() {
    sourceName.clear();
    lastFailure.clear();
}

} // namespace d3d9
