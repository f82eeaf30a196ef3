/*
 * Records which file a resource came from and runs a queue that puts off making device objects.
 * QueueCreation appends from whichever thread calls it; ProcessDeferred later works from the front
 * on the main thread until a cost budget is reached. The queue calls share one lock, and entries
 * are plain pointers, so a resource must leave through ForgetQueued before it is destroyed.
 */
#include "render/resource_tables.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "engine/text.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/shaders.h"
#include "render/textures.h"

#include <algorithm>
#include <mutex>

// Recursive, because ProcessDeferred holds it while creating resources, and code called there may
// take it again on the same thread.
std::recursive_mutex& QueueLock() {
    static std::recursive_mutex lock;
    return lock;
}

void ResourceTableFull(std::string_view message) {
    FatalError(message);
}

// ---- T3D_UniversalResource ----

T3D_UniversalResource::T3D_UniversalResource(T3D_Render* render, bool keepData)
    : Render(render), KeepData(keepData ? 1 : 0) {}

void SplitResourcePath(std::string_view path, std::string& folder, std::string& fileName) {
    // Both separators count; the folder text keeps backslashes, so that "a/b.tga" and "A\\B.TGA" match.
    folder = LowerCaseText(ExtractFolderPart(path));
    std::replace(folder.begin(), folder.end(), '/', '\\');
    fileName = LowerCaseText(ExtractNamePart(path));
}

void T3D_UniversalResource::SetFile(std::string_view path) {
    // Texts that are already equal are left untouched: the table operations set them when they claim
    // the slot, and other threads may be comparing them meanwhile.
    std::string folder;
    std::string fileName;
    SplitResourcePath(path, folder, fileName);
    if (Folder != folder)
        Folder = std::move(folder);
    if (FileName != fileName)
        FileName = std::move(fileName);
    int32_t size = 0;
    TTimeStamp stamp = 0;
    if (GetFileStamp(path, size, stamp)) {
        FileSize = size;
        FileStamp = stamp;
    } else {
        // A file without a stamp gets zeros, yet State still moves on to RESOURCE_FILE_READ.
        FileSize = 0;
        FileStamp = 0;
    }
    State = RESOURCE_FILE_READ;
}

bool T3D_UniversalResource::IsFile(std::string_view folder, std::string_view fileName) const {
    return FileName == fileName && Folder == folder;
}

// ---- Cursor ----

void T3D_Render::SetCursor(int32_t sprite, const int32_t* x, const int32_t* y, const uint8_t* visible) {
    CursorSprite = sprite;
    // A null argument keeps the pointer set earlier; addresses are stored, not numbers, so the
    // variables must outlive their use here.
    if (x)
        CursorX = x;
    if (y)
        CursorY = y;
    if (visible)
        CursorVisible = visible;
}

// ---- Deferred creation ----

void T3D_Render::BeginDeferredLoading() {
    std::lock_guard lock(QueueLock());
    DeferredLoading = 1;
}

void T3D_Render::EndDeferredLoading() {
    std::lock_guard lock(QueueLock());
    DeferredLoading = 0;
}

void T3D_Render::QueueCreation(int32_t kind, int32_t cost, T3D_UniversalResource* resource) {
    std::lock_guard lock(QueueLock());
    DeferredQueue.push_back(T3D_DeferredItem{kind, resource, cost, 0});
}

bool T3D_Render::IsDeferredQueueEmpty() {
    std::lock_guard lock(QueueLock());
    return DeferredQueue.empty();
}

void T3D_Render::ProcessDeferred(int32_t budget) {
    if (!OnMainThread())
        return;
    std::lock_guard lock(QueueLock());
    // Creation runs with the flag at 0 and the old value returns afterwards; the lock keeps
    // BeginDeferredLoading and EndDeferredLoading on other threads from changing it in between.
    const uint8_t wasDeferred = DeferredLoading.exchange(0);
    int64_t spent = 0;
    size_t created = 0;
    while (created < DeferredQueue.size()) {
        T3D_DeferredItem& item = DeferredQueue[created];
        switch (item.Kind) {
        case DEFERRED_TEXTURE:
            static_cast<T3D_Texture*>(item.Resource)->CreateDeviceObjects(false);
            break;
        case DEFERRED_SHADER:
            static_cast<T3D_Shader*>(item.Resource)->CreateDeviceObject(false);
            break;
        case DEFERRED_MESH:
            static_cast<T3D_Mesh*>(item.Resource)->Update(false);
            break;
        default:
            break;
        }
        item.Done = 1;
        spent += item.Cost;
        ++created;
        // Tested after the work, so a non-empty queue advances by at least one item even with
        // budget 0. With budget 100 and costs 60, 60 and 10, two items are made and the third
        // waits.
        if (spent >= budget)
            break;
    }
    DeferredQueue.erase(DeferredQueue.begin(), DeferredQueue.begin() + static_cast<ptrdiff_t>(created));
    DeferredLoading = wasDeferred;
}

void T3D_Render::ForgetQueued(const T3D_UniversalResource* resource) {
    std::lock_guard lock(QueueLock());
    // Every match goes, as QueueCreation does not stop a resource from being queued twice.
    std::erase_if(DeferredQueue, [&](const T3D_DeferredItem& item) { return item.Resource == resource; });
}

void T3D_Render::ClearDeferredQueue() {
    std::lock_guard lock(QueueLock());
    DeferredQueue.clear();
}
