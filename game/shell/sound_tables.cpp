/*
 * Fills the sound tables from built-in file lists, the database Sounds.ini and directory listings,
 * and empties them again. LoadSound puts one file into a slot of the sound module.
 * LoadSoundVariants builds a set around such a slot, appends it to SoundEffects and hands back its
 * index, which voices, falls, footsteps and effects keep instead of a slot. The SFX section has to
 * be read before those loaders run, because SfxEntryCount is taken from the size of SoundEffects.
 * MusicTracks and SoundEffects change under the sound lock, as the main thread may read them
 * during loading.
 */
#include "game/shell/sound_tables.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/core/content_keywords.h"
#include "game/shell/shell_services.h"

#include <algorithm>
#include <cstdio>
#include <utility>

bool SoundEnabled = true;
std::vector<TMusicTrack> MusicTracks;
std::vector<TSoundVariants> SoundEffects;
int32_t SfxEntryCount = 0;
std::vector<TVoiceSound> DeathVoices;
std::vector<TVoiceSound> HurtVoices;
std::array<TAmbientLoop, AmbientKindCount> AmbientLoops;
int32_t AmbientWind = 0;

int32_t SndBtnClick = 0, SndBtnClickFail = 0, SndBtnPoint = 0, SndCastleLost = 0, SndGoldEarn = 0,
        SndGoldPay = 0, SndInvBottle = 0, SndInvBuy = 0, SndInvCharKick = 0, SndInvItemDrag = 0,
        SndInvItemDrop = 0, SndInvItemEquip = 0, SndInvItemRemove = 0, SndInvSell = 0, SndMapPointBattle = 0,
        SndPoint = 0, SndWindowMAppear = 0, SndWindowMDisappear = 0, SndWindowPAppear = 0,
        SndWindowPCollapse = 0, SndWindowPExpand = 0;

namespace {

// These three arrays start at the first valid ordinal, not at 0: weapon bonus 114 is element 0 and
// 162 is element 48. The loaders also go through WeaponFall, ArmourFall and Footsteps, which check
// the ordinal and subtract the offset.
std::array<TWeaponFall, LastFallWeapon - FirstFallWeapon + 1> weaponFalls;
std::array<TArmourFall, LastStepArmour - FirstStepArmour + 1> armourFalls;
std::array<TFootsteps, LastStepArmour - FirstStepArmour + 1> footsteps;

int32_t OggLengthMs(std::string_view path) {
    int32_t ms = 0;
    OGG_GetInfo(path, nullptr, nullptr, nullptr, nullptr, &ms);
    return ms;
}

std::vector<std::string> ListSoundFiles(std::string_view pattern) {
    TStringArray names;
    ListFiles(pattern, names, false);
    return names;
}

// A word's position is its kind: "map" at 0 is MusicMap, "arena" at 7 is MusicArena. Keep the
// order in step with the Music constants, and the words in lower case, because MusicKindOf lowers
// only its input.
constexpr std::array<std::string_view, 8> MusicKindWords = {"map",    "building", "battle",  "event",
                                                            "defeat", "triumph",  "authors", "arena"};
constexpr std::array<std::string_view, 13> BuildingWords = {
    "castle",  "church",      "market", "mine",  "ruin",   "tavern", "town",
    "village", "villageruin", "altar",  "forge", "harbor", "house"};

struct TInterfaceSound {
    int32_t* Slot;
    std::string_view File;
};
// Both LoadSoundDatabase and ResetSoundTables walk this table, so a new interface sound needs a
// row here besides its variable. Raise the array size together with the rows: a size too large
// leaves a null Slot, and both loops write through it.
const std::array<TInterfaceSound, 21> InterfaceSounds = {{
    {&SndBtnClick, "UI\\btn_click.wav"},
    {&SndBtnClickFail, "UI\\btn_click_fail.wav"},
    {&SndBtnPoint, "UI\\btn_point.wav"},
    {&SndCastleLost, "UI\\castle_lost.wav"},
    {&SndGoldEarn, "UI\\gold_earn.wav"},
    {&SndGoldPay, "UI\\gold_pay.wav"},
    {&SndInvBottle, "UI\\inv_bottle.wav"},
    {&SndInvBuy, "UI\\inv_buy.wav"},
    {&SndInvCharKick, "UI\\inv_char_kick.wav"},
    {&SndInvItemDrag, "UI\\inv_item_drag.wav"},
    {&SndInvItemDrop, "UI\\inv_item_drop.wav"},
    {&SndInvItemEquip, "UI\\inv_item_equip.wav"},
    {&SndInvItemRemove, "UI\\inv_item_remove.wav"},
    {&SndInvSell, "UI\\inv_sell.wav"},
    {&SndMapPointBattle, "UI\\map_point_battle.wav"},
    {&SndPoint, "UI\\point.wav"},
    {&SndWindowMAppear, "UI\\window_m_appear.wav"},
    {&SndWindowMDisappear, "UI\\window_m_disappear.wav"},
    {&SndWindowPAppear, "UI\\window_p_appear.wav"},
    {&SndWindowPCollapse, "UI\\window_p_collapse.wav"},
    {&SndWindowPExpand, "UI\\window_p_expand.wav"},
}};

// The ambient loops in loading order: (kind, night, file).
struct TAmbientFile {
    int32_t Kind;
    bool Night;
    std::string_view File;
};
// Kind indexes AmbientLoops and must stay below AmbientKindCount. Kinds 2 and 3 name the same lake
// file for day and night, yet each row is loaded by its own call into its own slot variable.
constexpr std::array<TAmbientFile, 16> AmbientFiles = {{
    {0, false, "plain_day_loop.ogg"},
    {0, true, "plain_night_loop.ogg"},
    {2, false, "lake_day_loop.ogg"},
    {2, true, "lake_day_loop.ogg"},
    {3, false, "lake_day_loop.ogg"},
    {3, true, "lake_day_loop.ogg"},
    {1, false, "forest_day_loop.ogg"},
    {1, true, "forest_night_loop.ogg"},
    {4, false, "swamp_day_loop.ogg"},
    {4, true, "swamp_night_loop.ogg"},
    {6, false, "harbor_soundscape.ogg"},
    {6, true, "harbor_night_soundscape.ogg"},
    {7, false, "market_soundscape1.ogg"},
    {7, true, "market_night_soundscape.ogg"},
    {5, false, "town_loop.wav"},
    {5, true, "town_loop.wav"},
}};

std::string Unquoted(std::string text) {
    // The size test keeps a lone quote from counting as both ends. "a.ogg" in quotes has 7
    // characters and gives the 5 inside; a bare pair of quotes gives an empty name.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// Lowers the item for comparison with keywords. File names are read with ReadString directly, so
// their case is kept. Items count from 1.
std::string Item(TIniFile& ini, const std::string& key, int32_t item) {
    return LowerCaseText(ini.ReadString(key, item));
}

// Chooses the volume group a track's stream is opened in. Arena tracks share the group of the
// ambient loops; map, battle, defeat, triumph and authors tracks take the default.
int32_t MusicGroupOf(uint8_t kind) {
    switch (kind) {
    case MusicBuilding:
        return GroupBuildingMusic;
    case MusicArena:
        return GroupAmbient;
    case MusicEvent:
        return GroupEventMusic;
    default:
        return GroupMusic;
    }
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && LowerCaseText(text.substr(0, prefix.size())) == prefix;
}

// The file name without its last extension.
std::string BareName(std::string_view name) {
    size_t dot = name.find_last_of('.');
    return std::string(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
}

// Builds one voice per main file and finds its partner by name. "Death_Orc.wav" gives the name
// "Orc" and loads "Voices\death_Orc.wav" and "Voices\death_Orc_var.wav" as two sets. A set is
// appended even when the partner file does not exist, so Variant still gets an index of its own.
void LoadVoices() {
    for (const std::string& file : ListSoundFiles(MusicPath + "Voices\\*.wav")) {
        std::string lower = LowerCaseText(file);
        // The partner files match the pattern too; without this test each would become a voice of
        // its own, named with "_var".
        if (lower.find("_var.wav") != std::string::npos)
            continue;
        for (auto [prefix, list] : {std::pair{std::string_view("death_"), &DeathVoices},
                                    std::pair{std::string_view("hurt_"), &HurtVoices}}) {
            if (!StartsWithNoCase(file, prefix))
                continue;
            TVoiceSound voice;
            // Cannot run past the end: the prefix has matched and holds no dot, so the bare name
            // is at least as long as the prefix.
            voice.Name = BareName(file).substr(prefix.size());
            std::string base = "Voices\\" + std::string(prefix) + voice.Name;
            LoadSoundVariants(base + ".wav", voice.Main, GroupVoices, 830);
            LoadSoundVariants(base + "_var.wav", voice.Variant, GroupVoices, 830);
            list->push_back(std::move(voice));
        }
    }
}

// The number in the fourth "_"-separated field of a fall's file name; 0 when there is none.
int32_t FallDelay(std::string_view name) {
    TStringArray fields;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        // The end of the name closes the last field like a separator, and is tested first so that
        // name[i] is not read there. "fall_x_soil_12_a.wav" splits into fall, x, soil, 12 and
        // a.wav, which gives 12.
        if (i == name.size() || name[i] == '_') {
            fields.emplace_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields.size() >= 4 ? TextToInt(fields[3]) : 0;
}

// Matches the fall files to weapons and armour by looking for a keyword inside the file name,
// after lowering both. The folder is listed once and searched again for each ordinal. When several
// files match the same ordinal and ground, the last one listed sets the index; the sets of the
// earlier ones stay in SoundEffects.
void LoadFalls() {
    std::vector<std::string> files;
    for (const std::string& file : ListSoundFiles(MusicPath + "SFX\\fall_*.wav"))
        files.push_back(LowerCaseText(file));
    for (int32_t bonus = FirstFallWeapon; bonus <= LastFallWeapon; ++bonus) {
        // The first character of a bonus keyword is dropped before the match; armour keywords
        // below are used whole.
        std::string token = "_" + LowerCaseText(BonusKeywords[static_cast<size_t>(bonus)].substr(1));
        for (const std::string& file : files) {
            if (file.find(token) == std::string::npos)
                continue;
            TWeaponFall& fall = WeaponFall(bonus);
            fall.Present = true;
            fall.Delay = FallDelay(file);
            // Soil and stone are tested separately, and the word needs an underscore on both
            // sides. A file with neither still marks the fall as present and sets its delay, but
            // loads nothing.
            if (file.find("_soil_") != std::string::npos)
                LoadSoundVariants("SFX\\" + file, fall.Soil, GroupFalls, fall.Delay);
            if (file.find("_stone_") != std::string::npos)
                LoadSoundVariants("SFX\\" + file, fall.Stone, GroupFalls, fall.Delay);
        }
    }
    for (int32_t armour = FirstStepArmour; armour <= LastStepArmour; ++armour) {
        std::string token = "_" + LowerCaseText(ArmourKeywords[static_cast<size_t>(armour)]);
        for (const std::string& file : files) {
            if (file.find(token) == std::string::npos)
                continue;
            TArmourFall& fall = ArmourFall(armour);
            fall.Present = true;
            if (file.find("_soil_") != std::string::npos)
                LoadSoundVariants("SFX\\" + file, fall.Soil, GroupFalls, 0);
            if (file.find("_stone_") != std::string::npos)
                LoadSoundVariants("SFX\\" + file, fall.Stone, GroupFalls, 0);
        }
    }
}

void LoadFootsteps() {
    // Indexed by armour - FirstStepArmour, so armour 2 takes "shirt_" and armour 5 "breastplate_".
    // Changing the armour range means changing this list.
    constexpr std::array<std::string_view, 4> Foley = {"shirt_", "leather_", "chainmail_", "breastplate_"};
    for (int32_t armour = FirstStepArmour; armour <= LastStepArmour; ++armour) {
        std::string steps =
            std::string("SFX\\steps\\") + (armour == 5 ? "footstep_metal_" : "footstep_soft_");
        std::string foley =
            "SFX\\steps\\" + std::string(Foley[static_cast<size_t>(armour - FirstStepArmour)]);
        // Each armour gets seven sets of its own, 28 in total, even though armours 2 to 4 name the
        // same soft step files.
        TFootsteps& f = Footsteps(armour);
        LoadSoundVariants(steps + "grass1.wav", f.Grass1, GroupFootsteps, 0);
        LoadSoundVariants(steps + "grass2.wav", f.Grass2, GroupFootsteps, 0);
        LoadSoundVariants(steps + "stone1.wav", f.Stone1, GroupFootsteps, 0);
        LoadSoundVariants(steps + "stone2.wav", f.Stone2, GroupFootsteps, 0);
        LoadSoundVariants(foley + "foley1.wav", f.Foley1, GroupFootsteps, 0);
        LoadSoundVariants(foley + "foley2.wav", f.Foley2, GroupFootsteps, 0);
        LoadSoundVariants(foley + "foley3.wav", f.Foley3, GroupFootsteps, 0);
    }
}

void LoadEffectSounds() {
    const int32_t count = ShellServices.EffectCount();
    for (int32_t i = 0; i < count; ++i) {
        std::string name = ShellServices.EffectName(i);
        // The effect table lies behind ShellServices, so the index is caught in a local and handed
        // over. An effect whose file cannot be loaded still gets a set and an index.
        int32_t index = 0;
        LoadSoundVariants("VFX\\m_" + name + ".wav", index, GroupEffectSounds, 0);
        ShellServices.SetEffectSound(i, index);
    }
}

} // namespace

uint8_t MusicKindOf(std::string_view word) {
    std::string lower = LowerCaseText(word);
    for (size_t i = 0; i < MusicKindWords.size(); ++i)
        if (lower == MusicKindWords[i])
            return static_cast<uint8_t>(i);
    return MusicMap;
}

// Works like MusicKindOf: the position in BuildingWords is the variant, so "tavern" gives 5. An
// unknown word gives 0, the same value as "castle".
uint8_t BuildingVariantOf(std::string_view word) {
    std::string lower = LowerCaseText(word);
    for (size_t i = 0; i < BuildingWords.size(); ++i)
        if (lower == BuildingWords[i])
            return static_cast<uint8_t>(i);
    return 0;
}

TWeaponFall& WeaponFall(int32_t weaponBonus) {
    // The check has to come before the subtraction: an ordinal below the first would turn negative
    // and become a huge index in the cast.
    if (weaponBonus < FirstFallWeapon || weaponBonus > LastFallWeapon)
        FatalError("WeaponFalls[" + std::to_string(weaponBonus) + "] -> INDEX OUT OF RANGE");
    return weaponFalls[static_cast<size_t>(weaponBonus - FirstFallWeapon)];
}

TArmourFall& ArmourFall(int32_t armour) {
    if (armour < FirstStepArmour || armour > LastStepArmour)
        FatalError("ArmourFalls[" + std::to_string(armour) + "] -> INDEX OUT OF RANGE");
    return armourFalls[static_cast<size_t>(armour - FirstStepArmour)];
}

TFootsteps& Footsteps(int32_t armour) {
    if (armour < FirstStepArmour || armour > LastStepArmour)
        FatalError("Footsteps[" + std::to_string(armour) + "] -> INDEX OUT OF RANGE");
    return footsteps[static_cast<size_t>(armour - FirstStepArmour)];
}

// Tests the text of the name without touching the disk. The second character is checked for a
// colon, which also refuses drive forms without a backslash such as "c:x.wav". Two dots are
// refused anywhere, so "a..b.wav" fails as well.
bool SafeSoundName(std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    return name.find("..") == std::string_view::npos;
}

int32_t LoadSound(std::string_view name, int32_t& slot, bool stream, int32_t group, bool is3D) {
    // Cleared first, so each early return below leaves the caller with slot 0 and not with an old
    // slot number.
    slot = 0;
    if (name.empty() || !SafeSoundName(name))
        return 0;
    size_t dot = name.find_last_of('.');
    // Upper-cased so that ".ogg" and ".OGG" are treated alike. A name without a dot gets an empty
    // extension, matches no format and loads nothing.
    std::string extension = dot == std::string_view::npos ? "" : UpperCaseText(name.substr(dot + 1));
    std::string path = MusicPath + std::string(name);
    if (stream) {
        if (extension == "OGG")
            Sound_OpenStream(path, slot, group);
        return 0;
    }
    if (extension == "OGG")
        return OGG_LoadSound(path, slot, group, is3D);
    if (extension == "WAV")
        return WAV_LoadSound(path, slot, group, is3D);
    return 0;
}

void LoadSoundVariants(std::string_view name, int32_t& index, int32_t group, int32_t delay) {
    TSoundVariants set;
    set.Delay = delay;
    // The result is not checked: a set is appended even if the file fails to load, so the caller
    // receives a valid index either way.
    LoadSound(name, set.Copies[0].Slot, false, group, false);
    for (size_t i = 1; i < set.Copies.size(); ++i)
        set.Copies[i].Slot = Sound_Duplicate(set.Copies[0].Slot);
    TSoundLockGuard guard(SoundLock());
    // push_back may move the whole vector, so users keep indexes and not pointers into
    // SoundEffects. With 40 SFX entries loaded, the first set appended here gets index 40.
    SoundEffects.push_back(set);
    index = static_cast<int32_t>(SoundEffects.size()) - 1;
}

// Reads the tracks into a local vector, so the slow file work happens without holding the sound
// lock. The items a.ogg, building, tavern, night give kind 1, variant 5, NightTime and the group
// GroupBuildingMusic. Without a Music section the table still gets its 100 entries, with default
// values.
void LoadMusicSection(TIniFile& ini) {
    std::vector<TMusicTrack> tracks(MusicTrackCount);
    if (ini.SelectSection("Music")) {
        for (int32_t i = 0; i < MusicTrackCount; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "%02d", i);
            if (ini.ValueCount(key) < 1)
                continue;
            TMusicTrack& track = tracks[static_cast<size_t>(i)];
            std::string file = Unquoted(ini.ReadString(key, 1));
            track.Kind = MusicKindOf(Item(ini, key, 2));
            std::string time;
            if (track.Kind == MusicBuilding) {
                // A building track has one item more than the others, which moves its time of day
                // from item 3 to item 4.
                track.Variant = BuildingVariantOf(Item(ini, key, 3));
                time = Item(ini, key, 4);
            } else {
                time = Item(ini, key, 3);
            }
            // Any other word, or a missing one, means the track fits both day and night.
            track.TimeOfDay = time == "day" ? DayTime : time == "night" ? NightTime : AnyTime;
            // OggLengthMs opens the path itself, so the name is checked here in addition to the
            // check inside LoadSound. A refused name keeps length 0.
            if (SafeSoundName(file))
                track.LengthMs = OggLengthMs(MusicPath + file);
            LoadSound(file, track.Slot, true, MusicGroupOf(track.Kind), false);
        }
    }
    // The main thread's music reads the tracks: they change hands under the sound lock.
    TSoundLockGuard guard(SoundLock());
    MusicTracks = std::move(tracks);
}

// Appends one set for each key from 000 to 999 that has an _Info line. Missing numbers take no
// place: with only 000, 001 and 005 present, 005 becomes index 2.
void LoadSfxSection(TIniFile& ini) {
    if (!ini.SelectSection("SFX"))
        return;
    for (int32_t n = 0; n <= 999; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "%03d", n);
        const std::string prefix(key);
        if (ini.ValueCount(prefix + "_Info") < 1)
            continue;
        TSoundVariants set;
        std::string file = Unquoted(ini.ReadString(prefix + "_Info", 1));
        std::string kind = Item(ini, prefix + "_Info", 2);
        // Any word but "battle" makes a GUI sound, for which the _Attacker and _Receiver lines are
        // not read.
        set.Kind = kind == "battle" ? SoundKindBattle : SoundKindGui;
        set.Delay = ini.ReadInteger(prefix + "_Info", 3, 0);
        if (set.Kind == SoundKindBattle) {
            const std::string attacker = prefix + "_Attacker";
            for (int32_t i = 1, count = ini.ValueCount(attacker); i <= count; ++i) {
                std::string word = Item(ini, attacker, i);
                if (word == "distance")
                    set.Flags |= SoundFlagDistance;
                // The whole word must equal a bonus keyword, first character included, unlike the
                // match in LoadFalls. Words add up: one line can set the distance flag and several
                // bonuses.
                for (size_t b = 1; b <= 203; ++b)
                    if (word == LowerCaseText(BonusKeywords[b]))
                        set.AttackerBonuses.Include(b);
            }
            const std::string receiver = prefix + "_Receiver";
            for (int32_t i = 1, count = ini.ValueCount(receiver); i <= count; ++i) {
                std::string word = Item(ini, receiver, i);
                if (word == "shield")
                    set.Flags |= SoundFlagShield;
                if (word == "ghost")
                    set.Flags |= SoundFlagGhost;
                for (size_t a = 0; a < ArmourKeywords.size(); ++a)
                    if (word == LowerCaseText(ArmourKeywords[a]))
                        set.ReceiverArmour.Include(a);
            }
        }
        // An entry with an empty file name is still appended, so the entries after it keep their
        // indexes.
        if (!file.empty())
            LoadSound("SFX\\" + file, set.Copies[0].Slot, false, GroupBattleSfx, false);
        for (size_t i = 1; i < set.Copies.size(); ++i)
            set.Copies[i].Slot = Sound_Duplicate(set.Copies[0].Slot);
        // Taken only after the file is loaded and released at the end of each pass, so a reader
        // waits for one append and not for the disk. The set and the new count become visible
        // together.
        TSoundLockGuard guard(SoundLock());
        SoundEffects.push_back(set);
        SfxEntryCount = static_cast<int32_t>(SoundEffects.size());
    }
}

// Expects empty tables. A second run without ResetSoundTables would append to SoundEffects again,
// count the old sets in SfxEntryCount and list the voices twice.
void LoadSoundDatabase() {
    if (!SoundEnabled)
        return;
    for (const TInterfaceSound& s : InterfaceSounds)
        LoadSound(s.File, *s.Slot, false, GroupInterface, false);
    for (const TAmbientFile& a : AmbientFiles) {
        TAmbientLoop& loop = AmbientLoops[static_cast<size_t>(a.Kind)];
        // Ambient loops are loaded as 3D sounds; the wind below is not.
        LoadSound(a.File, a.Night ? loop.Night : loop.Day, false, GroupAmbient, true);
    }
    LoadSound("wind_loop.wav", AmbientWind, false, GroupAmbient, false);
    {
        TIniFile ini;
        ini.Load(MusicPath + "Sounds.ini");
        LoadMusicSection(ini);
        LoadSfxSection(ini);
    }
    LoadVoices();
    LoadFalls();
    LoadFootsteps();
    LoadEffectSounds();
}

// Holds the sound lock throughout, so a reader that takes it does not see half-cleared tables.
// SoundEnabled goes back to true, so a caller that wants sound off must set it again afterwards.
void ResetSoundTables() {
    TSoundLockGuard guard(SoundLock());
    SoundEnabled = true;
    MusicTracks.clear();
    SoundEffects.clear();
    SfxEntryCount = 0;
    DeathVoices.clear();
    HurtVoices.clear();
    AmbientLoops = {};
    AmbientWind = 0;
    for (const TInterfaceSound& s : InterfaceSounds)
        *s.Slot = 0;
    weaponFalls = {};
    armourFalls = {};
    footsteps = {};
}
