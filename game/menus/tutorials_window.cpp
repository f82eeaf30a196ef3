// Tutorials_Window, built in code: the page, the close and exit buttons and the title list, connected
// to the viewer's rules, which call its routines directly.
#include "game/menus/tutorials_window.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/menus/menu_windows.h"
#include "game/menus/tutorials.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_button.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"

#include <algorithm>
#include <memory>

// Builds the tutorial viewer's window and widgets, and turns clicks on them and key releases into
// calls of the viewer's rules. The rules call back into this code to open or close the window,
// change the page picture and move the list's selection. The window pointer and the widget struct
// below are shared by the functions here and are built and freed together. The titles become list
// rows while the window is being built, so the tutorials must be loaded first;
// ShowTutorialsPageImage then does the layout whenever a page is shown.
TGUI_Window* TutorialsWindow = nullptr;

namespace {

// The interface scene "2D", added when the renderer has none yet.
int32_t GuiScene(T3D_Render* render) {
    if (T3D_Scene* scene = render->Scene_Find("2D"))
        return scene->Index;
    return render->Scene_Add("2D");
}

// Owner of the viewer's widgets. The window's Children list gets the same objects as raw pointers,
// so they must outlive the window. Background is a sprite number, with -1 for no frame picture.
struct TViewerWidgets {
    std::unique_ptr<TGUI_Object> Page;
    std::unique_ptr<TGUI_Button> Close, Exit;
    std::unique_ptr<TGUI_Label> CloseCaption, SectionCaption;
    std::unique_ptr<TGUI_StringList> List;
    int32_t Background = -1;
} widgets;

constexpr int32_t ListWidth = 260;

// Gives nullptr until the window is built, which makes the sprite helpers below do nothing.
T3D_Render* Renderer() {
    return TutorialsWindow ? TutorialsWindow->Render : nullptr;
}

// Both sizes come out as 0 without a renderer, for a negative sprite number or for a sprite the
// renderer does not know. ShowTutorialsPageImage reads 0 as "no picture" and skips the scaling.
void SpriteSize(int32_t sprite, int32_t& w, int32_t& h) {
    w = h = 0;
    if (T3D_Render* r = Renderer())
        if (const T3D_Sprite* s = sprite >= 0 ? r->Sprite_Get(sprite) : nullptr) {
            w = static_cast<int32_t>(s->Width);
            h = static_cast<int32_t>(s->Height);
        }
}

} // namespace

bool TutorialsViewerActive() {
    // The empty stack is tested first, because back() needs at least one entry.
    return !WindowStack.empty() && WindowStack.back() == TutorialsWindow;
}
void RequestTutorialsViewerOpen() {
    TGUI_Window::RequestState(TutorialsWindow, GUI_STATE_OPEN);
}
void RequestTutorialsViewerClose() {
    // A window that is missing or already closed gets no close request.
    if (TutorialsWindow && TutorialsWindow->IsOpen)
        TGUI_Window::RequestState(TutorialsWindow, GUI_STATE_CLOSE);
}

// Can be called repeatedly: after the first call the sprite number is -1, so there is nothing left
// to delete.
void ReleaseTutorialsPage() {
    if (widgets.Page && widgets.Page->Sprite >= 0 && Renderer())
        Renderer()->Sprite_Delete(widgets.Page->Sprite);
    // The number is forgotten even when there was no renderer to delete the sprite with.
    if (widgets.Page)
        widgets.Page->Sprite = -1;
}

namespace {

// The frame of the browsing viewer and the page's place in it, as its layout places them.
constexpr int32_t FrameWidth = 1680;
constexpr int32_t FrameHeight = 952;
// Placed at 312, 62 in the frame, the page ends at 1592, 862, inside the 1680 by 952 frame and
// above the close button's top edge at 878.
constexpr int32_t PageWidth = 1280;
constexpr int32_t PageHeight = 800;

void ResizeSprite(int32_t sprite, int32_t width, int32_t height) {
    if (T3D_Render* r = Renderer())
        if (T3D_Sprite* s = sprite >= 0 ? r->Sprite_Get(sprite) : nullptr) {
            s->SetSize(0, static_cast<float>(width), static_cast<float>(height));
            s->UpdateSize();
        }
}

void Place(TGUI_Object* o, int32_t x, int32_t y) {
    o->X = x;
    o->Y = y;
}

} // namespace

// Swaps the page picture and lays the window out again. An empty path leaves the page without a
// sprite and with size 0. A built window implies built widgets, so the widgets are used here
// without further checks.
void ShowTutorialsPageImage(const std::string& imagePath, bool browse) {
    TGUI_Window* w = TutorialsWindow;
    if (!w)
        return;
    // Must come before the new sprite is stored, or the old number would be overwritten and its
    // sprite never deleted.
    ReleaseTutorialsPage();
    if (!imagePath.empty() && MainRender)
        widgets.Page->Sprite = NewImageSprite(imagePath, 0);
    int32_t pw = 0, ph = 0;
    SpriteSize(widgets.Page->Sprite, pw, ph);
    widgets.Page->Width = pw;
    widgets.Page->Height = ph;
    int32_t gw = GuiWidth;
    int32_t gh = GuiHeight;
    if (browse) {
        // The places below are the frame's: a smaller frame picture is drawn at the frame's size, and a
        // page picture of another size is fitted into the page's place, keeping its shape.
        int32_t bw = 0, bh = 0;
        SpriteSize(widgets.Background, bw, bh);
        if (bw > 0 && bh > 0 && (bw < FrameWidth || bh < FrameHeight)) {
            // Each side grows on its own: a 2000 by 900 picture becomes 2000 by 952.
            bw = std::max(bw, FrameWidth);
            bh = std::max(bh, FrameHeight);
            ResizeSprite(widgets.Background, bw, bh);
        }
        if (pw > 0 && ph > 0 && (pw != PageWidth || ph != PageHeight)) {
            // The smaller of the two ratios keeps the whole picture inside the place. A 2560 by
            // 1200 page gets min(0.5, 0.67) = 0.5 and becomes 1280 by 600. It keeps the place's
            // top left corner and is not centred in it.
            const double scale =
                std::min(static_cast<double>(PageWidth) / pw, static_cast<double>(PageHeight) / ph);
            pw = static_cast<int32_t>(pw * scale);
            ph = static_cast<int32_t>(ph * scale);
            ResizeSprite(widgets.Page->Sprite, pw, ph);
            widgets.Page->Width = pw;
            widgets.Page->Height = ph;
        }
        w->Background = widgets.Background;
        w->Width = bw;
        w->Height = bh;
        // Centres the frame: on a 1920 by 1080 interface a 1680 by 952 frame lands at 120, 64,
        // which puts the page at 432, 126.
        w->X = (gw - bw) / 2;
        w->Y = (gh - bh) / 2;
        Place(widgets.Page.get(), w->X + 312, w->Y + 62);
        Place(widgets.Close.get(), w->X + 80, w->Y + 878);
        Place(widgets.Exit.get(), w->X + 1613, w->Y + 32);
        // The captions take their places from the close button, so it has to be placed before
        // them.
        Place(widgets.CloseCaption.get(), widgets.Close->X + 80, widgets.Close->Y + 7);
        Place(widgets.SectionCaption.get(), widgets.Close->X + 80, w->Y + 52);
        Place(widgets.List.get(), w->X + 35, w->Y + 100);
    } else {
        // A pop-up has no frame: the window shrinks to the page picture and is centred by the
        // picture's size.
        w->Background = -1;
        w->Width = pw;
        w->Height = ph;
        w->X = (gw - pw) / 2;
        w->Y = (gh - ph) / 2;
        Place(widgets.Page.get(), w->X, w->Y);
        // The browse controls have no place in a pop-up. They are moved up to y -200 and also
        // hidden and disabled by the loop below.
        Place(widgets.Close.get(), 0, -200);
        Place(widgets.Exit.get(), 0, -200);
        Place(widgets.CloseCaption.get(), 0, -200);
        Place(widgets.SectionCaption.get(), 0, -200);
        Place(widgets.List.get(), 0, -200);
    }
    for (TGUI_Object* o :
         {static_cast<TGUI_Object*>(widgets.Close.get()), static_cast<TGUI_Object*>(widgets.Exit.get()),
          static_cast<TGUI_Object*>(widgets.CloseCaption.get()),
          static_cast<TGUI_Object*>(widgets.SectionCaption.get()),
          static_cast<TGUI_Object*>(widgets.List.get())}) {
        // Both flags follow the layout on each call, so going back to browsing brings the controls
        // back.
        o->Visible = browse;
        o->Enabled = browse;
    }
}

// Gives item 0 both for a list that is not built and for the key 65536.
int32_t TutorialsSelectedItem() {
    int32_t key = widgets.List ? widgets.List->SelectedKey : 0;
    return key == 65536 ? 0 : key;
}
void SelectTutorialsItem(int32_t item) {
    if (widgets.List)
        widgets.List->SetSelected(item);
}

namespace {

// A button's inactive, active and click pictures of the windows folder (the inactive one also disabled).
void SetButtonImages(TGUI_Button& button, const std::string& name) {
    button.NormalImage = NewImageSprite(WindowsPath + name + "_inactive.DDS", 0);
    button.HoverImage = NewImageSprite(WindowsPath + name + "_active.DDS", 0);
    button.DownImage = NewImageSprite(WindowsPath + name + "_click.DDS", 0);
    // The disabled state shares the inactive sprite's number, so the two fields stand for one
    // sprite and it may be deleted just once.
    button.DisabledImage = button.NormalImage;
}

std::u16string ViewerText(const char* key) {
    std::u16string text;
    GetLocalizedText(TextsIni, key, text);
    return text;
}

// Shared by the page, the close button and the exit button; what the click leads to is decided in
// the rules' NextTutorialPage.
void Next(TGUI_Object*) {
    NextTutorialPage();
}
void ListClick(TGUI_Object*) {
    TutorialListClick();
}

// Passes on at most one key per call. The table's order is the priority: with Up and Down released
// in the same frame, Up is handled and Down is dropped.
void KeysReleased() {
    struct Key {
        uint32_t Vk;
        TTutorialKey Key;
    };
    static constexpr Key keys[] = {
        {win32::VK_UP, TTutorialKey::Up},       {win32::VK_DOWN, TTutorialKey::Down},
        {win32::VK_HOME, TTutorialKey::Home},   {win32::VK_END, TTutorialKey::End},
        {win32::VK_SPACE, TTutorialKey::Space}, {win32::VK_ESCAPE, TTutorialKey::Escape}};
    for (const Key& k : keys)
        if (KeyStates[k.Vk].Released != 0) {
            TutorialsKeyReleased(k.Key);
            return;
        }
}

} // namespace

void TutorialsWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        CursorKind = TCursorKind::Normal;
        TutorialsOpened();
        break;
    case GUI_STATE_ACTIVE:
        // Drawing comes before the keys, so a page change made by a key shows at the next draw.
        window->Draw();
        MenuFrameServices(window);
        KeysReleased();
        break;
    case GUI_STATE_CLOSE:
        TutorialsClosed();
        break;
    default:
        break;
    }
}

// Can be called again, since it first frees the previous window and widgets. Without a renderer no
// scene is set, and without MainRender the pictures are left out while the widgets, texts and
// title rows are still made.
void BuildTutorialsWindow(T3D_Render* render) {
    FreeTutorialsWindow();
    TutorialsWindow = new TGUI_Window(render, std::string(WindowNames::Tutorials));
    TutorialsWindow->Handler = TutorialsWindowProc;
    if (render)
        TutorialsWindow->Scene = GuiScene(render);
    if (MainRender)
        widgets.Background = NewImageSprite(TutorialsFolder() + "Window_Tutor.DDS", 0);
    widgets.Page = std::make_unique<TGUI_Object>(render);
    widgets.Page->OnClick = Next;
    widgets.Close = std::make_unique<TGUI_Button>(render);
    widgets.Close->OnClick = Next;
    widgets.Close->Width = 160;
    widgets.Close->Height = 40;
    widgets.Exit = std::make_unique<TGUI_Button>(render);
    widgets.Exit->OnClick = Next;
    widgets.Exit->Width = 32;
    widgets.Exit->Height = 32;
    if (MainRender) {
        SetButtonImages(*widgets.Close, "common\\button_main_menu_01");
        SetButtonImages(*widgets.Exit, "common\\exit_button");
    }
    // The close button's caption and the section's title above the list.
    widgets.CloseCaption = std::make_unique<TGUI_Label>(render);
    widgets.CloseCaption->SetFont(UIFonts[27]);
    widgets.CloseCaption->SetText(ViewerText("ButtonClose"));
    widgets.SectionCaption = std::make_unique<TGUI_Label>(render);
    widgets.SectionCaption->SetFont(UIFonts[29]);
    widgets.SectionCaption->SetText(ViewerText("Tutorial_Section"));
    widgets.List = std::make_unique<TGUI_StringList>(render, 90);
    widgets.List->Width = ListWidth;
    widgets.List->SetHeight(800);
    widgets.List->HMargin = 5;
    widgets.List->VMargin = 5;
    widgets.List->Selectable = true;
    // The list stays hidden until the browse layout shows it.
    widgets.List->Visible = false;
    widgets.List->OnSelect = ListClick;
    widgets.List->RowBlending = TRowBlending::SourceAlpha;
    // The chosen page's title stands in the selection marker.
    if (MainRender)
        widgets.List->HighlightSprite = NewImageSprite(InterfacePath + "Common\\marker.DDS", 1);
    for (const TGUI_ListRow& row : widgets.List->Rows)
        if (row.Sprite >= 0)
            UseInterfaceSpriteShaders(row.Sprite);
    // Each tutorial page is one list item: a blank row, its title and a blank row (rows of one key).
    if (int32_t font = UIFonts[25]; font >= 0)
        for (const tTutorialsList& t : TutorialsList) {
            // The first of the three rows passes true and the other two false, which keeps them
            // together as one item. The items stand in the order of TutorialsList. Without a
            // usable font no rows are added.
            widgets.List->Add_Item(u"", font, font, TTextAlign::Centre, true, 0, -1000);
            widgets.List->Add_Item(t.Title, font, font, TTextAlign::Centre, false, 0, -1000);
            widgets.List->Add_Item(u"", font, font, TTextAlign::Centre, false, 0, -1000);
        }
    for (TGUI_Object* o : {widgets.Page.get(), static_cast<TGUI_Object*>(widgets.Close.get()),
                           static_cast<TGUI_Object*>(widgets.Exit.get()),
                           static_cast<TGUI_Object*>(widgets.CloseCaption.get()),
                           static_cast<TGUI_Object*>(widgets.SectionCaption.get()),
                           static_cast<TGUI_Object*>(widgets.List.get())})
        TutorialsWindow->Children.push_back(o);
    // The controls wait above the screen until ShowTutorialsPageImage gives them their places.
    Place(widgets.Close.get(), 0, -200);
    Place(widgets.Exit.get(), 0, -200);
    Place(widgets.CloseCaption.get(), 0, -200);
    Place(widgets.SectionCaption.get(), 0, -200);
}

void CreateTutorialsWindow() {
    // Comes first, because the build makes its title rows from TutorialsList.
    InitTutorials();
    BuildTutorialsWindow(MainRender);
}

// The window goes before the widgets, since its Children list points at them. Who owns the marker
// is worked out at the very start, while the window's renderer can still be read.
void FreeTutorialsWindow() {
    // The marker was made on the main renderer; a window of another renderer leaves it alone.
    const bool ownMarker = TutorialsWindow && MainRender && TutorialsWindow->Render == MainRender;
    if (TutorialsWindow) {
        if (!TutorialsWindow->IsOpen)
            delete TutorialsWindow;
        else
            TGUI_Window::Free(TutorialsWindow);
    }
    TutorialsWindow = nullptr;
    if (ownMarker && widgets.List && widgets.List->HighlightSprite >= 0)
        MainRender->Sprite_Delete(widgets.List->HighlightSprite);
    // Destroys the widgets and sets Background back to -1, ready for another build.
    widgets = {};
}

void ResetTutorialsWindow() {
    FreeTutorialsWindow();
}
