// A small campaign for the saved-game and transfer tests: a scenario with two field armies, two
// buildings (one healing), a story event, variables and points, set up as a new campaign with the unit
// rules reduced to the template copy; and the sections of a saved game as raw bytes, to edit and write
// back.
#pragma once

#include "engine/data_container.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/hero_transfer.h"
#include "game/campaign/saved_game.h"
#include "tests/game/campaign/new_campaign_fixture.h"

#include <cstring>
#include <utility>

// Gives save tests two ways to work: on the raw sections of a file and on a ready campaign.
// ReadSections turns a save into a list of TSection in directory order, a test edits names, counts
// or bytes, and WriteSections writes the list back uncompressed. Bytes should stay RecordSize *
// RecordCount long unless a mismatch is wanted. CampaignSaveTest fills the scenario builder in
// SetUp, after which a test starts the campaign with NewCampaign and uses SaveNow and LoadNow.
struct TSection {
    std::string Name;
    uint32_t RecordSize = 0;
    uint32_t RecordCount = 0;
    std::vector<uint8_t> Bytes;

    // Views the stored bytes as a T without a bounds check; the record must exist and be at least
    // as long as the part of T that is used. The reference dies when Bytes is resized.
    template <class T> T& At(size_t record) {
        return *reinterpret_cast<T*>(Bytes.data() + record * RecordSize);
    }
};
using TSections = std::vector<TSection>;

// A file that does not open gives an empty list, so callers that index s[0] rely on the save
// having been written.
inline TSections ReadSections(const std::string& path) {
    TSections out;
    TDatFile file;
    file.Init();
    if (!file.Open(path))
        return out;
    const std::vector<TDatEntry> directory = file.Directory;
    for (const TDatEntry& e : directory) {
        TSection s{e.Name.Str(), e.RecordSize, e.RecordCount, {}};
        // Widened before multiplying, so that a large size and count do not wrap at 32 bits.
        s.Bytes.resize(static_cast<size_t>(e.RecordSize) * e.RecordCount);
        if (!s.Bytes.empty())
            file.ReadRecords(s.Name, s.Bytes.data(), 0, static_cast<int32_t>(e.RecordCount),
                             static_cast<int32_t>(e.RecordSize));
        out.push_back(std::move(s));
    }
    file.Done();
    return out;
}

// The sections are gathered first and the path comes in only with Close, whose result is returned.
inline bool WriteSections(const std::string& path, const TSections& sections) {
    TDatFile file;
    file.Init();
    for (const TSection& s : sections)
        file.WriteRecords(s.Name, s.Bytes.empty() ? nullptr : s.Bytes.data(),
                          static_cast<int32_t>(s.RecordCount), static_cast<int32_t>(s.RecordSize));
    return file.Close(ClosePlain, path);
}

// Returns a pointer into the vector, or null when no section has that name. Erasing or adding
// sections invalidates it.
inline TSection* FindSection(TSections& sections, const std::string& name) {
    for (TSection& s : sections)
        if (s.Name == name)
            return &s;
    return nullptr;
}

class CampaignSaveTest : public NewCampaignTest {
protected:
    void SetUp() override {
        NewCampaignTest::SetUp();
        ResetSavedGame();
        ResetHeroTransfer();
        // Scenario files and saves share one temporary folder, which is also the program folder.
        ScenariosPath = dir.Folder();
        ProgramFolder = dir.Folder();
        b.Header.GroupCount = 2;
        b.Groups = {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}};
        TMapBuilding keep;
        keep.Owner = 1;
        keep.UniqueId = 501;
        keep.Garrison[0] = Unit(2, 3);
        keep.GarrisonItems[0] = 6;
        TMapBuilding hospital = keep;
        hospital.UniqueId = 502;
        // Only the second building offers healing, which lets a test tell the two apart after
        // loading.
        hospital.ServiceSettings[SettingHealing] = 1;
        b.Buildings = {keep, hospital};
        TMapArmyDef raiders;
        raiders.UniqueId = 301;
        raiders.Units[0] = Unit(2, 2);
        TMapArmyDef guards = raiders;
        guards.UniqueId = 302;
        b.Armies = {raiders, guards};
        ScenarioBuilder::Event event;
        event.Start.EventId = 77;
        b.Events = {event};
        b.Variables = {"Fame", "Debt"};
        TMapPoint start;
        start.X = 20;
        start.Z = 30;
        start.Kind = TMapPointKind::HeroStart;
        TMapPoint ford = start;
        ford.Kind = TMapPointKind::Plain;
        ford.Radius = 4;
        b.Points = {start, ford};
    }
    void TearDown() override {
        ResetSavedGame();
        ResetHeroTransfer();
        NewCampaignTest::TearDown();
    }
    // Saves and waits for the writer; true when written.
    bool SaveNow(const std::string& path, std::u16string_view caption = u"Caption",
                 std::u16string_view hero = u"Hero") {
        // A false from SaveGame means that no write was started, so there is nothing to join.
        if (!SaveGame(caption, path, hero, 1.5f, nullptr, nullptr))
            return false;
        JoinSaveWriter();
        return !LastSaveFailed();
    }
    bool LoadNow(const std::string& path) {
        float speed = 0;
        std::u16string hero;
        return LoadSavedGame(path, speed, hero).Loaded();
    }
};
