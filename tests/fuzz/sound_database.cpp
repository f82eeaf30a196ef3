// Fuzz target of the sound database reader: any Sounds.ini text fills the music tracks and the sound
// sets without reading out of bounds. The files are loaded by the sound module without a device (no slot
// is taken, every file is still read) from a scratch music folder that holds the ambient loops the
// database must find; the text's lines that are plain file names also stand as (empty) files in the voice
// and sound effect folders, for the listings of voices and falls.
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/shell/sound_tables.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/writers/sound_files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct ScratchMusicFolder {
    std::filesystem::path Path;
    ScratchMusicFolder() {
        Path = std::filesystem::path(fuzz::ScratchPath("music-folder"));
        std::error_code error;
        std::filesystem::remove_all(Path, error);
        std::filesystem::create_directories(Path, error);
        const std::string loop = EncodeOgg(1, 22050, RampSignal(256, 64, 1000));
        for (const char* name :
             {"plain_day_loop.ogg", "plain_night_loop.ogg", "lake_day_loop.ogg", "forest_day_loop.ogg",
              "forest_night_loop.ogg", "swamp_day_loop.ogg", "swamp_night_loop.ogg", "harbor_soundscape.ogg",
              "harbor_night_soundscape.ogg", "market_soundscape1.ogg", "market_night_soundscape.ogg"})
            std::ofstream(Path / name, std::ios::binary) << loop;
    }
    ~ScratchMusicFolder() {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
};

// A line that can stand as a file's name in one folder.
bool PlainName(const std::string& line) {
    return !line.empty() && line.size() <= 100 && line != "." && line != ".." &&
           line.find_first_of(std::string("/\\\0\r", 4)) == std::string::npos;
}

// The voice and sound effect folders hold exactly the input's plain lines.
void WriteListedFiles(const std::filesystem::path& music, const std::vector<std::string>& lines) {
    std::error_code error;
    for (const char* folder : {"Voices", "SFX"}) {
        std::filesystem::remove_all(music / folder, error);
        std::filesystem::create_directories(music / folder, error);
        for (const std::string& line : lines)
            if (PlainName(line))
                std::ofstream(music / folder / line, std::ios::binary).flush();
    }
    InvalidatePathCache();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    static const ScratchMusicFolder music;
    std::string text(reinterpret_cast<const char*>(data), size);
    ResetSoundTables();
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, (end == std::string::npos ? text.size() : end) - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    WriteListedFiles(music.Path, lines);
    MusicPath = music.Path.string() + "/";
    try {
        TIniFile ini;
        ini.LoadFromText(text);
        LoadMusicSection(ini);
        if (MusicTracks.size() != MusicTrackCount)
            __builtin_trap();
        LoadSfxSection(ini);
    } catch (const fuzz::Halted&) {
        // A static Ogg Vorbis file the text names is missing: the program would end here.
    }
    try {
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
