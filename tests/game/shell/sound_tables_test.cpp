/*
 * Writes small generated WAV and Ogg files into a temporary game folder, loads them through the
 * sound module and checks the tables that come out. The fixture points GamePath and MusicPath at
 * that folder and answers the effect services from two vectors in this file. A typical test calls
 * WriteGameFolder, then LoadSoundDatabase, and then reads slots, music tracks and effect sets
 * back. Slots are handed out in loading order, so many expected numbers depend on exactly which
 * files WriteGameFolder writes: one more interface sound or loop there moves every slot after it.
 */
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/ini_file.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/core/content_keywords.h"
#include "game/shell/music.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Relative(std::string_view path) {
    std::string p(path);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. A path outside the music folder comes back unchanged.
    return p.rfind(MusicPath, 0) == 0 ? p.substr(MusicPath.size()) : p;
}

// The file of every slot taken, in slot order (the order of the loads), relative to the music folder;
// streams marked.
std::vector<std::string> LoadedFiles() {
    std::vector<std::string> files;
    // Slots are counted from 1, and the walk stops at the first empty one. It gives the full list
    // only because loads fill the slots without gaps.
    for (int32_t slot = 1; slot <= SoundSlotCount && SoundSlot(slot) != nullptr; ++slot)
        files.push_back(Relative(SoundSlot(slot)->FileName) + (SoundSlot(slot)->IsStream ? " (stream)" : ""));
    return files;
}

// These stand at file level so that the service lambdas in SetUp can reach them without a capture.
// SetUp refills the names and empties the record of (effect index, set index) pairs, which keeps
// the tests apart.
std::vector<std::string> effectNames;
std::vector<std::pair<int32_t, int32_t>> effectSounds;

// The entries mix regular and irregular input: keywords in changing case, the unknown words
// "waltz" and "nonsense", a path that leaves the music folder at 07, no SFX key 001, and a gui
// sound with attacker and receiver lines that apply only to battle sounds.
const char* const SoundsIni = "[Music]\n"
                              "00=\"map_a.ogg\", map\n"
                              "03=\"tavern_night.ogg\", Building, TAVERN, Night\n"
                              "04=\"bells.ogg\", event, day\n"
                              "05=\"arena.ogg\", arena\n"
                              "06=\"odd.ogg\", waltz, night\n"
                              "07=\"..\\\\outside.ogg\", map\n"
                              "[SFX]\n"
                              "000_Info=\"hit_sword.wav\", battle, 40\n"
                              "000_Attacker=bSword, BAXE, distance, nonsense\n"
                              "000_Receiver=LightArmor, HeavyArmor, shield, ghost\n"
                              "002_Info=\"coins.wav\", gui\n"
                              "002_Attacker=bSword, distance\n"
                              "002_Receiver=Robe, ghost\n"
                              "003_Info=\"hit_bow.wav\", Battle\n"
                              "003_Attacker=bBow\n";

class SoundDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Device output is switched off before Sound_Init and switched on again in TearDown,
        // because the setting is global and outlives the test.
        dsound::SetDeviceOutput(false);
        Sound_Init(2, 22050, 16, true, nullptr);
        GamePath = dir.Folder();
        MusicPath = GamePath + "Music\\";
        // The loader asks for one file per effect name, here VFX\m_fire.wav and VFX\m_frost.wav.
        // WriteGameFolder writes only the first.
        effectNames = {"fire", "frost"};
        effectSounds.clear();
        ShellServices.EffectCount = [] { return static_cast<int32_t>(effectNames.size()); };
        ShellServices.EffectName = [](int32_t i) { return effectNames[static_cast<size_t>(i)]; };
        // Records the call instead of storing the sound in an effect, so a test can see which set
        // each effect was given.
        ShellServices.SetEffectSound = [](int32_t i, int32_t sound) { effectSounds.emplace_back(i, sound); };
    }
    void TearDown() override {
        // Tables, services, sound module and paths are all global, so each is put back here;
        // otherwise the next test would start with this one's slots and folder.
        ResetSoundTables();
        ResetShellServices();
        ResetSoundModule();
        dsound::SetDeviceOutput(true);
        GamePath.clear();
        MusicPath.clear();
    }

    // Names are relative to the Music folder and use forward slashes, while the loaded names that
    // tests compare against use backslashes.
    void Wav(const std::string& name) {
        dir.Write("Music/" + name, MakeWav(1, 22050, 16, RampSignal(64, 16, 800)));
    }
    // The length follows from 22050 frames a second: the default of 2205 frames lasts 100 ms.
    void Ogg(const std::string& name, int frames = 2205) {
        dir.Write("Music/" + name, EncodeOgg(1, 22050, RampSignal(frames, 100, 3000)));
    }

    // The static Ogg Vorbis loops must exist (a missing one ends the program); the rest is optional.
    void WriteGameFolder() {
        for (const char* f :
             {"plain_day_loop.ogg", "plain_night_loop.ogg", "lake_day_loop.ogg", "forest_day_loop.ogg",
              "forest_night_loop.ogg", "swamp_day_loop.ogg", "swamp_night_loop.ogg", "harbor_soundscape.ogg",
              "harbor_night_soundscape.ogg", "market_soundscape1.ogg", "market_night_soundscape.ogg"})
            Ogg(f);
        Wav("town_loop.wav");
        Wav("UI/btn_click.wav");
        Wav("UI/window_p_expand.wav");
        // Three seconds of sound, which the MusicEntries test reads back as a length of 3000 ms.
        Ogg("map_a.ogg", 22050 * 3);
        Ogg("tavern_night.ogg");
        Ogg("bells.ogg");
        Ogg("arena.ogg");
        Ogg("odd.ogg");
        Ogg("outside.ogg");
        Wav("SFX/hit_sword.wav");
        Wav("SFX/coins.wav");
        Wav("SFX/hit_bow.wav");
        Wav("Voices/death_Male1.wav");
        Wav("Voices/death_Male1_var.wav");
        Wav("Voices/hurt_Female1.wav"); // without its "_var" partner
        // Has no main file beside it, so it must not become a voice.
        Wav("Voices/death_Orphan_var.wav");
        Wav("Voices/shout.wav");
        // The digits at the end of a weapon's fall file are its delay: "12" gives 12, nothing
        // after the last underscore gives 0, and "7b" gives 7.
        Wav("SFX/fall_sword_soil_12.wav");
        Wav("SFX/fall_sword_stone_12.wav");
        Wav("SFX/fall_axe_soil_.wav");
        Wav("SFX/fall_mace_stone_7b.wav");
        Wav("SFX/fall_heavyarmor_stone_4.wav");
        Wav("SFX/steps/footstep_soft_grass1.wav");
        Wav("SFX/steps/breastplate_foley3.wav");
        Wav("VFX/m_fire.wav");
        dir.Write("Music/Sounds.ini", SoundsIni);
    }

    // The checked access throws on an index outside the table, so a wrong set number fails the
    // test instead of reading foreign memory.
    const TSoundVariants& Set(int32_t index) { return SoundEffects.at(static_cast<size_t>(index)); }
    std::string FileOfSet(int32_t index) {
        // Looks at the first copy only, as the others are duplicates of the same file. A set whose
        // file was not loaded gives an empty string.
        const TGlobalSound* s = SoundSlot(Set(index).Copies[0].Slot);
        return s == nullptr ? "" : Relative(s->FileName);
    }

    TempDir dir;
};

// Compares the whole slot table with a list built by hand, so any change in the order of loading
// shows up. Among the falls the expected order is sword, axe, mace, then heavyarmor, with soil
// before stone.
TEST_F(SoundDatabaseTest, LoadsInTheFixedOrder) {
    WriteGameFolder();
    // Every file the database asks for is there, so that each load takes the next slot.
    for (const char* ui : {"btn_click_fail", "btn_point", "castle_lost", "gold_earn", "gold_pay",
                           "inv_bottle", "inv_buy", "inv_char_kick", "inv_item_drag", "inv_item_drop",
                           "inv_item_equip", "inv_item_remove", "inv_sell", "map_point_battle", "point",
                           "window_m_appear", "window_m_disappear", "window_p_appear", "window_p_collapse"})
        Wav(std::string("UI/") + ui + ".wav");
    Wav("wind_loop.wav");
    Wav("Voices/hurt_Female1_var.wav");
    for (const char* step :
         {"footstep_soft_grass2", "footstep_soft_stone1", "footstep_soft_stone2", "footstep_metal_grass1",
          "footstep_metal_grass2", "footstep_metal_stone1", "footstep_metal_stone2", "shirt_foley1",
          "shirt_foley2", "shirt_foley3", "leather_foley1", "leather_foley2", "leather_foley3",
          "chainmail_foley1", "chainmail_foley2", "chainmail_foley3", "breastplate_foley1",
          "breastplate_foley2"})
        Wav(std::string("SFX/steps/") + step + ".wav");
    Wav("VFX/m_frost.wav");
    LoadSoundDatabase();
    // The interface sounds first, then the ambient loops (lake four times), wind, the music streams, the
    // SFX sets, voices, falls, footsteps with foley, and the battle effects' sounds.
    std::vector<std::string> loads = {
        "UI\\btn_click.wav", "UI\\btn_click_fail.wav", "UI\\btn_point.wav", "UI\\castle_lost.wav",
        "UI\\gold_earn.wav", "UI\\gold_pay.wav", "UI\\inv_bottle.wav", "UI\\inv_buy.wav",
        "UI\\inv_char_kick.wav", "UI\\inv_item_drag.wav", "UI\\inv_item_drop.wav", "UI\\inv_item_equip.wav",
        "UI\\inv_item_remove.wav", "UI\\inv_sell.wav", "UI\\map_point_battle.wav", "UI\\point.wav",
        "UI\\window_m_appear.wav", "UI\\window_m_disappear.wav", "UI\\window_p_appear.wav",
        "UI\\window_p_collapse.wav", "UI\\window_p_expand.wav", "plain_day_loop.ogg", "plain_night_loop.ogg",
        "lake_day_loop.ogg", "lake_day_loop.ogg", "lake_day_loop.ogg", "lake_day_loop.ogg",
        "forest_day_loop.ogg", "forest_night_loop.ogg", "swamp_day_loop.ogg", "swamp_night_loop.ogg",
        "harbor_soundscape.ogg", "harbor_night_soundscape.ogg", "market_soundscape1.ogg",
        "market_night_soundscape.ogg", "town_loop.wav", "town_loop.wav", "wind_loop.wav",
        "map_a.ogg (stream)", "tavern_night.ogg (stream)", "bells.ogg (stream)", "arena.ogg (stream)",
        "odd.ogg (stream)", "SFX\\hit_sword.wav", "SFX\\coins.wav", "SFX\\hit_bow.wav",
        "Voices\\death_Male1.wav", "Voices\\death_Male1_var.wav", "Voices\\hurt_Female1.wav",
        "Voices\\hurt_Female1_var.wav",
        // Files are listed in lower case and sorted: axe, heavyarmor, mace, sword (soil before stone).
        "SFX\\fall_sword_soil_12.wav", "SFX\\fall_sword_stone_12.wav", "SFX\\fall_axe_soil_.wav",
        "SFX\\fall_mace_stone_7b.wav", "SFX\\fall_heavyarmor_stone_4.wav"};
    // Sixteen names, four grounds for each of four armours. The first three armours share the soft
    // steps and only the last uses the metal ones, so the soft files are loaded three times.
    for (const char* prefix : {"footstep_soft_", "footstep_soft_", "footstep_soft_", "footstep_metal_"})
        for (const char* ground : {"grass1", "grass2", "stone1", "stone2"})
            loads.push_back(std::string("SFX\\steps\\") + prefix + ground + ".wav");
    // Foley follows each armour's steps: rebuild the list in that order.
    std::vector<std::string> steps(loads.end() - 16, loads.end());
    // Takes the sixteen steps off again and puts them back in groups of four, each followed by
    // three foley sounds, 28 entries in all. For a = 1 that is steps 4 to 7 and then
    // leather_foley1 to leather_foley3.
    loads.resize(loads.size() - 16);
    const char* foley[] = {"shirt_", "leather_", "chainmail_", "breastplate_"};
    for (size_t a = 0; a < 4; ++a) {
        loads.insert(loads.end(), steps.begin() + static_cast<long>(a * 4),
                     steps.begin() + static_cast<long>(a * 4 + 4));
        for (int k = 1; k <= 3; ++k)
            loads.push_back(std::string("SFX\\steps\\") + foley[a] + "foley" + std::to_string(k) + ".wav");
    }
    loads.push_back("VFX\\m_fire.wav");
    loads.push_back("VFX\\m_frost.wav");
    // A set (the SFX entries, voices, falls, footsteps and effects) takes its loaded slot and three
    // duplicates of it; the interface sounds, loops and streams one slot each.
    std::vector<std::string> expected;
    for (const std::string& file : loads) {
        const bool set =
            file.rfind("SFX\\", 0) == 0 || file.rfind("Voices\\", 0) == 0 || file.rfind("VFX\\", 0) == 0;
        // The four equal names stand next to each other, so the test also demands that the
        // duplicates take the slots directly after the loaded one.
        expected.insert(expected.end(), set ? 4 : 1, file);
    }
    EXPECT_EQ(LoadedFiles(), expected);
}

TEST_F(SoundDatabaseTest, SlotsGroupsAndAmbientKinds) {
    WriteGameFolder();
    LoadSoundDatabase();
    // Slots are taken in loading order: the first interface sound is slot 1, the missing ones give 0.
    EXPECT_EQ(SndBtnClick, 1);
    EXPECT_EQ(SndBtnPoint, 0);
    // A file that is not found uses up no slot. Of the interface sounds only btn_click and
    // window_p_expand are written, so they take 1 and 2 and the ambient loops start at 3.
    EXPECT_EQ(SndWindowPExpand, 2);
    ASSERT_NE(SoundSlot(SndWindowPExpand), nullptr);
    EXPECT_EQ(SoundSlot(SndWindowPExpand)->Group, GroupInterface);
    EXPECT_FALSE(SoundSlot(SndWindowPExpand)->Is3D);
    struct Case {
        int32_t Kind;
        bool Night;
        int32_t Slot;
    };
    // plain 3, 4; lake (kinds 2 and 3) 5..8; forest 9, 10; swamp 11, 12; harbor 13, 14; market 15, 16; town
    // 17, 18.
    for (const Case& c :
         {Case{0, false, 3}, Case{0, true, 4}, Case{2, false, 5}, Case{2, true, 6}, Case{3, false, 7},
          Case{3, true, 8}, Case{1, false, 9}, Case{1, true, 10}, Case{4, true, 12}, Case{6, false, 13},
          Case{7, true, 16}, Case{5, false, 17}, Case{5, true, 18}}) {
        // The table is indexed by kind, but the slots follow the loading order, which differs:
        // forest is kind 1 and yet comes after the lake kinds 2 and 3, hence slots 9 and 10.
        const TAmbientLoop& loop = AmbientLoops[static_cast<size_t>(c.Kind)];
        const int32_t slot = c.Night ? loop.Night : loop.Day;
        EXPECT_EQ(slot, c.Slot) << "kind " << c.Kind << (c.Night ? " night" : " day");
        ASSERT_NE(SoundSlot(slot), nullptr);
        EXPECT_EQ(SoundSlot(slot)->Group, GroupAmbient);
        EXPECT_TRUE(SoundSlot(slot)->Is3D);
    }
    EXPECT_EQ(AmbientWind, 0) << "wind_loop.wav is missing";
}

TEST_F(SoundDatabaseTest, MusicEntries) {
    WriteGameFolder();
    LoadSoundDatabase();
    // One entry for each two-digit key from 00 to 99, whether or not the ini names it. Entries
    // without a line, such as 1 and 99, keep the defaults: map music, any time, slot 0.
    ASSERT_EQ(MusicTracks.size(), 100u);
    struct Case {
        int32_t Index;
        uint8_t Kind, Variant, TimeOfDay;
        int32_t Group; // 0: no slot
    };
    // Keywords count in any case, so "Building, TAVERN, Night" gives variant 5 at night. An
    // unknown word is passed over without spoiling the rest: "waltz, night" stays map music but
    // still becomes night time. Arena music is put in the ambient group, not in the music group.
    for (const Case& c :
         {Case{0, MusicMap, 0, AnyTime, GroupMusic}, Case{3, MusicBuilding, 5, NightTime, GroupBuildingMusic},
          Case{4, MusicEvent, 0, DayTime, GroupEventMusic}, Case{5, MusicArena, 0, AnyTime, GroupAmbient},
          Case{6, MusicMap, 0, NightTime, GroupMusic}, Case{7, MusicMap, 0, AnyTime, 0},
          Case{1, MusicMap, 0, AnyTime, 0}, Case{99, MusicMap, 0, AnyTime, 0}}) {
        const TMusicTrack& t = MusicTracks[static_cast<size_t>(c.Index)];
        EXPECT_EQ(t.Kind, c.Kind) << c.Index;
        EXPECT_EQ(t.Variant, c.Variant) << c.Index;
        EXPECT_EQ(t.TimeOfDay, c.TimeOfDay) << c.Index;
        // Group 0 in a case means that no stream may have been opened, so the slot has to be 0 and
        // there is nothing further to look at.
        if (c.Group == 0) {
            EXPECT_EQ(t.Slot, 0) << c.Index;
        } else {
            ASSERT_NE(SoundSlot(t.Slot), nullptr) << c.Index;
            EXPECT_TRUE(SoundSlot(t.Slot)->IsStream);
            EXPECT_EQ(SoundSlot(t.Slot)->Group, c.Group) << c.Index;
        }
    }
    EXPECT_EQ(MusicTracks[0].LengthMs, 3000);
    EXPECT_EQ(MusicTracks[7].LengthMs, 0) << "a name leaving the music folder is not read";
}

TEST_F(SoundDatabaseTest, SfxEntriesComeFirstWithTheirSets) {
    WriteGameFolder();
    LoadSoundDatabase();
    ASSERT_GE(SoundEffects.size(), 3u);
    const TSoundVariants& sword = Set(0);
    EXPECT_EQ(sword.Kind, SoundKindBattle);
    EXPECT_EQ(sword.Delay, 40);
    EXPECT_EQ(FileOfSet(0), "SFX\\hit_sword.wav");
    EXPECT_TRUE(sword.AttackerBonuses.Has(114)); // bSword
    // A bonus is stored under its place in BonusKeywords. The ini spells this one "BAXE", so the
    // match must ignore case.
    EXPECT_TRUE(sword.AttackerBonuses.Has(static_cast<size_t>(
        std::find(BonusKeywords.begin(), BonusKeywords.end(), "bAxe") - BonusKeywords.begin())));
    // "distance" turns into a flag and "nonsense" is dropped; neither may end up as bonus 0.
    EXPECT_FALSE(sword.AttackerBonuses.Has(0));
    // LightArmor is 3 and HeavyArmor is 5; the 4 between them was not named and must stay out.
    EXPECT_TRUE(sword.ReceiverArmour.Has(3) && sword.ReceiverArmour.Has(5));
    EXPECT_FALSE(sword.ReceiverArmour.Has(4));
    // The flags are gathered from both lines: distance from the attacker's, shield and ghost from
    // the receiver's.
    EXPECT_EQ(sword.Flags, SoundFlagDistance | SoundFlagShield | SoundFlagGhost);
    // Four slots a set: the loaded one and three duplicates of it, all in the battle effects' group.
    std::vector<int32_t> slots;
    for (const TSoundCopy& c : sword.Copies) {
        ASSERT_NE(SoundSlot(c.Slot), nullptr);
        EXPECT_EQ(SoundSlot(c.Slot)->Group, GroupBattleSfx);
        EXPECT_EQ(c.LastUse, 0);
        slots.push_back(c.Slot);
    }
    std::sort(slots.begin(), slots.end());
    // After sorting, unique moves nothing only if no two neighbours are equal, so this shows that
    // the four copies have four different slots.
    EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());

    const TSoundVariants& coins = Set(1); // key 002: the gap at 001 is skipped
    EXPECT_EQ(coins.Kind, SoundKindGui);
    // The ini does give this entry bSword, distance, Robe and ghost, but its kind is gui, so all
    // of them are ignored.
    EXPECT_TRUE(coins.AttackerBonuses.Empty());
    EXPECT_TRUE(coins.ReceiverArmour.Empty());
    EXPECT_EQ(coins.Flags, 0);
    // Sets are numbered without gaps while keys may have them: keys 000, 002 and 003 become sets
    // 0, 1 and 2.
    EXPECT_EQ(FileOfSet(2), "SFX\\hit_bow.wav");
    EXPECT_EQ(Set(2).Kind, SoundKindBattle);
    // The three SFX entries, whatever sets the voices and falls add after them.
    EXPECT_EQ(SfxEntryCount, 3);
    EXPECT_GT(SoundEffects.size(), 3u);
}

TEST_F(SoundDatabaseTest, VoicesFallsFootstepsAndEffects) {
    WriteGameFolder();
    LoadSoundDatabase();
    ASSERT_EQ(DeathVoices.size(), 1u) << "a lone _var file is no voice";
    EXPECT_EQ(DeathVoices[0].Name, "Male1");
    // The three SFX entries take sets 0 to 2, so the first voice pair gets 3 and 4. The voice's
    // name is what remains between "death_" and the extension.
    EXPECT_EQ(DeathVoices[0].Main, 3);
    EXPECT_EQ(DeathVoices[0].Variant, 4);
    EXPECT_EQ(FileOfSet(4), "Voices\\death_Male1_var.wav");
    EXPECT_EQ(Set(3).Delay, 830);
    EXPECT_EQ(SoundSlot(Set(3).Copies[0].Slot)->Group, GroupVoices);
    ASSERT_EQ(HurtVoices.size(), 1u);
    EXPECT_EQ(HurtVoices[0].Name, "Female1");
    // The pair still gets its second set, whose copies hold slot 0. The index in Variant is
    // therefore valid even when there is nothing to play.
    EXPECT_EQ(Set(HurtVoices[0].Variant).Copies[0].Slot, 0) << "the missing partner leaves an empty set";

    struct FallCase {
        int32_t Bonus;
        std::string Soil, Stone;
        int32_t Delay;
    };
    // Compares exactly, unlike the ini keywords. A misspelt keyword would give the size of the
    // table rather than an error.
    auto ordinal = [](std::string_view keyword) {
        return static_cast<int32_t>(std::find(BonusKeywords.begin(), BonusKeywords.end(), keyword) -
                                    BonusKeywords.begin());
    };
    for (const FallCase& c :
         {FallCase{114, "SFX\\fall_sword_soil_12.wav", "SFX\\fall_sword_stone_12.wav", 12},
          FallCase{ordinal("bAxe"), "SFX\\fall_axe_soil_.wav", "", 0},
          FallCase{ordinal("bMace"), "", "SFX\\fall_mace_stone_7b.wav", 7}}) {
        const TWeaponFall& f = WeaponFall(c.Bonus);
        EXPECT_TRUE(f.Present) << c.Bonus;
        EXPECT_EQ(f.Delay, c.Delay) << c.Bonus;
        // An empty name in the case gives an empty string on both sides without a lookup, so the
        // set number of a ground that has no file is never used as an index.
        EXPECT_EQ(c.Soil.empty() ? "" : FileOfSet(f.Soil), c.Soil);
        EXPECT_EQ(c.Stone.empty() ? "" : FileOfSet(f.Stone), c.Stone);
        if (!c.Soil.empty()) {
            EXPECT_EQ(Set(f.Soil).Delay, c.Delay);
        }
    }
    EXPECT_FALSE(WeaponFall(ordinal("bBow")).Present);
    EXPECT_TRUE(ArmourFall(5).Present);
    EXPECT_EQ(FileOfSet(ArmourFall(5).Stone), "SFX\\fall_heavyarmor_stone_4.wav");
    // For armour the number at the end of the file name is not taken as a delay: the file ends in
    // 4, yet the delay stays 0.
    EXPECT_EQ(Set(ArmourFall(5).Stone).Delay, 0);
    EXPECT_FALSE(ArmourFall(2).Present);

    // Footsteps are looked up by armour number: 2 uses the soft steps, while 5, the heavy armour,
    // has the breastplate foley.
    EXPECT_EQ(FileOfSet(Footsteps(2).Grass1), "SFX\\steps\\footstep_soft_grass1.wav");
    EXPECT_EQ(FileOfSet(Footsteps(5).Foley3), "SFX\\steps\\breastplate_foley3.wav");
    EXPECT_EQ(SoundSlot(Set(Footsteps(5).Foley3).Copies[0].Slot)->Group, GroupFootsteps);

    ASSERT_EQ(effectSounds.size(), 2u);
    EXPECT_EQ(effectSounds[0].first, 0);
    EXPECT_EQ(FileOfSet(effectSounds[0].second), "VFX\\m_fire.wav");
    // The second effect's file was not written, but the effect still receives a set of its own.
    // Effects are loaded last, so that set is the final one in the table.
    EXPECT_EQ(effectSounds[1].second, static_cast<int32_t>(SoundEffects.size()) - 1);
}

TEST_F(SoundDatabaseTest, SoundOffLoadsNothing) {
    // The folder is filled even though nothing should load; this way the empty tables come from
    // the switch and not from absent files.
    WriteGameFolder();
    SoundEnabled = false;
    LoadSoundDatabase();
    EXPECT_TRUE(LoadedFiles().empty());
    EXPECT_TRUE(MusicTracks.empty());
    EXPECT_TRUE(SoundEffects.empty());
    EXPECT_EQ(SndBtnClick, 0);
}

TEST_F(SoundDatabaseTest, AMissingStaticOggLoopEndsTheProgram) {
    // The folder is empty here. The interface sounds come first but are optional, so loading
    // passes them and halts at the first loop that must exist.
    EXPECT_HALT(LoadSoundDatabase(),
                "OGG_LoadSound(" + ResolvePath(MusicPath + "plain_day_loop.ogg") + ") -> FILE NOT FOUND!");
}

TEST_F(SoundDatabaseTest, LoadSoundTakesOnlyKnownExtensions) {
    Wav("a.wav");
    Ogg("b.ogg");
    dir.Write("Music/c.mp3", "x");
    struct Case {
        const char* Name;
        bool Stream;
        bool Loaded;
    };
    // The extension is matched in any case, a stream has to be an Ogg file, and a path that leaves
    // the music folder is refused even when it leads back to an existing file, as "../Music/a.wav"
    // does.
    for (const Case& c : {Case{"a.wav", false, true}, Case{"A.WAV", false, true}, Case{"b.ogg", false, true},
                          Case{"b.ogg", true, true}, Case{"a.wav", true, false}, Case{"c.mp3", false, false},
                          Case{"", false, false}, Case{"../Music/a.wav", false, false}}) {
        // Starts at -1, which would count as loaded below. A refused name therefore passes only if
        // LoadSound itself writes 0 into the slot.
        int32_t slot = -1;
        LoadSound(c.Name, slot, c.Stream, 3, false);
        EXPECT_EQ(slot != 0, c.Loaded) << c.Name << (c.Stream ? " stream" : "");
    }
}

} // namespace
