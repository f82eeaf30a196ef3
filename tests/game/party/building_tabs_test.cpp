// The building window's tab contents on the sample window description over a fake map, with a campaign
// built in code: the trade lists (selling, buying back, an item greyed at once when the gold no longer
// covers it, a purchase refused whatever the cell's flag says), the filters, the encounter entries
// (count, scroll range, portraits and captions of the preambles), the hire band (counts, refusals, the
// attack row reset per fill, twelve ability icons at most) and the lists stored back with a drag
// dropped back first.
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_types.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_window.h"
#include "game/mapview/map_hud.h"
#include "game/party/army_panel.h"
#include "game/party/building_encounters.h"
#include "game/party/building_hire.h"
#include "game/party/building_trade.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/code_page.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/interface_texts.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/campaign_map_fake.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- Preambles ----

bool NoArt(std::string_view) {
    return false;
}
bool InnArt(std::string_view path) {
    return path == "Building\\inn.dds";
}

TEST(BuildingEncounterRules, PreamblesChooseTheirPortraitAndCaption) {
    RulesWorld world;
    const int32_t knight = world.AddType([](TPersonage& p) { p.Name = "Knight"; });
    UnitTypeCount = std::max(UnitTypeCount, knight);
    struct Case {
        const char16_t* text;
        bool (*exists)(std::string_view);
        int32_t portrait;
        const char* file;
        const char* caption;
        const char16_t* preamble;
    };
    const Case cases[] = {
        {u"x<preamb=KNIGHT>Welcome</preamb>y", NoArt, PortraitOfType, "", "sTalk", u"Welcome"},
        {u"<preamb>Welcome</preamb>", NoArt, PortraitBeer, "", "sListen", u"Welcome"},
        {u"<preamb=inn.dds>Ale!</preamb>", InnArt, PortraitOfFile, "Building\\inn.dds", "sEvent", u"Ale!"},
        {u"<preamb=inn.dds>Ale!</preamb>", NoArt, PortraitBeer, "", "sEvent", u"Ale!"},
        {u"<preamb=beer>Hic</preamb>", InnArt, PortraitBeer, "", "sListen", u"Hic"},
        // A speaker name that is not a plain file name never names a picture.
        {u"<preamb=..\\inn.dds>Ale!</preamb>", [](std::string_view) { return true; }, PortraitBeer, "",
         "sEvent", u"Ale!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + c.caption);
        const TPreamble preamble = ParsePreamble(c.text);
        EXPECT_EQ(preamble.Text, c.preamble);
        const TEncounterLook look = EventEncounterLook(preamble, c.exists);
        EXPECT_EQ(look.Portrait, c.portrait);
        EXPECT_EQ(look.File, c.file);
        EXPECT_EQ(look.CaptionKey, c.caption);
        if (c.portrait == PortraitOfType) {
            EXPECT_EQ(look.UnitType, knight);
        }
    }
}

// A speaker named outside ASCII (Cyrillic on code page 1251) is converted to the code page and compared
// without regard to case, so it finds its unit type.
TEST(BuildingEncounterRules, ASpeakerNamedInCyrillicFindsItsType) {
    const int savedPage = win32::ActiveCodePage();
    win32::SetCodePage(1251);
    RulesWorld world;
    const int32_t knight = world.AddType([](TPersonage& p) { p.Name = WideToNarrow(u"Рыцарь"); });
    UnitTypeCount = std::max(UnitTypeCount, knight);
    const TPreamble preamble = ParsePreamble(u"<preamb=РЫЦАРЬ>Привет</preamb>");
    EXPECT_EQ(preamble.Speaker, WideToNarrow(u"рыцарь"));
    EXPECT_EQ(preamble.Text, u"Привет");
    const TEncounterLook look = EventEncounterLook(preamble, NoArt);
    EXPECT_EQ(look.Portrait, PortraitOfType);
    EXPECT_EQ(look.UnitType, knight);
    win32::SetCodePage(savedPage);
}

TEST(BuildingEncounterRules, FiveEntriesScrollBy320Pixels) {
    EXPECT_EQ(EncounterScroll(5, 1.0f), 320);
    EXPECT_EQ(EncounterScroll(5, 0.5f), 160);
    EXPECT_EQ(EncounterScroll(3, 1.0f), 0);
    EXPECT_EQ(EncounterScroll(2, 1.0f), 0); // never negative
}

// ---- The window with a campaign ----

uint32_t Ticks = 0;
uint32_t FakeTicks() {
    return Ticks;
}

class BuildingTabScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        Ticks = 5000;
        previousTicks = SetTickSource(FakeTicks);
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        interface_pictures::Use();
        ResetPartyWidgets();
        ResetDragState();
        swordItem = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 100; });
        axeItem = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 300; });
        dearItem = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 900; });
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        SetCampaignServices(nullptr);
        InstallCampaignServices();
        MapHeld = false;
        PresentationTasks.clear();
        TriggeredEvents.clear();

        TMapBuilding& town = MapBuildings[1];
        town.Kind = bkTown;
        town.ModelType = 1;
        town.ServiceFlags[ServiceShop] = 1;
        for (uint8_t& f : town.TradeFlags)
            f = 1;
        for (uint8_t& p : town.PricePercents)
            p = 100;
        MapBuildingTexts[1].Title = u"Harwick";
        TMapArmy& hero = MapArmy(PlayerArmyIndex);
        hero.Building = 1;
        hero.Gold = 100000;
        ArmyBag(PlayerArmyIndex).assign({0, swordItem});
        hero.BagCount = 1;
        BuildingState(1).Stock[0] = axeItem;
        BuildingState(1).Stock[1] = dearItem;
        HeroTargetBuilding = 1;

        CreateBuildingWindow();
        ASSERT_NE(BuildingWindow, nullptr);
        map = MakeWindow(WindowNames::Map);
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyBuildingWindow();
        ResetDragState();
        ResetPartyWidgets();
        PresentationTasks.clear();
        TriggeredEvents.clear();
        BuildingArmiesHere.clear();
        SetCampaignServices(nullptr);
        ResetMovementWorld();
        MainRender = nullptr;
        SetTickSource(previousTicks);
        GuiFixture::TearDown();
    }
    void Open() {
        OnHandler(map, [](int32_t) { OpenBuildingWindow(1); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
        for (int i = 0; i < 6; ++i) {
            Ticks += 250;
            RunFrame();
        }
        ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    }
    // A click through the window layer when the widget lies on the 640 x 480 test screen (the window is
    // laid out for 1400 x 1050 and partly off it); otherwise the widget's click handler.
    void ClickOn(TGUI_Object& o) {
        const int x = o.X + o.Width / 2, y = o.Y + o.Height / 2;
        if (x < 0 || y < 0 || x >= 640 || y >= 480 || o.Width <= 0) {
            ASSERT_NE(o.OnClick, nullptr);
            o.OnClick(&o);
            RunFrame();
            return;
        }
        MoveTo(x, y);
        RunFrame();
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
    }
    static int32_t CellOf(TInventoryList& list, int32_t item) {
        for (size_t i = 0; i < list.Cells.size(); ++i)
            if (list.Cells[i].Item == item)
                return static_cast<int32_t>(i);
        return -1;
    }
    int32_t Gold() const { return MapArmy(PlayerArmyIndex).Gold; }

    RulesWorld world;
    int32_t swordItem = 0, axeItem = 0, dearItem = 0;
    TGUI_Window* map = nullptr;
    TickSource previousTicks = nullptr;
};

TEST_F(BuildingTabScreen, SellingAndBuyingBackChangesTheGoldByTheDifference) {
    Open();
    ASSERT_EQ(BuildingWin.CurrentTab, TabTrade);
    TInventoryList& army = *BuildingArmyList();
    TInventoryList& market = *BuildingMarketList();
    const int32_t sell = GetPlayerItemPrice(swordItem, true);
    const int32_t buy = GetPlayerItemPrice(swordItem, false);
    ASSERT_GT(sell, 0);
    ASSERT_GT(buy, sell);
    const int32_t before = Gold();
    const int32_t cell = CellOf(army, swordItem);
    ASSERT_GE(cell, 0);
    TItemSlot& slot = army.Cells[static_cast<size_t>(cell)];
    ASSERT_TRUE(slot.TradeButton);
    ASSERT_TRUE(slot.TradeButton->Enabled);
    // Sold with a click on the cell's trade button.
    ClickOn(*slot.TradeButton);
    EXPECT_EQ(Gold(), before + sell);
    EXPECT_EQ(CellOf(army, swordItem), -1);
    const int32_t back = CellOf(market, swordItem);
    ASSERT_GE(back, 0);
    ASSERT_TRUE(BuyItemAt(back));
    EXPECT_EQ(Gold(), before + sell - buy);
    EXPECT_GE(CellOf(army, swordItem), 0);
    // Leaving writes the lists back: the bag holds the sword again, the stock the two others.
    LeaveBuilding();
    EXPECT_EQ(MapArmy(PlayerArmyIndex).BagCount, 1);
    EXPECT_EQ(ArmyBag(PlayerArmyIndex).at(1), swordItem);
}

// A story outcome that changes the hero's army shows the change in the hero's panel of a building window
// that another window covers; an uncovered window is left as it is.
TEST_F(BuildingTabScreen, AStoryChangeOfTheHerosArmyRefreshesTheCoveredPanel) {
    Open();
    TArmyPanel& panel = *BuildingHeroPanel();
    TPersonage& member = ArmyUnit(PlayerArmyIndex, 2);
    const auto shown = [&panel, &member] {
        for (const TPersSlot& slot : panel.Slots)
            if (slot.Personage == &member)
                return true;
        return false;
    };
    // The story hands the hero a new member.
    member = world.NewUnit(world.AddType());
    member.FormationRow = 1;
    member.FormationPlace = 3;
    MapArmy(PlayerArmyIndex).Formation[2] = 2;
    MapArmy(PlayerArmyIndex).UnitCount = 2;
    ASSERT_FALSE(shown());
    panel.Selected = 0;
    AddEventFollowUp(fuArmyChanged, fcArmy, PlayerArmyIndex);
    ProcessEventOutcomes();
    EXPECT_FALSE(shown()) << "the window is not covered";
    EXPECT_EQ(panel.Selected, 0);
    BuildingWindow->State = GUI_STATE_COVERED;
    AddEventFollowUp(fuArmyChanged, fcArmy, PlayerArmyIndex);
    ProcessEventOutcomes();
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel.Selected, -1);
    BuildingWindow->State = GUI_STATE_ACTIVE;
    ResetEventOutcomes();
}

// A member dismissed on the trade tab: what it wore goes into the window's army list, not also into the bag.
TEST_F(BuildingTabScreen, ADismissedMembersItemsGoToTheArmyListOnTheTradeTab) {
    const int32_t ring = world.AddItem(TItemType::Ring, [](TItems& i) { i.Cost = 10; });
    TPersonage& member = ArmyUnit(PlayerArmyIndex, 2);
    member = world.NewUnit(world.AddType());
    member.Item[4] = ring;
    member.FormationRow = 1;
    member.FormationPlace = 3;
    MapArmy(PlayerArmyIndex).Formation[2] = 2;
    MapArmy(PlayerArmyIndex).UnitCount = 2;
    Open();
    ASSERT_EQ(BuildingWin.CurrentTab, TabTrade);
    TArmyPanel& panel = *BuildingHeroPanel();
    int32_t place = -1;
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i)
        if (panel.Slots[static_cast<size_t>(i)].Personage == &member)
            place = i;
    ASSERT_GE(place, 0);
    panel.Selected = place;
    DismissPanelPersonage(panel);
    EXPECT_EQ(ArmyUnit(PlayerArmyIndex, 2).Index, 0);
    SetListCategory(*BuildingArmyList(), 1, "Invent");
    EXPECT_GE(CellOf(*BuildingArmyList(), ring), 0) << "the ring is in the army list";
    const TIntArray& bag = ArmyBag(PlayerArmyIndex);
    EXPECT_EQ(std::count(bag.begin() + 1, bag.end(), ring), 0) << "not also in the bag";
}

TEST_F(BuildingTabScreen, APurchaseGreysWhatTheGoldNoLongerCoversAtOnce) {
    const int32_t axe = GetPlayerItemPrice(axeItem, false);
    const int32_t dear = GetPlayerItemPrice(dearItem, false);
    ASSERT_GT(axe, 0);
    ASSERT_GT(dear, axe);
    MapArmy(PlayerArmyIndex).Gold = dear + axe - 1;
    Open();
    TInventoryList& market = *BuildingMarketList();
    TItemSlot& dearCell = market.Cells[static_cast<size_t>(CellOf(market, dearItem))];
    EXPECT_EQ(dearCell.TradeAllowed, 1);
    ASSERT_TRUE(BuyItemAt(CellOf(market, axeItem)));
    EXPECT_EQ(Gold(), dear - 1);
    TItemSlot& after = market.Cells[static_cast<size_t>(CellOf(market, dearItem))];
    EXPECT_EQ(after.TradeAllowed, 0);
    ASSERT_TRUE(after.TradeButton);
    EXPECT_FALSE(after.TradeButton->Enabled);
    // A stale flag does not buy: the price is checked against the gold.
    after.TradeAllowed = 1;
    EXPECT_FALSE(BuyItemAt(CellOf(market, dearItem)));
    EXPECT_EQ(Gold(), dear - 1);
}

// A fixed item of the building (a negative stock entry) is sold like the random stock: its buy button
// works, the gold pays its price and the army keeps it as an ordinary item.
TEST_F(BuildingTabScreen, AFixedItemOfTheBuildingIsBoughtThroughItsButton) {
    BuildingState(1).Stock[2] = -swordItem;
    Open();
    TInventoryList& market = *BuildingMarketList();
    const int32_t cell = CellOf(market, -swordItem);
    ASSERT_GE(cell, 0);
    TItemSlot& slot = market.Cells[static_cast<size_t>(cell)];
    EXPECT_EQ(slot.TradeAllowed, 1);
    ASSERT_TRUE(slot.TradeButton);
    EXPECT_TRUE(slot.TradeButton->Enabled);
    const int32_t price = GetPlayerItemPrice(-swordItem, false);
    ASSERT_GT(price, 0);
    const int32_t before = Gold();
    ClickOn(*slot.TradeButton);
    EXPECT_EQ(Gold(), before - price);
    EXPECT_EQ(CellOf(market, -swordItem), -1);
    TInventoryList& army = *BuildingArmyList();
    EXPECT_EQ(CellOf(army, -swordItem), -1);
    const int32_t bought = CellOf(army, swordItem);
    ASSERT_GE(bought, 0);
    // Bought, it can be sold back.
    EXPECT_EQ(army.Cells[static_cast<size_t>(bought)].TradeAllowed, 1);
    LeaveBuilding();
    EXPECT_EQ(MapArmy(PlayerArmyIndex).BagCount, 2);
    EXPECT_EQ(std::count(ArmyBag(PlayerArmyIndex).begin(), ArmyBag(PlayerArmyIndex).end(), swordItem), 2);
}

TEST_F(BuildingTabScreen, FiltersShowOneCategoryOfTheirList) {
    const int32_t ring = world.AddItem(TItemType::Ring, [](TItems& i) { i.Cost = 50; });
    ArmyBag(PlayerArmyIndex).push_back(ring);
    MapArmy(PlayerArmyIndex).BagCount = 2;
    Open();
    TInventoryList& army = *BuildingArmyList();
    auto* talismans = dynamic_cast<TGUI_CheckBox*>(BuildingWindow->FindObject("cb_Talismans"));
    ASSERT_NE(talismans, nullptr);
    EXPECT_EQ(TradeFilterTabCode(talismans->Tag), 5);
    SetArmyTradeFilter(talismans);
    EXPECT_GE(CellOf(army, ring), 0);
    EXPECT_EQ(CellOf(army, swordItem), -1);
    EXPECT_TRUE(talismans->Ticked);
    SetArmyTradeFilter(BuildingWindow->FindObject("cb_All"));
    EXPECT_GE(CellOf(army, ring), 0);
    EXPECT_GE(CellOf(army, swordItem), 0);
    // The market's own boxes leave the army list alone.
    SetMarketTradeFilter(BuildingWindow->FindObject("cb_tTalismans"));
    EXPECT_GE(CellOf(army, swordItem), 0);
    EXPECT_EQ(CellOf(*BuildingMarketList(), axeItem), -1);
}

TEST_F(BuildingTabScreen, LeavingWhileAnItemIsDraggedStoresItWithItsList) {
    Open();
    TInventoryList& army = *BuildingArmyList();
    const int32_t cell = CellOf(army, swordItem);
    ASSERT_GE(cell, 0);
    TItemSlot& slot = army.Cells[static_cast<size_t>(cell)];
    // The drag takes the sword out of the list.
    InitDragItem(DragState, slot);
    RemoveItemFromList(army, cell, army.Category);
    ASSERT_EQ(CellOf(army, swordItem), cell); // the cell still shows it until the list is rebuilt
    LeaveBuilding();
    EXPECT_EQ(DragState.Active, 0);
    EXPECT_EQ(MapArmy(PlayerArmyIndex).BagCount, 1);
    EXPECT_EQ(ArmyBag(PlayerArmyIndex).at(1), swordItem);
}

TEST_F(BuildingTabScreen, TwoEventsAndThreeArmiesGiveFiveEntries) {
    StoryEventTexts.assign(10, TStoryEventText{});
    StoryEventTexts[1].Title = u"The old well # comment";
    StoryEventTexts[1].Text = u"<preamb>Water!</preamb> and more";
    StoryEventTexts[2].Title = u"A guest";
    TriggeredEvents = {1, 2};
    Open();
    BuildingArmiesHere = {{1, 5}, {1, 6}, {1, 7}};
    RefreshBuildingWindow(TabEncounters);
    BuildingArmiesHere = {{1, 5}, {1, 6}, {1, 7}};
    BuildEncounterList();
    ASSERT_EQ(EncounterCount(), 5);
    EXPECT_EQ(EncounterEventAt(0), 1);
    EXPECT_EQ(EncounterEventAt(4), 7);
    const TEncounterView* first = EncounterEntry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, u"The old well");
    EXPECT_EQ(first->Preamble, u"Water!");
    EXPECT_EQ(first->CaptionKey, "sListen");
    EXPECT_EQ(EncounterEntry(2)->Army, 1);
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(BuildingWindow->FindObject("sb_eBar"));
    ASSERT_NE(bar, nullptr);
    bar->SetPosition(1.0f);
    ScrollEncounterList(bar);
    EXPECT_EQ(EncounterEntry(0)->Offset, -320);
    EXPECT_EQ(EncounterEntry(4)->Offset, 640 - 320);
    StoryEventTexts.clear();
}

// What the building window prints, by text: the colour each text was printed in.
// The colour a text was printed in, read from the sprite that shows it.
uint32_t PrintedColour(const std::u16string& text) {
    const int32_t sprite = recorded_drawing::SpriteShowing(text);
    if (sprite < 0) {
        ADD_FAILURE() << "never printed";
        return 1;
    }
    return recorded_drawing::Color(sprite);
}

// Colour 0 is the font's own colour (white in the interface fonts); black is asked with its alpha.
constexpr uint32_t PrintedBlack = 0xFF000000u;

TEST_F(BuildingTabScreen, TheDescriptionAndTheEncounterNameAndPreamblePrintBlack) {
    MapBuildingTexts[1].Subtitle = u"A market town";
    StoryEventTexts.assign(4, TStoryEventText{});
    StoryEventTexts[1].Title = u"The old well";
    StoryEventTexts[1].Text = u"<preamb>Water!</preamb> and more";
    TriggeredEvents = {1};
    // The interface fonts on the renderer, whose printed texts read back.
    const auto savedFonts = UIFonts;
    for (size_t slot = 0; slot < UIFonts.size(); ++slot) {
        recorded_drawing::AddFont(static_cast<int32_t>(slot), 8, 0, 16);
        UIFonts[slot] = static_cast<int32_t>(slot);
    }
    Open();
    BuildEncounterList();
    UIFonts = savedFonts;
    ASSERT_EQ(EncounterCount(), 1);
    const TEncounterView* entry = EncounterEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(PrintedColour(u"The old well"), PrintedBlack);
    EXPECT_EQ(PrintedColour(u"Water!"), PrintedBlack);
    EXPECT_EQ(PrintedColour(u"A market town"), PrintedBlack);
    StoryEventTexts.clear();
}

TEST_F(BuildingTabScreen, StartingAnEncounterForcesItsEventAndHidesTheTab) {
    StoryEventTexts.assign(4, TStoryEventText{});
    TriggeredEvents = {3};
    Open();
    ASSERT_EQ(BuildingWin.CurrentTab, TabEncounters);
    ASSERT_EQ(EncounterCount(), 1);
    TGUI_Button probe(Render);
    probe.Tag = 0;
    CurrentEvent = 0;
    StartEncounter(&probe);
    EXPECT_EQ(LastStartedEncounter(), -3);
    EXPECT_EQ(BuildingWindow->GetValue("Enc.vis"), 0);
    CurrentEvent = 0;
    StoryEventTexts.clear();
}

class BuildingHireScreen : public BuildingTabScreen {
protected:
    void SetUp() override {
        BuildingTabScreen::SetUp();
        savedOptions = UnitCostOptions;
        UnitCostOptions.RecruitHiring = UnitCostOptions.MercenaryHiring = UnitCostOptions.LeaderHiring = 100;
        recruitType = world.AddType([](TPersonage& p) {
            p.Cost = 40;
            p.Kind = 6;
            p.MainAction = 4;
        });
        UnitTypeCount = std::max(UnitTypeCount, recruitType);
        TMapBuilding& town = MapBuildings[1];
        town.ServiceFlags[ServiceShop] = 0;
        town.Kind = bkCastle;
        town.ServiceFlags[ServiceHireSlots] = 1;
    }
    void TearDown() override {
        UnitCostOptions = savedOptions;
        BuildingTabScreen::TearDown();
    }
    void AddSlot(int32_t s, int32_t available) {
        THireSlotDef& def = MapBuildings[1].HireSlotDefs[static_cast<size_t>(s - 1)];
        def.UnitType = static_cast<int16_t>(recruitType);
        def.OpenToHero = 1;
        def.HireCategory = StoredHireCategory(THireCategory::Mercenary);
        def.MaxCount = 5;
        BuildingState(1).HireSlots[static_cast<size_t>(s - 1)].UnitType = static_cast<int16_t>(recruitType);
        BuildingState(1).HireSlots[static_cast<size_t>(s - 1)].Available = static_cast<int16_t>(available);
    }
    TUnitCostOptions savedOptions;
    int32_t recruitType = 0;
};

TEST_F(BuildingHireScreen, HiringTheLastRecruitShowsX0AndRefusesTheSlot) {
    AddSlot(1, 1);
    Open();
    ASSERT_EQ(BuildingWin.CurrentTab, TabHire);
    THireUnit* slot = HireSlot(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Visible);
    EXPECT_EQ(slot->Count->Text, u"x1");
    ASSERT_TRUE(slot->Button->Visible);
    const int32_t price = GetHireCost(1, 1, PlayerArmyIndex);
    const int32_t before = Gold();
    ClickOn(*slot->Button);
    EXPECT_EQ(Gold(), before - price);
    EXPECT_EQ(slot->Count->Text, u"x0");
    EXPECT_EQ(BuildingWin.HireCodes[1], HireNotAvailable);
    interface_texts::Set("Hints", "PersHire_NotAvailableUnit", u"No one is left to hire.");
    EXPECT_EQ(HireRefusalHint(1), u"No one is left to hire.");
}

// The slot that has no one left keeps its button under the pointer, so that its hint says why, but the
// button shows its disabled picture in every state and a click hires nobody.
TEST_F(BuildingHireScreen, TheLastRecruitsButtonLooksDisabledAndHiresNobody) {
    AddSlot(1, 1);
    Open();
    THireUnit* slot = HireSlot(1);
    ASSERT_NE(slot, nullptr);
    TGUI_Button& button = *slot->Button;
    EXPECT_NE(button.NormalImage, button.DisabledImage);
    ClickOn(button);
    ASSERT_EQ(slot->Count->Text, u"x0");
    EXPECT_TRUE(button.Visible);
    EXPECT_TRUE(button.Enabled);
    EXPECT_EQ(button.NormalImage, button.DisabledImage);
    EXPECT_EQ(button.HoverImage, button.DisabledImage);
    EXPECT_EQ(button.DownImage, button.DisabledImage);
    const int32_t gold = Gold();
    const int32_t units = MapArmy(PlayerArmyIndex).UnitCount;
    ClickOn(button);
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(MapArmy(PlayerArmyIndex).UnitCount, units);
    // Stock again: the button looks like one again.
    BuildingState(1).HireSlots[0].Available = 1;
    RefreshBuildingWindow(TabHire);
    EXPECT_NE(slot->Button->NormalImage, slot->Button->DisabledImage);
}

// The attack row has a picture even when the recruit's weapon kind and the axe have none of their own.
TEST_F(BuildingHireScreen, TheAttackRowAlwaysHasAPicture) {
    AddSlot(1, 2);
    Open();
    THireUnit& slot = *HireSlot(1);
    ASSERT_TRUE(slot.Visible);
    for (const TOneProp& prop : slot.Props)
        EXPECT_GE(prop.Icon->Sprite, 0);
    EXPECT_TRUE(slot.Props[1].Icon->Visible);
}

// Every parameter row names its parameter when the pointer enters its icon; the attack row without a
// weapon kind names the attack.
TEST_F(BuildingHireScreen, EveryParameterRowHasAHint) {
    if (HintSlots.empty())
        CreateHintSlots(12);
    const std::pair<const char*, const char16_t*> keys[] = {
        {"Health", u"Health"},          {"Attack", u"Attack"},
        {"Initiative", u"Initiative"},  {"MeleeDefense", u"Melee defence"},
        {"DistanceDefense", u"Ranged"}, {"MagicDefense", u"Magic defence"}};
    for (const auto& [key, text] : keys)
        interface_texts::Set("Hints", key, text);
    AddSlot(1, 2);
    Open();
    THireUnit* slot = HireSlot(1);
    ASSERT_NE(slot, nullptr);
    const char16_t* expected[6] = {u"Health",        u"Attack", u"Initiative",
                                   u"Melee defence", u"Ranged", u"Magic defence"};
    for (size_t i = 0; i < slot->Props.size(); ++i) {
        TGUI_Object& icon = *slot->Props[i].Icon;
        ASSERT_NE(icon.OnEnter, nullptr) << i;
        icon.Tag = HirePropCodes[i];
        icon.OnEnter(&icon);
        const THint& hint = SharedHint();
        EXPECT_EQ(hint.Owner, &icon) << i;
        ASSERT_FALSE(hint.Lines.empty()) << i;
        ASSERT_TRUE(hint.Lines[0].Text) << i;
        ASSERT_GE(hint.Lines[0].Text->Count, 1) << i;
        EXPECT_EQ(hint.Lines[0].Text->Texts[0], expected[i]) << i;
    }
}

// The labels print in their colour whenever they have a font and a text, and black text shows only when
// drawn over the picture (an added black adds nothing). The count, which stands on the recruit's dark
// portrait, keeps its light font's own colour.
TEST_F(BuildingHireScreen, TheHireCaptionsAreBlack) {
    AddSlot(1, 2);
    Open();
    THireUnit* slot = HireSlot(1);
    ASSERT_NE(slot, nullptr);
    std::vector<const TGUI_Label*> labels = {slot->PriceLabel.get(), slot->Caption.get()};
    for (const TOneProp& prop : slot->Props)
        labels.push_back(prop.Value.get());
    for (const TGUI_Label* label : labels) {
        EXPECT_EQ(label->Color, PrintedBlack);
        EXPECT_EQ(label->Blending, TTextBlending::Normal);
    }
    EXPECT_EQ(slot->Count->Color, 0u);
    EXPECT_EQ(slot->Count->Blending, TTextBlending::Normal);
}

TEST_F(BuildingHireScreen, FourSlotsScrollTheWholeRangeWithOneWheelStep) {
    for (int32_t s = 1; s <= 4; ++s)
        AddSlot(s, 2);
    Open();
    ASSERT_EQ(BuildingWin.ActiveHireSlots, 4);
    const int32_t top = BuildingWindow->GetValue("Window.Y");
    EXPECT_EQ(HireSlot(1)->Y, top + 530);
    ScrollHireSlotsByWheel(-120);
    EXPECT_FLOAT_EQ(BuildingWin.HireScroll, 1.0f);
    EXPECT_EQ(HireSlot(1)->Y, top + 530 - 150);
    EXPECT_EQ(HireSlot(4)->Y, top + 530 + 300);
    // Slot 1 left the band; slot 4 is in it.
    EXPECT_FALSE(HireSlot(1)->Visible);
    EXPECT_TRUE(HireSlot(4)->Visible);
}

TEST_F(BuildingHireScreen, EveryFillStartsTheAttackRowFromTheAxe) {
    AddSlot(1, 2);
    Open();
    THireUnit& slot = *HireSlot(1);
    // A previous recruit's weapon is not kept.
    slot.Props[1].Icon->Tag = 77;
    slot.Props[1].Icon->Sprite = 12345;
    RefreshBuildingWindow(TabHire);
    EXPECT_NE(slot.Props[1].Icon->Sprite, 12345);
    EXPECT_NE(slot.Props[1].Icon->Tag, 77);
}

TEST_F(BuildingHireScreen, OnlyTwelveAbilityIconsAreShown) {
    AddSlot(1, 2);
    world.SetBonus(TBonusType::bAxe, 1);
    Open();
    THireUnit& slot = *HireSlot(1);
    ClearHireBonusIcons(1);
    for (THireIcon& icon : slot.Icons)
        icon.Icon->Sprite = -1;
    // Fill all 24 icons through the grid directly.
    for (int32_t i = 0; i < HireIconCount; ++i) {
        slot.Icons[static_cast<size_t>(i)].Icon->Sprite = 100 + i;
        slot.Icons[static_cast<size_t>(i)].Id = i;
    }
    slot.NextIcon = HireIconCount;
    SetHireSlotVisible(1, true);
    int32_t shown = 0;
    for (const THireIcon& icon : slot.Icons)
        shown += icon.Icon->Visible ? 1 : 0;
    EXPECT_EQ(shown, HireIconsShown);
    EXPECT_FALSE(slot.Icons[12].Icon->Visible);
}

TEST_F(BuildingHireScreen, ADismissalOnTheHireTabHidesRefusedButtonsOrLeavesTheTab) {
    AddSlot(1, 2);
    AddSlot(2, 0);
    MapBuildings[1].ServiceFlags[ServiceShop] = 1;
    Open();
    ASSERT_EQ(BuildingWin.CurrentTab, TabHire);
    ASSERT_TRUE(HireSlot(2)->Visible);
    UpdateHireAvailability(false);
    EXPECT_TRUE(HireSlot(1)->Button->Visible);
    EXPECT_FALSE(HireSlot(2)->Button->Visible);
    EXPECT_EQ(BuildingWin.CurrentTab, TabHire);
    // No recruit left at all: another tab.
    BuildingState(1).HireSlots[0].Available = 0;
    UpdateHireAvailability(false);
    EXPECT_NE(BuildingWin.CurrentTab, TabHire);
}

} // namespace

namespace {

TEST_F(BuildingHireScreen, AVisitSellsHiresAndLeavesWithEscape) {
    AddSlot(1, 3);
    MapBuildings[1].Kind = bkTown;
    MapBuildings[1].ServiceFlags[ServiceShop] = 1;
    T3D_Scene* scene = Render->Scene_Get(BuildingWindow->Scene);
    ASSERT_NE(scene, nullptr);
    const int32_t blur = scene->AddPass("BLUR", 0, 0, 0, 0);
    scene->EnablePass("BLUR", false);
    MapBuildingTexts[1].Subtitle = u"By the river # a comment";
    const TBuildingPose before = CurrentMapPose();
    Open();
    EXPECT_EQ(scene->PassEnabled.at(static_cast<size_t>(blur)), 0); // on at the move's end, off once active
    // The third text went into the description list; the layout's caption only lent its place.
    auto* description = dynamic_cast<TGUI_StringList*>(BuildingWindow->FindObject("Building_Description"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->Visible);
    ASSERT_GE(description->Count, 1);
    EXPECT_EQ(description->Texts[0], u"By the river");
    EXPECT_FALSE(BuildingWindow->FindObject("c_Description")->Visible);
    ASSERT_EQ(BuildingWin.CurrentTab, TabTrade);
    const int32_t gold = Gold();
    TInventoryList& army = *BuildingArmyList();
    TItemSlot& cell = army.Cells[static_cast<size_t>(CellOf(army, swordItem))];
    ClickOn(*cell.TradeButton);
    EXPECT_EQ(Gold(), gold + GetPlayerItemPrice(swordItem, true));
    // The hire tab: its button's mouse-down selects it.
    TGUI_Object* hireTab = BuildingWindow->FindObject("b_Hire");
    ASSERT_NE(hireTab, nullptr);
    ASSERT_NE(hireTab->OnMouseDown, nullptr);
    hireTab->OnMouseDown(hireTab);
    ASSERT_EQ(BuildingWin.CurrentTab, TabHire);
    // The sale was stored when the tab changed.
    EXPECT_EQ(MapArmy(PlayerArmyIndex).BagCount, 0);
    const int32_t units = MapArmy(PlayerArmyIndex).UnitCount;
    ClickOn(*HireSlot(1)->Button);
    EXPECT_EQ(HireSlot(1)->Count->Text, u"x2");
    EXPECT_GT(MapArmy(PlayerArmyIndex).UnitCount, units);
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    EXPECT_EQ(BuildingWindow->State, BuildingClosingMove);
    for (int i = 0; i < 6; ++i) {
        Ticks += 250;
        RunFrame();
    }
    EXPECT_FALSE(BuildingWindowOnTop());
    EXPECT_EQ(CurrentMapPose(), before);
}

} // namespace

namespace {

TEST_F(BuildingTabScreen, TheGarrisonPanelShowsTheHerosGarrisonOnly) {
    const int32_t garrison = BuildingObjectIndex(1);
    ASSERT_LT(static_cast<size_t>(garrison), MapArmies.size());
    MapArmy(garrison).Active = 1;
    MapBuildings[1].GarrisonLimit = 3;
    MapBuildings[1].GarrisonInactive = 0;
    Open();
    // Not the hero's: no garrison tab, nothing shown on the actions tab either.
    EXPECT_FALSE(BuildingWin.Available.Garrison);
    RefreshBuildingWindow(TabGarrison);
    EXPECT_EQ(BuildingWindow->GetValue("Garrison.vis"), 0);
    // The hero's: the garrison panel shows the garrison army.
    BuildingState(1).Owner = PlayerArmyIndex;
    BuildingWin.DefaultTabGuard = false;
    ChooseDefaultBuildingTab();
    EXPECT_TRUE(BuildingWin.Available.Garrison);
    RefreshBuildingWindow(TabGarrison);
    EXPECT_EQ(BuildingWindow->GetValue("Garrison.vis"), 1);
    ASSERT_NE(BuildingGarrisonPanel(), nullptr);
    EXPECT_EQ(BuildingGarrisonPanel()->Army, garrison);
    EXPECT_EQ(BuildingGarrisonPanel()->Enabled, 1);
    RefreshBuildingWindow(TabTrade);
    EXPECT_EQ(BuildingWindow->GetValue("Garrison.vis"), 0);
    EXPECT_EQ(BuildingGarrisonPanel()->Enabled, 0);
}

} // namespace

namespace {

TEST_F(BuildingTabScreen, TheMapsGoldLabelsAreShownInTheWindowWhileItIsOpen) {
    TGUI_Label gold(Render), time(Render);
    time.Visible = true;
    MapInterfacePanels.Gold = &gold;
    MapInterfacePanels.Time = &time;
    Open();
    EXPECT_EQ(BuildingWindow->FindObject("cGold"), &gold);
    EXPECT_EQ(gold.X, BuildingWindow->GetValue("c_Gold.X"));
    EXPECT_EQ(gold.Y, BuildingWindow->GetValue("c_Gold.Y"));
    EXPECT_TRUE(gold.Visible);
    EXPECT_FALSE(time.Visible);
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    for (int i = 0; i < 6; ++i) {
        Ticks += 250;
        RunFrame();
    }
    RunFrame();
    ASSERT_FALSE(BuildingWindow->IsOpen);
    EXPECT_EQ(BuildingWindow->FindObject("cGold"), nullptr);
    EXPECT_EQ(BuildingWindow->FindObject("cTime"), nullptr);
    MapInterfacePanels = TMapInterfacePanels();
}

} // namespace
