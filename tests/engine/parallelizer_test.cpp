/*
 * Runs index ranges through TParallelizer with callbacks that record or count their calls, then
 * checks how the range was cut, which thread ran what, and that Run waits for its workers. Run
 * takes the first index as its second argument and the last as its fifth, both inclusive. The
 * tests lower the global ProcessorCount first, because Init never goes below it and the slices
 * would otherwise depend on the machine. A last test covers the event class on its own.
 */
#include "engine/parallelizer.h"
#include "engine/system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Record {
    std::mutex mutex;
    std::vector<std::pair<int32_t, std::thread::id>> calls;
};

void RecordCall(int32_t index, void* data) {
    auto* r = static_cast<Record*>(data);
    // Workers call this at the same time, and growing a vector from several threads needs the
    // lock.
    std::lock_guard lock(r->mutex);
    r->calls.emplace_back(index, std::this_thread::get_id());
}

class ParallelizerTest : public ::testing::Test {
protected:
    // ProcessorCount is shared by the whole program, so it is put back after each test for
    // whatever runs next.
    void SetUp() override { savedCount = ProcessorCount; }
    void TearDown() override { ProcessorCount = savedCount; }
    uint32_t savedCount = 0;
};

// The larger value wins and is then capped: 2 against 8 gives 8, 16 against 8 gives 16, a negative
// request falls back to 8, and 1000 ends at MaxThreads.
TEST_F(ParallelizerTest, ThreadCountIsTheLargerOfRequestAndProcessors) {
    ProcessorCount = 8;
    TParallelizer pool;
    pool.Init(2);
    EXPECT_EQ(pool.ThreadCount, 8);
    pool.Init(16);
    EXPECT_EQ(pool.ThreadCount, 16);
    pool.Init(-3);
    EXPECT_EQ(pool.ThreadCount, 8);
    pool.Init(1000);
    EXPECT_EQ(pool.ThreadCount, TParallelizer::MaxThreads);
}

// Ten indices over four slots give 10 / 4 = 2 per slot, and the last slot takes the two left over,
// 6 to 9. The count per index then shows that none was skipped or run twice.
TEST_F(ParallelizerTest, SlicesTheRangeEvenlyWithTheRemainderLast) {
    ProcessorCount = 1;
    TParallelizer pool;
    pool.Init(4);
    Record r;
    pool.Run(RecordCall, 0, &r, true, 9);
    EXPECT_EQ(pool.Jobs[0].First, 0);
    EXPECT_EQ(pool.Jobs[0].Last, 1);
    EXPECT_EQ(pool.Jobs[1].First, 2);
    EXPECT_EQ(pool.Jobs[1].Last, 3);
    EXPECT_EQ(pool.Jobs[2].First, 4);
    EXPECT_EQ(pool.Jobs[2].Last, 5);
    EXPECT_EQ(pool.Jobs[3].First, 6);
    EXPECT_EQ(pool.Jobs[3].Last, 9);
    std::vector<int> seen(10, 0);
    for (auto& call : r.calls)
        seen[static_cast<size_t>(call.first)]++;
    EXPECT_EQ(seen, std::vector<int>(10, 1));
}

// Three indices over four slots give 3 / 4 = 0 per slot, so the first three slots hold empty
// ranges, with Last below First, and the fourth gets the whole range.
TEST_F(ParallelizerTest, ARangeSmallerThanThePoolRunsOnTheLastSlot) {
    ProcessorCount = 1;
    TParallelizer pool;
    pool.Init(4);
    Record r;
    pool.Run(RecordCall, 0, &r, false, 2);
    ASSERT_EQ(r.calls.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(pool.Jobs[static_cast<size_t>(k)].Last, pool.Jobs[static_cast<size_t>(k)].First);
    // One worker ran all three, in increasing order.
    EXPECT_EQ(r.calls[0].first, 0);
    EXPECT_EQ(r.calls[1].first, 1);
    EXPECT_EQ(r.calls[2].first, 2);
    EXPECT_EQ(r.calls[0].second, r.calls[2].second);
    for (auto& t : pool.Threads)
        EXPECT_FALSE(t.joinable()); // not kept
}

TEST_F(ParallelizerTest, OneIndexRunsOnTheCaller) {
    ProcessorCount = 1;
    TParallelizer pool;
    pool.Init(4);
    Record r;
    pool.Run(RecordCall, 7, &r, true, 7);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].second, std::this_thread::get_id());
    for (auto& t : pool.Threads)
        EXPECT_FALSE(t.joinable());
    // The first index lies above the last, so nothing runs and the call count stays at 1.
    pool.Run(RecordCall, 5, &r, true, 4); // empty range
    EXPECT_EQ(r.calls.size(), 1u);
}

std::atomic<int> finished{0};

void SlowCall(int32_t index, void*) {
    // The sleeps keep the workers busy well after they are started, so a Run that returned early
    // would be seen with a count below 12.
    std::this_thread::sleep_for(std::chrono::milliseconds(index % 2 == 0 ? 20 : 1));
    finished++;
}

TEST_F(ParallelizerTest, RunReturnsOnlyAfterEverySliceFinished) {
    ProcessorCount = 1;
    TParallelizer pool;
    pool.Init(3);
    // Repeated on one pool, so that starting and waiting are also checked on a pool that has
    // already run.
    for (int round = 0; round < 3; ++round) {
        finished = 0;
        pool.Run(SlowCall, 0, nullptr, true, 11);
        EXPECT_EQ(finished.load(), 12);
    }
    pool.Done();
    EXPECT_EQ(pool.ThreadCount, 0);
}

} // namespace

// One Set lets a single wait through, and the next wait times out. Close wins over a pending Set:
// the final wait returns false although the event was set just before.
TEST(AutoResetEventTest, WaitForTimesOutClearsOnceAndEndsWhenClosed) {
    TAutoResetEvent event;
    EXPECT_FALSE(event.WaitFor(std::chrono::milliseconds(1)));
    event.Set();
    EXPECT_TRUE(event.WaitFor(std::chrono::milliseconds(1)));
    EXPECT_FALSE(event.WaitFor(std::chrono::milliseconds(1)));
    std::thread setter([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        event.Set();
    });
    // Returns as soon as the other thread sets the event; the ten seconds are just an upper limit
    // for a slow machine.
    EXPECT_TRUE(event.WaitFor(std::chrono::seconds(10)));
    setter.join();
    event.Set();
    event.Close();
    EXPECT_FALSE(event.WaitFor(std::chrono::milliseconds(1)));
}
