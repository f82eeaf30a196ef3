// The Direct3D call check. A guarded call is repeated until it succeeds; each failure waits 5 ms and a
// run of more than 10 failures without a success in between ends the program with a message naming
// the call and the result.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Call identifiers that guarded call sites pass to ReportD3DError.
enum TD3DCall : int32_t {
    D3DCALL_UNKNOWN = 0,
    D3DCALL_PRESENT = 1,
    D3DCALL_GETRENDERTARGET = 2,
    D3DCALL_GETDEPTHSTENCILSURFACE = 3,
    D3DCALL_GETRENDERTARGETDATA = 4,
    D3DCALL_CREATEVERTEXDECLARATION = 5,
    D3DCALL_CREATETEXTURE = 6,
    D3DCALL_CREATEDEPTHSTENCILSURFACE = 7,
    D3DCALL_CREATEOFFSCREENPLAINSURFACE = 8,
    D3DCALL_CREATEPIXELSHADER = 9,
    D3DCALL_CREATEVERTEXSHADER = 10,
    D3DCALL_CREATEVERTEXBUFFER = 11,
    D3DCALL_CREATEINDEXBUFFER = 12,
    D3DCALL_SETPIXELSHADERCONSTANTF = 13,
    D3DCALL_SETVERTEXSHADERCONSTANTF = 14,
    D3DCALL_SETVERTEXSHADER = 15,
    D3DCALL_SETPIXELSHADER = 16,
    D3DCALL_SETVERTEXDECLARATION = 17,
    D3DCALL_SETRENDERTARGET = 18,
    D3DCALL_SETDEPTHSTENCILSURFACE = 19,
    D3DCALL_SETSTREAMSOURCE = 20,
    D3DCALL_SETINDICES = 21,
    D3DCALL_TEXTURE_GETSURFACELEVEL = 22,
    D3DCALL_TEXTURE_SETAUTOGENFILTERTYPE = 23,
    D3DCALL_TEXTURE_LOCKRECT = 24,
    D3DCALL_TEXTURE_UNLOCKRECT = 25,
    D3DCALL_UPDATESURFACE = 26,
    D3DCALL_VERTEXBUFFER_LOCK = 27,
    D3DCALL_VERTEXBUFFER_UNLOCK = 28,
    D3DCALL_INDEXBUFFER_LOCK = 29,
    D3DCALL_INDEXBUFFER_UNLOCK = 30,
    D3DCALL_DRAWINDEXEDPRIMITIVE = 31,
    D3DCALL_DRAWINDEXEDPRIMITIVEUP = 32,
};

// The result code of the last guarded call.
extern int32_t LastResult;
// Failures since the last successful check.
extern int32_t FailureCount;

// True for D3D_OK and D3DOK_NOAUTOGEN. Stores result in LastResult; a success clears FailureCount.
bool CheckD3DResult(win32::HRESULT result);
// Called after a failed check: waits 5 ms, counts the failure and halts after more than 10 in a row.
void ReportD3DError(int32_t callId);

// The text of a call identifier ("Unknown" for any other number).
std::string D3DCallName(int32_t callId);
// The name of a result code ("D3DERR_UNKNOWN" for codes without one).
std::string D3DResultName(win32::HRESULT result);

// Performs call() until CheckD3DResult accepts its result, reporting each failure under callId. The
// call is evaluated again on each attempt, so outputs it fills are re-requested.
template <typename Call> void GuardedD3DCall(int32_t callId, Call&& call) {
    while (!CheckD3DResult(call()))
        ReportD3DError(callId);
}

// The renderer's waits (the check's 5 ms, the lost device's 50 ms) are the platform's sleep
// (platform/win32/sleep.h), which tests switch off and tally.

// Test support: LastResult and FailureCount back to 0.
void ResetD3DCheck();
