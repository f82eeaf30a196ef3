// Fuzz target of the sound database reader: any Sounds.ini text fills the music tracks and the sound
// sets without reading out of bounds; file loads are stubbed, and the text's lines also stand for the
// file names found in the voice and fall folders.
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/shell/sound_tables.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

int32_t nextSlot = 0;
std::vector<std::string> listed;

int32_t StubLoad(std::string_view, int32_t& slot, int32_t, bool) {
    slot = ++nextSlot;
    return 4;
}
int32_t StubStream(std::string_view, int32_t& slot, int32_t) {
    slot = ++nextSlot;
    return 0;
}
int32_t StubLength(std::string_view path) {
    return static_cast<int32_t>(path.size());
}
int32_t StubDuplicate(int32_t slot) {
    return slot == 0 ? 0 : ++nextSlot;
}
std::vector<std::string> StubList(std::string_view) {
    return listed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    std::string text(reinterpret_cast<const char*>(data), size);
    ResetSoundTables();
    nextSlot = 0;
    listed.clear();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        listed.push_back(text.substr(start, (end == std::string::npos ? text.size() : end) - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    SoundLoaders = TSoundLoaders{StubLoad, StubLoad, StubStream, StubLength, StubDuplicate, StubList};
    MusicPath = "/nonexistent-sound-folder/";
    try {
        TIniFile ini;
        ini.LoadFromText(text);
        LoadMusicSection(ini);
        LoadSfxSection(ini);
        if (MusicTracks.size() != MusicTrackCount)
            __builtin_trap();
        // The folders' files: voices, falls, footsteps (the database file itself is missing there).
        LoadSoundDatabase();
        for (const TVoiceSound& v : DeathVoices)
            if (v.Main < 0 || static_cast<size_t>(v.Main) >= SoundEffects.size())
                __builtin_trap();
    } catch (const fuzz::Halted&) {
    }
    ResetSoundTables();
    return 0;
}
