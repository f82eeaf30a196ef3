// The launcher's look at the graphics adapters: their names for the "Run on" list and the capability
// lines of its run log.
#pragma once

#include <string>
#include <vector>

class T3D_Render;

// The Description of every adapter, in adapter order (each at most 512 characters); the adapters'
// driver, description and device names go to the run log. Empty when no Direct3D object can be made.
void ListVideoAdapters(std::vector<std::string>& list);

// Writes "Render.Create" and the capabilities that the renderer's creation and ProbeCapabilities found
// (shader versions, anisotropy, multisampling, render-target, compressed and alpha-test formats).
void LogRenderCapabilities(const T3D_Render& render);

// The capability lines alone, as LogRenderCapabilities writes them at detail level.
std::vector<std::string> RenderCapabilityLines(const T3D_Render& render);
