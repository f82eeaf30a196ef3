// Stored records of the scenario file (".ToV"): the header, the map contents and the story events, each
// packed exactly as the file holds it. Slots that the file stores as zero in place of lists and texts stay
// 4 zero bytes; the lists and texts live beside the records (scenario_tables.h).
#pragma once

#include "game/core/hire_category.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One unit entry of a hero class, an army definition or a garrison.
struct TUnitEntry {
    int16_t UnitType = 0;     // 0 empty; 250..258 draw from a unit pool; below 0 a scenario NPC
    uint8_t Count = 0;        // units to create (hero entry: levels added to the hero's level)
    uint8_t HireCategory = 0; // HireCategoryOf
    int8_t RecalcArg = 0;     // level argument of the unit's rebuild
    int32_t Extra = 0;        // extra argument of the unit's creation
    uint8_t Unused9[4] = {};
};
static_assert(sizeof(TUnitEntry) == 13);
static_assert(offsetof(TUnitEntry, Count) == 2 && offsetof(TUnitEntry, HireCategory) == 3 &&
              offsetof(TUnitEntry, RecalcArg) == 4 && offsetof(TUnitEntry, Extra) == 5);

inline constexpr int HeroClassCount = 6;
inline constexpr int EntryItemCount = 8;
inline constexpr int EntryUnitCount = 7;

// The hero's start army for one hero class.
struct THeroClassSetup {
    uint16_t Gold = 0;
    uint8_t SupportBase = 0;
    uint8_t Income = 0;
    uint8_t Coat = 0;
    uint8_t Unused5[2] = {};
    int16_t Items[EntryItemCount] = {}; // 0 none
    TUnitEntry Units[EntryUnitCount];   // [0] the hero, [1..6] the start units
};
static_assert(sizeof(THeroClassSetup) == 114);
static_assert(offsetof(THeroClassSetup, SupportBase) == 2 && offsetof(THeroClassSetup, Income) == 3 &&
              offsetof(THeroClassSetup, Coat) == 4 && offsetof(THeroClassSetup, Items) == 7 &&
              offsetof(THeroClassSetup, Units) == 23);

// The 832-byte scenario header (section "MapStory").
struct TMapStory {
    uint8_t Unused0[2] = {};
    uint8_t MapSizeClass = 0; // 0..4
    uint8_t GroupCount = 0;   // highest group number G
    uint32_t TitleSlot = 0;
    uint32_t DescriptionSlot = 0;
    uint32_t GroupsSlot = 0;
    uint32_t GroupNamesSlot = 0;
    uint8_t HeroClassAvailable[HeroClassCount] = {};
    THeroClassSetup HeroClassSetup[HeroClassCount];
    uint8_t Unused710 = 0;
    uint8_t IsCampaign = 0;
    uint32_t CampaignTitleSlot = 0;
    uint8_t IsCampaignContinuation = 0;
    uint8_t Unused717[3] = {};
    int32_t EndEventRef = 0;   // event number x 10: ends the scenario with a choice of the next one
    int32_t FinalEventRef = 0; // event number x 10: ends the scenario with no next one
    int32_t BranchEventRefs[3] = {};
    uint32_t NextScenarioNameSlots[3] = {};
    int32_t StartMinutes = 0;
    uint8_t CarryOverFlags[8] = {};
    uint8_t Unused764[3] = {};
    uint8_t TransferDays = 0;
    uint8_t Unused768[8] = {};
    int32_t SavedHeadValue = 0; // kept in the saved game's head
    uint8_t Unused780[27] = {};
    uint8_t ScenarioListMask = 0;
    uint8_t ScenarioNotReadyFlag = 0;
    uint8_t ScenarioListFlag = 0; // personalization allowed
    uint8_t IsTutorial = 0;
    uint8_t TextLanguage = 0;
    uint16_t HeroBattlePercent = 0;
    uint16_t FieldArmyXpGain = 0;
    uint16_t GarrisonXpGain = 0;
    uint16_t HeroGarrisonXpGain = 0;
    uint8_t HeroSideSetting1 = 0; // first byte setting of the hero's battle side
    uint8_t RulesLevel = 0;       // also the personalization level
    uint8_t HeroSideSetting2 = 0; // second byte setting of the hero's battle side
    uint8_t MaxArmySupport = 0;
    uint8_t Unused824[4] = {};
    uint16_t PriceDivisor = 0; // gold base of the trade price factor
    uint8_t EconomyPreRun = 0;
    uint8_t EndsInCredits = 0;
};
static_assert(sizeof(TMapStory) == 832);
static_assert(offsetof(TMapStory, MapSizeClass) == 2 && offsetof(TMapStory, GroupCount) == 3 &&
              offsetof(TMapStory, TitleSlot) == 4 && offsetof(TMapStory, DescriptionSlot) == 8 &&
              offsetof(TMapStory, GroupsSlot) == 12 && offsetof(TMapStory, GroupNamesSlot) == 16 &&
              offsetof(TMapStory, HeroClassAvailable) == 20 && offsetof(TMapStory, HeroClassSetup) == 26);
static_assert(offsetof(TMapStory, IsCampaign) == 711 && offsetof(TMapStory, CampaignTitleSlot) == 712 &&
              offsetof(TMapStory, IsCampaignContinuation) == 716 && offsetof(TMapStory, EndEventRef) == 720 &&
              offsetof(TMapStory, FinalEventRef) == 724 && offsetof(TMapStory, BranchEventRefs) == 728 &&
              offsetof(TMapStory, NextScenarioNameSlots) == 740 && offsetof(TMapStory, StartMinutes) == 752 &&
              offsetof(TMapStory, CarryOverFlags) == 756 && offsetof(TMapStory, TransferDays) == 767 &&
              offsetof(TMapStory, SavedHeadValue) == 776);
static_assert(offsetof(TMapStory, ScenarioListMask) == 807 &&
              offsetof(TMapStory, ScenarioNotReadyFlag) == 808 &&
              offsetof(TMapStory, ScenarioListFlag) == 809 && offsetof(TMapStory, IsTutorial) == 810 &&
              offsetof(TMapStory, TextLanguage) == 811 && offsetof(TMapStory, HeroBattlePercent) == 812 &&
              offsetof(TMapStory, FieldArmyXpGain) == 814 && offsetof(TMapStory, GarrisonXpGain) == 816 &&
              offsetof(TMapStory, HeroGarrisonXpGain) == 818 &&
              offsetof(TMapStory, HeroSideSetting1) == 820 && offsetof(TMapStory, RulesLevel) == 821 &&
              offsetof(TMapStory, HeroSideSetting2) == 822 && offsetof(TMapStory, MaxArmySupport) == 823 &&
              offsetof(TMapStory, PriceDivisor) == 828 && offsetof(TMapStory, EconomyPreRun) == 830 &&
              offsetof(TMapStory, EndsInCredits) == 831);

// The single "MapInit" record.
struct TMapInitData {
    uint8_t Unused0[4] = {};
    int32_t MapSize = 0;        // N, the highest landscape grid index
    int32_t SavedHeadValue = 0; // kept in the saved game's head
    uint8_t Unused12[12] = {};
    int32_t KindThreshold = 0; // terrain setting of the map view
    uint8_t Unused28[332] = {};
    float RidgeLevel = 0; // terrain setting of the map view
    uint8_t Unused364[44] = {};
};
static_assert(sizeof(TMapInitData) == 408);
static_assert(offsetof(TMapInitData, MapSize) == 4 && offsetof(TMapInitData, SavedHeadValue) == 8 &&
              offsetof(TMapInitData, KindThreshold) == 24 && offsetof(TMapInitData, RidgeLevel) == 360);

inline constexpr int TextureKindCount = 16;

// The terrain kind of a landscape point: water, open ground that armies cross at a cost, or a cliff
// (impassable, drawn with the hill textures). The map grid reads a kind above Cliff6 as Water.
enum class TTerrainKind : uint8_t {
    Water = 0,    // no path
    Shallows = 1, // crossed at a high cost where KindParam is below the map's threshold, else as water
    Open1 = 2,    // the open kinds: a base cost refined by the textures and the slope
    Cliff1 = 3,
    Open2 = 4,
    Cliff2 = 5,
    Open3 = 6,
    Cliff3 = 7,
    Open4 = 8,
    Cliff4 = 9,
    Rough = 10, // open, at a higher base cost
    Cliff5 = 11,
    Cliff6 = 12,
};
static_assert(sizeof(TTerrainKind) == 1 && static_cast<uint8_t>(TTerrainKind::Shallows) == 1 &&
              static_cast<uint8_t>(TTerrainKind::Rough) == 10 &&
              static_cast<uint8_t>(TTerrainKind::Cliff6) == 12);

// One grid point of the landscape (section "MapLandscape").
struct TLandscapeVertex {
    int16_t Height = 0; // hundredths
    TTerrainKind TerrainKind = TTerrainKind::Water;
    uint8_t KindParam = 0;
    uint8_t Unused4[9] = {};
    uint8_t HeightAdd = 0; // whole units
    uint8_t PlantValue = 0;
    uint8_t TextureWeights[TextureKindCount] = {}; // textures 1..16
    int16_t WaterLevel = 0;                        // hundredths
    uint8_t PlantValue2 = 0;
    uint8_t Unused34 = 0;
};
static_assert(sizeof(TLandscapeVertex) == 35);
static_assert(offsetof(TLandscapeVertex, TerrainKind) == 2 && offsetof(TLandscapeVertex, KindParam) == 3 &&
              offsetof(TLandscapeVertex, HeightAdd) == 13 && offsetof(TLandscapeVertex, PlantValue) == 14 &&
              offsetof(TLandscapeVertex, TextureWeights) == 15 &&
              offsetof(TLandscapeVertex, WaterLevel) == 31 && offsetof(TLandscapeVertex, PlantValue2) == 33);

struct TMapTree {
    uint8_t Unused0 = 0;
    float X = 0, Y = 0, Z = 0; // cells; Y the height
    uint8_t Unused13[3] = {};
    float Scale = 0;
    float Yaw = 0;
    int32_t MeshArg = 0;
    int32_t TreeType = 0;
    int32_t Variant = 0;
    int32_t Block = 0; // recomputed by the map grid builder
};
static_assert(sizeof(TMapTree) == 40);
static_assert(offsetof(TMapTree, X) == 1 && offsetof(TMapTree, Z) == 9 && offsetof(TMapTree, Scale) == 16 &&
              offsetof(TMapTree, Yaw) == 20 && offsetof(TMapTree, MeshArg) == 24 &&
              offsetof(TMapTree, TreeType) == 28 && offsetof(TMapTree, Variant) == 32 &&
              offsetof(TMapTree, Block) == 36);

struct TMapObject {
    uint8_t Unused0 = 0;
    float X = 0, Y = 0, Z = 0;
    uint8_t Unused13[3] = {};
    float Scale = 0;
    float Yaw = 0; // radians
    uint8_t Unused24[4] = {};
    int32_t ObjectType = 0;
    int32_t Variant = 0;
    uint8_t Unused36[4] = {};
    float TiltX = 0; // rotation about the first horizontal axis
    float TiltZ = 0; // rotation about the second horizontal axis
    uint8_t Unused48[4] = {};
};
static_assert(sizeof(TMapObject) == 52);
static_assert(offsetof(TMapObject, X) == 1 && offsetof(TMapObject, Scale) == 16 &&
              offsetof(TMapObject, Yaw) == 20 && offsetof(TMapObject, ObjectType) == 28 &&
              offsetof(TMapObject, Variant) == 32 && offsetof(TMapObject, TiltX) == 40 &&
              offsetof(TMapObject, TiltZ) == 44);

inline constexpr int HireSlotCount = 9;

struct THireSlotDef {
    int16_t UnitType = 0; // 0 no slot; 250..258 a unit pool
    uint8_t MaxCount = 0;
    uint8_t StartCount = 0;
    uint8_t RefillDays = 0;
    uint8_t HireCategory = 0; // HireCategoryOf
    uint8_t Unused6 = 0;
    uint8_t OpenToHero = 0;
    uint8_t OpenToAI = 0;
    uint8_t GarrisonSlot = 0;
    uint8_t Unused10[4] = {};
};
static_assert(sizeof(THireSlotDef) == 14);
static_assert(offsetof(THireSlotDef, MaxCount) == 2 && offsetof(THireSlotDef, StartCount) == 3 &&
              offsetof(THireSlotDef, RefillDays) == 4 && offsetof(THireSlotDef, HireCategory) == 5 &&
              offsetof(THireSlotDef, OpenToHero) == 7 && offsetof(THireSlotDef, OpenToAI) == 8 &&
              offsetof(THireSlotDef, GarrisonSlot) == 9);

inline constexpr int ShopItemCount = 8;

// Indices of TMapBuilding::ServiceFlags (bytes 342..349) and ServiceSettings (bytes 372, 373).
enum : int {
    ServiceFortified = 0,     // 342: assaults, castle reserve
    ServiceOwnerPaysGarrison, // 343
    ServiceHireSlots,         // 344: the hire slots are refilled
    ServiceShop,              // 345
    ServiceTax,               // 346
};
enum : int {
    SettingHealing = 0,        // 372
    SettingHostileService = 1, // 373
};
inline constexpr int PricePercentCount = 4;

// A building's kind (one byte of its definition), named as BuildingKindKeywords names them; bkNone is
// the building without a function.
enum TBuildingKind : uint8_t {
    bkTown = 0,
    bkCastle = 1,
    bkFort = 2,
    bkMonastery = 3,
    bkChurch = 4,
    bkChapel = 5,
    bkVillage = 6,
    bkFarm = 7,
    bkTavern = 8,
    bkHouse = 9,
    bkMarket = 10,
    bkMine = 11,
    bkPort = 12,
    bkRuin = 13,
    bkCementry = 14,
    bkAltar = 15,
    bkCamp = 16,
    bkCave = 17,
    bkBridge = 18,
    bkObject = 19,
    bkNone = 20,
};

// The model kind of a bridge (a building model that the map never picks).
constexpr int32_t BridgeModelType = 31;

struct TMapBuilding {
    uint8_t Unused0 = 0;
    float X = 0, Y = 0, Z = 0;
    uint8_t Unused13[3] = {};
    float Scale = 0;
    float Yaw = 0;
    int32_t ModelType = 0;
    int32_t ModelVariant = 0;
    uint8_t Unused32[4] = {};
    uint8_t Kind = 0; // TBuildingKind
    uint16_t Gold = 0;
    uint8_t SupportGiven = 0;
    uint8_t Income = 0;
    uint8_t Coat = 0;
    uint8_t GarrisonLimit = 0;
    uint8_t GarrisonBattlePercent = 0;
    int16_t GarrisonItems[EntryItemCount] = {};
    TUnitEntry Garrison[EntryUnitCount];
    THireSlotDef HireSlotDefs[HireSlotCount];
    uint8_t Unused277 = 0;
    int16_t FireValue = 0;
    int16_t WallValue = 0;
    uint8_t FortValue = 0;
    uint8_t Unused283 = 0;
    uint16_t ShopItems[ShopItemCount] = {};
    uint8_t TradeAlignments[3] = {};
    uint8_t TradeFlags[15] = {};
    uint8_t TradeLimits[4] = {};
    uint16_t TradePriceRanges[8] = {}; // four minimum prices, then four maximum prices
    uint8_t PricePercents[PricePercentCount] = {};
    uint8_t ServiceFlags[8] = {}; // by the Service* indices below
    uint8_t GarrisonInactive = 0;
    uint8_t Unused351[5] = {};
    uint8_t Known = 0;
    uint8_t Unused357 = 0;
    int16_t Owner = 0; // -1 none
    uint8_t OwnedByHeroClass[HeroClassCount] = {};
    uint8_t Unused366[2] = {};
    int32_t OwnerGroup = 0; // -1 none
    uint8_t ServiceSettings[2] = {};
    uint8_t Unused374[2] = {};
    int32_t InfluenceRadius = 0; // cells; kinds 0..4 only
    uint8_t NewCoat = 0;         // newer coat field, copied to Coat after loading
    uint8_t Unused381[3] = {};
    int16_t CellX = 0, CellZ = 0;
    uint8_t StateByte305 = 0; // copied to byte 305 of the building state
    uint8_t Unused389[3] = {};
    int32_t UniqueId = 0;
    uint8_t HorseTradeFlags[2] = {};
    uint8_t HorseItemCount = 0;
    uint8_t Unused399 = 0;
    uint16_t HorsePriceRange[2] = {};
    uint8_t FifthPricePercent = 0;
    uint8_t Unused405[3] = {};
};
static_assert(sizeof(TMapBuilding) == 408);
static_assert(offsetof(TMapBuilding, X) == 1 && offsetof(TMapBuilding, Scale) == 16 &&
              offsetof(TMapBuilding, Yaw) == 20 && offsetof(TMapBuilding, ModelType) == 24 &&
              offsetof(TMapBuilding, ModelVariant) == 28 && offsetof(TMapBuilding, Kind) == 36 &&
              offsetof(TMapBuilding, Gold) == 37 && offsetof(TMapBuilding, SupportGiven) == 39 &&
              offsetof(TMapBuilding, Income) == 40 && offsetof(TMapBuilding, Coat) == 41 &&
              offsetof(TMapBuilding, GarrisonLimit) == 42 &&
              offsetof(TMapBuilding, GarrisonBattlePercent) == 43 &&
              offsetof(TMapBuilding, GarrisonItems) == 44 && offsetof(TMapBuilding, Garrison) == 60 &&
              offsetof(TMapBuilding, HireSlotDefs) == 151);
static_assert(offsetof(TMapBuilding, FireValue) == 278 && offsetof(TMapBuilding, WallValue) == 280 &&
              offsetof(TMapBuilding, FortValue) == 282 && offsetof(TMapBuilding, ShopItems) == 284 &&
              offsetof(TMapBuilding, TradeAlignments) == 300 && offsetof(TMapBuilding, TradeFlags) == 303 &&
              offsetof(TMapBuilding, TradeLimits) == 318 && offsetof(TMapBuilding, TradePriceRanges) == 322 &&
              offsetof(TMapBuilding, PricePercents) == 338 && offsetof(TMapBuilding, ServiceFlags) == 342 &&
              offsetof(TMapBuilding, GarrisonInactive) == 350 && offsetof(TMapBuilding, Known) == 356 &&
              offsetof(TMapBuilding, Owner) == 358 && offsetof(TMapBuilding, OwnedByHeroClass) == 360 &&
              offsetof(TMapBuilding, OwnerGroup) == 368 && offsetof(TMapBuilding, ServiceSettings) == 372 &&
              offsetof(TMapBuilding, InfluenceRadius) == 376 && offsetof(TMapBuilding, NewCoat) == 380 &&
              offsetof(TMapBuilding, CellX) == 384 && offsetof(TMapBuilding, CellZ) == 386 &&
              offsetof(TMapBuilding, StateByte305) == 388 && offsetof(TMapBuilding, UniqueId) == 392 &&
              offsetof(TMapBuilding, HorseTradeFlags) == 396 &&
              offsetof(TMapBuilding, HorseItemCount) == 398 &&
              offsetof(TMapBuilding, HorsePriceRange) == 400 &&
              offsetof(TMapBuilding, FifthPricePercent) == 404);

// How an area point joins the army's operating area (its Kind byte); other values count as apPlain.
enum TAreaPointKind : uint8_t {
    apPlain = 0,    // a circle; patrols spread over a quarter of a radius of 5 or more
    apCorridor = 2, // a circle joined to the previous point by a corridor
};

// One area point of an army definition.
struct TAreaPointDef {
    int32_t Cell = 0; // packed cell
    uint8_t Kind = 0; // TAreaPointKind
    uint8_t Radius = 0;
};
static_assert(sizeof(TAreaPointDef) == 6);

// An army's kind: the row of its behaviour options and sight range, named as the "ArmyBehavior" keys
// name them. Stored as a byte index in the army and its definition.
enum TArmyKind : uint8_t {
    akHero = 0,
    akFeudal = 1,
    akGuard = 2,
    akWatch = 3,
    akChruch = 4,
    akMonk = 5,
    akTrader = 6,
    akTraveler = 7,
    akCourier = 8,
    akBandits = 9,
    akHeretic = 10,
    akPeasant = 11,
    akWerwolf = 12,
    akGhosts = 13,
    akUndeads = 14,
};

// How an army is tied to its LinkedArmy (one byte of the army and its definition); other values tie it
// to nothing.
enum class TArmyLinkKind : uint8_t {
    None = 0,
    HeroGroupCoat = 2, // with no LinkedArmy, an army of the hero's group wears the hero's coat of arms
    HeroCoat = 3, // with no LinkedArmy, the army (and the buildings it owns) wear the hero's coat of arms
};
static_assert(sizeof(TArmyLinkKind) == 1 && static_cast<uint8_t>(TArmyLinkKind::HeroGroupCoat) == 2 &&
              static_cast<uint8_t>(TArmyLinkKind::HeroCoat) == 3);

struct TMapArmyDef {
    float X = 0, Y = 0, Z = 0;
    uint8_t Byte12 = 0; // 0 becomes 8 after loading
    uint8_t Unused13[2] = {};
    uint8_t Kind = 0; // army kind 0..14
    uint8_t Group = 0;
    uint16_t Gold = 0;
    uint8_t SupportBase = 0;
    uint8_t Income = 0;
    uint8_t Coat = 0;
    uint8_t Unused22 = 0;
    uint8_t BattlePercent = 0;
    int16_t Items[EntryItemCount] = {};
    TUnitEntry Units[EntryUnitCount];
    uint8_t AIProfile = 0;
    uint8_t AreaPointCount = 0;
    TAreaPointDef AreaPoints[4];
    uint8_t ToArmy152[3] = {}; // the three bytes of the army from byte 152
    uint8_t ToArmy171 = 0;
    uint8_t ToArmy172 = 0;
    uint8_t Unused162[2] = {};
    uint8_t Active = 0;
    uint8_t Unused165[2] = {};
    uint8_t ToArmy214 = 0;
    uint8_t ToArmy216 = 0;
    TArmyLinkKind LinkKind = TArmyLinkKind::None;
    int16_t LinkedArmy = 0;
    uint8_t ToArmy220 = 0;
    uint8_t ToArmy221 = 0;
    int16_t ToArmy222 = 0;
    uint8_t SpeedPercent = 0;
    uint8_t ToArmy225[5] = {};
    // CanRespawn, RespawnDays, RebuildOnRespawn and the three reactivation place rules.
    uint8_t RespawnRules[6] = {};
    uint8_t NewCoat = 0; // newer coat field, copied to Coat after loading
    uint8_t Unused189[3] = {};
    int32_t UniqueId = 0;
    float Heading = 0; // radians
    uint8_t MaySettle = 0;
    uint8_t StrengthPercent = 0;
};
static_assert(sizeof(TMapArmyDef) == 202);
static_assert(offsetof(TMapArmyDef, Byte12) == 12 && offsetof(TMapArmyDef, Kind) == 15 &&
              offsetof(TMapArmyDef, Group) == 16 && offsetof(TMapArmyDef, Gold) == 17 &&
              offsetof(TMapArmyDef, SupportBase) == 19 && offsetof(TMapArmyDef, Income) == 20 &&
              offsetof(TMapArmyDef, Coat) == 21 && offsetof(TMapArmyDef, BattlePercent) == 23 &&
              offsetof(TMapArmyDef, Items) == 24 && offsetof(TMapArmyDef, Units) == 40 &&
              offsetof(TMapArmyDef, AIProfile) == 131 && offsetof(TMapArmyDef, AreaPointCount) == 132 &&
              offsetof(TMapArmyDef, AreaPoints) == 133 && offsetof(TMapArmyDef, ToArmy152) == 157 &&
              offsetof(TMapArmyDef, ToArmy171) == 160 && offsetof(TMapArmyDef, ToArmy172) == 161 &&
              offsetof(TMapArmyDef, Active) == 164 && offsetof(TMapArmyDef, ToArmy214) == 167 &&
              offsetof(TMapArmyDef, ToArmy216) == 168 && offsetof(TMapArmyDef, LinkKind) == 169 &&
              offsetof(TMapArmyDef, LinkedArmy) == 170 && offsetof(TMapArmyDef, ToArmy220) == 172 &&
              offsetof(TMapArmyDef, ToArmy222) == 174 && offsetof(TMapArmyDef, SpeedPercent) == 176 &&
              offsetof(TMapArmyDef, ToArmy225) == 177 && offsetof(TMapArmyDef, RespawnRules) == 182 &&
              offsetof(TMapArmyDef, NewCoat) == 188 && offsetof(TMapArmyDef, UniqueId) == 192 &&
              offsetof(TMapArmyDef, Heading) == 196 && offsetof(TMapArmyDef, MaySettle) == 200 &&
              offsetof(TMapArmyDef, StrengthPercent) == 201);

// What a map point is (its Kind): a start point of the hero or any other point.
enum class TMapPointKind : int32_t {
    Plain = 0,
    HeroStart = 1,
};
static_assert(sizeof(TMapPointKind) == 4 && static_cast<int32_t>(TMapPointKind::HeroStart) == 1);

struct TMapPoint {
    float X = 0, Y = 0, Z = 0;
    uint8_t Unused12[12] = {};
    TMapPointKind Kind = TMapPointKind::Plain;
    uint8_t Unused28[8] = {};
    uint8_t Radius = 0;
    uint8_t Closed = 0; // first state byte
    int16_t CellX = 0, CellZ = 0;
    uint8_t Unused42[2] = {};
    int32_t UniqueId = 0;
    int8_t HeroClass = 0;      // of a start point; 0 any class
    uint8_t ObjectsHidden = 0; // second state byte
    uint8_t Unused50[6] = {};
};
static_assert(sizeof(TMapPoint) == 56);
static_assert(offsetof(TMapPoint, Kind) == 24 && offsetof(TMapPoint, Radius) == 36 &&
              offsetof(TMapPoint, Closed) == 37 && offsetof(TMapPoint, CellX) == 38 &&
              offsetof(TMapPoint, CellZ) == 40 && offsetof(TMapPoint, UniqueId) == 44 &&
              offsetof(TMapPoint, HeroClass) == 48 && offsetof(TMapPoint, ObjectsHidden) == 49);

// A sound placed on the map; its bytes are the map view's.
struct TMapSound {
    uint8_t Data[9] = {};
};
static_assert(sizeof(TMapSound) == 9);

// How the choice of a story event is made: on the event screen (Plain; YesNo with yes and no buttons),
// by the player among the labelled choices, or automatically by weight, by a story variable, by the
// number of units in the hero's army or by the hero's gold. Other values count as Plain.
enum class TChoiceMode : uint8_t {
    Plain = 0,
    YesNo = 1,
    PlayerPicks = 2,
    ByWeight = 3,
    ByVariable = 4,
    ByUnitCount = 5,
    ByGold = 6,
};
static_assert(sizeof(TChoiceMode) == 1 && static_cast<uint8_t>(TChoiceMode::PlayerPicks) == 2 &&
              static_cast<uint8_t>(TChoiceMode::ByGold) == 6);
// The modes whose choices have outcome texts of their own.
inline bool HasOutcomeTexts(TChoiceMode mode) {
    return mode >= TChoiceMode::YesNo && mode <= TChoiceMode::ByGold;
}

struct TStoryEventStart {
    uint8_t Unused0[5] = {};
    uint8_t HeroApproach = 0;
    uint8_t OncePerDay = 0;
    TChoiceMode ChoiceMode = TChoiceMode::Plain;
    uint8_t SharedOutcomeText = 0;
    uint8_t Unused9[3] = {};
    int32_t ConditionCount = 0;
    uint32_t ConditionsSlot = 0;
    int32_t ChoiceCount = 0;
    uint32_t ChoicesSlot = 0;
    int32_t RepeatLimit = 0; // -1 no limit
    uint8_t Unused32 = 0;
    uint8_t HasText = 0; // computed at loading
    uint8_t Unused34[2] = {};
    int32_t EventId = 0;
    int32_t ChoiceVariable = 0;
};
static_assert(sizeof(TStoryEventStart) == 44);
static_assert(offsetof(TStoryEventStart, HeroApproach) == 5 && offsetof(TStoryEventStart, OncePerDay) == 6 &&
              offsetof(TStoryEventStart, ChoiceMode) == 7 &&
              offsetof(TStoryEventStart, SharedOutcomeText) == 8 &&
              offsetof(TStoryEventStart, ConditionCount) == 12 &&
              offsetof(TStoryEventStart, ConditionsSlot) == 16 &&
              offsetof(TStoryEventStart, ChoiceCount) == 20 &&
              offsetof(TStoryEventStart, ChoicesSlot) == 24 &&
              offsetof(TStoryEventStart, RepeatLimit) == 28 && offsetof(TStoryEventStart, HasText) == 33 &&
              offsetof(TStoryEventStart, EventId) == 36 && offsetof(TStoryEventStart, ChoiceVariable) == 40);

// A condition or a result of a story event: the kind, its variant and the operands.
struct TEventRecord {
    uint8_t Kind = 0;
    int8_t Form = 0;
    uint8_t B2 = 0, B3 = 0, B4 = 0;
    uint8_t Unused5[3] = {};
    int32_t V8 = 0, V12 = 0, V16 = 0;
};
static_assert(sizeof(TEventRecord) == 20);
static_assert(offsetof(TEventRecord, Form) == 1 && offsetof(TEventRecord, B2) == 2 &&
              offsetof(TEventRecord, B3) == 3 && offsetof(TEventRecord, B4) == 4 &&
              offsetof(TEventRecord, V8) == 8 && offsetof(TEventRecord, V12) == 12 &&
              offsetof(TEventRecord, V16) == 16);
using TEventCondition = TEventRecord;
using TEventResult = TEventRecord;

// What a condition of a story event tests (the Kind of its record); unnamed kinds hold.
enum class TEventConditionKind : uint8_t {
    EventHistory = 0, // an event fired or not, with its choice (set A)
    Variable = 1,     // a story variable (set B)
    Time = 2,         // the campaign clock
    Meeting = 3,      // the hero meets an army
    ArmyFate = 4,
    BuildingOwner = 5,
    CarriedItems = 6,
    CarriedUnits = 7,
    Distance = 8,  // distances and presence of an army
    HeroValue = 9, // a value of the hero (set B)
    Relation = 10,
    Chained = 11, // the event follows another one
};
static_assert(static_cast<uint8_t>(TEventConditionKind::Time) == 2 &&
              static_cast<uint8_t>(TEventConditionKind::Distance) == 8 &&
              static_cast<uint8_t>(TEventConditionKind::Chained) == 11);
inline TEventConditionKind ConditionKind(const TEventCondition& c) {
    return static_cast<TEventConditionKind>(c.Kind);
}

// The variants (Form) of a time condition: a period of the day on the activation day and every repeat
// day, with the activation time moved from now by a result (FromNowPeriodOfDay); the minutes after the
// activation time; never; always (Always and every form above it).
enum class TTimeForm : int8_t {
    PeriodOfDay = 0,
    ActivationMinute = 1,
    FromNowPeriodOfDay = 2,
    Never = 3,
    Always = 4,
};
// The variants of an army-fate condition; from DefeatedByGroup on, the group is Form - DefeatedByGroup + 1.
enum class TArmyFateForm : int8_t {
    DefeatedByHero = 0,
    DefeatedByOther = 1,
    DefeatedByArmy = 2,
    GoneForGood = 3,
    NotDefeated = 4,
    DefeatedTheHero = 5,
    DefeatedByGroup = 6,
};
// The variants of a building-owner condition; from OwnerGroup on, the group is Form - OwnerGroup.
enum class TBuildingOwnerForm : int8_t { Hero = 0, NotHero = 1, AnyArmy = 2, AnyArmyToo = 3, OwnerGroup = 4 };
// The target sort (Form) of a distance condition.
enum class TDistanceTarget : int8_t { Building = 0, MapPoint = 1, Army = 2 };
// The variants of a relation condition and of a relations result: between groups, between two armies.
enum class TRelationForm : int8_t { Groups = 0, Armies = 3 };
static_assert(static_cast<int8_t>(TArmyFateForm::DefeatedByGroup) == 6 &&
              static_cast<int8_t>(TBuildingOwnerForm::OwnerGroup) == 4 &&
              static_cast<int8_t>(TRelationForm::Armies) == 3);

// A target named by a story record's selector byte (walk, move, teleport and journal-marker targets) and
// by the hero's walk task: a building, a map point or an army; None for any other value.
enum class TStoryTarget : uint8_t { None = 0, Building = 1, MapPoint = 2, Army = 3 };
static_assert(static_cast<uint8_t>(TStoryTarget::Building) == 1 &&
              static_cast<uint8_t>(TStoryTarget::MapPoint) == 2 &&
              static_cast<uint8_t>(TStoryTarget::Army) == 3);
// The target that a selector byte or a stored target type names (None for any other value).
inline TStoryTarget StoryTargetOf(int32_t selector) {
    return selector >= 1 && selector <= 3 ? static_cast<TStoryTarget>(selector) : TStoryTarget::None;
}

// What a result of a story event acts on (the Kind of its record); rkNothing and unnamed kinds do nothing.
enum TEventResultKind : uint8_t {
    rkGold = 0,
    rkExperience = 1,
    rkItems = 2,
    rkUnits = 3,
    rkArmy = 4,
    rkBuilding = 5,
    rkVariable = 6,
    rkNothing = 7,
    rkJournal = 8, // read by the quest journal
    rkRelations = 9,
    rkActivationTime = 10,
    rkMapPoint = 11,
    rkEvents = 12,
    rkHero = 13,
};

// The variants (Form) of an army result (rkArmy).
enum class TArmyResultForm : int8_t {
    Activate = 0,
    Deactivate = 1,
    Target = 2,
    Area = 3,
    Pending = 4, // the army waits on the map screen's pending list
    Move = 5,
    Heal = 6,
    Wound = 7,
};
// The variants of a building result (rkBuilding): which flag, time or owner of the building it sets.
enum class TBuildingResultForm : int8_t {
    Known = 0,
    Garrison = 1,
    Recruitment = 2,
    Trade = 3,
    Services = 4,
    Byte329 = 5,
    TaxTime = 6,
    Owner = 7,
};
// The variants of a hero result (rkHero).
enum class THeroResultForm : int8_t {
    Rest = 0,
    Teleport = 1,
    Target = 2,
    Presentation = 3,
    Visibility = 4,
    Achievement = 5,
    LoseValuables = 6,
    Activate = 7,
    Heal = 8,
    Wound = 9,
};
static_assert(static_cast<int8_t>(TArmyResultForm::Wound) == 7 &&
              static_cast<int8_t>(TBuildingResultForm::Owner) == 7 &&
              static_cast<int8_t>(THeroResultForm::Wound) == 9);

// One choice of a story event.
struct TSelect {
    uint8_t CompletesQuest = 0;
    uint8_t OpensQuest = 0;
    uint8_t Unused2[2] = {};
    int32_t ResultCount = 0;
    int32_t ChoiceValue = 0;
    uint32_t ResultsSlot = 0;
};
static_assert(sizeof(TSelect) == 16);
static_assert(offsetof(TSelect, OpensQuest) == 1 && offsetof(TSelect, ResultCount) == 4 &&
              offsetof(TSelect, ChoiceValue) == 8 && offsetof(TSelect, ResultsSlot) == 12);

#pragma pack(pop)
