/*
 * Turns story text into what the player reads and hears, and checks both halves of that work.
 * ApplyDialogueMarkup resolves the sex and class sections, the hero's name and the sound cues of
 * one text, while ParseEventPages cuts a whole source at its speaker markers and fills EventPages.
 * Both depend on globals such as HeroClass, HeroName, ContactArmy and the sound tables, so these
 * must be set before the call. The fixtures build on one another: the story world with a named
 * hero comes first, then either a silent sound system or a set of speakers.
 */
#include "engine/game_clock.h"
#include "engine/sound.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_types.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_pages.h"
#include "game/menus/hero_selection.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"
#include "platform/dsound/dsound.h"
#include "tests/game/campaign/story_world.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The hero's name is set after the story world is built, and the teardown runs in the reverse
// order. The name "Ada" is what the replaced tags are expected to show.
class DialogueMarkup : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        ResetEventPages();
        HeroName = u"Ada";
    }
    void TearDown() override {
        ResetEventPages();
        HeroName.clear();
        StoryWorld::TearDown();
    }
};

// The cues play through the shell's music and sound tables on a silent mixer: the music table has its
// first 100 tracks loaded, the sound table 20 SFX entries, of which 3 and 12 (and 21, past the count) hold
// a real sound.
class DialogueCues : public DialogueMarkup {
protected:
    // The resets come before the tables are filled, and device output is switched off before
    // Sound_Init so that the tests need no audio hardware.
    void SetUp() override {
        DialogueMarkup::SetUp();
        ResetSoundModule();
        ResetSoundTables();
        ResetMusic();
        dsound::SetDeviceOutput(false);
        Sound_Init(2, 22050, 16, true, nullptr);
        SoundEnabled = true;
        MusicTracks.assign(MusicTrackCount, TMusicTrack{});
        // A nonzero Slot makes a track count as loaded; no real music data stands behind these
        // numbers.
        for (int32_t i = 0; i < MusicTrackCount; ++i)
            MusicTracks[static_cast<size_t>(i)].Slot = 1000 + i; // faded by number only
        // The table has 21 places while the count says 20. Entry 21 therefore holds a playable
        // sound that a cue must still refuse, and a missing range check would be heard by
        // TakePlayedEntries.
        SoundEffects.assign(21, TSoundVariants{});
        SfxEntryCount = 20;
        for (int32_t entry : {3, 12, 21}) {
            int32_t slot = 0;
            WAV_LoadSound(dir.Write("sfx" + std::to_string(entry) + ".wav",
                                    MakeWav(1, 22050, 16, RampSignal(2205, 100, 3000))),
                          slot, 0, false);
            // Entries count from 1 and the table from 0, so entry 3 is stored at index 2.
            SoundEffects[static_cast<size_t>(entry - 1)].Copies[0].Slot = slot;
        }
    }
    void TearDown() override {
        ResetMusic();
        ResetSoundTables();
        ResetSoundModule();
        dsound::SetDeviceOutput(true);
        DialogueMarkup::TearDown();
    }
    // The SFX entries whose first sound plays; each is stopped again.
    static std::vector<int32_t> TakePlayedEntries() {
        std::vector<int32_t> played;
        for (size_t i = 0; i < SoundEffects.size(); ++i) {
            const int32_t slot = SoundEffects[i].Copies[0].Slot;
            if (slot == 0)
                continue;
            dsound::DWORD status = 0;
            SoundSlot(slot)->Buffer->GetStatus(&status);
            if ((status & dsound::DSBSTATUS_PLAYING) != 0)
                played.push_back(static_cast<int32_t>(i) + 1);
            Sound_Stop(slot);
        }
        return played;
    }

    TempDir dir;
};

// One text with the hero class it is read for. In these cases classes 1 and 2 keep the male
// sections and class 6 the female ones.
struct SectionCase {
    int32_t heroClass;
    std::u16string text;
    std::u16string expected;
};

TEST_F(DialogueMarkup, KeepsTheHerosSexAndClassSections) {
    const std::u16string both = u"<m>He rides.</m><f>She rides.</f>";
    const std::u16string classes = u"<knight>Lance.</knight><mystic>Staff.</mystic><baroness>Fan.</baroness>";
    // Tags match in either letter case, and the baroness section may also be written with the
    // short tag "ba". A section that is opened but never closed is cut to the end of the text, so
    // "Open<f>never closed" leaves "Open".
    const SectionCase cases[] = {
        {1, both, u"He rides."},
        {2, both, u"He rides."},
        {6, both, u"She rides."},
        {3, both, both}, // another class leaves every tag as written
        {1, classes, u"Lance."},
        {2, classes, u"Staff."},
        {6, u"<knight>Lance.</knight><ba>Fan.</ba>", u"Fan."},
        {1, u"<M>Sir</M> and <F>Lady</F>", u"Sir and "},
        {1, u"Open<f>never closed", u"Open"},
        {1, u"x</f>y<f>z", u"x"}, // a close before its open cuts from the close on
    };
    for (const SectionCase& c : cases) {
        HeroClass = c.heroClass;
        EXPECT_EQ(ApplyDialogueMarkup(c.text, false), c.expected) << WideToNarrow(c.text);
    }
}

TEST_F(DialogueMarkup, ReplacesTheHeroNameSpelledAsItFirstStands) {
    EXPECT_EQ(ApplyDialogueMarkup(u"#HeroName rides; #HeroName wins.", false), u"Ada rides; Ada wins.");
    EXPECT_EQ(ApplyDialogueMarkup(u"Hail, #heroname!", false), u"Hail, Ada!");
    // A first "#" before anything else leaves every later tag alone.
    EXPECT_EQ(ApplyDialogueMarkup(u"#1 of #heroname", false), u"#1 of #heroname");
    // The text ends before the tag is complete, so it stays as written.
    EXPECT_EQ(ApplyDialogueMarkup(u"short #hero", false), u"short #hero");
}

// The text left after the cues are taken out, together with what they started. An empty sfx list
// means that no sound plays.
struct CueCase {
    std::u16string text;
    std::u16string expected;
    int32_t musicTrack; // the track started, -1 none
    std::vector<int32_t> sfx;
};

TEST_F(DialogueCues, PlaysTheFirstMusicAndSoundCue) {
    // A cue that starts nothing is still removed from the text, as tracks 61 and 150 show. A
    // second music cue stays visible, because one cue of each kind is handled. A malformed cue
    // loses just its opening "<music=": an empty number leaves the ">" behind, and a missing ">"
    // leaves "12 and more words".
    const CueCase cases[] = {
        {u"<music=12>Word", u"Word", 12, {}},
        {u"<music=61>Word", u"Word", -1, {}}, // image-page music is never started by a cue
        {u"<music=12>a<music=13>b", u"a<music=13>b", 12, {}},
        {u"<music=150>Word", u"Word", -1, {}}, // outside the music table
        {u"<music=>Word and more", u">Word and more", -1, {}},
        {u"<music=12 and more words", u"12 and more words", -1, {}},
        {u"<sfx=3>Word", u"Word", -1, {3}},
        {u"<sfx=12>Word", u"Word", -1, {12}},
        {u"<sfx=21>Word", u"Word", -1, {}}, // 20 entries
        {u"<sfx=0>Word", u"Word", -1, {}},
        {u"<music=12><sfx=3>Both", u"Both", 12, {3}},
    };
    for (const CueCase& c : cases) {
        // Both values are put back before each case; otherwise a track started by an earlier case
        // would look like one started by this text.
        EventMusicTrack = -1;
        CurrentTrackIndex = -1;
        EXPECT_EQ(ApplyDialogueMarkup(c.text, true), c.expected) << WideToNarrow(c.text);
        EXPECT_EQ(CurrentTrackIndex, c.musicTrack) << WideToNarrow(c.text);
        EXPECT_EQ(EventMusicTrack, c.musicTrack) << WideToNarrow(c.text);
        EXPECT_EQ(TakePlayedEntries(), c.sfx) << WideToNarrow(c.text);
    }
}

TEST_F(DialogueCues, WithoutSoundsRemovesCuesAndPlaysNothing) {
    CurrentTrackIndex = -1;
    EXPECT_EQ(ApplyDialogueMarkup(u"<music=12><sfx=3>Quiet", false), u"Quiet");
    // Sounds can be off in two ways: by the call's second argument, tried above, and by the
    // player's setting, tried here with the argument on. The text is cleaned the same way in both.
    SoundEnabled = false;
    EXPECT_EQ(ApplyDialogueMarkup(u"<sfx=3>Quiet", true), u"Quiet");
    EXPECT_TRUE(TakePlayedEntries().empty());
    EXPECT_EQ(CurrentTrackIndex, -1);
    EXPECT_EQ(EventMusicTrack, -1);
}

// The text is changed in place. Unlike the cues, every pair is removed, and the unclosed "[z" is
// cut to the end.
TEST_F(DialogueMarkup, DeleteTaggedSectionsRemovesEverySection) {
    std::u16string text = u"a[x]b[y]c[z";
    DeleteTaggedSections(u"[", u"]", text);
    EXPECT_EQ(text, u"abc");
}

// Provides one speaker of each kind: the hero, the leader of another army with a name of its own,
// and a unit type found by its tag name.
class EventPageParser : public DialogueMarkup {
protected:
    void SetUp() override {
        DialogueMarkup::SetUp();
        AddUnit(PlayerArmyIndex, 3); // the hero, a unit of type 3
        AddUnit(2, 9);               // the leader of army 2
        MapArmyTexts.Reset(Armies);
        MapArmyTexts[2].Text = u"Baron Grey";
        UnitTypes[7].TagName = "Smith";
    }
};

// The line breaks between the pages are trimmed from the texts. The author has no model and stays
// on the left, where the hero spoke last; the leader then takes the right.
TEST_F(EventPageParser, CutsOneLinePerSpeakerWithSides) {
    // "leader" is resolved through this army: its unit gives type 9 and its map text gives the
    // name.
    ContactArmy = 2;
    ParseEventPages(u"<p=hero>I came.\r\n<p=Author>He waits.\r\n<p=leader>Welcome.");
    ASSERT_EQ(EventPages.size(), 3u);
    EXPECT_EQ(EventPages[0].Text, u"I came.");
    EXPECT_TRUE(EventPages[0].HasModel);
    EXPECT_EQ(EventPages[0].UnitType, 3);
    EXPECT_EQ(EventPages[0].Side, TSpeakerSide::Left);
    EXPECT_EQ(EventPages[1].Text, u"He waits.");
    EXPECT_FALSE(EventPages[1].HasModel);
    EXPECT_EQ(EventPages[1].SpeakerName, u"author");
    EXPECT_EQ(EventPages[1].Side, TSpeakerSide::Left);
    EXPECT_EQ(EventPages[2].Text, u"Welcome.");
    EXPECT_EQ(EventPages[2].UnitType, 9);
    EXPECT_EQ(EventPages[2].SpeakerName, u"Baron Grey");
    EXPECT_EQ(EventPages[2].Side, TSpeakerSide::Right);
}

TEST_F(EventPageParser, SpeakersAlternateAndARepeatedSpeakerKeepsItsSide) {
    // Markers are accepted as "<P=" and "< p=" too, and "smith" finds the tag name "Smith". The
    // smith opens on the right, the hero answers on the left, and the smith returns to the right.
    ParseEventPages(u"<p=smith>One.\n<p=smith>Two.\n<P=hero>Three.\n< p=smith>Four.");
    ASSERT_EQ(EventPages.size(), 4u);
    EXPECT_EQ(EventPages[0].UnitType, 7);
    EXPECT_EQ(EventPages[0].Side, TSpeakerSide::Right);
    EXPECT_EQ(EventPages[1].Side, TSpeakerSide::Right);
    EXPECT_EQ(EventPages[2].Side, TSpeakerSide::Left);
    EXPECT_EQ(EventPages[3].Side, TSpeakerSide::Right);
    EXPECT_EQ(EventPages[3].Text, u"Four.");
}

TEST_F(EventPageParser, TextShapes) {
    struct Case {
        std::u16string source;
        std::vector<std::u16string> texts;
    };
    // Text before the first marker is dropped, leading colons and spaces are stripped, and the
    // single ellipsis character becomes three dots. The preamble section disappears together with
    // its contents.
    const Case cases[] = {
        {u"Before the first.\n<p=hero>Kept.", {u"Kept."}},
        {u"No marker at all.", {}},
        {u"<p=hero>: :Colons go.", {u"Colons go."}},
        {u"<p=hero>Wait\u2026 there.", {u"Wait... there."}},
        {u"<preamb>Teaser</preamb><p=hero>Said.", {u"Said."}},
        // A page under two characters is emptied and the next marker opens nothing.
        {u"<p=hero>a\n<p=author>Long text", {u"a\n<p=author>Long text"}},
    };
    for (const Case& c : cases) {
        // Each call replaces the earlier pages; the source without a marker would otherwise still
        // show the page of the case before it.
        ParseEventPages(c.source);
        std::vector<std::u16string> texts;
        for (const TEventPage& page : EventPages)
            texts.push_back(page.Text);
        EXPECT_EQ(texts, c.texts) << WideToNarrow(c.source);
    }
}

TEST_F(EventPageParser, UnknownSpeakerShowsItsNameWithoutModel) {
    ParseEventPages(u"<p=Stranger>Who goes?");
    ASSERT_EQ(EventPages.size(), 1u);
    EXPECT_FALSE(EventPages[0].HasModel);
    EXPECT_EQ(EventPages[0].SpeakerName, u"Stranger");
    // "leader" without a contact army is looked up as a name.
    ContactArmy = 0;
    ParseEventPages(u"<p=leader>Nobody leads.");
    EXPECT_FALSE(EventPages[0].HasModel);
    EXPECT_EQ(EventPages[0].SpeakerName, u"leader");
}

// The draw is made among the units of the hero's army, leaving out the hero, and each stage adds
// units to the same army.
TEST_F(EventPageParser, RandomSpeakerComesFromTheHerosPeople) {
    const auto randomType = [] {
        ParseEventPages(u"<p=random>Say something.");
        // With at, a parse that gives no page throws instead of reading past an empty list.
        return EventPages.at(0).UnitType;
    };
    // A hero alone: the fallback type.
    EXPECT_EQ(randomType(), RandomSpeakerFallbackType);
    // One candidate of the people.
    AddUnit(PlayerArmyIndex, 12).Nature = 1;
    AddUnit(PlayerArmyIndex, 13).Nature = 3; // undead: no candidate
    EXPECT_EQ(randomType(), 12);
    // Two candidates: a seeded draw, the same for the same seed.
    AddUnit(PlayerArmyIndex, 14).Nature = 1;
    SeedDialogueRandom(5);
    const int32_t first = randomType();
    SeedDialogueRandom(5);
    EXPECT_EQ(randomType(), first);
    EXPECT_TRUE(first == 12 || first == 14);
    // Each game reseeds the dialogue's generator from the seed source, as the event window does when it
    // opens: from the same stale state, the games' different sources draw both candidates.
    uint32_t (*const savedSource)() = RandomSeedSource;
    // RandomSeedSource is a plain function pointer, so the lambda cannot capture; a static
    // variable lets it read the changing source.
    static uint32_t source = 0;
    RandomSeedSource = [] { return source; };
    const uint32_t sharedSeed = GetRandomSeed();
    std::set<int32_t> drawn;
    for (uint32_t game = 1; game <= 16; ++game) {
        // The product wraps at 32 bits, and since the factor is odd the sixteen games get sixteen
        // different sources.
        source = game * 0x9E3779B9u;
        // Every game starts from the same state, so a difference between the draws can come only
        // from RandomizeDialogueSeed.
        SeedDialogueRandom(0);
        RandomizeDialogueSeed();
        drawn.insert(randomType());
    }
    // The pointer is restored before the checks, so a failed one cannot leave the test's source in
    // place.
    RandomSeedSource = savedSource;
    EXPECT_EQ(drawn, (std::set<int32_t>{12, 14}));
    EXPECT_EQ(GetRandomSeed(), sharedSeed) << "the campaign's generator is not touched";
}

} // namespace

namespace {

// A cue plays only a track whose file the music table loaded.
TEST(DialogueMusicCue, PlaysOnlyALoadedTrack) {
    SoundEnabled = true;
    MusicTracks.assign(MusicTrackCount, TMusicTrack{});
    // Track 12 alone gets a slot. Track 13 lies inside the table but has no file, so its cue is
    // removed from the text and starts nothing.
    MusicTracks[12].Slot = 7;
    ResetEventPages();
    EXPECT_EQ(ApplyDialogueMarkup(u"<music=13>Silent", true), u"Silent");
    EXPECT_EQ(EventMusicTrack, -1);
    EXPECT_EQ(ApplyDialogueMarkup(u"<music=12>Played", true), u"Played");
    EXPECT_EQ(EventMusicTrack, 12);
    EXPECT_EQ(CurrentTrackIndex, 12);
    ResetEventPages();
    ResetMusic();
    ResetSoundTables();
}

} // namespace
