/*
 * Chooses which factory makes the Direct3D object: an atomic pointer holds an override, and while
 * it is null GetBackend falls back to CreateGLDirect3D.
 */
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_backend.h"

#include <atomic>

namespace d3d9 {

namespace {

std::atomic<BackendFactory> CurrentFactory{nullptr};

} // namespace

BackendFactory SetBackend(BackendFactory factory) {
    return CurrentFactory.exchange(factory);
}

void ResetBackend() {
    CurrentFactory = nullptr;
}

BackendFactory GetBackend() {
    // One load serves both the test and the result, so a concurrent SetBackend cannot make them
    // disagree.
    BackendFactory factory = CurrentFactory.load();
    return factory ? factory : CreateGLDirect3D;
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    return GetBackend()(sdkVersion);
}

} // namespace d3d9
