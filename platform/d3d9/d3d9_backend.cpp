#include "platform/d3d9/d3d9.h"

#include <atomic>

namespace d3d9 {

namespace {

// The program's back end; none is linked in yet, so the default makes no creation object.
IDirect3D9* NoBackend(UINT) {
    return nullptr;
}

std::atomic<BackendFactory> CurrentFactory{nullptr};

} // namespace

BackendFactory SetBackend(BackendFactory factory) {
    return CurrentFactory.exchange(factory);
}

BackendFactory GetBackend() {
    BackendFactory factory = CurrentFactory.load();
    return factory ? factory : NoBackend;
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    return GetBackend()(sdkVersion);
}

} // namespace d3d9
