// sound_dump <game folder>: loads the game folder's sound database as the game's loading thread does
// (on a sound device that nothing plays through) and prints what it made of it: the interface sounds
// and ambient loops that were found, the music tracks, the battle sound sets, voices, falls and
// footsteps.
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/core/content_keywords.h"
#include "game/shell/sound_tables.h"
#include "platform/dsound/dsound.h"

#include <cstdio>
#include <string>

namespace {

// Indexed by a track's Kind, so the order must follow the values of that enumeration; a new kind
// needs a name here and a larger modulus in PrintTracks.
constexpr const char* KindNames[] = {"map",    "building", "battle",  "event",
                                     "defeat", "triumph",  "authors", "arena"};
// Indexed by a track's TimeOfDay in the same way, with a modulus of 3.
constexpr const char* TimeNames[] = {"any", "day", "night"};

// Gives a slot's file name for printing, or a dash when the slot has no sound. Names under
// MusicPath lose that prefix, so the output doesn't repeat the game folder on each line; other
// names are printed whole.
std::string SlotFile(int32_t slot) {
    const TGlobalSound* s = SoundSlot(slot);
    if (s == nullptr)
        return "-";
    std::string name = s->FileName;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return name.rfind(MusicPath, 0) == 0 ? name.substr(MusicPath.size()) : name;
}

// Describes a sound set by its index in SoundEffects. Index 0 is a real set; a negative index or
// one past the end gives "none", so callers can pass unset references unchecked. Set 3 with two
// filled copies reads "#3", the file of its first copy, then "(2 slots)".
std::string SetText(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= SoundEffects.size())
        return "none";
    const TSoundVariants& set = SoundEffects[static_cast<size_t>(index)];
    int32_t copies = 0;
    // Slot 0 marks an empty copy, so only filled ones are counted.
    for (const TSoundCopy& c : set.Copies)
        copies += c.Slot != 0 ? 1 : 0;
    return "#" + std::to_string(index) + " " + SlotFile(set.Copies[0].Slot) + " (" + std::to_string(copies) +
           " slots)";
}

// Counts the tracks that have a slot first, for the heading, then lists the entries in table
// order.
void PrintTracks() {
    int32_t loaded = 0;
    for (const TMusicTrack& t : MusicTracks)
        loaded += t.Slot != 0 ? 1 : 0;
    std::printf("== Music tracks: %d loaded\n", loaded);
    for (size_t i = 0; i < MusicTracks.size(); ++i) {
        const TMusicTrack& t = MusicTracks[i];
        // An entry with all four fields at these values is taken as unused and skipped. One that
        // lacks a slot but has a length, another kind or a time of day is still listed, so the
        // list can be longer than the count in the heading. Numbers are table positions and may
        // have gaps.
        if (t.Slot == 0 && t.LengthMs == 0 && t.Kind == MusicMap && t.TimeOfDay == AnyTime)
            continue;
        std::printf("%02zu %s variant %d %s %d ms %s\n", i, KindNames[t.Kind % 8], t.Variant,
                    TimeNames[t.TimeOfDay % 3], t.LengthMs, SlotFile(t.Slot).c_str());
    }
}

// Prints one line for each set, turning its bonus and armour sets and its flag bits into words.
void PrintSfx() {
    std::printf("== Sound sets: %zu\n", SoundEffects.size());
    for (size_t i = 0; i < SoundEffects.size(); ++i) {
        const TSoundVariants& set = SoundEffects[i];
        std::string attackers, receivers;
        // Starts at 1, so the bonus at index 0 is never listed, while the armour loop below starts
        // at 0.
        for (size_t b = 1; b < BonusKeywords.size(); ++b)
            if (set.AttackerBonuses.Has(b))
                attackers += " " + std::string(BonusKeywords[b]);
        for (size_t a = 0; a < ArmourKeywords.size(); ++a)
            if (set.ReceiverArmour.Has(a))
                receivers += " " + std::string(ArmourKeywords[a]);
        std::string flags;
        if (set.Flags & SoundFlagDistance)
            flags += " distance";
        if (set.Flags & SoundFlagShield)
            flags += " shield";
        if (set.Flags & SoundFlagGhost)
            flags += " ghost";
        // Each word brings its own leading space and the format adds one before the bracket, so an
        // empty list prints as "[ ]" and two words as "[ a b ]". Any kind other than battle is
        // shown as gui.
        std::printf("%s %s delay %d attacker[%s ] receiver[%s ] flags[%s ]\n",
                    SetText(static_cast<int32_t>(i)).c_str(), set.Kind == SoundKindBattle ? "battle" : "gui",
                    set.Delay, attackers.c_str(), receivers.c_str(), flags.c_str());
    }
}

// Shared by the death and hurt tables; each voice refers to two sound sets by index, and SetText
// prints "none" for a reference outside the table.
void PrintVoices(const char* title, const std::vector<TVoiceSound>& voices) {
    std::printf("== %s: %zu\n", title, voices.size());
    for (const TVoiceSound& v : voices)
        std::printf("%s: %s, %s\n", v.Name.c_str(), SetText(v.Main).c_str(), SetText(v.Variant).c_str());
}

// Walks the weapon and armour ranges, both ends included, and prints only the entries marked
// Present. The loop number is also the index into the keyword table, so the ranges must stay
// within it.
void PrintFalls() {
    std::printf("== Weapon falls\n");
    for (int32_t b = FirstFallWeapon; b <= LastFallWeapon; ++b) {
        const TWeaponFall& f = WeaponFall(b);
        if (f.Present)
            std::printf("%s: delay %d frames, stone %s, soil %s\n",
                        std::string(BonusKeywords[static_cast<size_t>(b)]).c_str(), f.Delay,
                        SetText(f.Stone).c_str(), SetText(f.Soil).c_str());
    }
    std::printf("== Armour falls\n");
    for (int32_t a = FirstStepArmour; a <= LastStepArmour; ++a) {
        const TArmourFall& f = ArmourFall(a);
        if (f.Present)
            std::printf("%s: stone %s, soil %s\n",
                        std::string(ArmourKeywords[static_cast<size_t>(a)]).c_str(), SetText(f.Stone).c_str(),
                        SetText(f.Soil).c_str());
    }
}

// Unlike the falls, footsteps have no presence test: each armour in the range gets a line, and
// references outside the table show as "none".
void PrintFootsteps() {
    std::printf("== Footsteps\n");
    for (int32_t a = FirstStepArmour; a <= LastStepArmour; ++a) {
        const TFootsteps& f = Footsteps(a);
        std::printf("%s: grass %s, %s; stone %s, %s; foley %s, %s, %s\n",
                    std::string(ArmourKeywords[static_cast<size_t>(a)]).c_str(), SetText(f.Grass1).c_str(),
                    SetText(f.Grass2).c_str(), SetText(f.Stone1).c_str(), SetText(f.Stone2).c_str(),
                    SetText(f.Foley1).c_str(), SetText(f.Foley2).c_str(), SetText(f.Foley3).c_str());
    }
}

// Reports how many interface sounds got a slot, without naming those that did not, then the
// ambient loops by file for day and night.
void PrintFixed() {
    int32_t ui = 0;
    for (int32_t slot :
         {SndBtnClick,     SndBtnClickFail,  SndBtnPoint,         SndCastleLost,    SndGoldEarn,
          SndGoldPay,      SndInvBottle,     SndInvBuy,           SndInvCharKick,   SndInvItemDrag,
          SndInvItemDrop,  SndInvItemEquip,  SndInvItemRemove,    SndInvSell,       SndMapPointBattle,
          SndPoint,        SndWindowMAppear, SndWindowMDisappear, SndWindowPAppear, SndWindowPCollapse,
          SndWindowPExpand})
        ui += slot != 0 ? 1 : 0;
    // The total is written by hand and must match the length of the list above.
    std::printf("== Interface sounds: %d of 21\n", ui);
    std::printf("== Ambient loops\n");
    for (size_t k = 0; k < AmbientLoops.size(); ++k)
        std::printf("%zu: day %s, night %s\n", k, SlotFile(AmbientLoops[k].Day).c_str(),
                    SlotFile(AmbientLoops[k].Night).c_str());
    std::printf("wind: %s\n", SlotFile(AmbientWind).c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_dump <game folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    // Paths are built by plain joining, so the folder must end in a separator: "C:/game" becomes
    // "C:/game/", while one ending in either slash is kept.
    GamePath = folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
    // Set before the database is loaded; SlotFile later strips this same string from the file
    // names.
    MusicPath = GamePath + "Music\\";
    std::printf("== Game folder %s\n", GamePath.c_str());
    // Mixed by hand, never played: no audio device is opened.
    dsound::SetDeviceOutput(false);
    Sound_Init(2, 44100, 16, true, nullptr);
    SoundEnabled = true;
    LoadSoundDatabase();
    // All printing happens before Sound_Shutdown, because SlotFile looks the names up in the live
    // sound slots.
    PrintFixed();
    PrintTracks();
    PrintSfx();
    PrintVoices("Death voices", DeathVoices);
    PrintVoices("Hurt voices", HurtVoices);
    PrintFalls();
    PrintFootsteps();
    Sound_Shutdown();
    return 0;
}
