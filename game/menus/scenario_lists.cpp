// The scenario lists: scanning the scenario folders, the parchment entries, their order and layout.
#include "game/menus/scenario_lists.h"

#include "engine/file_utils.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_services.h"
#include "game/menus/save_lists.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <cmath>
#include <utility>

TScenarioList MainScenarioList;
TScenarioList UserScenarioList;
// Picks the list that ShownScenarioList returns. While the folders are scanned it also tells
// BuildScenarioListControls that the files come from a mod.
bool ShowUserScenarios = false;
int32_t SelectedScenarioIndex = 0;
std::u16string ChosenScenarioTitle;
TScenarioListArea ScenarioListArea;
// The share of the overflowing height scrolled away, from 0 at the top to 1 at the bottom.
float ScenarioScrollPosition = 0;

namespace {

constexpr uint32_t TitleColor = 0xFF000000u;
constexpr uint32_t KindColor = 0xFF412B15u;
// The parchments and the description's paper are light: the default text is dark ink on them.
constexpr uint32_t DefaultTextColor = 0xFF2A1C0Eu;
// Caps the height only when the entry is built; LayoutScenarioList gives an open description its
// full height.
constexpr int32_t DescriptionMaxHeight = 112;

int32_t FontSlot(size_t slot) {
    return UIFonts[slot];
}
int32_t TitleFont() {
    return FontSlot(29);
}
int32_t SmallFont() {
    return FontSlot(25);
}
int32_t DescriptionFont() {
    return FontSlot(26);
}

std::u16string Text(std::string_view key) {
    return MenuText("Texts", key);
}

// An entry without a picture, as in a list built without a window, counts as 0 high, so the height
// sums need no special case.
int32_t PictureHeight(const TScenarioList& list, size_t i) {
    return i < list.Pictures.size() && list.Pictures[i] ? list.Pictures[i]->Height : 0;
}
int32_t DescriptionHeight(const TScenarioList& list, size_t i) {
    return i < list.Descriptions.size() && list.Descriptions[i] ? list.Descriptions[i]->ContentHeight() : 0;
}

template <class T> void Exchange(std::vector<T>& v, size_t i, size_t j) {
    // std::swap moves the elements, so the owning pointers change places without a copy. An index
    // beyond the array leaves it as it is.
    if (i < v.size() && j < v.size())
        std::swap(v[i], v[j]);
}

void PictureClick(TGUI_Object* sender) {
    // The tag can serve as the entry's position because sorting leaves the pictures in place.
    SelectScenarioEntry(ShownScenarioList(), sender->Tag);
}

void WheelHover(TGUI_Object*) {
    // One notch is 120 units: 240 scrolls by two, while 60 divides to 0 and does nothing.
    if (MouseState.Wheel / 120 != 0)
        ScrollScenarioList(MouseState.Wheel / 120);
}

} // namespace

void TScenarioList::Clear() {
    // The sprites are known only by the indexes in this array, so they are deleted before the
    // assignment drops it. The assignment then destroys the widgets through their owning pointers.
    if (MainRender != nullptr)
        for (int32_t sprite : DescriptionSprites)
            if (sprite >= 0)
                MainRender->Sprite_Delete(sprite);
    *this = TScenarioList();
}

TScenarioKind ScenarioKindOf(bool campaign, bool continuation, bool notReady, bool userList) {
    // Tested first, so an unfinished scenario gets 99 whatever its other flags are and sorts
    // behind the rest. The continuation flag counts only together with the campaign flag: a lone
    // continuation in the user list gets 6, like a single scenario.
    if (notReady)
        return {99, "ScenarioNotReady"};
    if (campaign && continuation)
        return userList ? TScenarioKind{5, "UserScenarioCompanyContinue"}
                        : TScenarioKind{1, "ScenarioCompanyContinue"};
    if (campaign)
        return userList ? TScenarioKind{4, "UserScenarioCompanyFirst"}
                        : TScenarioKind{0, "ScenarioCompanyFirst"};
    return userList ? TScenarioKind{6, "UserScenarioOne"} : TScenarioKind{2, "ScenarioOne"};
}

bool ScenarioListTakes(uint8_t listMask, uint8_t mask, bool modFolder) {
    // The main list (mask 0) takes only a mask byte of 0, the user list (mask 1) only a byte with
    // the lowest bit set. A byte of 3 goes to the user list, since 3 & 1 is 1; a byte of 2 goes to
    // neither, unless it comes from a mod.
    return (listMask == 0 && mask == 0) || (listMask & mask) != 0 || modFolder;
}

float DescriptionRowFactor(size_t length) {
    return length > 900 ? 0.9f : 1.0f;
}

TScenarioList& ShownScenarioList() {
    return ShowUserScenarios ? UserScenarioList : MainScenarioList;
}

std::string ScenarioEntryPath(const TScenarioList& list, int32_t index) {
    if (index < 0 || index >= list.Count())
        return {};
    return list.Folders[static_cast<size_t>(index)] + list.Files[static_cast<size_t>(index)];
}

int32_t FindScenarioByName(const TScenarioList& list, std::string_view text) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Files[static_cast<size_t>(i)].find(text) != std::string::npos)
            return i;
    // On an empty list this 0 is no valid index either; ScenarioEntryPath answers it with an empty
    // path.
    return 0;
}

// Appends one entry for each accepted file and then sorts the whole list, so it can be called
// again to add a second folder. Each accepted file must push exactly one element to every array,
// even a null widget or a -1 sprite, or the arrays fall out of step.
void BuildScenarioListControls(TScenarioList& list, const std::string& folder, int32_t first, uint8_t mask,
                               const std::vector<std::string>& files, TGUI_GraphicWindow* window) {
    (void)first;
    T3D_Render* render = window != nullptr ? window->Render : nullptr;
    const TScenarioListArea& area = ScenarioListArea;
    for (const std::string& name : files) {
        if (!ReadScenarioHeader(folder + name))
            continue;
        // A reference to one global header, not a copy, so whatever the entry has to keep is
        // copied into the arrays before the next file is read.
        const TMapStoryHeader& h = ScenarioListHeader;
        if (!ScenarioListTakes(h.ScenarioListMask, mask, ShowUserScenarios))
            continue;
        // Taken before the file name is pushed, so it is the new entry's own index; the sort
        // renumbers the title tags later.
        const auto position = static_cast<int32_t>(list.Files.size());
        const TScenarioKind kind = ScenarioKindOf(h.IsCampaign != 0, h.IsCampaignContinuation != 0,
                                                  h.ScenarioNotReadyFlag != 0, mask != 0);
        // A title needs at least two characters to count. A campaign titled "A" falls back to the
        // scenario's title, and if that is empty too, the file name is shown.
        std::u16string title = h.IsCampaign != 0 && h.CampaignTitle.size() >= 2 ? h.CampaignTitle : h.Title;
        if (title.size() < 2)
            title = std::u16string(name.begin(), name.end());

        list.TitleTexts.push_back(title);
        list.Keys.push_back(kind.Key);
        list.Zero.push_back(0);
        list.Expanded.push_back(0);
        list.NotReady.push_back(h.ScenarioNotReadyFlag);
        list.Personalization.push_back(h.ScenarioListFlag);
        list.Folders.push_back(folder);
        list.Files.push_back(name);

        std::unique_ptr<TGUI_Label> titleLabel, kindLabel;
        std::unique_ptr<TGUI_Object> picture;
        std::unique_ptr<TGUI_StringList> description;
        int32_t background = -1;
        if (render != nullptr) {
            titleLabel = std::make_unique<TGUI_Label>(render);
            titleLabel->Align = TTextAlign::Centre;
            titleLabel->X = area.X + area.Width / 2;
            titleLabel->SetFont(TitleFont());
            titleLabel->SetColor(TitleColor);
            titleLabel->SetBlending(
                TTextBlending::Normal); // dark ink blends by its alpha; added, it would not show
            titleLabel->Tag = position;
            titleLabel->SetText(title);
            kindLabel = std::make_unique<TGUI_Label>(render);
            kindLabel->Align = TTextAlign::Centre;
            kindLabel->X = titleLabel->X;
            kindLabel->SetFont(SmallFont());
            kindLabel->SetColor(KindColor);
            kindLabel->SetBlending(TTextBlending::Normal);
            kindLabel->Tag = kind.Key;
            kindLabel->SetText(Text("Scenario") + Text(kind.Text));

            description = std::make_unique<TGUI_StringList>(render, 100);
            description->X = area.X + 25;
            description->Width = 440;
            description->Height = DescriptionMaxHeight;
            description->Enabled = false;
            description->Visible = false;
            // The list starts under the foot of the entry's parchment (its picture is drawn over it): an
            // empty first row keeps the first line of the text clear of it. It counts in the text's
            // height, so the entries below make room for it.
            description->Add_Item(u"", DescriptionFont(), DescriptionFont(), TTextAlign::Centre, true,
                                  DefaultTextColor, -1000);
            if (h.Description.empty()) {
                description->AddText(u"Scenario description", DescriptionFont(), DescriptionFont(),
                                     TTextAlign::Centre, DefaultTextColor, -1000);
            } else if (h.Description.size() <= 900) {
                description->AddText(h.Description, DescriptionFont(), DescriptionFont(), TTextAlign::Centre,
                                     DefaultTextColor, -1000);
            } else {
                description->AddText(h.Description, DescriptionFont(), DescriptionFont(), TTextAlign::Centre,
                                     DefaultTextColor, 0);
                // Only texts above 900 characters are set closer; one of exactly 900 takes the
                // branch before and keeps the normal spacing.
                description->SetLineSpacing(-1, DescriptionRowFactor(h.Description.size()));
            }
            // A text 300 high is cut to 112 here, one 80 high keeps its 80.
            description->SetHeight(std::min(description->ContentHeight(), DescriptionMaxHeight));

            picture = std::make_unique<TGUI_Object>(render);
            // Images are loaded only for a window on the main renderer, where Clear later deletes
            // the backgrounds; otherwise the background stays -1.
            if (MainRender == render && render != nullptr) {
                picture->Sprite = NewImageSprite(WindowsPath + "Journal\\BigScroll.DDS", 0);
                background = NewImageSprite(WindowsPath + "Journal\\quest_texture_paper512.DDS", 0);
            }
            picture->Width = GuiSpriteWidth(render, picture->Sprite);
            // This height is what PictureHeight reports, so it spaces the entries and sets the
            // wheel step.
            picture->Height = GuiSpriteHeight(render, picture->Sprite);
            picture->X = area.X;
            picture->Tag = position;
            picture->OnClick = PictureClick;
            picture->OnHover = WheelHover;
            // The window receives plain pointers, while ownership passes to the list below. Moving
            // a unique_ptr leaves the widget at its address, so the pointers stay valid through
            // the pushes and the sort.
            window->AddObject(picture.get(), "", pmByCode);
            window->AddObject(titleLabel.get(), "", pmByCode);
            window->AddObject(kindLabel.get(), "", pmByCode);
            window->AddObject(description.get(), "", pmByCode);
            // DrawScenarioList draws these widgets itself, in its own order and inside a clip
            // rectangle, so they are kept out of automatic drawing.
            for (TGUI_Object* w :
                 {static_cast<TGUI_Object*>(picture.get()), static_cast<TGUI_Object*>(titleLabel.get()),
                  static_cast<TGUI_Object*>(kindLabel.get()), static_cast<TGUI_Object*>(description.get())})
                w->AutoDraw = false;
        }
        list.Titles.push_back(std::move(titleLabel));
        list.Kinds.push_back(std::move(kindLabel));
        list.Pictures.push_back(std::move(picture));
        list.Descriptions.push_back(std::move(description));
        list.DescriptionSprites.push_back(background);
    }
    SortScenarioList(list);
}

void SortScenarioList(TScenarioList& list) {
    const auto n = static_cast<size_t>(list.Count());
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Only a strictly smaller key causes an exchange, so sorting a sorted list changes
            // nothing. Entries with equal keys may still change order: keys 2, 2, 0 become 0, 2, 2
            // with the two 2s reversed, because the first one is exchanged with the 0 at the end.
            if (list.Keys[j] >= list.Keys[i])
                continue;
            // A new array that belongs to the entry needs its exchange here as well as its push in
            // BuildScenarioListControls, or its values end up beside the wrong scenario.
            Exchange(list.Titles, i, j);
            Exchange(list.Kinds, i, j);
            Exchange(list.Zero, i, j);
            Exchange(list.Descriptions, i, j);
            Exchange(list.DescriptionSprites, i, j);
            Exchange(list.NotReady, i, j);
            Exchange(list.Personalization, i, j);
            Exchange(list.Folders, i, j);
            Exchange(list.Files, i, j);
            Exchange(list.TitleTexts, i, j);
            Exchange(list.Keys, i, j);
            // The open state is not carried along; both entries of an exchanged pair end up
            // folded.
            list.Expanded[i] = 0;
            list.Expanded[j] = 0;
        }
    // A title keeps the position of its row.
    for (size_t i = 0; i < n; ++i)
        if (list.Titles[i])
            list.Titles[i]->Tag = static_cast<int32_t>(i);
}

// Works on the two global lists, whatever list is passed. It appends without clearing, so the
// lists must be empty before another scan or the entries appear twice.
void ScanScenarioFolders(TScenarioList& list, TGUI_GraphicWindow* window) {
    (void)list;
    TScenarioListArea& area = ScenarioListArea;
    // Without a window the area keeps the values it had, at first those of its declaration.
    if (window != nullptr) {
        area.X = window->GetValue("s_List.X") + 1;
        area.Y = window->GetValue("s_List.Y") + 9;
        area.Width = window->GetValue("s_List.Width");
        area.Height = window->GetValue("s_List.Height");
        area.Visible = area.Height - 18;
    }
    // Has to be false while the game's own folder is read: the build takes it as the mod flag and
    // would otherwise put every file into both lists.
    ShowUserScenarios = false;
    TStringArray files;
    ListFiles(ScenariosPath + "*.ToV", files, false);
    const std::vector<std::string> own(files.begin(), files.end());
    // Both calls get the same files, and each file's mask byte decides which list takes it. No
    // file lands in both, since one list wants 0 and the other a set bit.
    BuildScenarioListControls(MainScenarioList, ScenariosPath, 0, 0, own, window);
    BuildScenarioListControls(UserScenarioList, ScenariosPath, 0, 1, own, window);
    // The parts are joined as they are, so ModFolder has to bring its own closing backslash.
    if (!ModFolder.empty() && IsDirectory(GamePath + ModFolder + "Scenarios")) {
        TStringArray modFiles;
        const std::string folder = GamePath + ModFolder + "Scenarios\\";
        ListFiles(folder + "*.ToV", modFiles, false);
        if (!modFiles.empty()) {
            // Set before the build so that the mod's files are taken whatever their mask byte
            // says. A mod folder without scenarios leaves it false, and the main list stays the
            // shown one.
            ShowUserScenarios = true;
            BuildScenarioListControls(UserScenarioList, folder, UserScenarioList.Count(), 1,
                                      std::vector<std::string>(modFiles.begin(), modFiles.end()), window);
        }
    }
}

void SelectScenarioEntry(TScenarioList& list, int32_t position) {
    if (position < 0 || position >= list.Count())
        return;
    SelectedScenarioIndex = position;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto k = static_cast<size_t>(i);
        // Exactly one entry is open after a selection; choosing the open one again leaves it open.
        list.Expanded[k] = i == position ? 1 : 0;
        if (i != position && list.Titles[k])
            list.Titles[k]->SetColor(DefaultTextColor);
    }
    // The open flags must be settled first, because the positions of all later entries depend on
    // them.
    LayoutScenarioList(list);
    ChosenScenarioTitle = list.TitleTexts[static_cast<size_t>(position)];
    ShowPersonalizationChoice(list.Personalization[static_cast<size_t>(position)] != 0);
    if (SoundEnabled && SndWindowPExpand > 0)
        Sound_Play(SndWindowPExpand, true, false);
}

int32_t ScenarioListHeight(const TScenarioList& list) {
    int32_t height = 0;
    for (size_t i = 0; i < static_cast<size_t>(list.Count()); ++i) {
        // A folded entry counts only its picture: three parchments of 100 with one open
        // description of 60 give 360.
        height += PictureHeight(list, i);
        if (list.Expanded[i])
            height += DescriptionHeight(list, i);
    }
    return height;
}

void LayoutScenarioList(TScenarioList& list) {
    const TScenarioListArea& area = ScenarioListArea;
    const auto n = static_cast<size_t>(list.Count());
    // Starts at minus the visible height, so the sum ends as the number of pixels that do not fit.
    // Ten pictures of 100 and one open description of 155 in a visible 820 give 1000 + 155 + 45 -
    // 820 = 380; a scroll position of 0.5 then moves the first entry up by 190.
    int32_t overflow = -area.Visible;
    for (size_t i = 0; i < n; ++i) {
        overflow += PictureHeight(list, i);
        if (list.Expanded[i])
            overflow += DescriptionHeight(list, i) + 45;
    }
    // A list that fits would give a negative overflow, and scrolling would push it down instead of
    // up.
    overflow = std::max(overflow, 0);
    int32_t y = area.Y;
    if (ScenarioScrollPosition > 0)
        y = area.Y -
            static_cast<int32_t>(std::nearbyint(ScenarioScrollPosition * static_cast<float>(overflow)));
    for (size_t i = 0; i < n; ++i) {
        // The step past the previous entry comes before the title check, so the continue below
        // cannot lose any height.
        if (i > 0) {
            y += PictureHeight(list, i - 1);
            if (list.Expanded[i - 1])
                y += DescriptionHeight(list, i - 1) + 45;
        }
        TGUI_Label* title = list.Titles[i].get();
        if (title == nullptr)
            continue;
        title->Y = y;
        if (list.Kinds[i])
            list.Kinds[i]->Y = y + 22;
        if (TGUI_Object* picture = list.Pictures[i].get()) {
            picture->Y = y - 7;
            // The clip rectangle cuts only the drawing, so a parchment scrolled out of the area is
            // disabled here to take no clicks. With area.Y 100 and a height of 838 it is enabled
            // for y from 71 to 887.
            picture->Enabled = area.Y - 30 < y && y < area.Y + area.Height - 50 && picture->Visible;
        }
        if (TGUI_StringList* d = list.Descriptions[i].get()) {
            // The picture's foot lies at y - 7 plus its height, so the description begins 13
            // pixels above it.
            d->Y = y + PictureHeight(list, i) - 20;
            d->Visible = list.Expanded[i] != 0;
            d->Enabled = false;
            if (list.Expanded[i]) {
                // Replaces the capped height from the build, so the open text shows in full.
                d->SetHeight(d->ContentHeight());
                d->OnHover = WheelHover;
                if (MainRender != nullptr)
                    if (T3D_Sprite* bg = MainRender->Sprite_Get(list.DescriptionSprites[i]))
                        bg->SetSize(0, 470, static_cast<float>(d->ContentHeight() + 35));
            }
        }
    }
}

float ScenarioWheelStep(int32_t firstPictureHeight, int32_t listHeight, int32_t areaHeight, int32_t visible) {
    // The second test keeps the divisor positive: with an area of 838 and 820 visible, a list of
    // 830 does not fit the visible part, yet 830 - 838 would be negative. A list of 1238 with a
    // first picture of 100 gives 100 / 400 = 0.25, four notches from top to bottom.
    if (listHeight <= visible || listHeight <= areaHeight)
        return 0;
    return static_cast<float>(firstPictureHeight) / static_cast<float>(listHeight - areaHeight);
}

void ScrollScenarioList(int32_t notches) {
    TScenarioList& list = ShownScenarioList();
    const float step = ScenarioWheelStep(PictureHeight(list, 0), ScenarioListHeight(list),
                                         ScenarioListArea.Height, ScenarioListArea.Visible);
    const float old = ScenarioScrollPosition;
    // Only one of the two loops runs, depending on the sign. Each stops at its end of the range:
    // from 0.1 a step of 0.25 upwards gives 0.
    for (int32_t n = notches; n > 0; --n)
        ScenarioScrollPosition = std::max(0.0f, ScenarioScrollPosition - step);
    for (int32_t n = notches; n < 0; ++n)
        ScenarioScrollPosition = std::min(1.0f, ScenarioScrollPosition + step);
    // At either end, or when the step is 0, the position stays the same and neither the scroll bar
    // nor the layout is touched.
    if (ScenarioScrollPosition != old) {
        ShowScenarioScrollPosition();
        LayoutScenarioList(list);
    }
}

// Uses the positions left by the last LayoutScenarioList, so a change to the open flags or the
// scroll position shows only after a new layout.
void DrawScenarioList(TScenarioList& list) {
    TGUI_GraphicWindow* window = SelectScenarioWindow;
    if (window == nullptr || window->Render == nullptr)
        return;
    const TScenarioListArea& area = ScenarioListArea;
    // Cuts off entries scrolled partly out of the area. The pop at the end must match it, so
    // nothing in between may return early.
    GuiPushClip(window->Render, window->Scene, area.X, area.Y - 5, area.X + 500, area.Y + area.Visible);
    for (size_t i = 0; i < static_cast<size_t>(list.Count()); ++i) {
        if (!list.Titles[i])
            continue;
        const int32_t y = list.Titles[i]->Y;
        TGUI_StringList* d = list.Descriptions[i].get();
        // Drawn from back to front: paper, text and the closing roll first, then the parchment
        // over the upper edge of the description, and the title and kind on top of the parchment.
        if (list.Expanded[i] && d != nullptr && d->Visible) {
            if (list.DescriptionSprites[i] >= 0)
                GuiDrawSprite(window->Render, window->Scene, list.DescriptionSprites[i],
                              static_cast<float>(area.X + 7), static_cast<float>(y + 46), 255);
            d->Draw(window->Scene);
            // With a text of 200 the paper runs from y + 46 to y + 281 and the roll starts at y +
            // 243, so it covers the paper's lower edge.
            if (ScenarioScrollEndSprite >= 0)
                GuiDrawSprite(window->Render, window->Scene, ScenarioScrollEndSprite,
                              static_cast<float>(area.X - 4), static_cast<float>(y + d->ContentHeight() + 43),
                              255);
        }
        if (list.Pictures[i])
            list.Pictures[i]->Draw(window->Scene);
        list.Titles[i]->Draw(window->Scene);
        if (list.Kinds[i])
            list.Kinds[i]->Draw(window->Scene);
    }
    GuiPopClip(window->Render, window->Scene);
}
