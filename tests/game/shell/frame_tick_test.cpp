/*
 * Checks the per-frame work of the game's shell and the helpers around it, in three groups that
 * each have a fixture. The health bar tests draw on a recording device and compare the draws,
 * turned into text, with expected lists. The campaign tests call list and formation helpers on a
 * small fake map. The frame tests hook FrameTick behind the GUI frame, so RunFrame drives it,
 * while the time comes from a variable the test sets. Nearly all the state is global, so each
 * fixture installs what it needs in SetUp and resets it in TearDown.
 */
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/core/game_texts.h"
#include "game/core/personage.h"
#include "game/shell/console.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/music.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_check_box.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// ---- Health bars, as the draws and texture rectangles they make ----

// The bar sprites 1..5 show parts of a 40 x 6 texture on a renderer of the recording device; the
// marker sprites 6..10 have none.
constexpr int32_t BarTextureWidth = 40;

// "rect S WxH from L" as quad 0 of a bar sprite shows its texture now.
std::string RectOf(int32_t index) {
    // Quad 0 starts at vertex 0 and its right edge is vertex 1, so their U values give the
    // horizontal part shown. With U from 0.5 to 1 the result is "20x6 from 20". The height is the
    // sprite's own, not one worked out from V.
    const T3D_Sprite* sprite = MainRender->Sprite_Get(index);
    const float u0 = sprite->Vertices[0].U;
    const float u1 = sprite->Vertices[1].U;
    return "rect " + std::to_string(index) + " " +
           std::to_string(static_cast<int>(std::lround((u1 - u0) * BarTextureWidth))) + "x" +
           std::to_string(static_cast<int>(std::lround(sprite->Height))) + " from " +
           std::to_string(static_cast<int>(std::lround(u0 * BarTextureWidth)));
}

// The draws as "S (x, y)", each draw of a bar sprite after the texture rectangle it was drawn with
// (a bar sprite is drawn at most once a bar, so its rectangle after the bar is the one it was drawn
// with).
std::vector<std::string> BarLog() {
    // Turns each recorded draw, such as "sprite 1 at (100, 50) alpha 200", into "1 (100, 50)",
    // keeping the draw order.
    std::vector<std::string> log;
    for (const std::string& d : recorded_drawing::Draws()) {
        // 7 is the length of "sprite ", so this is where the sprite's number begins.
        const size_t sprite = d.find("sprite ") + 7;
        const size_t alpha = d.find(" alpha ");
        // The alpha is the last part of the text and is the 200 the tests pass in; it is checked
        // here for bars and markers alike and then left out of the log.
        EXPECT_EQ(d.substr(alpha), " alpha 200");
        std::string text = d.substr(sprite, alpha - sprite);
        const size_t at = text.find(" at ");
        const int32_t index = std::stoi(text.substr(0, at));
        // The markers have no texture, so they have no rectangle to report.
        if (index >= 1 && index <= 5)
            log.push_back(RectOf(index));
        text.replace(at, 4, " ");
        log.push_back(text);
    }
    return log;
}

// The defaults describe an unhurt unit without mana, mount or stat change, so a case names just
// what differs. Designated initializers must follow the order of these fields.
struct UnitValues {
    int32_t FullHits = 100, Cap = 100, Hits = 100, Wounds = 0, WoundSteps = 0;
    uint8_t MainAction = 4;
    int32_t Mana = 0, MaxMana = 0, Mounted = 0, Charges = 0;
    int16_t Gain = 0; // Defense above its natural value
};

// Builds the unit DrawHealthBar reads. FullHits is the length of the whole bar and Cap the health
// the unit can still reach, so a Cap below FullHits gives the "lost" part: 75 of 100 leaves 10 of
// the 40 pixels lost.
TPersonage MakeUnit(const UnitValues& v) {
    TPersonage u;
    // Whatever is not set below is zero, so a case does not depend on leftover memory.
    std::memset(static_cast<void*>(&u), 0, sizeof u);
    u.FullHits = v.FullHits;
    u.Stat[0] = static_cast<int16_t>(v.Cap);
    u.Stat[4] = static_cast<int16_t>(v.MaxMana);
    // A base above zero, so that a Gain of -2 still leaves a positive value, 8.
    u.Stat[5] = 10;
    u.CurHits = static_cast<int16_t>(v.Hits);
    u.Wounds = v.Wounds;
    u.WoundLimit = v.WoundSteps;
    u.MainAction = v.MainAction;
    u.CurMana = static_cast<int16_t>(v.Mana);
    u.Mounted = static_cast<uint8_t>(v.Mounted);
    u.LanceCharges = v.Charges;
    // The natural block equals the statistics: no change unless Gain says so.
    u.BattleHits = u.Stat[0];
    u.BattleInitiative = u.Stat[1];
    // The tail begins at statistic 2, hence the shift: Stat[5] is kept in NaturalParamsTail[3].
    for (int32_t c = 2; c < 8; ++c)
        u.NaturalParamsTail[c - 2] = u.Stat[c];
    // Added after the copy above. Added before it, the natural value would move too and no change
    // would show.
    u.Stat[5] = static_cast<int16_t>(u.Stat[5] + v.Gain);
    return u;
}

class HealthBarTest : public ::testing::Test {
protected:
    // Sets up one texture and eleven sprites whose numbers the expected logs rely on.
    void SetUp() override {
        recorded_drawing::Install();
        // The bars are drawn while the scene renders.
        MainRender->CurrentScene = 0;
        const int32_t texture = MainRender->Texture_CreateTarget(0, BarTextureWidth, 6, 1,
                                                                 d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
        // Sprite 0 is a filler that makes the bars start at 1.
        for (int32_t i = 0; i <= 10; ++i) {
            const int32_t index = MainRender->Sprite_Add(BarTextureWidth, 6);
            // The logs name sprites by number, so a different numbering would make every
            // expectation below meaningless; the set-up stops here instead.
            ASSERT_EQ(index, i);
            if (i >= 1 && i <= 5)
                MainRender->Sprite_Get(index)->SetTextureSlot(texture, 0, true);
        }
        WoundMarkerSprite = 6;
        ChargeMarkerSprite = 7;
        // In the cases below a gain draws the first of these, 8, and a loss the second, 9.
        StatChangeSprites = {8, 9, 10};
    }
    void TearDown() override {
        recorded_drawing::Uninstall();
        ResetShellServices();
        ResetFrameTick();
    }
    // Each bar sprite shows a sliver no bar draws, so a rectangle left from before shows in the log.
    void MarkBarSprites() {
        // Each case starts from bars of their full 40 x 6 (drawing a part leaves the sprite that size).
        constexpr float sliver = static_cast<float>(BarTextureWidth - 1) / BarTextureWidth;
        for (int32_t i = 1; i <= 5; ++i) {
            T3D_Sprite* sprite = MainRender->Sprite_Get(i);
            // The size is restored first and the sliver set after it, so the sliver is what
            // remains. It covers U from 39/40 to 1, and a bar drawn without setting its rectangle
            // would log as "1x6 from 39".
            sprite->SetQuadTexRect(BarTextureWidth, 6, 0, 0, 0);
            sprite->SetQuadUV(0, sliver, 0.0f, 1.0f, 1.0f);
        }
    }
};

// Compares the complete log of each case, so an extra, missing or reordered draw fails as well.
// The order is health, lost, missing, wound markers, then mana.
TEST_F(HealthBarTest, DrawsTheBarsOfAUnit) {
    // Widths are shares of 40 pixels: 50 of 100 hits gives 20 for health and 20 for missing, which
    // starts at x 120. A cap of 34 gives 13.6, rounded to 14, and the lost part takes the
    // remaining 26. Mana 5 of 20 gives 10, on a row 8 pixels higher. Parts of zero width are not
    // drawn, and hits above the maximum stop at the full 40.
    struct Case {
        const char* Name;
        uint8_t Mode;
        UnitValues Unit;
        std::vector<std::string> Log;
    };
    // The bar is 40 x 6 at (100, 50): health 1, missing 2, lost 3, mana 4, empty mana 5.
    const std::vector<Case> cases = {
        {"full", 1, {}, {"rect 1 40x6 from 0", "1 (100, 50)"}},
        {"partial",
         1,
         {.Hits = 50},
         {"rect 1 20x6 from 0", "1 (100, 50)", "rect 2 20x6 from 20", "2 (120, 50)"}},
        {"lost and missing with a wound",
         1,
         {.Cap = 75, .Hits = 50, .Wounds = 1, .WoundSteps = 4},
         {"rect 1 20x6 from 0", "1 (100, 50)", "rect 3 10x6 from 30", "3 (130, 50)", "rect 2 10x6 from 20",
          "2 (120, 50)", "6 (131, 47)"}},
        {"two wounds of three",
         1,
         {.Cap = 34, .Hits = 34, .Wounds = 2, .WoundSteps = 3},
         {"rect 1 14x6 from 0", "1 (100, 50)", "rect 3 26x6 from 14", "3 (114, 50)", "6 (129, 47)",
          "6 (116, 47)"}},
        {"dead", 1, {.Hits = 0}, {"rect 2 40x6 from 0", "2 (100, 50)"}},
        {"overfull", 1, {.Hits = 130}, {"rect 1 40x6 from 0", "1 (100, 50)"}},
        {"wounds without wound steps",
         1,
         {.Wounds = 2, .WoundSteps = 0},
         {"rect 1 40x6 from 0", "1 (100, 50)"}},
        {"no maximum health", 3, {.FullHits = 0, .Hits = 5, .MainAction = 16, .MaxMana = 10}, {}},
        {"caster",
         3,
         {.MainAction = 16, .Mana = 5, .MaxMana = 20},
         {"rect 1 40x6 from 0", "1 (100, 50)", "rect 4 10x6 from 0", "4 (100, 42)", "rect 5 30x6 from 10",
          "5 (110, 42)"}},
        {"caster at full mana",
         3,
         {.MainAction = 16, .Mana = 20, .MaxMana = 20},
         {"rect 1 40x6 from 0", "1 (100, 50)", "rect 4 40x6 from 0", "4 (100, 42)"}},
        {"dead caster shows empty mana",
         3,
         {.Hits = 0, .MainAction = 16, .Mana = 20, .MaxMana = 20},
         {"rect 2 40x6 from 0", "2 (100, 50)", "rect 5 40x6 from 0", "5 (100, 42)"}},
        {"caster without mana",
         3,
         {.MainAction = 16, .Mana = 5, .MaxMana = 0},
         {"rect 1 40x6 from 0", "1 (100, 50)"}},
        {"mana bar only in mode 3",
         1,
         {.MainAction = 16, .Mana = 5, .MaxMana = 20},
         {"rect 1 40x6 from 0", "1 (100, 50)"}},
        {"lance charges",
         3,
         {.Mounted = 1, .Charges = 2},
         {"rect 1 40x6 from 0", "1 (100, 50)", "7 (121, 58)", "7 (101, 58)"}},
        {"no charges left", 3, {.Mounted = 1, .Charges = 0}, {"rect 1 40x6 from 0", "1 (100, 50)"}},
        {"stat gain", 3, {.Gain = 2}, {"rect 1 40x6 from 0", "1 (100, 50)", "8 (142, 44)"}},
        {"stat loss", 3, {.Gain = -2}, {"rect 1 40x6 from 0", "1 (100, 50)", "9 (142, 44)"}},
        {"stat icon only in mode 3", 2, {.Gain = 2}, {"rect 1 40x6 from 0", "1 (100, 50)"}},
    };
    // The cases share the sprites and the draw list, so both are put back before each one.
    for (const Case& c : cases) {
        recorded_drawing::ClearDraws();
        MarkBarSprites();
        DrawHealthBar(c.Mode, MakeUnit(c.Unit), 1, 2, 3, 100, 50, 200, 4, 5);
        EXPECT_EQ(BarLog(), c.Log) << c.Name;
    }
}

// A partial bar leaves its sprite as wide as the part it showed; the next frame still measures the whole
// bar, by the picture the sprite was made from, so a wounded unit's bar does not shrink frame by frame.
TEST_F(HealthBarTest, AWoundedUnitsBarKeepsItsLengthFromFrameToFrame) {
    // Sprite 1 stands for all five bars here, since they share this texture.
    T3D_Texture* picture = MainRender->Textures.Get(MainRender->Sprite_Get(1)->MainTexture);
    ASSERT_NE(picture, nullptr);
    // The fixture makes the texture as a render target and not from an image file, so the picture
    // size that the bar is measured by is filled in by hand.
    picture->ImageWidth = BarTextureWidth;
    picture->ImageHeight = 6;
    const TPersonage unit = MakeUnit({.Hits = 50});
    const std::vector<std::string> half = {"rect 1 20x6 from 0", "1 (100, 50)", "rect 2 20x6 from 20",
                                           "2 (120, 50)"};
    // The sprites are deliberately not restored between frames. After frame 1 sprite 1 is 20 wide;
    // measured by that width, half health would give 10 pixels in frame 2 and 5 in frame 3.
    for (int frame = 1; frame <= 3; ++frame) {
        recorded_drawing::ClearDraws();
        DrawHealthBar(1, unit, 1, 2, 3, 100, 50, 200, 4, 5);
        EXPECT_EQ(BarLog(), half) << "frame " << frame;
    }
}

// ---- Pending armies and the hero's slot on a campaign ----

class CampaignShellTest : public ::testing::Test {
protected:
    // The fake map goes in before the world is built. The tests use armies 1 to 3 and -1 and -2 of
    // that world, and PlayerArmyIndex for the hero.
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetFrameTick();
    }
};

// Adding and compacting have separate duties: adding rejects just the duplicates, and compacting
// later drops whatever is not a live army.
TEST_F(CampaignShellTest, PendingArmiesKeepTheLiveOnesInOrder) {
    // Inactive and defeated are two separate reasons to be dropped, so armies 2 and 3 cover one
    // each.
    MapArmy(2).Active = 0;
    MapArmy(3).Defeated = 1;
    MapArmy(-1).Active = 1;
    MapArmy(-2).Active = 0;
    EXPECT_FALSE(CompactPendingArmies()) << "an empty list";
    for (int32_t army : {1, -1, 0, 1, 2, 3, -2, 99, -7, -1})
        AddPendingArmy(army);
    // The second 1 and the second -1 are gone, while 0 and the numbers without an army, 99 and -7,
    // are still in the list.
    EXPECT_EQ(PendingArmies, (std::vector<int32_t>{1, -1, 0, 2, 3, -2, 99, -7}));
    EXPECT_TRUE(HasPendingArmies());
    // The result tells whether an army is left. 0, 2, 3, -2, 99 and -7 go, and 1 and -1 keep their
    // order.
    EXPECT_TRUE(CompactPendingArmies());
    EXPECT_EQ(PendingArmies, (std::vector<int32_t>{1, -1}));
    MapArmy(1).Active = 0;
    MapArmy(-1).Active = 0;
    EXPECT_FALSE(CompactPendingArmies());
    EXPECT_TRUE(PendingArmies.empty());
    // Assigned directly, because AddPendingArmy would not take the second 0. A list of zeros is
    // not empty but counts as having nothing pending.
    PendingArmies = {0, 0};
    EXPECT_FALSE(HasPendingArmies());
}

// The grid is stored six places to a row, but the slot advances by four a row: slot = (row - 1) *
// 4 + column - 1. Row 2, column 6 is place 11 and slot 9. Slots of neighbouring rows therefore
// overlap: row 1, column 5 and row 2, column 1 both give 4.
TEST_F(CampaignShellTest, HeroSlotFromTheFormationGrid) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> Hero; // (row, column) places holding personage 1
        int32_t Slot;
    };
    // With the hero in two places the one in row 1 decides: 4, and not the 6 of row 2, column 3.
    // Without the hero the answer is -1.
    for (const Case& c : {Case{{{1, 1}}, 0}, Case{{{1, 6}}, 5}, Case{{{2, 1}}, 4}, Case{{{2, 6}}, 9},
                          Case{{{3, 1}}, 8}, Case{{{3, 6}}, 13}, Case{{{2, 3}, {1, 5}}, 4}, Case{{}, -1}}) {
        TMapArmy& hero = MapArmy(PlayerArmyIndex);
        // Refilled for each case, which also removes the hero of the case before.
        std::fill(std::begin(hero.Formation), std::end(hero.Formation), 2);
        // A negative entry among the others must be passed over. Place 7 is row 2, column 2, which
        // no case uses for the hero.
        hero.Formation[7] = -1;
        for (auto [row, column] : c.Hero)
            hero.Formation[(row - 1) * 6 + column - 1] = 1;
        EXPECT_EQ(GetHeroSlot(), c.Slot) << c.Hero.size();
    }
}

// ---- The frame tick in scripted frames ----

uint32_t frameTicks = 0;
// The clock of the frame tests: time stands still until a test assigns frameTicks.
uint32_t FrameTicks() {
    return frameTicks;
}

// Runs FrameTick after every GUI frame with scripted time and a temporary user folder.
class FrameTickTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ResetFrameTick();
        ResetShellServices();
        ResetSoundTables();
        ResetMusic();
        // The earlier source is kept so that TearDown can give it back to the tests that follow.
        previousTick = SetTickSource(FrameTicks);
        frameTicks = 1000;
        ResetGameClock();
        ProgramFolder = dir.Folder() + "program/"; // screenshots go to the user's folder, not here
        UserDataPath = dir.Folder();
        // From here on each RunFrame also runs one tick, so the tests need not call FrameTick
        // themselves.
        Processor->OnAfterFrame = FrameTick;
    }
    void TearDown() override {
        // A test that sets the save state by hand may stop halfway, so it is put back here.
        SaveWriteState = TSaveWriteState::Idle;
        ResetFrameTick();
        ResetShellServices();
        SetTickSource(previousTick);
        ResetGameClock();
        ResetConsole();
        ProgramFolder.clear();
        UserDataPath.clear();
        GuiFixture::TearDown();
    }
    // Lists the screenshots directly in the user's folder. The iterator does not enter subfolders,
    // so a file written under program/ would not be found. The order of the names is unspecified,
    // so the tests read a name just when there is a single one.
    std::vector<std::string> Screenshots() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind("Velmora_ScreenShot_", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Each test has its own fixture object and so its own folder, and counts of screenshots start
    // from none.
    TempDir dir;
    TickSource previousTick = nullptr;
};

// The key acts on release: while it is held there is no file, and the surface has not even taken
// its memory.
TEST_F(FrameTickTest, F11HeldThreeFramesWritesOneFileOnRelease) {
    // As the start-up makes it: the surface's memory is taken by the first screenshot.
    ScreenshotSurface =
        Render->Texture_CreateTarget(0, 640, 480, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN, true);
    ASSERT_GE(ScreenshotSurface, 0);
    KeyDown(SDL_SCANCODE_F11);
    for (int i = 0; i < 3; ++i)
        RunFrame();
    EXPECT_TRUE(Screenshots().empty());
    EXPECT_EQ(Render->Textures.Get(ScreenshotSurface)->OffscreenSurface, nullptr);
    KeyUp(SDL_SCANCODE_F11);
    RunFrame();
    const std::vector<std::string> files = Screenshots();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].size() > 4 && files[0].substr(files[0].size() - 4) == ".tga") << files[0];
    std::ifstream in(dir.Path() / files[0], std::ios::binary);
    // A TGA header is 18 bytes long; byte 2 holds the image type and byte 16 the bits per pixel.
    std::string header(18, '\0');
    in.read(header.data(), 18);
    EXPECT_EQ(header[2], 2) << "an uncompressed true-colour image";
    // The surface has 32 bits a pixel, the file 24: the alpha channel is not written.
    EXPECT_EQ(header[16], 24);
    // One more frame with the key up shows that a release is acted on once.
    RunFrame();
    EXPECT_EQ(Screenshots().size(), 1u);
    // The player is told where it went.
    EXPECT_EQ(ConsoleNoticeShown(), u"Screenshot: " + NarrowToWide(dir.Folder() + files[0]));
}

TEST_F(FrameTickTest, AScreenshotThatCannotBeWrittenIsSaid) {
    ScreenshotSurface =
        Render->Texture_CreateTarget(0, 640, 480, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
    // This folder is never created, so opening the file fails. The notice then names the folder
    // alone, without a file name.
    UserDataPath = dir.Folder() + "missing/";
    KeyDown(SDL_SCANCODE_F11);
    RunFrame();
    KeyUp(SDL_SCANCODE_F11);
    RunFrame();
    EXPECT_TRUE(Screenshots().empty());
    EXPECT_EQ(ConsoleNoticeShown(),
              u"The screenshot could not be written to " + NarrowToWide(dir.Folder() + "missing/"));
}

// Both notices come from the interface texts in the player's language, the path in place of "%%".
TEST_F(FrameTickTest, TheScreenshotNoticesSpeakTheInterfaceLanguage) {
    SetLanguageKeys("RUS");
    // The Russian texts are UTF-8 bytes here and are expected below as the same letters in UTF-16.
    // The failure text goes on after "%%", which shows that the path is put in its place and not
    // just appended.
    TextsIni.LoadFromText(
        "[Texts]\nScreenshot_Eng=Screenshot: %%\nScreenshot_Rus=\xD0\xA1\xD0\xBD: %%\n"
        "ScreenshotFailed_Eng=Not written to %%\nScreenshotFailed_Rus=\xD0\x9D\xD0\xB5 %% !\n");
    TextsIni.SelectSection("Texts");
    ScreenshotSurface =
        Render->Texture_CreateTarget(0, 640, 480, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
    // Press and release each need a frame of their own, since the tick acts when it sees the key
    // go up.
    auto screenshot = [&] {
        KeyDown(SDL_SCANCODE_F11);
        RunFrame();
        KeyUp(SDL_SCANCODE_F11);
        RunFrame();
    };
    screenshot();
    const std::vector<std::string> files = Screenshots();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ConsoleNoticeShown(), u"\u0421\u043D: " + NarrowToWide(dir.Folder() + files[0]));
    UserDataPath = dir.Folder() + "missing/";
    screenshot();
    EXPECT_EQ(ConsoleNoticeShown(), u"\u041D\u0435 " + NarrowToWide(dir.Folder() + "missing/") + u" !");
    // These texts are global and would otherwise change the notices in later tests.
    TextsIni.Clear();
    ResetGameTexts();
}

// The kind selects an entry of CursorSprites: Normal the first, Hostile the third, Blocked the
// last. None gives -1, no sprite.
TEST_F(FrameTickTest, CursorSpriteFollowsTheKind) {
    CursorSprites = {11, 12, 13, 14, 15, 16, 17, 18};
    struct Case {
        TCursorKind Kind;
        int32_t Sprite;
    };
    // Normal comes last on purpose: the check after the loop needs 11 as the sprite left in place,
    // where applying None would give -1.
    for (const Case& c : {Case{TCursorKind::Hostile, 13}, Case{TCursorKind::Blocked, 18},
                          Case{TCursorKind::None, -1}, Case{TCursorKind::Normal, 11}}) {
        CursorKind = c.Kind;
        RunFrame();
        EXPECT_EQ(Render->CursorSprite, c.Sprite) << int(c.Kind);
    }
    // With the system cursor, kind 0 leaves everything as it was.
    UseSystemCursor = true;
    CursorKind = TCursorKind::None;
    RunFrame();
    EXPECT_EQ(Render->CursorSprite, 11);
    EXPECT_EQ(win32::GetClassCursor(MainWindowClassName), nullptr);
}

// No writer runs here; the test sets the states by hand. One frame takes Written back to Idle,
// ready for the next save.
TEST_F(FrameTickTest, ReapsAFinishedSaveWriter) {
    SaveWriteState = TSaveWriteState::Writing;
    RunFrame();
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Writing) << "a running write is left alone";
    SaveWriteState = TSaveWriteState::Written;
    RunFrame();
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Idle);
}

// The keyboard helpers must leave the same traces as the mouse: the events, the hover times and a
// flag, owned by the caller, that says the key is down.
TEST_F(FrameTickTest, KeyShortcutsPressAsThePointerWould) {
    TGUI_Window* window = MakeWindow("W");
    OpenRoot(window);
    TGUI_Object* button = AddWidget(window, 7, 10, 10, 50, 20);
    // Empties the log, so that events from opening the window do not mix with those of the key.
    TakeLog();
    frameTicks = 2500;
    // Takes a new reading of the clock. No frame runs in this test, so without it the helpers
    // would stamp the time read before.
    GetGameTime(true);
    bool pressed = false;
    PressWidgetByKey(*button, pressed);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(button->HoverStart, 2500);
    frameTicks = 2600;
    GetGameTime(true);
    ReleaseWidgetByKey(*button, pressed);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(button->HoverEnd, 2600);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"7:MouseDown", "7:Click"}));

    // This box is in no window, so its click is counted through OnClick and not through the event
    // log.
    TGUI_CheckBox box(Render);
    int clicks = 0;
    // The handler captures nothing; it reaches the local counter through this static pointer,
    // which is set anew on each run.
    static int* clickCounter = nullptr;
    clickCounter = &clicks;
    box.OnClick = [](TGUI_Object*) { ++*clickCounter; };
    box.Ticked = true;
    // Sends the click but does not flip the tick itself; that is left to the handler.
    ToggleWindowStamped(box, pressed);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(box.Ticked) << "the box keeps its state";
    EXPECT_EQ(clicks, 1);
    // Still 2600, the last time read, as the clock has not been refreshed since the button's
    // release.
    EXPECT_EQ(box.HoverStart, 2600);
    frameTicks = 2700;
    GetGameTime(true);
    StampWindowHidden(box, pressed);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(box.HoverEnd, 2700);
}

TEST_F(FrameTickTest, RefreshHintsRunsTheHintCycleOverEverySlot) {
    ResetHintModule();
    // Must also work on an empty list of slots.
    RefreshHints(); // no hint frames yet: nothing to do
    CreateHintSlots(3);
    // RefreshHints reads the clock itself: the 500 arrives in StateTime without a GetGameTime call
    // here.
    frameTicks = 500;
    // Slots 0 and 2 wait to appear after their (zero) delay; slot 1 is off and stays so.
    for (size_t slot : {size_t{0}, size_t{2}}) {
        THint& hint = HintSlots[slot];
        hint.HideFlags = HintHideAfterTime;
        hint.ShowFlags = HintShowAfterDelay;
        hint.State = HintWaiting;
    }
    RefreshHints();
    EXPECT_EQ(HintSlots[0].State, HintAppearing);
    EXPECT_EQ(HintSlots[0].StateTime, 500);
    EXPECT_EQ(HintSlots[1].State, HintOff);
    EXPECT_EQ(HintSlots[2].State, HintAppearing) << "the last slot too";
    ResetHintModule();
}

// Asking with true reads the clock and stores it in FrameTime; asking with false returns the
// stored value, so 4321 remains although the ticks are at 5000. GameClockProc gets the new 5000
// but leaves FrameTime alone.
TEST_F(FrameTickTest, GetTimeMsKeepsTheFrameTime) {
    frameTicks = 4321;
    EXPECT_EQ(GetTimeMs(true), 4321);
    EXPECT_EQ(FrameTime, 4321);
    frameTicks = 5000;
    EXPECT_EQ(GetTimeMs(false), 4321) << "the last value read";
    EXPECT_EQ(GameClockProc(true), 5000u) << "the game's clock source is the engine's until a replay";
    EXPECT_EQ(FrameTime, 4321);
}

} // namespace
