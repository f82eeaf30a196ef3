/*
 * Checks how music tracks are chosen, timed and faded, on a millisecond clock set by hand and with
 * the sound device's output switched off. The fixture starts from a blank track table; Track loads
 * one shared clip into a slot and enters it with a kind, time of day and length, so the table's
 * length, not the clip's, decides when the next change is due. Choosing a track sets the current
 * index, slot and next change time, while the fades are read after At has moved the clock and run
 * Sound_Update. Results are read back from those globals and from the slots.
 */
#include "engine/game_clock.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_clock.h"
#include "game/shell/frame_tick.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stands at namespace scope because the tick source is a plain function without a fixture to read
// from.
uint32_t fakeTicks = 0;
uint32_t FakeTick() {
    return fakeTicks;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        dsound::SetDeviceOutput(false);
        // The replaced source is kept for TearDown to put back. The start at 1000 is the base of
        // the expected change times below, such as 1000 + 60000 for a full minute of music.
        previousTick = SetTickSource(FakeTick);
        fakeTicks = 1000;
        ResetGameClock();
        Sound_Init(2, 22050, 16, false, nullptr);
        wav = dir.Write("clip.wav", MakeWav(1, 22050, 16, RampSignal(2205, 50, 2000)));
        // Blank entries hold slot 0, which is what tells an absent track from a loaded one.
        MusicTracks.assign(MusicTrackCount, TMusicTrack{});
    }
    void TearDown() override {
        ResetSoundModule();
        ResetSoundTables();
        ResetMusic();
        ResetCampaignClock();
        dsound::SetDeviceOutput(true);
        SetTickSource(previousTick);
        ResetGameClock();
    }

    // A loaded track: a static slot stands in for the stream.
    int32_t Track(int32_t index, uint8_t kind, uint8_t timeOfDay, int32_t lengthMs = 60000, int32_t group = 1,
                  uint8_t variant = 0) {
        // WAV_LoadSound writes the slot number through the reference, so the table entry can be
        // built only after the call. The number is returned because volumes are read by slot,
        // while tracks are played by table index.
        int32_t slot = 0;
        WAV_LoadSound(wav, slot, group, false);
        MusicTracks[static_cast<size_t>(index)] = TMusicTrack{kind, variant, timeOfDay, slot, lengthMs};
        return slot;
    }
    int32_t Volume(int32_t slot) { return SoundSlot(slot)->Volume; }
    // Moves the clock and lets the fades catch up in one step. It does not run FrameTick, so no
    // music change falls due here, however far the time jumps.
    void At(uint32_t ms) {
        fakeTicks = ms;
        Sound_Update();
    }
    // A game minute is 10000 units of MapTime, so minute 406 is 4060000.
    void AtMinute(int64_t minute) { MapTime = minute * 10000; }

    TempDir dir;
    std::string wav;
    TickSource previousTick = nullptr;
};

// Day runs from minute 406 to 1209 inclusive and night covers the rest. Later days are reduced to
// the minute of the day: 3 * 1440 + 1300 counts as minute 1300, so the night track 20 is expected.
TEST_F(MusicTest, DayAndNightByTheCampaignMinute) {
    Track(10, MusicMap, DayTime);
    Track(20, MusicMap, NightTime);
    Track(30, MusicBattle, AnyTime);
    struct Case {
        int64_t Minute;
        int32_t Expected;
    };
    for (const Case& c : {Case{405, 20}, Case{406, 10}, Case{1209, 10}, Case{1210, 20}, Case{0, 20},
                          Case{1440 + 406, 10}, Case{3 * 1440 + 1300, 20}}) {
        AtMinute(c.Minute);
        // The battle track is made current so that neither map track is held back as a repeat;
        // only the time of day decides.
        CurrentTrackIndex = 30;
        EXPECT_EQ(PlayRandomMusic(MusicMap, 0), c.Expected) << "minute " << c.Minute;
    }
}

TEST_F(MusicTest, NeverRepeatsWhileAnotherTrackMatches) {
    const int32_t first = Track(1, MusicMap, AnyTime);
    Track(2, MusicMap, AnyTime);
    Track(3, MusicBattle, AnyTime);
    // Index and slot are set by hand as if track 1 were already playing. With two matching tracks,
    // barring the current one leaves a single choice, so the draws must alternate 2, 1, 2 and so
    // on.
    CurrentTrackIndex = 1;
    CurrentMusicSlot = first;
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t before = CurrentTrackIndex;
        const int32_t chosen = PlayRandomMusic(MusicMap, 0);
        EXPECT_NE(chosen, before);
        EXPECT_TRUE(chosen == 1 || chosen == 2) << chosen;
        EXPECT_EQ(CurrentTrackIndex, chosen);
        EXPECT_EQ(CurrentMusicSlot, MusicTracks[static_cast<size_t>(chosen)].Slot);
    }
}

TEST_F(MusicTest, TheFiveHundredAndFirstDrawIsTaken) {
    // The only matching track is the current one: 500 draws are rejected and the next is taken.
    Track(7, MusicMap, AnyTime);
    CurrentTrackIndex = 7;
    EXPECT_EQ(PlayRandomMusic(MusicMap, 5000), 7);
    // Beside a track of another kind the 501st draw may be either, but always a loaded one.
    Track(8, MusicBattle, AnyTime);
    // Track 7 is made current again before each round, so every draw of it is rejected as a repeat
    // and every draw of 8 for its kind until the limit is reached. The 30 rounds give the random
    // last draw ample room to land on 7 at least once.
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 30; ++i) {
        CurrentTrackIndex = 7;
        seen.insert(PlayRandomMusic(MusicMap, 5000));
    }
    EXPECT_TRUE(seen.count(7) == 1);
    for (int32_t index : seen)
        EXPECT_TRUE(index == 7 || index == 8) << index;
}

TEST_F(MusicTest, AbsentEntriesAreNeverDrawn) {
    // 99 absent entries read as map tracks of any time; only the loaded battle track may be chosen.
    Track(57, MusicBattle, AnyTime);
    const int32_t before = CurrentMusicSlot;
    // With no loaded track of the wanted kind the result is -1 and the playing slot stays, unlike
    // the case above, where the current track itself matches and the draw limit ends the search.
    EXPECT_EQ(PlayRandomMusic(MusicMap, 0), -1);
    EXPECT_EQ(CurrentMusicSlot, before);
    EXPECT_EQ(NextMusicChange, 1000 + MusicRetryMs) << "tries again in 10 s, not every frame";
    EXPECT_EQ(PlayRandomMusic(MusicBattle, 0), 57);
}

// A duration of 0 means the track's own length. The random choice cuts up to 9999 ms off it,
// giving 51001 to 61000 here, while PlayMusicTrack uses the full length. A duration other than 0
// is taken exactly by both, without a cut.
TEST_F(MusicTest, NextChangeFromTheDuration) {
    Track(1, MusicMap, AnyTime, 60000);
    Track(2, MusicMap, AnyTime, 60000);
    for (int32_t i = 0; i < 20; ++i) {
        PlayRandomMusic(MusicMap, 0);
        EXPECT_GE(NextMusicChange, 1000 + 60000 - 9999);
        EXPECT_LE(NextMusicChange, 1000 + 60000);
    }
    PlayRandomMusic(MusicMap, 1234);
    EXPECT_EQ(NextMusicChange, 1000 + 1234);
    PlayMusicTrack(2, 0);
    EXPECT_EQ(NextMusicChange, 1000 + 60000);
    PlayMusicTrack(1, 777);
    EXPECT_EQ(NextMusicChange, 1000 + 777);
}

// Tracks shorter than the random cut never fall due in the past: the map music settles.
TEST_F(MusicTest, ShortTracksAreHeldAtLeastTheirLengthAndTheRetryTime) {
    // Least is the length minus the largest cut of 9999, but not below the retry time of 10000:
    // 25000 leaves 15001, while 14000 would leave 4001 and is held at 10000. For 3000 and 9000
    // both bounds meet, so the wait is exactly the retry time.
    struct Case {
        int32_t Length, Least;
    } const cases[] = {{3000, MusicRetryMs}, {9000, MusicRetryMs}, {14000, 10000}, {25000, 15001}};
    for (const Case& c : cases) {
        MusicTracks.assign(MusicTrackCount, TMusicTrack{});
        Track(1, MusicMap, AnyTime, c.Length);
        Track(2, MusicMap, AnyTime, c.Length);
        for (int32_t i = 0; i < 30; ++i) {
            PlayRandomMusic(MusicMap, 0);
            EXPECT_GE(NextMusicChange - 1000, c.Least) << c.Length;
            EXPECT_LE(NextMusicChange - 1000, std::max(c.Length, MusicRetryMs)) << c.Length;
        }
    }
}

// The sample data set's map music: from a map track, every change of the map's music draws a map track
// again, never the battle, event, tavern or arena music.
TEST_F(MusicTest, TheSampleMapMusicStaysOnTheMap) {
    GamePath = std::string(VELMORA_RUN_FOLDER) + "/";
    MusicPath = GamePath + "Music\\";
    LoadSoundDatabase();
    std::vector<int32_t> mapTracks;
    for (int32_t i = 0; i < MusicTrackCount; ++i)
        if (MusicTracks[static_cast<size_t>(i)].Slot != 0 &&
            MusicTracks[static_cast<size_t>(i)].Kind == MusicMap)
            mapTracks.push_back(i);
    ASSERT_FALSE(mapTracks.empty());
    // Starts from a map track, as in a running game, so the ban on repeats is in force from the
    // first draw.
    CurrentTrackIndex = mapTracks.front();
    for (int32_t change = 0; change < 40; ++change) {
        const int32_t chosen = PlayRandomMusic(MusicMap, 0);
        EXPECT_EQ(MusicTracks[static_cast<size_t>(chosen)].Kind, MusicMap) << "change " << change;
    }
    GamePath.clear();
    MusicPath.clear();
}

// Both fades run together over 2000 ms. Track 2 starts at 3100, so at 4100 each slot stands at
// half, 500, and at 5200 the fade is over and the volumes stay at their ends.
TEST_F(MusicTest, CrossfadeOverTwoSeconds) {
    const int32_t a = Track(1, MusicMap, AnyTime);
    const int32_t b = Track(2, MusicMap, AnyTime);
    PlayMusicTrack(1, 0);
    At(3100);
    EXPECT_EQ(Volume(a), 1000);
    PlayMusicTrack(2, 0); // at 3100
    At(4100);
    EXPECT_EQ(Volume(a), 500);
    EXPECT_EQ(Volume(b), 500);
    At(5200);
    EXPECT_EQ(Volume(a), 0);
    EXPECT_EQ(Volume(b), 1000);
    EXPECT_EQ(CurrentMusicSlot, b);
    EXPECT_EQ(CurrentTrackIndex, 2);
}

TEST_F(MusicTest, SpecialThemeLowersTheMusicTo333AndBack) {
    const int32_t music = Track(1, MusicMap, AnyTime);
    // Both themes share kind and variant 5 and differ only in the time of day, so finding 41 shows
    // that the time passed in is matched too.
    Track(40, MusicBuilding, NightTime, 60000, 3, 5);
    const int32_t theme = Track(41, MusicBuilding, DayTime, 60000, 3, 5);
    PlayMusicTrack(1, 0);
    At(3100);
    PlaySpecialTheme(MusicBuilding, 5, DayTime);
    EXPECT_EQ(SpecialThemeIndex, 41);
    EXPECT_EQ(SpecialThemeSlot, theme);
    At(5200);
    EXPECT_EQ(Volume(theme), 1000);
    EXPECT_EQ(Volume(music), 333);
    // The index and slot are given up at once, while the sound itself still fades: the theme
    // reaches 0 and the music climbs from 333 to 1000 by 7300.
    StopSpecialTheme();
    EXPECT_EQ(SpecialThemeIndex, -1);
    EXPECT_EQ(SpecialThemeSlot, -1);
    At(7300);
    EXPECT_EQ(Volume(theme), 0);
    EXPECT_EQ(Volume(music), 1000);
    StopSpecialTheme(); // nothing plays: nothing changes
    At(8300);
    EXPECT_EQ(Volume(music), 1000);
    PlaySpecialTheme(MusicBuilding, 6, DayTime); // no such theme
    EXPECT_EQ(SpecialThemeSlot, -1);
}

TEST_F(MusicTest, VolumesFollowTheOptionsPerGroup) {
    std::map<int32_t, int32_t> slotOfGroup;
    for (int32_t group = 1; group <= 10; ++group)
        WAV_LoadSound(wav, slotOfGroup[group], group, false);
    struct Case {
        // Groups 1 and 2 follow the music option, the other groups listed follow the effects
        // option, each with its own share. Group 7 takes nine tenths: 333 gives 299.7, rounded to
        // 300.
        int32_t Music, Effects, Group, Level;
    };
    for (const Case& c :
         {Case{500, 1000, 1, 500}, Case{500, 1000, 2, 400}, Case{500, 1000, 3, 1000}, Case{500, 1000, 8, 700},
          Case{500, 1000, 10, 900}, Case{500, 1000, 6, 800}, Case{500, 1000, 7, 900}, Case{0, 333, 2, 0},
          Case{1000, 333, 7, 300}, Case{1000, 333, 1, 1000},
          // The nearest integer of the extended product (single floats would round 3.5, 17.5, 31.5, 13.5 up).
          Case{0, 5, 8, 3}, Case{0, 25, 8, 17}, Case{0, 45, 8, 31}, Case{0, 15, 10, 13}}) {
        SetSoundVolumes(c.Music, c.Effects);
        const TGlobalSound* s = SoundSlot(slotOfGroup[c.Group]);
        EXPECT_EQ(s->GroupLevel, c.Level) << c.Music << "/" << c.Effects << " group " << c.Group;
        EXPECT_EQ(s->Volume, 1000) << "a slot that no fade drives plays at full volume within its level";
    }
}

// The values expected at the end are those of a freshly reset module and a freshly loaded slot:
// volume 0 and group level 1000. Any call that slipped past the switch would move at least one of
// them.
TEST_F(MusicTest, SoundOffChangesNothing) {
    const int32_t a = Track(1, MusicMap, AnyTime);
    Track(2, MusicBuilding, DayTime, 60000, 3, 5);
    SoundEnabled = false;
    NextMusicChange = 4242;
    PlayMusicTrack(1, 0);
    EXPECT_EQ(PlayRandomMusic(MusicMap, 0), -1);
    CrossfadeMusicVolume(a);
    PlaySpecialTheme(MusicBuilding, 5, DayTime);
    StopSpecialTheme();
    SetSoundVolumes(100, 100);
    FrameTick();
    At(9000);
    EXPECT_EQ(CurrentMusicSlot, 0);
    EXPECT_EQ(CurrentTrackIndex, 0);
    EXPECT_EQ(NextMusicChange, 4242);
    EXPECT_EQ(SpecialThemeSlot, -1);
    EXPECT_EQ(Volume(a), 0);
    EXPECT_EQ(SoundSlot(a)->GroupLevel, 1000);
}

TEST_F(MusicTest, FrameTickChangesTheMusicAcrossTheClockWrap) {
    Track(1, MusicMap, AnyTime);
    Track(2, MusicMap, AnyTime);
    struct Case {
        uint32_t Clock;
        int32_t NextChange;
        bool Changes;
    };
    // A change is due when clock minus target, taken as a signed 32-bit difference, is not
    // negative. Clock 50 against -100 gives 150, so it is due; 0x7FFFFFF0 against 0x80000010 gives
    // -32, so it is not, although a plain signed comparison would call it long past.
    for (const Case& c :
         {Case{5000, 5000, true}, Case{4999, 5000, false}, Case{50, -100, true},
          Case{0xFFFFFF00u, 100, false}, Case{0x7FFFFFF0u, static_cast<int32_t>(0x80000010u), false}}) {
        fakeTicks = c.Clock;
        GetGameTime(true);
        // With two matching tracks a change must leave track 1, so the index alone shows whether
        // FrameTick made one.
        CurrentTrackIndex = 1;
        NextMusicChange = c.NextChange;
        FrameTick();
        EXPECT_EQ(CurrentTrackIndex != 1, c.Changes) << c.Clock << " / " << c.NextChange;
    }
}

// The hold is 10000000 ms, about 2 hours 47 minutes, counted from the clock's 1000; the track's
// own 60000 ms is not used.
TEST_F(MusicTest, TitleMusicHoldsOffTheMapTracks) {
    const int32_t title = Track(99, MusicMap, AnyTime);
    StartTitleMusic(title);
    EXPECT_EQ(CurrentMusicSlot, title);
    EXPECT_EQ(NextMusicChange, 1000 + 10000000);
}

// Leaving a game for the main menu: the map's track fades out, the start-up's title track in, and no
// random track follows for the hold; with sound off nothing changes.
TEST_F(MusicTest, TheTitleMusicComesBackOverTheMapTrack) {
    const int32_t map = Track(1, MusicMap, AnyTime);
    int32_t title = 0;
    WAV_LoadSound(wav, title, 1, false);
    // The title slot has no entry in MusicTracks, so it is reached only through TitleTrackSlot,
    // which is set back to 0 at the end of the test.
    TitleTrackSlot = title;
    PlayMusicTrack(1, 0);
    At(3100);
    ASSERT_EQ(Volume(map), 1000);
    PlayTitleMusic();
    EXPECT_EQ(CurrentMusicSlot, title);
    EXPECT_EQ(NextMusicChange, 3100 + 10000000);
    At(5200);
    EXPECT_EQ(Volume(map), 0);
    EXPECT_EQ(Volume(title), 1000);
    PlayTitleMusic(500);
    EXPECT_EQ(NextMusicChange, 5200 + 500);

    SoundEnabled = false;
    CurrentMusicSlot = map;
    NextMusicChange = 4242;
    PlayTitleMusic();
    EXPECT_EQ(CurrentMusicSlot, map);
    EXPECT_EQ(NextMusicChange, 4242);
    TitleTrackSlot = 0;
}

// The loading thread takes slots and appends sound sets while the main thread fades the music: the
// sound module's lock keeps the slots, fades and groups whole.
TEST_F(MusicTest, TheDatabaseLoadsWhileTheMusicPlays) {
    // The main thread keeps choosing, changing levels and fading over 40 steps of 100 ms while the
    // loader adds 120 sets.
    Track(1, MusicMap, AnyTime);
    Track(2, MusicMap, AnyTime);
    MusicPath = dir.Folder();
    constexpr int Sets = 120;
    std::thread loader([] {
        for (int i = 0; i < Sets; ++i) {
            int32_t index = -1;
            LoadSoundVariants("clip.wav", index, GroupVoices, 0);
        }
    });
    for (uint32_t t = 1000; t < 1000 + 40 * 100; t += 100) {
        PlayRandomMusic(MusicMap, 150);
        SetSoundVolumes(800, 600);
        At(t);
    }
    // The join must come before MusicPath is cleared, since the loader still needs the folder, and
    // before the sets are read without a lock.
    loader.join();
    MusicPath.clear();
    ASSERT_EQ(SoundEffects.size(), static_cast<size_t>(Sets));
    std::set<int32_t> slots;
    for (const TSoundVariants& set : SoundEffects)
        for (const TSoundCopy& copy : set.Copies) {
            ASSERT_NE(SoundSlot(copy.Slot), nullptr);
            EXPECT_EQ(SoundSlot(copy.Slot)->Group, GroupVoices);
            slots.insert(copy.Slot);
        }
    // Each set holds four copies with a slot of their own, 480 in all; a slot handed out twice
    // would make the set of numbers smaller.
    EXPECT_EQ(slots.size(), static_cast<size_t>(4 * Sets)) << "every slot taken once";
}

} // namespace
