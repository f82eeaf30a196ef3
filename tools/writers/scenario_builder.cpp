/*
 * Turns the records and texts held in a ScenarioBuilder into the named sections of one container
 * file. Write works on a copy of the events, fills a TDatFile section by section, mostly through
 * the Writer helper, and closes it under the given path. Nested event data is flattened in one
 * fixed order, so the counts stored in the event and choice records alone tell which entries
 * belong together.
 */
#include "tools/writers/scenario_builder.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/packed_file.h"
#include "engine/text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

class Writer {
public:
    Writer(TDatFile& file, const ScenarioBuilder& b) : file_(file), b_(b) {}

    bool Wanted(const std::string& name) const { return b_.Omit.count(name) == 0; }

    // Records of the section's stored size: each cut or padded with zeros.
    template <class T> void Records(const std::string& name, const T* records, size_t count) {
        if (!Wanted(name))
            return;
        // A stored size set in RecordSizes wins over sizeof(T). An 8-byte record stored as 12
        // bytes ends in 4 zeros, and stored as 6 it loses its last 2 bytes.
        auto it = b_.RecordSizes.find(name);
        const size_t size = it == b_.RecordSizes.end() ? sizeof(T) : it->second;
        std::vector<uint8_t> bytes(size * count, 0);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(bytes.data() + i * size, &records[i], std::min(size, sizeof(T)));
        file_.WriteRecords(name, bytes.data(), static_cast<int32_t>(count), static_cast<int32_t>(size));
    }
    // An empty list writes no section at all, so Records is not handed the possibly null data
    // pointer of an empty vector.
    template <class T> void Table(const std::string& name, const std::vector<T>& records) {
        if (!records.empty())
            Records(name, records.data(), records.size());
    }

    // Stores the text as one-byte records with its closing zero included, so "abc" becomes 4
    // records. RecordSizes has no effect here.
    void Narrow(const std::string& name, const std::string& text) {
        if (!Wanted(name))
            return;
        std::string bytes = text;
        bytes.push_back('\0');
        file_.WriteRecords(name, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
    }
    // A text list: 8-bit in the plain section; in wide mode wide in the twin, the plain section a marker.
    void Texts(const std::string& plain, const std::vector<std::u16string>& texts) {
        if (texts.empty())
            return;
        if (b_.Texts == ScenarioBuilder::TextKind::Plain) {
            for (const std::u16string& t : texts)
                Narrow(plain, WideToNarrow(t));
            return;
        }
        // The marker is a single zero byte. Omit is checked for the plain name and the "Wide" name
        // separately, so either one can be left out alone.
        Narrow(plain, "");
        if (Wanted(plain + "Wide"))
            for (const std::u16string& t : texts)
                file_.WriteWide(plain + "Wide", t);
    }

private:
    // Both references are borrowed, so the file and the builder must outlive the Writer.
    TDatFile& file_;
    const ScenarioBuilder& b_;
};

// Overwrites the counts in the list it is given, which is why Write passes its own copy.
void SetCounts(std::vector<ScenarioBuilder::Event>& events) {
    for (ScenarioBuilder::Event& e : events) {
        e.Start.ConditionCount = static_cast<int32_t>(e.Conditions.size());
        e.Start.ChoiceCount = static_cast<int32_t>(e.Choices.size());
        for (ScenarioBuilder::Choice& c : e.Choices)
            c.Select.ResultCount = static_cast<int32_t>(c.Results.size());
    }
}

uint8_t CloseModeFor(int level) {
    if (level <= 0)
        return ClosePlain;
    if (level == 1)
        return ClosePackedLevel1;
    // Levels 2 to 9 go into the low bits: 5 gives 0x45, and 12 is capped to 0x49.
    return static_cast<uint8_t>(0x40 | std::min(level, 9));
}

} // namespace

ScenarioBuilder::ScenarioBuilder(int32_t mapSize) {
    SetMapSize(mapSize);
}

void ScenarioBuilder::SetMapSize(int32_t n) {
    Init.MapSize = n;
    // A map of 256 has 257 points a side, 66049 in all. A negative size leaves the landscape
    // empty, and each call discards earlier vertex edits.
    const size_t points = n >= 0 ? static_cast<size_t>(n) + 1 : 0;
    Landscape.assign(points * points, TLandscapeVertex{});
}

TLandscapeVertex& ScenarioBuilder::Vertex(int32_t row, int32_t column) {
    // The bounds come from Init.MapSize, so Landscape must keep the size SetMapSize gave it. For a
    // map of 256, row 1 column 2 is index 259.
    const int32_t points = Init.MapSize + 1;
    if (row < 0 || column < 0 || row >= points || column >= points)
        throw std::out_of_range("landscape point outside the builder's grid");
    return Landscape[static_cast<size_t>(row) * static_cast<size_t>(points) + static_cast<size_t>(column)];
}

bool ScenarioBuilder::Write(const std::string& path, int level) const {
    // The copy lets this const method fill in counts without touching the builder. With AutoCounts
    // off, the caller's counts are written as they stand, even if they disagree with the vectors.
    std::vector<Event> events = Events;
    if (AutoCounts)
        SetCounts(events);
    const std::string folder = ExtractFolderPart(path);
    if (!folder.empty() && !ForceDirectories(folder))
        return false;
    TDatFile file;
    file.Init();
    file.Path = path;
    Writer w(file, *this);
    w.Records("MapStory", &Header, 1);
    if (WriteImage) {
        const uint8_t image[7] = {'p', 'i', 'c', 't', 'u', 'r', 'e'};
        w.Records("MapStoryImage", image, 1);
    }
    // Each row is one record as wide as the row, so 3 values make 12 bytes.
    for (const std::vector<int32_t>& row : Groups)
        if (w.Wanted("MapGroup"))
            file.WriteRecords("MapGroup", row.data(), 1, static_cast<int32_t>(row.size() * sizeof(int32_t)));
    w.Records("MapInit", &Init, 1);
    w.Table("MapLandscape", Landscape);
    w.Table("MapTree", Trees);
    w.Table("MapBuilding", Buildings);
    w.Table("MapObject", Objects);
    w.Table("MapArmy", Armies);
    w.Table("MapPoint", Points);
    for (const Event& e : events)
        w.Records("MapStoryEvent", &e.Start, 1);
    // Conditions follow in the same event order as the start records. With counts of 2 and 1, the
    // first two belong to the first event and the third to the second.
    for (const Event& e : events)
        w.Table("MapStoryRequire", e.Conditions);
    for (const Event& e : events)
        for (const Choice& c : e.Choices)
            w.Records("MapStorySelect", &c.Select, 1);
    // Results must use the same event and choice order as the select records above, or ResultCount
    // would cover the wrong ones.
    for (const Event& e : events)
        for (const Choice& c : e.Choices)
            w.Table("MapStoryResult", c.Results);
    w.Table("MapSounds", Sounds);
    for (const std::string& v : Variables)
        w.Narrow("MapStoryEventVar", v);
    w.Table("MapNpcPeople", Npcs);
    // The loop runs over the NPCs, not the lines, so surplus bonus lines are ignored.
    for (size_t i = 0; i < Npcs.size(); ++i)
        if (w.Wanted("MapNpcPeopleBonus"))
            file.WriteLine("MapNpcPeopleBonus", i < NpcBonusLines.size() ? NpcBonusLines[i] : std::string());
    // The header texts: the plain "MapNames" always (the scenario lists read it), the wide twin in wide
    // mode.
    for (const std::u16string& t : Names)
        w.Narrow("MapNames", WideToNarrow(t));
    if (Texts == TextKind::Wide && w.Wanted("MapNamesWide"))
        for (const std::u16string& t : Names)
            file.WriteWide("MapNamesWide", t);
    w.Texts("MapBuildingText", BuildingTexts);
    w.Texts("MapPointText", PointTexts);
    w.Texts("MapArmyText", ArmyTexts);
    w.Texts("MapStoryEventText", EventTexts);
    w.Texts("MapNpcPeopleText", NpcTexts);
    // Omit and RecordSizes don't apply here. Naming a section in both Omit and RawSections
    // therefore replaces the built records with the raw bytes, stored as one record.
    for (const auto& [name, bytes] : RawSections)
        file.WriteRecords(name, bytes.data(), 1, static_cast<int32_t>(bytes.size()));
    // The result is kept so that Done runs whether or not Close succeeded.
    bool ok = file.Close(CloseModeFor(level), path);
    file.Done();
    return ok;
}

TPersonage MakeNpcRecord(int32_t baseType, int32_t uid, const std::string& name) {
    TPersonage npc{};
    npc.Index = baseType;
    npc.NpcUID = uid;
    npc.Name = name;
    return npc;
}
