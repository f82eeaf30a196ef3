// TGUI_GraphicWindow: a screen whose widgets, pictures and layout come from a window description file
// (an ini document of which only the first section is read). Loading builds the elements in file order
// (gui_description.cpp); the layout evaluates the position and size expressions and places them, and
// the window registers widgets made by code, reorders its children and draws (gui_layout.cpp).
#pragma once

#include "gui/gui_window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;
class TGUI_Object;

enum TGUI_ElementKind : uint8_t {
    ekVariable = 0, // a property that places no element
    ekButton = 2,
    ekCheckBox = 3,
    ekCaption = 4, // a TGUI_Label
    ekScrollBar = 5,
    ekObject = 6, // a widget made by code and registered with AddObject
    ekSprite = 7,
    ekTile = 8,
};

enum TGUI_Placement : uint8_t {
    pmNone = 0,          // never arranged, never published
    pmByCode = 2,        // the code places the widget; the layout only reads its geometry
    pmByDescription = 3, // the description's properties place the widget
};

struct TGUI_Substitution {
    std::string Pattern;
    std::string Replacement;
};

struct TGUI_WidgetElement {
    std::string Name; // lower case; empty for an unnamed child
    uint8_t Placement = pmNone;
    uint8_t Kind = ekVariable;
    uint8_t Visible = 1; // the visibility the layout publishes
};

struct TGUI_SpriteElement {
    std::string Name; // lower case
    int32_t Sprite = -1;
    uint8_t Kind = ekSprite; // ekSprite or ekTile
    uint8_t Visible = 1;     // only visible sprite elements are drawn
};

struct TGUI_LayoutVariable {
    std::string Name; // lower case
    std::string Value;
    bool Override = false;
};

struct TGUI_LayoutProperty {
    uint8_t Kind = ekVariable;
    int32_t Index = -1;        // in Elements or SpriteElements; -1 none
    std::string Name;          // lower case: element name, "." and key
    std::string Expression;    // lower case, as read
    std::string Working;       // the expression with the values of the current arrangement
    double Value;              // the last evaluated value; a quiet NaN until the first arrangement
    bool HeldReported = false; // the log has named this property's value as held to the layout's range
    TGUI_LayoutProperty();
};

struct TGUI_DrawEntry {
    uint8_t Kind = ekVariable;
    int32_t Index = -1; // in Elements for widget kinds, in SpriteElements for sprites and tiles
};

// The furthest a layout value places or sizes anything, either way from 0: far beyond any screen, and
// near enough to 0 that the screens' own sums and differences of such values stay inside 32 bits.
// Values beyond it (a damaged or edited description) are held to it.
constexpr int32_t GuiLayoutLimit = 1000000;
static_assert(int64_t{GuiLayoutLimit} * 1000 < int64_t{INT32_MAX});

class TGUI_GraphicWindow : public TGUI_Window {
public:
    TGUI_GraphicWindow(T3D_Render* render, std::string name);
    // Clear: the described widgets and the sprites of the sprite elements go with the window.
    ~TGUI_GraphicWindow() override;

    std::unique_ptr<TIniFile> Description;
    std::string SectionName;
    std::string WindowName; // the element name of the "window" declaration; empty when none
    std::vector<TGUI_Substitution> Substitutions;
    std::string PassName;
    std::string DefaultPixelShader;
    std::string DefaultVertexShader;
    std::vector<std::string> SearchPaths;
    std::vector<TGUI_WidgetElement> Elements; // one per child, at the child's index
    std::vector<TGUI_SpriteElement> SpriteElements;
    std::vector<TGUI_LayoutVariable> Variables;
    std::vector<TGUI_LayoutProperty> Properties;
    std::vector<TGUI_DrawEntry> DrawOrder;
    // The sprites made for the image files of buttons, check boxes and scroll bars; freed by Clear.
    std::vector<int32_t> ImageSprites;
    // The image shown in place of an image file that is missing when its sprite is set up.
    std::string FallbackImage;
    // The description's file as the system names it, for the log.
    std::string SourceFile;

    // ---- Loading (gui_description.cpp) ----

    // Appends a text substitution applied to property lines and search paths; call before loading.
    void SetVariable(std::string_view pattern, std::string_view replacement);
    // Reads the description (a missing file halts) and builds the elements; a loaded window is cleared
    // first.
    void LoadFromFile(std::string_view fileName, std::string_view passName, std::string_view fallbackImage);
    // The child of that element name (any case); the last of several; nullptr when none.
    TGUI_Object* FindObject(std::string_view name) const;
    // The sprite of that sprite element name; the last of several; -1 when none.
    int32_t FindSprite(std::string_view name) const;
    std::string GetElementName(int32_t index) const;
    // Forgets the description; frees the described widgets (widgets added by code stay alive), the
    // sprite elements' sprites and the widgets' image sprites. Substitutions survive.
    void Clear();
    // The description's file lookup: true when found, the name then replaced by the path found.
    bool LookupFile(std::string& name) const;

    // ---- Layout (gui_layout.cpp) ----

    void Arrange();
    // Stores a layout variable (name lower-cased); an existing one gets the new value and flag.
    void SetValue(std::string_view name, std::string_view value, bool override);
    void SetVariableInt(std::string_view name, int64_t value, bool override);
    // An overriding variable's value, else the last property's value, rounded and held to
    // GuiLayoutLimit; 0 when neither exists or the value is not a number.
    int32_t GetValue(std::string_view name) const;
    void MoveTo(int32_t x, int32_t y);
    // Registers a widget made by code; the window does not free it. An empty name with placement 3
    // gives pmNone.
    void AddObject(TGUI_Object* widget, std::string_view name, uint8_t placement);
    // Removes a child; frees it when the description made it.
    void RemoveObject(TGUI_Object* widget);
    void BringToFront(TGUI_Object* widget) override;
    void SendToBack(TGUI_Object* widget) override;
    void Draw() override;

    // The 1-based position of the first whole-word occurrence of name in text; 0 when none. Word
    // characters are the digits and the codes 65 to 122.
    static int32_t FindWord(std::string_view name, std::string_view text);
    // Replaces every whole-word occurrence, left to right, each once: a value that contains the name
    // is not replaced again.
    static std::string ReplaceWord(std::string_view text, std::string_view name, std::string_view value);

private:
    // Loading.
    void HandleLine(const std::string& raw);
    void Declare(const std::string& name, const std::string& type);
    void Property(std::string line);
    int32_t ImageItem(const std::string& item);
    void SetUpImage(int32_t sprite, std::string path, bool clamp);
    void AppendWidget(TGUI_Object* widget, const std::string& name, uint8_t kind);

    // Layout.
    void PublishValue(std::string_view name, const std::string& value, bool override);
    void ApplyProperty(const TGUI_LayoutProperty& property);
    void RebindProperties();
    int32_t ChildIndex(const TGUI_Object* widget) const;
    void MoveChild(int32_t from, int32_t to);
};
