// The launcher's form library: a dialog built of named components (panel, picture, labels, group boxes,
// check boxes, a radio group, combo boxes, a list box, a memo and buttons) on Qt 6 Widgets, drawn with
// the dark skin's style sheet. Only the launcher links it; nothing of Qt shows in this header.
//
// Positions and sizes are pixels relative to the parent control. Colours are 0x00BBGGRR values.
// Event rules: a check box's OnClick runs whenever its check state changes, from code too; a radio
// group's OnClick and a combo box's OnChange run only on the user's choice; a button's OnClick on its
// click while it is enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vcl {

using TColor = uint32_t;
using TNotifyEvent = std::function<void()>;

class TForm;

// A named part of a form, owned by the form, in the form's creation order.
class TComponent {
public:
    TComponent(TForm* owner, std::string name, std::string className);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& ClassName() const { return className_; }
    TForm* Owner() const { return owner_; }

private:
    TForm* owner_;
    std::string name_;
    std::string className_;
};

// A component with a place on the form.
class TControl : public TComponent {
public:
    TControl(TForm* owner, std::string name, std::string className, QWidget* widget, TControl* parent);
    ~TControl() override;

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Bottom() const { return top_ + height_; }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void SetLeft(int32_t left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int32_t top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int32_t width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int32_t height) { SetBounds(left_, top_, width_, height); }

    // The control's own flags (a control inside a hidden or disabled parent keeps its own).
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    bool FontBold() const { return fontBold_; }
    void SetFontBold(bool bold);
    // The font's character set (kept for the captions' code page; Qt draws Unicode whatever it is).
    uint8_t FontCharset() const { return fontCharset_; }
    void SetFontCharset(uint8_t charset) { fontCharset_ = charset; }
    // The field colour behind the text.
    void SetFieldColor(TColor color);

    TControl* Parent() const { return parent_; }
    QWidget* Widget() const { return widget_; }
    // The widget that holds the children of this control.
    virtual QWidget* ChildArea() const { return widget_; }

protected:
    void ApplyStyle();

private:
    QWidget* widget_;
    TControl* parent_;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool fontBold_ = false;
    bool hasFontColor_ = false;
    bool hasFieldColor_ = false;
    TColor fontColor_ = 0;
    TColor fieldColor_ = 0;
    uint8_t fontCharset_ = 1;
};

class TsPanel : public TControl {
public:
    TsPanel(TForm* owner, std::string name, TControl* parent);
};

// The banner picture.
class TImage : public TControl {
public:
    TImage(TForm* owner, std::string name, TControl* parent);
    // Paints the launcher's own banner at the control's size.
    void PaintBanner(std::u16string_view title);
};

// A label sizes itself to its caption: setting the caption sets its width to the caption's.
class TsLabel : public TControl {
public:
    TsLabel(TForm* owner, std::string name, TControl* parent);
    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
    // The width in pixels that the caption takes as drawn in the label's font.
    int32_t CaptionWidth() const;
};

class TsGroupBox : public TControl {
public:
    TsGroupBox(TForm* owner, std::string name, TControl* parent);
    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
};

class TsCheckBox : public TControl {
public:
    TsCheckBox(TForm* owner, std::string name, TControl* parent);
    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
    // The width in pixels that the box and its caption take as drawn.
    int32_t CaptionWidth() const;
    bool Checked() const;
    // Runs OnClick when the state changes.
    void SetChecked(bool checked);
    // The user's click (nothing while disabled).
    void UserClick();
    TNotifyEvent OnClick;
};

class TsBitBtn : public TControl {
public:
    TsBitBtn(TForm* owner, std::string name, TControl* parent);
    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
    // The width in pixels that the caption takes as drawn, with the button's border and padding.
    int32_t CaptionWidth() const;
    // The user's click: OnClick when the button is enabled.
    void Click();
    TNotifyEvent OnClick;
    // The form's default button is clicked by Enter, its cancel button by Escape (while each is shown and
    // enabled).
    bool Default = false;
    bool Cancel = false;
};

// A drop-down list of texts.
class TsComboBox : public TControl {
public:
    TsComboBox(TForm* owner, std::string name, TControl* parent);
    void Clear();
    void Add(std::u16string_view text);
    int32_t Count() const;
    std::u16string Item(int32_t index) const;
    // -1 when no item is selected.
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);
    // The selected item's text, empty when none.
    std::u16string Text() const;
    // The user picks an item: it is selected and OnChange runs.
    void UserSelect(int32_t index);
    // Opens or closes the drop-down list, as a click on the box's arrow does.
    void DropDown(bool open);
    bool DroppedDown() const;
    // The open drop-down list as the screen shows it: Width x Height pixels, rows from the top, each
    // 0x00RRGGBB. Empty while the list is closed.
    struct TListPicture {
        int32_t Width = 0;
        int32_t Height = 0;
        std::vector<uint32_t> Pixels;
    };
    TListPicture GrabDroppedList() const;
    // The screen's rows of the box's own field and of the open drop-down list (top and bottom, bottom
    // excluded); false while the list is closed.
    bool DroppedListRows(int32_t& fieldTop, int32_t& fieldBottom, int32_t& listTop,
                         int32_t& listBottom) const;
    TNotifyEvent OnChange;
};

class TsRadioGroup : public TControl {
public:
    TsRadioGroup(TForm* owner, std::string name, TControl* parent);
    ~TsRadioGroup() override;
    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
    void SetItems(const std::vector<std::u16string>& items);
    int32_t Count() const;
    std::u16string Item(int32_t index) const;
    void SetItem(int32_t index, std::u16string_view text);
    void DeleteItem(int32_t index);
    int32_t Columns() const { return columns_; }
    void SetColumns(int32_t columns);
    // -1 when none; selecting from code runs nothing.
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);
    // The user's click on an item: selects it and runs OnClick (nothing while disabled).
    void UserClick(int32_t index);
    TNotifyEvent OnClick;

private:
    void Rebuild();
    struct Items;
    std::unique_ptr<Items> items_;
    int32_t columns_ = 1;
};

class TsListBox : public TControl {
public:
    TsListBox(TForm* owner, std::string name, TControl* parent);
    void Clear();
    void Add(std::u16string_view text);
    int32_t Count() const;
    std::u16string Item(int32_t index) const;
    void SetItem(int32_t index, std::u16string_view text);
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);
    int32_t ItemHeight() const { return 16; }
};

// Read-only lines of text.
class TsMemo : public TControl {
public:
    TsMemo(TForm* owner, std::string name, TControl* parent);
    void AddLine(std::u16string_view line);
    int32_t LineCount() const;
    std::u16string Line(int32_t index) const;
    // The lines joined by line feeds; setting it replaces every line.
    std::u16string Text() const;
    void SetText(std::u16string_view text);

private:
    std::vector<std::u16string> lines_;
};

// A top-level dialog window with a fixed border. It owns its components.
class TForm : public TControl {
public:
    explicit TForm(std::string name);
    ~TForm() override;

    template <typename T> T* Create(std::string name, TControl* parent) {
        auto component = std::make_unique<T>(this, std::move(name), parent);
        T* raw = component.get();
        components_.push_back(std::move(component));
        return raw;
    }
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
    TComponent* FindComponent(std::string_view name) const;

    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
    int32_t ClientWidth() const { return Width(); }
    int32_t ClientHeight() const { return Height(); }
    void SetClientSize(int32_t width, int32_t height);
    // Centred on the primary screen.
    void CenterOnScreen();

    void Show();
    void Hide();
    // A key the user presses on the form, delivered as the window system does (to the focused control
    // first): Enter clicks the focused button, else the default button; Escape the cancel button.
    enum class TKey { Enter, Escape };
    void UserKeyPress(TKey key);
    // What the form does with a key that no control took; true when a button was clicked.
    bool FormKey(TKey key);
    // Runs OnClose, hides the window and, for the main form, ends the message loop.
    void Close();
    bool Closed() const { return closed_; }
    TNotifyEvent OnClose;
    bool MainForm = true;

private:
    std::vector<std::unique_ptr<TComponent>> components_;
    bool closed_ = false;
};

// The application object: one per process, made on first use with the dark skin.
namespace Application {
// Creates the application object for the program's arguments (tests need none).
void Initialize(int argc = 0, char** argv = nullptr);
bool Initialized();
// Runs the message loop until the main form closes; the exit code of the loop.
int Run();
// Handles the pending window messages and returns.
void ProcessMessages();
// The hourglass cursor over the whole application, or the normal one.
void SetBusyCursor(bool busy);
bool BusyCursor();
// Ends every busy section still open, the cursor back to the normal one.
void ResetBusyCursor();
// The primary screen's size in pixels as the window system reports it.
void ScreenSize(int32_t& width, int32_t& height);
// The dark skin's style sheet.
std::string SkinStyleSheet();
// Test support: the palette that a desktop's theme may hand every widget and menu (text and window
// colours); the skin must hold against it.
void SetDesktopPalette(TColor text, TColor window);
} // namespace Application

} // namespace vcl
