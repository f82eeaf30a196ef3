// Two display blocks that describe one personage: the info panel (name, level, experience and six
// parameters with hover hints) and the signs panel (rows of small pictures for the personage's weapon
// kinds, armour, shield, abilities, spells, traits and active effects, each with a hover hint). The tent
// and the personage info pop-up show them. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
class TGUI_StringList;
struct TPersonage;

struct TPersInfoPanel {
    TPersInfoPanel();
    ~TPersInfoPanel();
    TPersInfoPanel(const TPersInfoPanel&) = delete;
    TPersInfoPanel& operator=(const TPersInfoPanel&) = delete;

    uint8_t ShowParameters = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t ExperienceText = -1;
    int32_t LevelText = -1;
    // health, attack, initiative, melee defense, distance defense, magic defense
    std::array<int32_t, 6> ParameterTexts{-1, -1, -1, -1, -1, -1};
    // The same order; Tag = the hint code.
    std::array<std::unique_ptr<TGUI_Object>, 6> Regions;
    TGUI_GraphicWindow* Owner = nullptr;
    std::unique_ptr<TGUI_StringList> NameList;
    int32_t SkillsCaption = -1;
    uint8_t Centred = 0;
    uint8_t HorseFlag = 0;
    // Where the texts are drawn (set by ShowPersInfoPanel): experience, level, caption, six parameters.
    std::array<int32_t, 9> TextX{};
    std::array<int32_t, 9> TextY{};
    std::array<int32_t, 9> TextWidth{};
};

// The parameter places of the panel.
constexpr size_t InfoHealth = 0, InfoAttack = 1, InfoInitiative = 2, InfoMeleeDefense = 3,
                 InfoDistanceDefense = 4, InfoMagicDefense = 5;

constexpr int32_t SignCount = 24;
constexpr int32_t SignEffectCount = 20;

// What a sign of the personage panel shows: a weapon, armour or shield bonus, an ability, a spell, a
// trait, the bonus of a running effect or a running spell.
enum class TSignKind : uint8_t {
    None = 0,
    Equipment = 1,
    Ability = 2,
    Spell = 3,
    Trait = 4,
    EffectBonus = 5,
    SpellEffect = 6
};
// The kinds whose picture and name are a spell's.
inline bool IsSpellSign(TSignKind kind) {
    return kind == TSignKind::Spell || kind == TSignKind::SpellEffect;
}

struct TSignEntry {
    std::unique_ptr<TGUI_Object> Region;
    TSignKind Kind = TSignKind::None;
    int32_t Code = -1;
    int32_t Extra = -1;
    const TPersonage* Personage = nullptr; // kinds 3 to 5: the personage shown
};

struct TSignsPanel {
    TSignsPanel();
    ~TSignsPanel();
    TSignsPanel(const TSignsPanel&) = delete;
    TSignsPanel& operator=(const TSignsPanel&) = delete;

    uint8_t Mode = 0;
    uint8_t Shown = 0;
    int32_t X = 0;
    int32_t Y = 0;
    TGUI_GraphicWindow* Owner = nullptr;
    std::array<TSignEntry, SignCount> Signs;
    std::array<std::unique_ptr<TGUI_Label>, SignCount> SignLabels;
    std::array<TSignEntry, SignEffectCount> Effects;
    std::array<std::unique_ptr<TGUI_Label>, SignEffectCount> EffectLabels;
    int32_t SignTotal = 0;
    int32_t EffectTotal = 0;
    int32_t TagId = 0; // sign i has Tag TagId + i, effect i TagId + SignCount + i
};

void CreatePersInfoPanel(TPersInfoPanel& panel, TGUI_GraphicWindow* ownerWindow);
void FillPersInfoPanel(TPersInfoPanel& panel, const TPersonage& personage);
void ShowPersInfoPanel(TPersInfoPanel& panel, int32_t x, int32_t y, bool centred);
void ResetPersInfoHighlights(TPersInfoPanel& panel);
void DrawPersInfoPanel(TPersInfoPanel& panel);
void ShowPersInfoStatHint(TGUI_Object* sender);
// The name the panel shows: the hero's name for the hero classes (unit types 1..6), the personage's own
// name for other types, nothing for type 0.
std::u16string PersInfoName(const TPersonage& personage);

void CreateSignsPanel(TSignsPanel& panel, TGUI_GraphicWindow* ownerWindow);
// listLayout: the tent's list of rows with labels; false: the pop-up's grid of pictures.
void FillSignsPanel(TSignsPanel& panel, const TPersonage& personage, uint8_t mode, bool listLayout);
void SetSignsDefaultPos(TSignsPanel& panel, int32_t x, int32_t y);
void ShowSignsPanel(TSignsPanel& panel);
void HideSignsPanel(TSignsPanel& panel);
void ShowSignHint(TGUI_Object* sender);
// Adds one sign or effect; false when it has no picture or its list is full.
bool AddSign(TSignsPanel& panel, TSignKind kind, int32_t code, int32_t extra, const TPersonage* personage);
