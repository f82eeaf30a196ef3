// game_core: the content database (unit types, items, bonuses, spells, coats, achievements) and the unit
// rules. Headless: it uses engine/ only; pictures and meshes go through the seam of content_graphics.h.
//
// TPersonage is the one record of a personage: a unit type template, a scenario NPC template, a unit in
// an army, a unit on a battle field. The same 1712 bytes are written into saves, scenario files and
// battle dumps, so the layout is a file format: every offset below is checked at compile time.
// Arrays are 0-based in C++: element k - 1 holds the value numbered k in the rules (Stat[0] is Hits).
#pragma once

#include "engine/records.h"
#include "game/core/hire_category.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Action codes: the unit's MainAction (acMelee, acShoot, acAbilityCell for a caster), the spell's action
// field, the battle's TBattleAction::Code, its target map and its visual steps share one numbering, that
// of ActionCodeNames. Stored as one byte.
enum TActionCode : uint8_t {
    acNone = 0,            // mNone
    acPass = 1,            // mSkip
    acMoveStep = 2,        // mMove
    acMove = 3,            // mMoveTo
    acMelee = 4,           // mFight
    acFightGroup = 5,      // mFightGroup
    acFightLeft = 6,       // mFightLeft
    acFightRight = 7,      // mFightRight
    acFightLong = 8,       // mFightLong
    acFightCounter = 9,    // mFightCounter
    acFightBack = 10,      // mFightBack
    acFightMirror = 11,    // mFightMirror
    acFightRecoil = 12,    // mFightRecoil
    acShoot = 13,          // mShoot
    acShootSlow = 14,      // mShootSlow
    acShootAimed = 15,     // mShootAimed
    acAbilityCell = 16,    // mSpell
    acAbilityEnemy = 17,   // mEnemy
    acEnemyAll = 18,       // mEnemyAll
    acAbilityFriend = 19,  // mAlly
    acAllyAll = 20,        // mAllyAll
    acCure = 21,           // mCure
    acDefense = 22,        // mDefense
    acProtect = 23,        // mProtect
    acResist = 24,         // mResist
    acBlessed = 25,        // mBlessed
    acCursed = 26,         // mCursed
    acDie = 27,            // mDie
    acNoAction = 28,       // mError
    acWait = 29,           // mWait
    acNotNow = 30,         // mBusy
    acSelect = 31,         // mSelect
    acRetreat = 32,        // mRetreat
    acSitDown = 33,        // mSitDown
    acStandUp = 34,        // mStandUp
    acPoint = 35,          // mPoint
    acHorseFall = 36,      // mHorseFall
    acHorseDie = 37,       // mHorseDie
    acStance = 38,         // mAction
    acItem = 39,           // mPotion
    acFightWill = 40,      // mFightWill
    acScared = 41,         // mScared
    acEffect = 42,         // mEffect
    acEnemyInstantly = 43, // mEnemyInstantly
    acSummon = 44,         // mSummon
    acEnemySpecial = 45,   // mEnemySpecial
    acQuake = 46,          // mQuake
    acSpellSummon = 47,    // mSpellSummon
    acDieGhost = 48,       // mDieGhost
    acDieGhostHorse = 49,  // mDieGhostHorse
    acEndTurn = 50,        // mEndTurn
};
static_assert(acMelee == 4 && acShoot == 13 && acAbilityCell == 16 && acAbilityEnemy == 17 &&
              acAbilityFriend == 19 && acRetreat == 32 && acPoint == 35 && acEnemyInstantly == 43 &&
              acEndTurn == 50);

// The lighting model of a model's material, by the material section's "SpecularType" text.
enum class TSpecularType : uint8_t {
    None = 0,
    Phong = 1,        // "Phong"
    KookTorrance = 2, // "Kook-Torrance"
};
static_assert(sizeof(TSpecularType) == 1 && static_cast<uint8_t>(TSpecularType::Phong) == 1 &&
              static_cast<uint8_t>(TSpecularType::KookTorrance) == 2);

// Lighting and colorization of one model file (56 bytes, stored inside TPersonage).
struct TModelMaterial {
    int32_t Gamma;
    int32_t Ambient;
    int32_t Occlusion;
    float ColorizationColor[4]; // colour vector (B, G, R, A) divided by its largest component
    int32_t ColorizationStrength;
    int32_t Specular;
    int32_t SpecularSRE;
    TSpecularType SpecularType;
    uint8_t Reserved41[3];
    int32_t Normal;
    uint8_t Shadow;
    uint8_t Reserved49[3];
    int32_t Scale;
};

// The battle AI's figures on one unit (112 bytes, twice inside TPersonage).
struct TUnitEvaluation {
    int64_t Worth;              // 0: value x 10,000
    int32_t ActorStrike;        // 8
    int32_t EarlyThreat;        // 12
    int32_t ReachThreat;        // 16
    int32_t ActorCounter;       // 20
    int32_t ActorStanceCounter; // 24
    int32_t LanceLoss;          // 28
    int32_t EarlyMeleeThreat;   // 32
    int32_t ReachMeleeThreat;   // 36
    int32_t EarlyThreatCount;   // 40
    int32_t ReachThreatCount;   // 44
    int32_t EarlyMeleeCount;    // 48
    int32_t ReachMeleeCount;    // 52
    uint8_t FacesUnhurtable;    // 56
    uint8_t Reserved57;         // 57
    int16_t ThreatValue;        // 58
    int16_t TargetCount;        // 60
    uint8_t Reserved62[2];      // 62
    int32_t BestStrike;         // 64
    int32_t CounterOnActor;     // 68
    int16_t FreeStrikeOnActor;  // 72
    int16_t KillCount;          // 74
    uint8_t Reserved76[36];     // 76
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
    uint8_t MainAction;         // 632: TActionCode (acMelee, acShoot, acAbilityCell)
    uint8_t Reserved633;        // 633
    int16_t CurHits;            // 634
    int16_t CurMana;            // 636
    uint8_t Reserved638[2];     // 638
    int32_t SpellBook[7][2];    // 640: (spell number, charges) per book place
    int16_t BattleHits;         // 696
    int16_t BattleInitiative;   // 698
    int16_t
        NaturalParamsTail[14];   // 700: battle: natural values 3..16 (BattleHits, BattleInitiative are 1, 2)
    int16_t Stat[8];             // 728: derived statistics; Stat[0] is the maximum of hits
    uint8_t UnitBonus[8];        // 744: UnitBonus[2] (746) is the weapon kind, UnitBonus[4] (748) the
                                 //      armour kind
    uint8_t UnitBonusAdd[8];     // 752
    int32_t Item[14];            // 760: equipped item numbers by slot
    int32_t CurLevel;            // 816
    int16_t Debt;                // 820
    int16_t HitsCarry;           // 822
    int32_t PersonalSeed;        // 824
    uint8_t Trait[24];           // 828: TBonusType ordinals
    ByteSet<26> BonusSet;        // 852: every bonus of the unit
    ByteSet<26> NaturalBonuses;  // 878: battle: the bonuses without battle effects
    uint8_t CohesionLevel;       // 904
    uint8_t OriginalKind;        // 905
    uint8_t DefinitionTag[4];    // 906: the "extra" bytes a unit was created with
    uint8_t BoundToHero;         // 910: set only by a story action
    uint8_t Reserved911[5];      // 911
    THireCategory HireCategory;  // 916
    uint8_t CastleDefenseLevel;  // 918
    uint8_t EncouragementLevel;  // 919
    uint8_t Reserved920[8];      // 920
    int64_t WoundTime;           // 928: map time of the last wound-day recovery
    int32_t ModelHandle;         // 936: map render mesh, -1 none
    int32_t ModelHandle2;        // 940: arena render mesh, -1 none
    int32_t Portrait[3];         // 944: small, medium, large sprites
    int32_t FormationRow;        // 956: on a battle field the column
    int32_t FormationPlace;      // 960: on a battle field the row
    uint8_t AbilityReady[7];     // 964: battle: usable mark of each spell book place (battle AI)
    uint8_t HasShield;           // 971: battle
    uint8_t HasPolearm;          // 972: battle
    uint8_t Waited;              // 973: battle: waited this turn
    uint8_t SuppressionHits;     // 974: battle
    uint8_t RegenerationBlocked; // 975: battle
    uint8_t CommandedFlag;       // 976: battle: a neighbour holds tCommander
    uint8_t Mounted;             // 977
    uint8_t ActiveStance;        // 978: battle: TBonusType of the stance held, 0 none
    uint8_t Battle979[5];        // 979
    TUnitEvaluation CurrentEvaluation; // 984: battle AI
    int32_t WorkingHealth;             // 1096: battle: health during an action or a trial
    uint8_t Battle1100;                // 1100
    int16_t ActiveParams[16];          // 1101: battle: working copy of the 16-value block at Stat
    ByteSet<26> ActiveBonuses;         // 1133: battle: working copy of BonusSet
    uint8_t Battle1159;                // 1159
    TUnitEvaluation TrialEvaluation;   // 1160: battle AI, while a trial unit is set
    int32_t LanceCharges;              // 1272
    int32_t ActionsPerTurn;            // 1276: battle
    int32_t ActionsLeft;               // 1280
    int32_t MovedThisTurn;             // 1284
    int32_t ReadyTurn;                 // 1288
    uint8_t Battle1292[8];             // 1292
    int32_t StunTurns;                 // 1300
    int32_t FearTurns;                 // 1304
    uint8_t Battle1308[8];             // 1308
    int32_t HealthAtStart;             // 1316
    int32_t LastActionSlot;            // 1320: battle screen: the last used action-bar slot
    uint8_t Battle1324[20];            // 1324
    int32_t BattleExp;                 // 1344: experience handed out by the last settlement
    uint8_t Outcome;              // 1348: 0 unhurt, 2 wounded, 3 yielded, 4 withdrew, 5 knocked out, 6 dead
    uint8_t Battle1349[3];        // 1349
    int32_t SettleValue;          // 1352: collected per campaign slot after a battle
    uint8_t Battle1356[4];        // 1356
    int64_t ArmorDamage;          // 1360: value x 10,000
    int32_t RunningEffects[5][4]; // 1368: per effect: spell, value, power, turns left
    uint8_t Engaged;              // 1448
    uint8_t PikeReady;            // 1449
    uint8_t Battle1450;           // 1450
    float Position[3];            // 1451: world position
    float MoveOffset[3];          // 1463: world vector of a move being animated
    uint8_t Battle1475[5];        // 1475
    int64_t Facing;               // 1480: radians x 10,000
    int64_t TurnStart;            // 1488
    int64_t Turn;                 // 1496: turn still to be made
    uint8_t CureMoveFlag;         // 1504
    uint8_t Battle1505[7];        // 1505
    int64_t EarnedExp;            // 1512: value x 10,000
    int32_t Wounds;               // 1520
    int32_t WoundsTaken;          // 1524
    int32_t FullHits;             // 1528
    int32_t PendingLevelUps;      // 1532
    uint8_t LevelUpFlag;          // 1536
    uint8_t Reserved1537[7];      // 1537
    int32_t FullInitiative;       // 1544
    uint8_t Reserved1548[8];      // 1548
    uint8_t ParalysisTurns;       // 1556: battle
    uint8_t Battle1557[3];        // 1557
    TModelMaterial Material;      // 1560
    int32_t StanceListCount;      // 1616: battle
    uint8_t StanceList[6];        // 1620: TBonusType ordinals
    int16_t BeltCount;            // 1626
    int16_t Belt[4];              // 1628: item slots of the potions usable in battle
    int16_t UsedItemsCount;       // 1636
    int16_t UsedItems[4];         // 1638: items used in this battle
    uint8_t WoundedInBattle;      // 1646
    uint8_t Reserved1647;         // 1647
    int32_t RageLevel;            // 1648
    uint8_t Battle1652[4];        // 1652
    int32_t AdjustFireTarget;     // 1656: battle
    int32_t AdjustFireCount;      // 1660
    int32_t StreamCount;          // 1664: repeats of the spell book place StreamSlot
    uint8_t Battle1668[8];        // 1668
    int32_t StreamSlot;           // 1676
    uint8_t InvalidTurns;         // 1680
    uint8_t LanceChargeCount;     // 1681
    uint8_t ExtraActionUsed;      // 1682: battle
    uint8_t Battle1683[13];       // 1683
    int64_t RetreatValue;         // 1696: value x 10,000
    uint8_t PoisonMark;           // 1704
    uint8_t Battle1705[7];        // 1705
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

static_assert(sizeof(TUnitEvaluation) == 112);
static_assert(offsetof(TUnitEvaluation, ThreatValue) == 58);
static_assert(offsetof(TUnitEvaluation, BestStrike) == 64);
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
VELMORA_AT(NaturalParamsTail, 700);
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
VELMORA_AT(NaturalBonuses, 878);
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
VELMORA_AT(AbilityReady, 964);
VELMORA_AT(HasShield, 971);
VELMORA_AT(HasPolearm, 972);
VELMORA_AT(Waited, 973);
VELMORA_AT(SuppressionHits, 974);
VELMORA_AT(RegenerationBlocked, 975);
VELMORA_AT(CommandedFlag, 976);
VELMORA_AT(Mounted, 977);
VELMORA_AT(ActiveStance, 978);
VELMORA_AT(CurrentEvaluation, 984);
VELMORA_AT(WorkingHealth, 1096);
VELMORA_AT(ActiveParams, 1101);
VELMORA_AT(ActiveBonuses, 1133);
VELMORA_AT(TrialEvaluation, 1160);
VELMORA_AT(LanceCharges, 1272);
VELMORA_AT(ActionsPerTurn, 1276);
VELMORA_AT(ActionsLeft, 1280);
VELMORA_AT(MovedThisTurn, 1284);
VELMORA_AT(ReadyTurn, 1288);
VELMORA_AT(StunTurns, 1300);
VELMORA_AT(FearTurns, 1304);
VELMORA_AT(HealthAtStart, 1316);
VELMORA_AT(LastActionSlot, 1320);
VELMORA_AT(BattleExp, 1344);
VELMORA_AT(Outcome, 1348);
VELMORA_AT(SettleValue, 1352);
VELMORA_AT(ArmorDamage, 1360);
VELMORA_AT(RunningEffects, 1368);
VELMORA_AT(Engaged, 1448);
VELMORA_AT(PikeReady, 1449);
VELMORA_AT(Position, 1451);
VELMORA_AT(MoveOffset, 1463);
VELMORA_AT(Facing, 1480);
VELMORA_AT(TurnStart, 1488);
VELMORA_AT(Turn, 1496);
VELMORA_AT(CureMoveFlag, 1504);
VELMORA_AT(EarnedExp, 1512);
VELMORA_AT(Wounds, 1520);
VELMORA_AT(WoundsTaken, 1524);
VELMORA_AT(FullHits, 1528);
VELMORA_AT(PendingLevelUps, 1532);
VELMORA_AT(LevelUpFlag, 1536);
VELMORA_AT(FullInitiative, 1544);
VELMORA_AT(ParalysisTurns, 1556);
VELMORA_AT(Material, 1560);
VELMORA_AT(StanceListCount, 1616);
VELMORA_AT(StanceList, 1620);
VELMORA_AT(BeltCount, 1626);
VELMORA_AT(Belt, 1628);
VELMORA_AT(UsedItemsCount, 1636);
VELMORA_AT(UsedItems, 1638);
VELMORA_AT(WoundedInBattle, 1646);
VELMORA_AT(RageLevel, 1648);
VELMORA_AT(AdjustFireTarget, 1656);
VELMORA_AT(AdjustFireCount, 1660);
VELMORA_AT(StreamCount, 1664);
VELMORA_AT(StreamSlot, 1676);
VELMORA_AT(InvalidTurns, 1680);
VELMORA_AT(LanceChargeCount, 1681);
VELMORA_AT(ExtraActionUsed, 1682);
VELMORA_AT(RetreatValue, 1696);
VELMORA_AT(PoisonMark, 1704);
#undef VELMORA_AT
