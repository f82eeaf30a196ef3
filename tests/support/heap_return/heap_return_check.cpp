// The process heap gives a loader thread's freed memory back to the system, as the game's scenario
// loads need: a load builds the new map on its own thread, in that thread's allocator arena, and frees the
// old one there; after a large block was freed (a map's big texture copy), the allocator's own limits let
// the free end of that arena stay resident, where no trim reaches it.
//
// A program of its own, built without the sanitizers: their allocator replaces the system's, whose
// behaviour is what is checked here. Exit status 0 when the memory went back.
#include "platform/win32/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Touches every page of a new block, as a loader fills what it allocates.
void* FilledBlock(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr)
        std::memset(block, 1, bytes);
    return block;
}

} // namespace

int main() {
    win32::SetHeapReturnLimits();
    // A big texture copy freed on the main thread (16 MB); kept through a volatile pointer, since a
    // compiler may leave out a block that is only filled and freed.
    void* volatile big = FilledBlock(16u << 20);
    std::free(big);
    const long start = ResidentKb();
    // A loader thread builds 30 MB of a map in 100 kB blocks and frees them again.
    constexpr size_t blockBytes = 100u << 10;
    constexpr int blockCount = 300;
    std::thread loader([] {
        std::vector<void*> blocks;
        for (int i = 0; i < blockCount; ++i)
            blocks.push_back(FilledBlock(blockBytes));
        for (void* block : blocks)
            std::free(block);
    });
    loader.join();
    win32::TrimWorkingSet();
    const long kept = ResidentKb() - start;
    // What may stay: the arena's kept free end (HeapKeptEndBytes) and a little bookkeeping.
    const long limitKb = win32::HeapKeptEndBytes / 1024 + 2048;
    std::printf("resident after the loader thread's 30 MB were freed and trimmed: %+ld kB (at most %ld kB)\n",
                kept, limitKb);
    return kept <= limitKb ? 0 : 1;
}
