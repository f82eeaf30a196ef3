// The game's sounds: every sound it plays (interface sounds, ambient loops, the music tracks and the
// battle sound effects of the sound database "Sounds.ini", voices, falls, footsteps and foley, the
// battle effects' sounds), loaded into the sound module's slots in ten volume groups. All paths are
// relative to the music data folder (MusicPath). Loading runs on the loading thread while the main
// thread plays music: the tables the music reads are replaced under the sound module's lock.
#pragma once

#include "engine/records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;

// The option "Music_Enable": when false nothing is loaded and every music operation returns at once.
extern bool SoundEnabled;

// Volume groups of the sound slots.
constexpr int32_t GroupMusic = 1;      // map, battle, defeat, triumph, authors, the title tracks
constexpr int32_t GroupEventMusic = 2; //
constexpr int32_t GroupBuildingMusic = 3;
constexpr int32_t GroupAmbient = 4; // arena tracks and ambient loops
constexpr int32_t GroupBattleSfx = 5;
constexpr int32_t GroupFalls = 6;
constexpr int32_t GroupFootsteps = 7;
constexpr int32_t GroupVoices = 8;
constexpr int32_t GroupEffectSounds = 9;
constexpr int32_t GroupInterface = 10;

// ---- Music tracks ----

constexpr uint8_t MusicMap = 0;
constexpr uint8_t MusicBuilding = 1;
constexpr uint8_t MusicBattle = 2;
constexpr uint8_t MusicEvent = 3;
constexpr uint8_t MusicDefeat = 4;
constexpr uint8_t MusicTriumph = 5;
constexpr uint8_t MusicAuthors = 6;
constexpr uint8_t MusicArena = 7;

constexpr uint8_t AnyTime = 0;
constexpr uint8_t DayTime = 1;
constexpr uint8_t NightTime = 2;

constexpr int32_t MusicTrackCount = 100;

struct TMusicTrack {
    uint8_t Kind = 0;
    uint8_t Variant = 0; // the building kind of a building track (castle 0 .. house 12)
    uint8_t TimeOfDay = 0;
    int32_t Slot = 0; // a stream slot; 0 when the entry is absent or its file missing
    int32_t LengthMs = 0;
};

// Exactly MusicTrackCount entries once the database is loaded, index = the key "00".."99".
extern std::vector<TMusicTrack> MusicTracks;

// The music words of Sounds.ini; the kind 0 (map) for any other word.
uint8_t MusicKindOf(std::string_view word);
uint8_t BuildingVariantOf(std::string_view word);

// ---- Sound sets ----

constexpr uint8_t SoundFlagGhost = 1;
constexpr uint8_t SoundFlagShield = 2;
constexpr uint8_t SoundFlagDistance = 4;
constexpr uint8_t SoundKindGui = 0;
constexpr uint8_t SoundKindBattle = 1;

struct TSoundCopy {
    int32_t LastUse = 0; // kept by the battle's effect player
    int32_t Slot = 0;
};

// A sound with three copies so that it can overlap itself: the loaded slot first, then duplicates.
struct TSoundVariants {
    int32_t Delay = 0; // ms, given by the loader
    ByteSet<26> AttackerBonuses;
    ByteSet<1> ReceiverArmour;
    uint8_t Flags = 0;
    uint8_t Kind = 0;
    std::array<TSoundCopy, 4> Copies;
};

// 0-based: the SFX entries of Sounds.ini first in file order, then every set LoadSoundVariants made.
extern std::vector<TSoundVariants> SoundEffects;
// How many of SoundEffects are the SFX entries of Sounds.ini (a dialogue's "<sfx=N>" plays entry N - 1).
extern int32_t SfxEntryCount;

struct TVoiceSound {
    std::string Name;
    int32_t Main = 0;    // index into SoundEffects
    int32_t Variant = 0; // the "_var" file's set
};
extern std::vector<TVoiceSound> DeathVoices;
extern std::vector<TVoiceSound> HurtVoices;

// Falls of weapons (bonus ordinals bSword 114 .. bBook5 162) and armour (Robe 2 .. HeavyArmor 5) on
// stone or soil; indexes into SoundEffects, 0 when none.
constexpr int32_t FirstFallWeapon = 114;
constexpr int32_t LastFallWeapon = 162;
constexpr int32_t FirstStepArmour = 2;
constexpr int32_t LastStepArmour = 5;

struct TWeaponFall {
    bool Present = false;
    int32_t Stone = 0;
    int32_t Soil = 0;
    int32_t Delay = 0; // in 33-ms frames, the number in the file's name
};
struct TArmourFall {
    bool Present = false;
    int32_t Stone = 0;
    int32_t Soil = 0;
};
struct TFootsteps {
    int32_t Stone1 = 0, Stone2 = 0, Grass1 = 0, Grass2 = 0, Foley1 = 0, Foley2 = 0, Foley3 = 0;
};

// Checked accessors by ordinal (a bad ordinal halts).
TWeaponFall& WeaponFall(int32_t weaponBonus);
TArmourFall& ArmourFall(int32_t armour);
TFootsteps& Footsteps(int32_t armour);

// ---- Interface sounds and ambient loops (slots) ----

extern int32_t SndBtnClick, SndBtnClickFail, SndBtnPoint, SndCastleLost, SndGoldEarn, SndGoldPay,
    SndInvBottle, SndInvBuy, SndInvCharKick, SndInvItemDrag, SndInvItemDrop, SndInvItemEquip,
    SndInvItemRemove, SndInvSell, SndMapPointBattle, SndPoint, SndWindowMAppear, SndWindowMDisappear,
    SndWindowPAppear, SndWindowPCollapse, SndWindowPExpand;

struct TAmbientLoop {
    int32_t Day = 0;
    int32_t Night = 0;
};
constexpr int32_t AmbientKindCount = 8;
extern std::array<TAmbientLoop, AmbientKindCount> AmbientLoops;
extern int32_t AmbientWind;

// ---- Loading ----

// The files are loaded into the sound module's slots (engine/sound.h); before Sound_Init, or without a
// device, nothing takes a slot, but every file is still read, and a missing static Ogg Vorbis loop halts.

// A file name from the sound database may not leave the music folder: no "..", no absolute path.
bool SafeSoundName(std::string_view name);

// Name under MusicPath; Stream: Ogg Vorbis only; static: "OGG" or "WAV". The bytes loaded (0 for
// streams and failures); slot 0 when nothing was loaded.
int32_t LoadSound(std::string_view name, int32_t& slot, bool stream, int32_t group, bool is3D);
// Appends a set to SoundEffects: name loaded as a static sound, three duplicates.
void LoadSoundVariants(std::string_view name, int32_t& index, int32_t group, int32_t delay);
// The whole database, in its fixed order; once, by the loading thread; only when SoundEnabled.
void LoadSoundDatabase();
// Sections Music and SFX of a loaded Sounds.ini (steps of LoadSoundDatabase).
void LoadMusicSection(TIniFile& ini);
void LoadSfxSection(TIniFile& ini);

// Every table and global back to the start (slots are not freed: the sound module's reset does).
void ResetSoundTables();
