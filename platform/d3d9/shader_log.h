// Diagnostics of shaders the device back end cannot build. The renderer names the file before it creates
// a shader from it; a back end that fails to compile or link a shader reports the file names and the
// driver's info log on standard error and keeps the report for the renderer's fatal message.
#pragma once

#include <string>
#include <string_view>

namespace d3d9 {

// The file the shaders created next come from (empty: unnamed). Main thread only, as device calls are.
void SetShaderSourceName(std::string_view name);
const std::string& ShaderSourceName();

// Called by a back end when a shader fails: writes the text to standard error and keeps it.
void ReportShaderFailure(const std::string& text);
// The last report; empty when no shader failed since the last reset.
const std::string& LastShaderFailure();

// Test support: no name, no report.
void ResetShaderLog();

} // namespace d3d9
