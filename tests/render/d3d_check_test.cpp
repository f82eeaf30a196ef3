/*
 * Runs scripted call results through the renderer's Direct3D error handling and observes when it
 * retries and when it halts. The state is global: CheckD3DResult records each result in LastResult
 * and FailureCount, and ReportD3DError acts on them. The fixture therefore resets that state and
 * the sleep tally around each test, and some tests preset the counter to start close to the limit.
 */
#include "render/d3d_check.h"

#include "engine/system.h"
#include "platform/d3d9/d3d9_constants.h"
#include "platform/win32/sleep.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The renderer's sleeps so far: how many, and the milliseconds asked.
std::pair<uint64_t, uint64_t> Slept() {
    const win32::TSleepTally tally = win32::SleepTally();
    return {tally.Count, tally.Milliseconds};
}

class D3DCheck : public testing::Test {
protected:
    void SetUp() override {
        win32::ResetSleep();
        // Sleeps are still tallied for Slept() but take no real time.
        win32::SetSleepWaits(false);
    }
    void TearDown() override {
        ResetD3DCheck();
        ResetSystemModule();
    }
};

// A call that fails `failures` times and then succeeds.
struct FlakyCall {
    int Failures;
    win32::HRESULT Result;
    int Calls = 0;
    // The old value of Calls is compared, so with Failures 10 the calls numbered 0 to 9 fail, the
    // eleventh succeeds and Calls ends at 11.
    win32::HRESULT operator()() { return Calls++ < Failures ? Result : d3d9::D3D_OK; }
};

TEST_F(D3DCheck, TenFailuresThenSuccessWaitFiftyMsAndLeaveNoMessage) {
    FlakyCall call{10, d3d9::D3DERR_OUTOFVIDEOMEMORY};
    // std::ref keeps the counting in the local object; a copied callable would leave call.Calls at
    // 0.
    GuardedD3DCall(D3DCALL_CREATETEXTURE, std::ref(call));
    EXPECT_EQ(call.Calls, 11);
    EXPECT_EQ(Slept(), (std::pair<uint64_t, uint64_t>{10, 50})); // 5 ms after each failure
    EXPECT_EQ(ErrorLog, "");
    EXPECT_EQ(FailureCount, 0);
    EXPECT_EQ(LastResult, d3d9::D3D_OK);
}

TEST_F(D3DCheck, EleventhConsecutiveFailureHaltsWithCallAndResult) {
    FlakyCall call{1000, d3d9::D3DERR_OUTOFVIDEOMEMORY};
    EXPECT_HALT(GuardedD3DCall(D3DCALL_CREATETEXTURE, std::ref(call)),
                "D3D.CreateTexture: D3DERR_OUTOFVIDEOMEMORY -> DIRECT3D ERROR!");
    EXPECT_EQ(call.Calls, 11);
    // The eleventh failure sleeps too before the halt: 11 x 5 ms.
    EXPECT_EQ(Slept(), (std::pair<uint64_t, uint64_t>{11, 55}));
}

TEST_F(D3DCheck, FailuresCountAcrossCallsUntilAnySuccess) {
    FlakyCall first{6, d3d9::D3DERR_DEVICELOST};
    FailureCount = 0;
    // Six failures with no success between them and five more of another call make eleven in a row.
    LastResult = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(CheckD3DResult(first()));
        ReportD3DError(D3DCALL_PRESENT);
    }
    // Only five failures: if a new call restarted the count, the sixth attempt would succeed and
    // nothing would halt.
    FlakyCall second{5, d3d9::D3DERR_INVALIDCALL};
    EXPECT_HALT(GuardedD3DCall(D3DCALL_SETINDICES, std::ref(second)),
                "D3D.SetIndices: D3DERR_INVALIDCALL -> DIRECT3D ERROR!");
}

TEST_F(D3DCheck, NoAutoGenCountsAsSuccess) {
    // A count other than zero, so that the reset by a success shows.
    FailureCount = 7;
    EXPECT_TRUE(CheckD3DResult(d3d9::D3DOK_NOAUTOGEN));
    EXPECT_EQ(FailureCount, 0);
    EXPECT_EQ(LastResult, d3d9::D3DOK_NOAUTOGEN);
}

struct NameCase {
    int32_t CallId;
    win32::HRESULT Result;
    const char* Message;
};

// GoogleTest finds this by argument lookup and prints the id instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.CallId;
}

class D3DCheckNames : public D3DCheck, public testing::WithParamInterface<NameCase> {};

TEST_P(D3DCheckNames, HaltMessageNamesCallAndResult) {
    const NameCase& c = GetParam();
    // One short of the limit: the failure recorded next is the eleventh, so the report halts at
    // once.
    FailureCount = 10;
    CheckD3DResult(c.Result);
    EXPECT_HALT(ReportD3DError(c.CallId), c.Message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, D3DCheckNames,
    testing::Values(NameCase{0, d3d9::D3DERR_DEVICELOST, "Unknown: D3DERR_DEVICELOST -> DIRECT3D ERROR!"},
                    NameCase{33, d3d9::D3DERR_NOTFOUND, "Unknown: D3DERR_NOTFOUND -> DIRECT3D ERROR!"},
                    NameCase{-1, d3d9::D3DERR_MOREDATA, "Unknown: D3DERR_MOREDATA -> DIRECT3D ERROR!"},
                    NameCase{32, d3d9::D3DERR_WASSTILLDRAWING,
                             "D3D.DrawIndexedPrimitiveUP: D3DERR_WASSTILLDRAWING -> DIRECT3D ERROR!"},
                    NameCase{22, d3d9::D3DERR_DRIVERINVALIDCALL,
                             "Texture.GetSurfaceLevel: D3DERR_DRIVERINVALIDCALL -> DIRECT3D ERROR!"},
                    NameCase{1, static_cast<win32::HRESULT>(0x80004005u),
                             "D3D.Present: D3DERR_UNKNOWN -> DIRECT3D ERROR!"},
                    NameCase{26, d3d9::D3DERR_CONFLICTINGTEXTUREPALETTE,
                             "D3D.UpdateSurface: D3DERR_CONFLICTINGTEXTUREPALETTE -> DIRECT3D ERROR!"}));

} // namespace
