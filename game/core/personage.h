// game_core: the content database (unit types, items, bonuses, spells, coats, achievements) and the unit
// rules. Headless: it uses engine/ only; pictures and meshes go through the seam of content_graphics.h.
//
// TPersonage is the one record of a personage: a unit type template, a scenario NPC template, a unit in
// an army, a unit on a battle field. The same 1712 bytes are written into saves, scenario files and
// battle dumps, so the layout is a file format: every offset below is checked at compile time.
// Arrays are 0-based in C++: element k - 1 holds the value numbered k in the rules (Stat[0] is Hits).
#pragma once

#include "engine/records.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Lighting and colorization of one model file (56 bytes, stored inside TPersonage).
struct TModelMaterial {
    int32_t Gamma;
    int32_t Ambient;
    int32_t Occlusion;
    float ColorizationColor[4]; // colour vector (B, G, R, A) divided by its largest component
    int32_t ColorizationStrength;
    int32_t Specular;
    int32_t SpecularSRE;
    uint8_t SpecularType; // 1 Phong, 2 Kook-Torrance, else 0
    uint8_t Reserved41[3];
    int32_t Normal;
    uint8_t Shadow;
    uint8_t Reserved49[3];
    int32_t Scale;
};

struct TPersonage {
    // ---- Template part (bytes 0..623): copied from the unit type at every recalculation. ----
    int32_t id;                        // 0
    int32_t Index;                     // 4: unit type, -255..255; 0 = empty army slot
    uint8_t Reserved8;                 // 8
    uint8_t Used;                      // 9
    uint8_t Reserved10[2];             // 10
    int32_t Level;                     // 12
    ShortString<40> Name;              // 16
    ShortString<20> ShortName;         // 57
    WideShortString<40> NameWide;      // 78
    WideShortString<20> ShortNameWide; // 160
    uint8_t Reserved202[33];           // 202
    ShortString<32> VoiceTag;          // 235
    ShortString<50> FileName;          // 268
    uint8_t Nature;                    // 319: NatureKeywords
    uint8_t Kind;                      // 320: NatureKeywords (7 Leader, 8 Hero, ...)
    uint8_t LevelUp;                   // 321: AttackKindKeywords
    uint8_t UseAllWeapon;              // 322
    uint8_t UseAllDefence;             // 323
    uint8_t MagicSchool;               // 324: MagicSchoolKeywords
    uint8_t SpellPreset;               // 325
    uint8_t Reserved326[2];            // 326
    int32_t EquipmentType;             // 328
    uint8_t WeaponSkill[3];            // 332: WeaponSkillKeywords
    uint8_t Dagger;                    // 335
    uint8_t Armor;                     // 336: ArmourKeywords
    uint8_t Sex;                       // 337: SexKeywords
    uint8_t Shield;                    // 338: ShieldKeywords
    uint8_t Alignment;                 // 339: AlignmentKeywords
    uint8_t Horse;                     // 340
    uint8_t Reserved341[7];            // 341
    int32_t Cost;                      // 348
    int32_t StrengthMultipler;         // 352: percent
    int32_t StartExpirience;           // 356
    int32_t NextLevelExp;              // 360
    uint8_t Reserved364[4];            // 364
    int32_t LevelMultipler;            // 368
    int16_t BaseStat[8];               // 372: Hits, Initiative, AttackBlow, AttackShot, MagicPower, Defense,
                                       //      Protect, Will
    uint8_t Bonus[8];                  // 388: TBonusType ordinals
    uint8_t BonusAdd[8];               // 396: TBonusType ordinals
    int16_t GrowthWhole[8];            // 404
    int16_t GrowthTenths[8];           // 420
    int32_t DefaultItem[14];           // 436: by equipment slot
    uint8_t Surrender;                 // 492
    uint8_t LevelUpName;               // 493: NatureKeywords
    uint8_t UseQuiver;                 // 494
    uint8_t Reserved495;               // 495
    int32_t NextUnit[3];               // 496: unit type indices, 0 none
    uint8_t ImportantNPC;              // 508
    uint8_t Reserved509;               // 509
    int16_t ReplaceHead;               // 510
    int32_t NpcUID;                    // 512
    uint8_t SortGroup;                 // 516: UnitClassKeywords (13 Bosses)
    uint8_t Reserved517[7];            // 517
    ShortString<32> TagName;           // 524
    uint8_t Reserved557[3];            // 557
    int32_t WoundLimit;                // 560
    uint8_t GarrisonUnit;              // 564: GarrisonUnitKeywords
    uint8_t Reserved565[59];           // 565

    // ---- Per-unit part (bytes 624..1711). ----
    uint16_t Strength;          // 624
    uint16_t StrengthWithItems; // 626
    int32_t Experience;         // 628
    uint8_t MainAction;         // 632: ActionCodeNames (4 mFight, 13 mShoot, 16 mSpell)
    uint8_t Reserved633;        // 633
    int16_t CurHits;            // 634
    int16_t CurMana;            // 636
    uint8_t Reserved638[2];     // 638
    int32_t SpellBook[7][2];    // 640: (spell number, charges) per book place
    int16_t BattleHits;         // 696
    int16_t BattleInitiative;   // 698
    uint8_t Battle700[28];      // 700: battle state
    int16_t Stat[8];            // 728: derived statistics; Stat[0] is the maximum of hits
    uint8_t UnitBonus[8];       // 744: UnitBonus[2] (746) is the weapon kind, UnitBonus[4] (748) the
                                //      armour kind
    uint8_t UnitBonusAdd[8];    // 752
    int32_t Item[14];           // 760: equipped item numbers by slot
    int32_t CurLevel;           // 816
    int16_t Debt;               // 820
    int16_t HitsCarry;          // 822
    int32_t PersonalSeed;       // 824
    uint8_t Trait[24];          // 828: TBonusType ordinals
    ByteSet<26> BonusSet;       // 852: every bonus of the unit
    uint8_t Reserved878[26];    // 878
    uint8_t CohesionLevel;      // 904
    uint8_t OriginalKind;       // 905
    uint8_t DefinitionTag[4];   // 906: the "extra" bytes a unit was created with
    uint8_t BoundToHero;        // 910: set only by a story action
    uint8_t Reserved911[5];     // 911
    int16_t HireCategory;       // 916: 0/5 recruit, 1 mercenary, 2 leader, 3/4 companion, -1 hero in
                                //      transfer
    uint8_t CastleDefenseLevel; // 918
    uint8_t EncouragementLevel; // 919
    uint8_t Reserved920[8];     // 920
    int64_t WoundTime;          // 928: map time of the last wound-day recovery
    int32_t ModelHandle;        // 936: map render mesh, -1 none
    int32_t ModelHandle2;       // 940: arena render mesh, -1 none
    int32_t Portrait[3];        // 944: small, medium, large sprites
    int32_t FormationRow;       // 956: on a battle field the column
    int32_t FormationPlace;     // 960: on a battle field the row
    uint8_t Battle964[13];      // 964: battle state (the waited flag at 973)
    uint8_t Mounted;            // 977
    uint8_t Battle978[294];     // 978: battle state (active statistics 1101.., active bonuses 1133..)
    int32_t LanceCharges;       // 1272
    uint8_t Battle1276[244];    // 1276: battle state (actions 1276, 1280; facing 1480)
    int32_t Wounds;             // 1520
    int32_t WoundsTaken;        // 1524
    int32_t FullHits;           // 1528
    int32_t PendingLevelUps;    // 1532
    uint8_t LevelUpFlag;        // 1536
    uint8_t Reserved1537[7];    // 1537
    int32_t FullInitiative;     // 1544
    uint8_t Reserved1548[12];   // 1548
    TModelMaterial Material;    // 1560
    int32_t StanceListCount;    // 1616: battle
    uint8_t StanceList[6];      // 1620: TBonusType ordinals
    int16_t BeltCount;          // 1626
    int16_t Belt[4];            // 1628: item slots of the potions usable in battle
    int16_t UsedItemsCount;     // 1636
    int16_t UsedItems[4];       // 1638: items used in this battle
    uint8_t WoundedInBattle;    // 1646
    uint8_t Reserved1647;       // 1647
    int32_t RageLevel;          // 1648
    uint8_t Reserved1652[29];   // 1652
    uint8_t LanceChargeCount;   // 1681
    uint8_t Reserved1682[30];   // 1682
};

#pragma pack(pop)

constexpr int32_t PersonageSize = 1712;
// Bytes 0..623 are the template part.
constexpr int32_t PersonageTemplateBytes = 624;

static_assert(sizeof(TModelMaterial) == 56);
static_assert(offsetof(TModelMaterial, ColorizationColor) == 12);
static_assert(offsetof(TModelMaterial, ColorizationStrength) == 28);
static_assert(offsetof(TModelMaterial, SpecularSRE) == 36);
static_assert(offsetof(TModelMaterial, SpecularType) == 40);
static_assert(offsetof(TModelMaterial, Normal) == 44);
static_assert(offsetof(TModelMaterial, Shadow) == 48);
static_assert(offsetof(TModelMaterial, Scale) == 52);

static_assert(sizeof(TPersonage) == PersonageSize);

// Copies the template part (bytes 0..623) of a unit type into a unit, keeping the unit's id, Index and a
// custom name (a Name that differs from ShortName, with its wide copy).
void ApplyPersonageTemplate(TPersonage& unit, const TPersonage& type);
#define VELMORA_AT(field, offset) static_assert(offsetof(TPersonage, field) == (offset), #field)
VELMORA_AT(id, 0);
VELMORA_AT(Index, 4);
VELMORA_AT(Used, 9);
VELMORA_AT(Level, 12);
VELMORA_AT(Name, 16);
VELMORA_AT(ShortName, 57);
VELMORA_AT(NameWide, 78);
VELMORA_AT(ShortNameWide, 160);
VELMORA_AT(VoiceTag, 235);
VELMORA_AT(FileName, 268);
VELMORA_AT(Nature, 319);
VELMORA_AT(Kind, 320);
VELMORA_AT(LevelUp, 321);
VELMORA_AT(UseAllWeapon, 322);
VELMORA_AT(UseAllDefence, 323);
VELMORA_AT(MagicSchool, 324);
VELMORA_AT(SpellPreset, 325);
VELMORA_AT(EquipmentType, 328);
VELMORA_AT(WeaponSkill, 332);
VELMORA_AT(Dagger, 335);
VELMORA_AT(Armor, 336);
VELMORA_AT(Sex, 337);
VELMORA_AT(Shield, 338);
VELMORA_AT(Alignment, 339);
VELMORA_AT(Horse, 340);
VELMORA_AT(Cost, 348);
VELMORA_AT(StrengthMultipler, 352);
VELMORA_AT(StartExpirience, 356);
VELMORA_AT(NextLevelExp, 360);
VELMORA_AT(LevelMultipler, 368);
VELMORA_AT(BaseStat, 372);
VELMORA_AT(Bonus, 388);
VELMORA_AT(BonusAdd, 396);
VELMORA_AT(GrowthWhole, 404);
VELMORA_AT(GrowthTenths, 420);
VELMORA_AT(DefaultItem, 436);
VELMORA_AT(Surrender, 492);
VELMORA_AT(LevelUpName, 493);
VELMORA_AT(UseQuiver, 494);
VELMORA_AT(NextUnit, 496);
VELMORA_AT(ImportantNPC, 508);
VELMORA_AT(ReplaceHead, 510);
VELMORA_AT(NpcUID, 512);
VELMORA_AT(SortGroup, 516);
VELMORA_AT(TagName, 524);
VELMORA_AT(WoundLimit, 560);
VELMORA_AT(GarrisonUnit, 564);
VELMORA_AT(Strength, 624);
VELMORA_AT(StrengthWithItems, 626);
VELMORA_AT(Experience, 628);
VELMORA_AT(MainAction, 632);
VELMORA_AT(CurHits, 634);
VELMORA_AT(CurMana, 636);
VELMORA_AT(SpellBook, 640);
VELMORA_AT(BattleHits, 696);
VELMORA_AT(BattleInitiative, 698);
VELMORA_AT(Battle700, 700);
VELMORA_AT(Stat, 728);
VELMORA_AT(UnitBonus, 744);
VELMORA_AT(UnitBonusAdd, 752);
VELMORA_AT(Item, 760);
VELMORA_AT(CurLevel, 816);
VELMORA_AT(Debt, 820);
VELMORA_AT(HitsCarry, 822);
VELMORA_AT(PersonalSeed, 824);
VELMORA_AT(Trait, 828);
VELMORA_AT(BonusSet, 852);
VELMORA_AT(Reserved878, 878);
VELMORA_AT(CohesionLevel, 904);
VELMORA_AT(OriginalKind, 905);
VELMORA_AT(DefinitionTag, 906);
VELMORA_AT(BoundToHero, 910);
VELMORA_AT(HireCategory, 916);
VELMORA_AT(CastleDefenseLevel, 918);
VELMORA_AT(EncouragementLevel, 919);
VELMORA_AT(WoundTime, 928);
VELMORA_AT(ModelHandle, 936);
VELMORA_AT(ModelHandle2, 940);
VELMORA_AT(Portrait, 944);
VELMORA_AT(FormationRow, 956);
VELMORA_AT(FormationPlace, 960);
VELMORA_AT(Battle964, 964);
VELMORA_AT(Mounted, 977);
VELMORA_AT(Battle978, 978);
VELMORA_AT(LanceCharges, 1272);
VELMORA_AT(Battle1276, 1276);
VELMORA_AT(Wounds, 1520);
VELMORA_AT(WoundsTaken, 1524);
VELMORA_AT(FullHits, 1528);
VELMORA_AT(PendingLevelUps, 1532);
VELMORA_AT(LevelUpFlag, 1536);
VELMORA_AT(FullInitiative, 1544);
VELMORA_AT(Material, 1560);
VELMORA_AT(StanceListCount, 1616);
VELMORA_AT(StanceList, 1620);
VELMORA_AT(BeltCount, 1626);
VELMORA_AT(Belt, 1628);
VELMORA_AT(UsedItemsCount, 1636);
VELMORA_AT(UsedItems, 1638);
VELMORA_AT(WoundedInBattle, 1646);
VELMORA_AT(RageLevel, 1648);
VELMORA_AT(LanceChargeCount, 1681);
#undef VELMORA_AT
