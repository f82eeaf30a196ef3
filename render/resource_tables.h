// The renderer's resource tables: the base of file-backed resources, the slot tables that hold meshes,
// sprites, fonts, scenes, shaders and textures by integer index (-1 = none), the deferred-creation
// queue item and the queue lock.
//
// Loader threads add resources while the main thread draws, so every table keeps its entries where they
// are: slots are atomic pointers in storage that is never moved or shrunk while the renderer lives, and
// readers need no lock. Writers (claiming, freeing a slot) take the table's own lock so that two threads
// never claim the same slot.
#pragma once

#include "engine/game_clock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class T3D_Render;

// State of a resource.
enum TResourceState : uint8_t {
    RESOURCE_NEW = 0,
    RESOURCE_FILE_READ = 1,
    RESOURCE_CREATED = 2, // device objects made
    RESOURCE_RELEASED = 4,
};

// Base of the resources that come from a file (textures, shaders, meshes, fonts). No virtual operations.
class T3D_UniversalResource {
public:
    // Create: owner and KeepData set, Index -1, State 0, texts empty.
    T3D_UniversalResource(T3D_Render* render, bool keepData);
    T3D_UniversalResource(const T3D_UniversalResource&) = delete;
    T3D_UniversalResource& operator=(const T3D_UniversalResource&) = delete;

    // Folder and FileName in lower case from path, FileSize and FileStamp from the file; State 1.
    void SetFile(std::string_view path);
    // True when the resource comes from the file whose lower-case folder and name parts are given.
    bool IsFile(std::string_view folder, std::string_view fileName) const;

    T3D_Render* Render;
    std::string Folder;   // lower case, with the trailing separator
    std::string FileName; // lower case, without folder
    int32_t FileSize = 0;
    TTimeStamp FileStamp = 0;
    // Read by the main thread while a loader thread may be filling the resource.
    std::atomic<uint8_t> State{RESOURCE_NEW};
    int32_t Index = -1;
    uint8_t KeepData = 0;

protected:
    ~T3D_UniversalResource() = default;
};

// The lower-case folder and name parts of a path, as SetFile stores them.
void SplitResourcePath(std::string_view path, std::string& folder, std::string& fileName);

// A table of a fixed number of slots (scenes, shaders, textures). Count is one past the highest slot ever
// used; it is not lowered when a slot is emptied.
template <typename T, int32_t Capacity> class TFixedTable {
public:
    static constexpr int32_t Size = Capacity;

    // The object in the slot; nullptr outside 0..Count-1 or for an empty slot.
    T* Get(int32_t index) const {
        if (index < 0 || index >= Count())
            return nullptr;
        return Slots[static_cast<size_t>(index)].load(std::memory_order_acquire);
    }
    int32_t Count() const { return Used.load(std::memory_order_acquire); }

    // Under the table lock: the index of the first non-empty slot below Count for which match is true,
    // else object := make(slot) is put into the first empty slot and its index returned. A full table
    // ends the program with fullMessage. created tells which happened.
    template <typename Match, typename Make>
    int32_t FindOrClaim(Match&& match, Make&& make, std::string_view fullMessage, bool& created) {
        std::lock_guard lock(Mutex);
        created = false;
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i) {
            T* object = Slots[static_cast<size_t>(i)].load(std::memory_order_acquire);
            if (object && match(*object))
                return i;
        }
        created = true;
        return ClaimLocked(make, fullMessage);
    }

    // Puts make(slot) into the first empty slot and returns the slot; halts with fullMessage when full.
    template <typename Make> int32_t Claim(Make&& make, std::string_view fullMessage) {
        std::lock_guard lock(Mutex);
        return ClaimLocked(make, fullMessage);
    }

    // Empties the slot and returns what it held (nullptr for an empty slot or an index outside).
    T* Take(int32_t index) {
        std::lock_guard lock(Mutex);
        if (index < 0 || index >= Count())
            return nullptr;
        return Slots[static_cast<size_t>(index)].exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    template <typename Make> int32_t ClaimLocked(Make& make, std::string_view fullMessage);

    std::array<std::atomic<T*>, Capacity> Slots{};
    std::atomic<int32_t> Used{0};
    std::mutex Mutex;
};

// Ends the program with the message of a full table (fatal halt of the system module).
[[noreturn]] void ResourceTableFull(std::string_view message);

template <typename T, int32_t Capacity>
template <typename Make>
int32_t TFixedTable<T, Capacity>::ClaimLocked(Make& make, std::string_view fullMessage) {
    for (int32_t i = 0; i < Capacity; ++i) {
        std::atomic<T*>& slot = Slots[static_cast<size_t>(i)];
        if (slot.load(std::memory_order_relaxed))
            continue;
        slot.store(make(i), std::memory_order_release);
        if (Used.load(std::memory_order_relaxed) < i + 1)
            Used.store(i + 1, std::memory_order_release);
        return i;
    }
    ResourceTableFull(fullMessage);
}

// A table that grows (meshes, sprites, fonts). Its storage is a fixed directory of chunks that are
// allocated once and never moved, so an append on one thread never invalidates a read on another.
template <typename T> class TGrowingTable {
public:
    static constexpr int32_t ChunkSize = 1024;
    static constexpr int32_t MaxChunks = 1024;
    static constexpr int32_t Capacity = ChunkSize * MaxChunks;

    TGrowingTable() = default;
    TGrowingTable(const TGrowingTable&) = delete;
    TGrowingTable& operator=(const TGrowingTable&) = delete;
    ~TGrowingTable() {
        for (auto& chunk : Chunks)
            delete[] chunk.load(std::memory_order_relaxed);
    }

    // The length of the table (slots in use or emptied but not trimmed).
    int32_t Count() const { return Length.load(std::memory_order_acquire); }

    T* Get(int32_t index) const {
        if (index < 0 || index >= Count())
            return nullptr;
        std::atomic<T*>* chunk =
            Chunks[static_cast<size_t>(index / ChunkSize)].load(std::memory_order_acquire);
        return chunk ? chunk[index % ChunkSize].load(std::memory_order_acquire) : nullptr;
    }

    // The first empty slot is reused, else the object is appended.
    int32_t Add(T* object, std::string_view fullMessage) {
        std::lock_guard lock(Mutex);
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i) {
            std::atomic<T*>& slot = Slot(i);
            if (!slot.load(std::memory_order_relaxed)) {
                slot.store(object, std::memory_order_release);
                return i;
            }
        }
        return AppendLocked(object, fullMessage);
    }

    // As Add, with the object made by make(slot) under the table lock, so that it is complete (its
    // name may be the slot number) before any reader sees it.
    template <typename Make> int32_t AddMade(Make&& make, std::string_view fullMessage) {
        std::lock_guard lock(Mutex);
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i) {
            std::atomic<T*>& slot = Slot(i);
            if (!slot.load(std::memory_order_relaxed)) {
                slot.store(make(i), std::memory_order_release);
                return i;
            }
        }
        if (count >= Capacity)
            ResourceTableFull(fullMessage);
        return AppendLocked(make(count), fullMessage);
    }

    // The object is always appended.
    int32_t Append(T* object, std::string_view fullMessage) {
        std::lock_guard lock(Mutex);
        return AppendLocked(object, fullMessage);
    }

    // Empties the slot, trims trailing empty slots and returns what the slot held.
    T* Remove(int32_t index) {
        std::lock_guard lock(Mutex);
        if (index < 0 || index >= Count())
            return nullptr;
        T* object = Slot(index).exchange(nullptr, std::memory_order_acq_rel);
        int32_t count = Count();
        while (count > 0 && !Slot(count - 1).load(std::memory_order_relaxed))
            --count;
        Length.store(count, std::memory_order_release);
        return object;
    }

private:
    std::atomic<T*>& Slot(int32_t index) {
        return Chunks[static_cast<size_t>(index / ChunkSize)].load(
            std::memory_order_relaxed)[index % ChunkSize];
    }

    int32_t AppendLocked(T* object, std::string_view fullMessage) {
        const int32_t index = Count();
        if (index >= Capacity)
            ResourceTableFull(fullMessage);
        auto& chunk = Chunks[static_cast<size_t>(index / ChunkSize)];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(
                new std::atomic<T*>[ChunkSize] {}, std::memory_order_release);
        Slot(index).store(object, std::memory_order_release);
        Length.store(index + 1, std::memory_order_release);
        return index;
    }

    std::array<std::atomic<std::atomic<T*>*>, MaxChunks> Chunks{};
    std::atomic<int32_t> Length{0};
    std::mutex Mutex;
};

// Kinds of queued device-resource creation.
enum TDeferredKind : int32_t {
    DEFERRED_TEXTURE = 1,
    DEFERRED_MESH = 2,
    DEFERRED_SHADER = 3,
};

// One queued creation: Kind, the resource, Cost in bytes, Done 1 once created.
struct T3D_DeferredItem {
    int32_t Kind = 0;
    T3D_UniversalResource* Resource = nullptr;
    int32_t Cost = 0;
    int32_t Done = 0;
};

// The renderer module's lock of the deferred-creation queue and of DeferredLoading changes.
std::recursive_mutex& QueueLock();

// Capacities of the fixed tables.
constexpr int32_t MaxScenes = 11;
constexpr int32_t MaxShaders = 1001;
constexpr int32_t MaxTextures = 10001;
