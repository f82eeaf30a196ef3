// Layout arrangement of a graphic window: publishing values into the property expressions, evaluating
// them in file order, moving the window, registering and removing widgets made by code, reordering the
// children, and drawing.
#include "engine/calculator.h"
#include "engine/records.h"
#include "engine/text.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "render/render_device.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The range 65 to 122 holds the letters and the codes between Z and a, the underscore among them.
// A dot is no word character, so it ends a word.
bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 65 && u <= 122);
}

// Relies on the widget kinds lying side by side in TGUI_ElementKind, from ekButton (2) to ekObject
// (6).
bool IsWidgetKind(uint8_t kind) {
    return kind >= ekButton && kind <= ekObject;
}

// Rounded to the nearest integer, halves to even; a value that is not a finite number gives 0, one
// beyond the layout's range (GuiLayoutLimit) its nearest end.
int32_t RoundValue(long double value) {
    if (!std::isfinite(value))
        return 0;
    constexpr auto limit = static_cast<long double>(GuiLayoutLimit);
    // Clamped while still a floating value, so that neither the rounding nor the narrowing to 32
    // bits can overflow: 1e30 gives 1000000.
    return static_cast<int32_t>(RoundToInt64(std::clamp(value, -limit, limit)));
}

// True when the value, a finite number, lies beyond what RoundValue gives back.
bool BeyondLayoutRange(double value) {
    // The extra half leaves out values that merely round to the limit, such as 1000000.3.
    return std::isfinite(value) && std::fabs(value) > GuiLayoutLimit + 0.5;
}

// The whole-word occurrence of name in text at or after from; npos when none.
size_t FindWordFrom(std::string_view name, std::string_view text, size_t from) {
    if (name.empty())
        return std::string_view::npos;
    // A hit inside a longer word is passed over one character on: for "a.x" in "ba.x+a.x" the hit
    // at 1 follows a "b" and is refused, and the one at 5 is returned.
    for (size_t pos = text.find(name, from); pos != std::string_view::npos; pos = text.find(name, pos + 1)) {
        const bool before = pos > 0 && IsWordChar(text[pos - 1]);
        const size_t end = pos + name.size();
        const bool after = end < text.size() && IsWordChar(text[end]);
        if (!before && !after)
            return pos;
    }
    return std::string_view::npos;
}

std::string ElementPart(const std::string& propertyName) {
    // "ok.width" gives "ok"; a name without a dot is taken whole.
    return TrimText(propertyName.substr(0, propertyName.find('.')));
}

std::string FloatText(double value) {
    // Narrowed to float, so later expressions see less precision than the property's Value holds.
    return FloatToText(static_cast<float>(value), -1);
}

} // namespace

int32_t TGUI_GraphicWindow::FindWord(std::string_view name, std::string_view text) {
    const size_t pos = FindWordFrom(name, text, 0);
    return pos == std::string_view::npos ? 0 : static_cast<int32_t>(pos) + 1;
}

std::string TGUI_GraphicWindow::ReplaceWord(std::string_view text, std::string_view name,
                                            std::string_view value) {
    std::string out(text);
    size_t from = 0;
    for (size_t pos = FindWordFrom(name, out, from); pos != std::string::npos;
         pos = FindWordFrom(name, out, from)) {
        out.replace(pos, name.size(), value);
        // Going on behind the inserted value makes the loop end even when that value contains the
        // name.
        from = pos + value.size();
    }
    return out;
}

// Puts a value into the working expressions in file order. Without override it stops at the
// property of the same name, since that property's own result serves the expressions after it;
// with override the value replaces that property's expression and goes on to the rest.
void TGUI_GraphicWindow::PublishValue(std::string_view name, const std::string& value, bool override) {
    const std::string lower = LowerCaseText(name);
    for (TGUI_LayoutProperty& property : Properties) {
        // Done before the name test, so a property may refer to itself: with the widget at 10,
        // "ok.x+5" for ok.x becomes "10+5".
        if (FindWord(lower, property.Working) > 0)
            property.Working = ReplaceWord(property.Working, lower, value);
        if (property.Name == lower) {
            if (!override)
                break;
            property.Working = value;
        }
    }
}

void TGUI_GraphicWindow::ApplyProperty(const TGUI_LayoutProperty& property) {
    const size_t dot = property.Name.find('.');
    // Only the first letter after the dot selects the action, so "w" and "width" act alike; a name
    // without a key gives 0 and changes nothing.
    const char key =
        dot != std::string::npos && dot + 1 < property.Name.size() ? property.Name[dot + 1] : '\0';
    const int32_t value = RoundValue(property.Value);
    const auto index = static_cast<size_t>(property.Index);
    if (IsWidgetKind(property.Kind)) {
        if (property.Index < 0 || index >= Children.size() || index >= Elements.size() ||
            Children[index] == nullptr)
            return;
        TGUI_WidgetElement& element = Elements[index];
        if (element.Placement == pmByCode)
            return;
        TGUI_Object& widget = *Children[index];
        // Other widget kinds ignore a described width or height.
        const bool sized = property.Kind == ekScrollBar || property.Kind == ekObject;
        switch (key) {
        case 'x':
            widget.X = value;
            break;
        case 'y':
            widget.Y = value;
            break;
        case 'w':
            if (sized)
                widget.Width = value;
            break;
        case 'h':
            if (sized)
                widget.Height = value;
            break;
        case 'v':
            // Exactly 1 shows the widget; any other result, NaN included, hides and disables it.
            widget.Visible = property.Value == 1.0;
            widget.Enabled = widget.Visible;
            element.Visible = widget.Visible ? 1 : 0;
            break;
        default:
            break;
        }
        return;
    }
    if (property.Kind != ekSprite && property.Kind != ekTile)
        return;
    if (property.Index < 0 || index >= SpriteElements.size())
        return;
    TGUI_SpriteElement& element = SpriteElements[index];
    T3D_Sprite* sprite = Render != nullptr ? Render->Sprite_Get(element.Sprite) : nullptr;
    // Handled before the null test: the element's flag is kept even when its sprite does not
    // exist.
    if (key == 'v') {
        element.Visible = property.Value == 1.0 ? 1 : 0;
        return;
    }
    if (sprite == nullptr)
        return;
    // The first vertex stands for the sprite's position. SetPosition and the size calls take both
    // values at once, so the one not being set is passed back as it is, rounded.
    const float firstX = sprite->Vertices.empty() ? 0.0f : sprite->Vertices[0].X;
    const float firstY = sprite->Vertices.empty() ? 0.0f : sprite->Vertices[0].Y;
    const auto v = static_cast<float>(value);
    auto whole = [](float f) { return static_cast<float>(RoundValue(f)); };
    switch (key) {
    case 'x':
        sprite->SetPosition(v, whole(firstY));
        break;
    case 'y':
        sprite->SetPosition(whole(firstX), v);
        break;
    case 'w':
        // A tile has its quad 0 stretched, where a plain sprite is resized through SetSize.
        if (property.Kind == ekTile)
            sprite->StretchQuad(0, v, whole(sprite->Height));
        else
            sprite->SetSize(-1, v, whole(sprite->Height));
        break;
    case 'h':
        if (property.Kind == ekTile)
            sprite->StretchQuad(0, whole(sprite->Width), v);
        else
            sprite->SetSize(-1, whole(sprite->Width), v);
        break;
    default:
        break;
    }
}

// Works in three passes: restore the expressions, publish the known values into them, then
// evaluate them in file order while applying each result and handing it on. The order of
// publishing counts, because a name once replaced is no longer in the expression for a later value
// to fill.
void TGUI_GraphicWindow::Arrange() {
    // The last arrangement left numbers in place of names, so each one starts again from the text
    // as read.
    for (TGUI_LayoutProperty& property : Properties)
        property.Working = property.Expression;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    if (!GuiPassSize(Render, Scene, PassName, screenWidth, screenHeight))
        screenWidth = screenHeight = 0;
    PublishValue("screen.width", IntToText(screenWidth), true);
    PublishValue("screen.height", IntToText(screenHeight), true);
    if (!WindowName.empty()) {
        // Published without override: a property of the description that bears the same name takes
        // over from its own line on.
        PublishValue(WindowName + ".width", IntToText(Width), false);
        PublishValue(WindowName + ".height", IntToText(Height), false);
        PublishValue(WindowName + ".x", IntToText(X), false);
        PublishValue(WindowName + ".y", IntToText(Y), false);
    }
    for (size_t i = 0; i < Elements.size() && i < Children.size(); ++i) {
        TGUI_WidgetElement& element = Elements[i];
        const TGUI_Object* widget = Children[i];
        if (element.Placement == pmNone || widget == nullptr || element.Name.empty())
            continue;
        // For a widget placed by code its real geometry wins over a property of the same name; for
        // a described one the property decides, and the present geometry serves only the
        // expressions up to it.
        const bool override = element.Placement == pmByCode;
        PublishValue(element.Name + ".width", IntToText(widget->Width), override);
        PublishValue(element.Name + ".height", IntToText(widget->Height), override);
        PublishValue(element.Name + ".x", IntToText(widget->X), override);
        PublishValue(element.Name + ".y", IntToText(widget->Y), override);
        if (element.Placement == pmByCode)
            element.Visible = widget->Visible ? 1 : 0;
        PublishValue(element.Name + ".visible", IntToText(element.Visible), override);
    }
    for (const TGUI_SpriteElement& element : SpriteElements) {
        const T3D_Sprite* sprite = Render != nullptr ? Render->Sprite_Get(element.Sprite) : nullptr;
        const float w = sprite ? sprite->Width : 0.0f;
        const float h = sprite ? sprite->Height : 0.0f;
        const float x = sprite && !sprite->Vertices.empty() ? sprite->Vertices[0].X : 0.0f;
        const float y = sprite && !sprite->Vertices.empty() ? sprite->Vertices[0].Y : 0.0f;
        PublishValue(element.Name + ".width", FloatText(w), false);
        PublishValue(element.Name + ".height", FloatText(h), false);
        PublishValue(element.Name + ".x", FloatText(x), false);
        PublishValue(element.Name + ".y", FloatText(y), false);
        PublishValue(element.Name + ".visible", IntToText(element.Visible), false);
    }
    // Names filled in above are already gone from the expressions, but an overriding variable
    // still replaces the whole expression of the property it names.
    for (const TGUI_LayoutVariable& variable : Variables)
        PublishValue(variable.Name, variable.Value, variable.Override);
    // A result reaches only later properties: with a.x = 10, a following "a.x+5" becomes "10+5"
    // and gives 15. An expression that names a property further down uses the value published
    // above, which is the geometry from before this pass.
    for (size_t i = 0; i < Properties.size(); ++i) {
        TGUI_LayoutProperty& property = Properties[i];
        property.Value = static_cast<double>(EvaluateExpression(property.Working));
        // The flag stays set, so repeated arrangements log a property once.
        if (!property.HeldReported && BeyondLayoutRange(property.Value)) {
            property.HeldReported = true;
            std::fprintf(stderr, "%s: %s = %.15g lies beyond the layout's range and is held to %d\n",
                         SourceFile.c_str(), property.Name.c_str(), property.Value,
                         RoundValue(property.Value));
        }
        ApplyProperty(property);
        // Made from the value before rounding and holding: 10.25 places a widget at 10, but later
        // expressions are not given the rounded number.
        const std::string text = FloatText(property.Value);
        for (size_t j = i + 1; j < Properties.size(); ++j) {
            TGUI_LayoutProperty& later = Properties[j];
            if (FindWord(property.Name, later.Working) > 0)
                later.Working = ReplaceWord(later.Working, property.Name, text);
            // A second definition of the name still sees this value in its own expression; the
            // properties after it wait for its result.
            if (later.Name == property.Name)
                break;
        }
    }
}

// Only stores the value; the expressions take it up at the next Arrange.
void TGUI_GraphicWindow::SetValue(std::string_view name, std::string_view value, bool override) {
    const std::string lower = LowerCaseText(name);
    for (TGUI_LayoutVariable& variable : Variables) {
        if (variable.Name == lower) {
            variable.Value = std::string(value);
            variable.Override = override;
            return;
        }
    }
    Variables.push_back(TGUI_LayoutVariable{lower, std::string(value), override});
}

void TGUI_GraphicWindow::SetVariableInt(std::string_view name, int64_t value, bool override) {
    SetValue(name, IntToText(value), override);
}

int32_t TGUI_GraphicWindow::GetValue(std::string_view name) const {
    const std::string lower = LowerCaseText(name);
    // A variable without the override flag is not consulted here; its name then counts only if a
    // property bears it.
    for (const TGUI_LayoutVariable& variable : Variables)
        if (variable.Name == lower && variable.Override)
            return RoundValue(TextToFloat(variable.Value));
    // Searched from the end, because the last definition is the one applied last. Before the first
    // arrangement the value is NaN, which RoundValue turns into 0.
    for (size_t i = Properties.size(); i-- > 0;)
        if (Properties[i].Name == lower)
            return RoundValue(Properties[i].Value);
    return 0;
}

// Children that the description does not place are shifted by the distance moved; the others
// follow through Arrange. A window going from x 10 to 30 takes a code-placed widget from 15 to 35.
void TGUI_GraphicWindow::MoveTo(int32_t x, int32_t y) {
    const int32_t dx = x - X;
    const int32_t dy = y - Y;
    for (size_t i = 0; i < Children.size(); ++i) {
        TGUI_Object* child = Children[i];
        if (child == nullptr)
            continue;
        if (i < Elements.size()) {
            const TGUI_WidgetElement& element = Elements[i];
            if (!element.Name.empty() && element.Placement != pmByCode && element.Placement != pmNone)
                continue;
        }
        child->X += dx;
        child->Y += dy;
    }
    // Set before Arrange, which publishes the window's position to the expressions.
    X = x;
    Y = y;
    if (Description)
        Arrange();
}

int32_t TGUI_GraphicWindow::ChildIndex(const TGUI_Object* widget) const {
    // Children can hold null slots left by removed widgets, so a search for null would find one of
    // them.
    if (widget == nullptr)
        return -1;
    const auto it = std::find(Children.begin(), Children.end(), widget);
    return it == Children.end() ? -1 : static_cast<int32_t>(it - Children.begin());
}

void TGUI_GraphicWindow::AddObject(TGUI_Object* widget, std::string_view name, uint8_t placement) {
    if (widget == nullptr || ChildIndex(widget) >= 0)
        return;
    // Elements must match Children index for index, since both are addressed by the same slot.
    Elements.resize(Children.size());
    // The first empty slot is used again before the list grows, which leaves the indexes of the
    // other children as they are.
    size_t slot =
        static_cast<size_t>(std::find(Children.begin(), Children.end(), nullptr) - Children.begin());
    if (slot == Children.size()) {
        Children.push_back(nullptr);
        Elements.emplace_back();
    }
    Children[slot] = widget;
    TGUI_WidgetElement& element = Elements[slot];
    element.Name = LowerCaseText(name);
    element.Kind = ekObject;
    element.Placement = element.Name.empty() && placement == pmByDescription ? uint8_t{pmNone} : placement;
    element.Visible = 1;
    // Appended whatever the slot, so a widget placed in a reused low slot is still drawn after the
    // entries already there.
    DrawOrder.push_back(TGUI_DrawEntry{ekObject, static_cast<int32_t>(slot)});
    if (element.Name.empty())
        return;
    // Properties read before this widget existed were kept as plain variables; those whose element
    // part matches now place it, from the next Arrange on.
    for (TGUI_LayoutProperty& property : Properties) {
        if (property.Kind == ekVariable && ElementPart(property.Name) == element.Name) {
            property.Kind = ekObject;
            property.Index = static_cast<int32_t>(slot);
        }
    }
}

void TGUI_GraphicWindow::RemoveObject(TGUI_Object* widget) {
    const int32_t slot = ChildIndex(widget);
    if (slot < 0)
        return;
    Elements.resize(Children.size());
    TGUI_WidgetElement& element = Elements[static_cast<size_t>(slot)];
    // The kind is compared too, because sprite entries count in SpriteElements and may carry the
    // same number.
    for (TGUI_DrawEntry& entry : DrawOrder)
        if (entry.Index == slot && entry.Kind == element.Kind)
            entry.Index = -1;
    // Must come before the element is reset, as its kind tells whether the window owns the widget.
    if (element.Kind != ekObject)
        delete widget;
    // The slot is emptied, not erased, so the children behind it keep their indexes; only empty
    // slots at the end are dropped below.
    Children[static_cast<size_t>(slot)] = nullptr;
    element = TGUI_WidgetElement{std::string(), pmNone, ekVariable, 1};
    while (!DrawOrder.empty() && DrawOrder.back().Index < 0)
        DrawOrder.pop_back();
    while (!Children.empty() && Children.back() == nullptr) {
        Children.pop_back();
        Elements.pop_back();
    }
    RebindProperties();
}

// Makes widget properties point at the right element again after slots were moved or freed, going
// by the name before the dot.
void TGUI_GraphicWindow::RebindProperties() {
    for (TGUI_LayoutProperty& property : Properties) {
        if (!IsWidgetKind(property.Kind))
            continue;
        if (property.Index < 0 || static_cast<size_t>(property.Index) >= Children.size() ||
            static_cast<size_t>(property.Index) >= Elements.size()) {
            property.Kind = ekVariable;
            continue;
        }
        const std::string name = ElementPart(property.Name);
        if (Elements[static_cast<size_t>(property.Index)].Name == name)
            continue;
        const auto found = std::find_if(Elements.begin(), Elements.end(),
                                        [&](const TGUI_WidgetElement& e) { return e.Name == name; });
        // With its element gone the property becomes a variable: it is still evaluated and handed
        // on, but places nothing.
        if (found == Elements.end() || name.empty())
            property.Kind = ekVariable;
        else
            property.Index = static_cast<int32_t>(found - Elements.begin());
    }
}

// Moves one child and shifts those between by one place. Moving 1 to 3 in A B C D gives A C D B,
// so index 1 becomes 3, 2 becomes 1, 3 becomes 2 and 0 stays.
void TGUI_GraphicWindow::MoveChild(int32_t from, int32_t to) {
    Elements.resize(Children.size());
    auto moved = [from, to](int32_t index) {
        if (index == from)
            return to;
        if (from < to && index > from && index <= to)
            return index - 1;
        if (from > to && index >= to && index < from)
            return index + 1;
        return index;
    };
    const auto f = static_cast<std::ptrdiff_t>(from);
    const auto t = static_cast<std::ptrdiff_t>(to);
    if (from < to) {
        std::rotate(Children.begin() + f, Children.begin() + f + 1, Children.begin() + t + 1);
        std::rotate(Elements.begin() + f, Elements.begin() + f + 1, Elements.begin() + t + 1);
    } else {
        std::rotate(Children.begin() + t, Children.begin() + f, Children.begin() + f + 1);
        std::rotate(Elements.begin() + t, Elements.begin() + f, Elements.begin() + f + 1);
    }
    // Sprite and tile entries index another list and are left alone, as are entries already set to
    // -1.
    for (TGUI_DrawEntry& entry : DrawOrder)
        if (IsWidgetKind(entry.Kind) && entry.Index >= 0)
            entry.Index = moved(entry.Index);
    // The remembered mouse indexes must go on naming the same widgets, or a press begun before the
    // move would end on another child; negative ones name none.
    if (State == GUI_STATE_ACTIVE) {
        for (int32_t* index : {&PressedIndex, &RightPressedIndex, &PrevHoverIndex, &HoverIndex})
            if (*index >= 0)
                *index = moved(*index);
    }
    RebindProperties();
}

void TGUI_GraphicWindow::BringToFront(TGUI_Object* widget) {
    const int32_t index = ChildIndex(widget);
    const auto last = static_cast<int32_t>(Children.size()) - 1;
    if (index < 0 || index == last)
        return;
    MoveChild(index, last);
}

void TGUI_GraphicWindow::SendToBack(TGUI_Object* widget) {
    const int32_t index = ChildIndex(widget);
    // Covers both a widget that is not a child (-1) and one already at the back (0).
    if (index <= 0)
        return;
    MoveChild(index, 0);
}

void TGUI_GraphicWindow::Draw() {
    if (!Visible || Scene == -1)
        return;
    // The entries mix widgets and sprites in a single sequence, so a picture can lie between two
    // widgets.
    for (const TGUI_DrawEntry& entry : DrawOrder) {
        if (entry.Index < 0)
            continue;
        const auto index = static_cast<size_t>(entry.Index);
        if (IsWidgetKind(entry.Kind)) {
            TGUI_Object* child = index < Children.size() ? Children[index] : nullptr;
            if (child != nullptr && child->AutoDraw && child->Visible)
                child->Draw(Scene);
        } else if (entry.Kind == ekSprite || entry.Kind == ekTile) {
            // Drawn at offset 0, 0 because the layout has already put the position into the
            // sprite's vertices.
            if (index < SpriteElements.size() && SpriteElements[index].Visible != 0)
                GuiDrawSprite(Render, Scene, SpriteElements[index].Sprite, 0.0f, 0.0f, -1);
        }
    }
}
