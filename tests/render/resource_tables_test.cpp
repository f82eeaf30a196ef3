/*
 * Exercises the tables that hand out resource indices, and the queue that puts off creating device
 * objects. The table tests fix which slot a new entry gets and when the count falls, because
 * callers keep plain indices. The resource tests load textures and shaders through the Render
 * fixture, which puts them in a table and, in deferred mode or on a loader thread, in
 * DeferredQueue. ProcessDeferred then drains that queue on the main thread up to a byte budget,
 * and the tests count the recorded device calls to see when creation really happened.
 */
#include "render/resource_tables.h"

#include "render/shaders.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/image_files.h"

#include <atomic>
#include <thread>

using namespace d3d9;

namespace {

// ---- Slot rules ----

TEST(FixedTable, FirstEmptySlotIsTakenAndCountIsNeverLowered) {
    int a = 1, b = 2, c = 3;
    TFixedTable<int, 3> table;
    EXPECT_EQ(table.Claim([&](int32_t) { return &a; }, "full"), 0);
    EXPECT_EQ(table.Claim([&](int32_t) { return &b; }, "full"), 1);
    EXPECT_EQ(table.Take(0), &a);
    // Count marks how far the slots have been used, not how many are filled, so emptying slot 0
    // leaves it at 2 and a loop up to Count must expect null entries.
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Get(0), nullptr);
    // The hole at 0 is filled before the untouched slot 2, which leaves all three slots taken for
    // the halt check below.
    EXPECT_EQ(table.Claim([&](int32_t) { return &c; }, "full"), 0);
    EXPECT_EQ(table.Claim([&](int32_t) { return &a; }, "full"), 2);
    // Indices outside the table, negative ones included, give null for Get and Take, so a caller
    // may pass -1 for "no entry".
    EXPECT_EQ(table.Get(3), nullptr);
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Take(7), nullptr);
    EXPECT_HALT(table.Claim([&](int32_t) { return &a; }, "T3D_Render.Scene_Add -> SCENE TABLE FULL!"),
                "T3D_Render.Scene_Add -> SCENE TABLE FULL!");
    ResetSystemModule();
}

TEST(GrowingTable, AddReusesTheFirstEmptySlotAndRemoveTrimsTheTail) {
    int objects[5] = {};
    TGrowingTable<int> table;
    for (int& object : objects)
        table.Add(&object, "full");
    EXPECT_EQ(table.Remove(1), &objects[1]);
    // Slot 1 lies in the middle, so removing it leaves a hole and the indices of later entries
    // stay valid. Only an empty tail shortens the table.
    EXPECT_EQ(table.Count(), 5);
    EXPECT_EQ(table.Add(&objects[1], "full"), 1);
    table.Remove(4);
    table.Remove(2);
    // Removing 4 cut the tail and brought the count to 4. Removing 2 left a hole, as slot 3 was
    // still filled.
    EXPECT_EQ(table.Count(), 4);
    table.Remove(3);
    EXPECT_EQ(table.Count(), 2); // the empty slots 2 and 3 went with the last
    EXPECT_EQ(table.Get(2), nullptr);
    EXPECT_EQ(table.Remove(9), nullptr);
}

TEST(GrowingTable, AppendNeverReusesASlot) {
    int a = 0, b = 0;
    TGrowingTable<int> table;
    table.Append(&a, "full");
    table.Append(&b, "full");
    table.Remove(0);
    // Slot 0 is free, yet Append goes to the end, unlike Add. The count was still 2, so the new
    // index is 2.
    EXPECT_EQ(table.Append(&a, "full"), 2);
}

// A reader on one thread sees every entry that an appending thread has published, at its index,
// while the table grows across many chunks.
TEST(GrowingTable, ReadersSeeStableEntriesWhileAnotherThreadAppends) {
    constexpr int Count = 5000;
    // Sized up front so that the vector never reallocates: the table stores pointers to these
    // elements while the writer fills them.
    std::vector<int> values(Count);
    TGrowingTable<int> table;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < Count; ++i) {
            // The value must be written before Append publishes the pointer, or the reader could
            // see the entry with its old contents.
            values[static_cast<size_t>(i)] = i;
            table.Append(&values[static_cast<size_t>(i)], "full");
        }
        done = true;
    });
    int64_t checked = 0;
    // The writer may finish before the first check of done, so the second condition forces at
    // least one pass that really reads entries.
    while (!done || checked == 0) {
        // The count is taken once per pass. Every index below it must already give a filled entry,
        // even if the writer adds more meanwhile.
        const int32_t count = table.Count();
        for (int32_t i = 0; i < count; ++i) {
            const int* value = table.Get(i);
            ASSERT_NE(value, nullptr);
            ASSERT_EQ(*value, i);
            ++checked;
        }
    }
    writer.join();
    EXPECT_EQ(table.Count(), Count);
}

// ---- Resource base and cursor ----

TEST(UniversalResource, SetFileKeepsLowerCaseFolderAndNameWithTheFileSize) {
    TempDir dir;
    const std::string path = dir.Write("Models/Knight_VS.bin", "12345");
    T3D_Shader shader(nullptr, SHADER_VERTEX);
    EXPECT_EQ(shader.Index, -1);
    EXPECT_EQ(shader.State, RESOURCE_NEW);
    // The path differs in case from the one written to disk, so finding the file relies on Windows
    // ignoring case. The stored name is lowered, and the folder ends in a backslash although the
    // path used forward slashes.
    shader.SetFile(dir.Folder() + "MODELS/Knight_VS.BIN");
    EXPECT_EQ(shader.FileName, "knight_vs.bin");
    EXPECT_EQ(shader.Folder.back(), '\\');
    EXPECT_EQ(shader.FileSize, 5);
    EXPECT_GT(shader.FileStamp, 0);
    EXPECT_EQ(shader.State, RESOURCE_FILE_READ);
}

class Resources : public RenderFixture {
protected:
    // Writes a 2 x 2 image with 4 bytes per pixel, hence the 16 bytes, and returns its path. The
    // deferred tests rely on this size as the cost of one queue entry.
    std::string TgaFile(const std::string& name) {
        TgaFixture tga;
        tga.Width = 2;
        tga.Height = 2;
        tga.Pixels.assign(16, 7);
        return Dir.Write(name, WriteTga(tga));
    }
};

// The renderer keeps the addresses, not the numbers behind them. A null argument leaves the
// earlier address in place, while the sprite index is replaced on both calls.
TEST_F(Resources, SetCursorReplacesOnlyTheGivenReferences) {
    EXPECT_EQ(Render->CursorSprite, -1);
    int32_t x = 1, y = 2, otherX = 3;
    uint8_t visible = 1;
    Render->SetCursor(4, &x, &y, &visible);
    Render->SetCursor(5, &otherX, nullptr, nullptr);
    EXPECT_EQ(Render->CursorSprite, 5);
    EXPECT_EQ(Render->CursorX, &otherX);
    EXPECT_EQ(Render->CursorY, &y);
    EXPECT_EQ(Render->CursorVisible, &visible);
}

// ---- Deferred creation ----

TEST_F(Resources, DeferredTextureIsCreatedOnlyWhenProcessed) {
    Render->BeginDeferredLoading();
    const int32_t index = Render->Texture_Load(TgaFile("a.tga"));
    EXPECT_TRUE(Lines("CreateTexture").empty());
    EXPECT_FALSE(Render->IsDeferredQueueEmpty());
    EXPECT_EQ(Render->DeferredQueue.front().Kind, DEFERRED_TEXTURE);
    EXPECT_EQ(Render->DeferredQueue.front().Cost, 2 * 2 * 4);
    Render->ProcessDeferred(10'000'000);
    EXPECT_TRUE(Render->IsDeferredQueueEmpty());
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);
    EXPECT_EQ(Render->Textures.Get(index)->State, RESOURCE_CREATED);
    // Deferred mode is still on after processing.
    Render->Texture_Load(TgaFile("b.tga"));
    // Still 1, because the second load was only queued. It is created by the ProcessDeferred call
    // after the mode ends.
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);
    Render->EndDeferredLoading();
    Render->ProcessDeferred(10'000'000);
}

// The budget is compared after an item is created, not before. An item larger than the whole
// budget would otherwise block the queue for good. Each target costs 4096 * 4096 * 4 = 67,108,864
// bytes against a budget of 10,000,000, so one call creates exactly one, and even a budget of 0
// makes progress.
TEST_F(Resources, BudgetSmallerThanTheFirstItemStillCreatesIt) {
    Render->BeginDeferredLoading();
    // 4096 x 4096 x 32 bits: 64 MB each, far above the budget.
    const int32_t big =
        Render->Texture_CreateTarget(TEXTURE_DEFAULT, 4096, 4096, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    const int32_t next =
        Render->Texture_CreateTarget(TEXTURE_DEFAULT, 4096, 4096, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    Render->ProcessDeferred(10'000'000);
    EXPECT_EQ(Render->Textures.Get(big)->State, RESOURCE_CREATED);
    EXPECT_EQ(Render->Textures.Get(next)->State, RESOURCE_NEW);
    EXPECT_EQ(Render->DeferredQueue.size(), 1u);
    EXPECT_EQ(Render->TextureBytes, 64 * 1024 * 1024);
    Render->ProcessDeferred(0);
    EXPECT_TRUE(Render->IsDeferredQueueEmpty());
    Render->EndDeferredLoading();
}

TEST_F(Resources, ProcessingStopsAfterTheItemThatReachesTheBudget) {
    Render->BeginDeferredLoading();
    for (int i = 0; i < 5; ++i) // 1 MB each
        Render->Texture_CreateTarget(TEXTURE_DEFAULT, 512, 512, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    // After two items the total is 2,097,152, one byte short of the budget, so a third is created.
    // With the budget of exactly 2 MB below, the two left over are both created, as the total
    // reaches it only with the second.
    Render->ProcessDeferred(2 * 1024 * 1024 + 1);
    EXPECT_EQ(Lines("CreateTexture").size(), 3u);
    EXPECT_EQ(Render->DeferredQueue.size(), 2u);
    Render->ProcessDeferred(2 * 1024 * 1024);
    EXPECT_EQ(Lines("CreateTexture").size(), 5u);
    Render->EndDeferredLoading();
}

TEST_F(Resources, TexturesQueuedByALoaderThreadAreCreatedOnlyByTheMainThread) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(TgaFile("loader" + std::to_string(i) + ".tga"));
    const std::string shaderPath = Dir.Write("Sprite_VS.bin", "void main() {}\n");
    std::vector<int32_t> indices;
    int32_t shader = -1;
    // Deferred loading is off: a thread that is not the main thread queues all the same.
    std::thread loader([&] {
        for (const std::string& path : paths)
            indices.push_back(Render->Texture_Load(path));
        shader = Render->Shader_Load(shaderPath, SHADER_VERTEX);
        // Called from the loader thread this must create nothing and leave the queue as it is,
        // which the empty call lists and the queue size of 5 confirm after the join.
        Render->ProcessDeferred(10'000'000); // only the main thread creates
    });
    loader.join();
    EXPECT_TRUE(Lines("CreateTexture").empty());
    EXPECT_TRUE(Lines("CreateVertexShader").empty());
    EXPECT_EQ(Render->DeferredQueue.size(), 5u);
    // Entries keep the order of loading, so the shader loaded last is at the back. Its cost is the
    // file size, 15 bytes with the newline.
    EXPECT_EQ(Render->DeferredQueue.back().Kind, DEFERRED_SHADER);
    EXPECT_EQ(Render->DeferredQueue.back().Cost, 15);

    Render->ProcessDeferred(10'000'000);
    EXPECT_EQ(Lines("CreateTexture").size(), 4u);
    EXPECT_EQ(Lines("CreateVertexShader").size(), 1u);
    for (int32_t index : indices)
        EXPECT_EQ(Render->Textures.Get(index)->State, RESOURCE_CREATED);
    EXPECT_EQ(Render->Shaders.Get(shader)->State, RESOURCE_CREATED);
}

// A loader thread fills the table while the main thread reads it and creates what is queued, as the
// loading screen does every frame.
TEST_F(Resources, MainThreadDrainsTheQueueWhileALoaderThreadAppends) {
    constexpr int Count = 300;
    std::vector<std::string> paths;
    for (int i = 0; i < Count; ++i)
        paths.push_back(TgaFile("t" + std::to_string(i) + ".tga"));
    std::atomic<bool> done{false};
    Render->BeginDeferredLoading();
    std::thread loader([&] {
        for (const std::string& path : paths)
            Render->Texture_Load(path);
        done = true;
    });
    // done is set after the last load, and it is read before the queue. Once it reads true nothing
    // more can be queued, so an empty queue then means that all work is finished. Testing the
    // queue first could miss an entry added between the two checks.
    while (!done || !Render->IsDeferredQueueEmpty()) {
        // At 16 bytes per texture this budget allows at most four creations per call, so draining
        // and appending overlap over many passes.
        Render->ProcessDeferred(64);
        const int32_t count = Render->TextureCount();
        for (int32_t i = 0; i < count; ++i) {
            const T3D_Texture* texture = Render->Textures.Get(i);
            // A null slot is tolerated here, but a texture that can be seen must already carry its
            // own table index.
            if (texture) {
                ASSERT_EQ(texture->Index, i);
            }
        }
    }
    loader.join();
    Render->EndDeferredLoading();
    EXPECT_EQ(Render->TextureCount(), Count);
    EXPECT_EQ(Render->DeviceTextureCount, Count);
}

TEST_F(Resources, FreedTextureLeavesTheQueue) {
    Render->BeginDeferredLoading();
    const int32_t gone = Render->Texture_Load(TgaFile("gone.tga"));
    const int32_t kept = Render->Texture_Load(TgaFile("kept.tga"));
    Render->Texture_Delete(gone, true);
    // Deleting a texture must also drop its waiting entry, or ProcessDeferred would later work on
    // an object that is gone. The entry for the other file stays and is the only one created.
    EXPECT_EQ(Render->DeferredQueue.size(), 1u);
    Render->ProcessDeferred(10'000'000);
    EXPECT_EQ(Render->Textures.Get(kept)->State, RESOURCE_CREATED);
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);
    Render->EndDeferredLoading();
}

TEST_F(Resources, TextureQueuedTwiceIsCreatedOnce) {
    Render->BeginDeferredLoading();
    const int32_t index = Render->Texture_Load(TgaFile("a.tga"));
    Render->Texture_ReloadGroup(0xFFFFFFFFu); // group 0: no bit in common, nothing queued
    Render->Textures.Get(index)->CreateDeviceObjects(false);
    // The queue does not filter duplicates: in deferred mode CreateDeviceObjects adds a second
    // entry for the same texture. Processing has to cope with this, so the second entry causes no
    // further device call and the texture is counted once.
    EXPECT_EQ(Render->DeferredQueue.size(), 2u);
    Render->ProcessDeferred(10'000'000);
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);
    EXPECT_EQ(Render->DeviceTextureCount, 1);
    Render->EndDeferredLoading();
}

} // namespace
