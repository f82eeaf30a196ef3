// What the unit rules need of the campaign: the personalization settings and lists, the per-game
// personalization flag and the scenario's personalization level, the campaign's random helpers on the
// shared generator, the army units and the army item bags. The campaign implements this interface and
// installs it; tests install a fake.
#pragma once

#include "engine/records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TPersonage;

struct TPersonalizationOptions {
    bool UseUnitPersonalization = false;
    int32_t SmallRandomCount = 0;
    // Per statistic Hits .. Will, stored as the file's value + 1.
    std::array<int32_t, 8> SmallRandomMaxDelta{};
    int32_t FeaturesPercent = 0;
};

// One personal feature: an epithet for the name and eight statistic changes.
struct TUnitFeature {
    ShortString<3> Code;
    std::array<std::u16string, 3> Male;
    std::array<std::u16string, 3> Female;
    int32_t Weight = 0;
    int32_t TextCount = 0;            // 0..3
    std::array<int16_t, 8> Changes{}; // HP, IN, AT, SH, MP, DF, DS, WP
};

enum class TNameClass : uint8_t { Noble, Priest, Merchant, Pleb };

class TCampaignServices {
public:
    virtual ~TCampaignServices() = default;

    virtual const TPersonalizationOptions& PersonalizationOptions() = 0;
    // The per-game flag of the difficulty screen, kept in saved games.
    virtual bool PersonalizationOn() = 0;
    // The loaded scenario's personalization level (1..3).
    virtual uint8_t PersonalizationLevel() = 0;
    virtual const std::vector<TUnitFeature>& UnitFeatures() = 0;
    // Weighted lists of indices into UnitFeatures: group 1 melee, 2 shooting, 3 magic.
    virtual const std::vector<int32_t>& FeatureGroup(int32_t group) = 0;
    // The Man (sex 0) or Woman (sex 1) list of a name class.
    virtual const std::vector<std::u16string>& PersonalNames(TNameClass nameClass, uint8_t sex) = 0;

    // 0 .. n - 1 from the shared generator (0 for n <= 0).
    virtual int32_t MapRandomInt(int32_t n) = 0;
    // The difference of two draws of MapRandomInt(n).
    virtual int32_t RandomSpread(int32_t n) = 0;
    // Seed := a x 10000 + b x 100 + c.
    virtual void ReseedRandom(int32_t a, int32_t b, int32_t c) = 0;

    // Unit slot 1..15 of an army; nullptr when the army or slot does not exist.
    virtual TPersonage* ArmyUnit(int32_t army, int32_t slot) = 0;
    // The occupied unit slots 1 .. count.
    virtual int32_t ArmyUnitCount(int32_t army) = 0;
    // The army's item bag: entries from index 1, the list one longer than the count; nullptr when the
    // army does not exist.
    virtual std::vector<int32_t>* ArmyItems(int32_t army) = 0;
    virtual int32_t* ArmyItemCount(int32_t army) = 0;
};

// The installed campaign, nullptr when none (personalization is then off, random draws use the shared
// generator directly and army operations do nothing).
TCampaignServices* CampaignServices();
TCampaignServices* SetCampaignServices(TCampaignServices* services);
