// The controls of the form library on Qt widgets.
#include "platform/vcl/vcl.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>

#include <cmath>
#include <cstdio>

namespace vcl {
namespace {

QString ToQt(std::u16string_view text) {
    // The length is passed because a view need not end in a zero character.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQt(const QString& text) {
    return text.toStdU16String();
}

// TColor keeps red in the low byte and blue in the third, the reverse of the usual RGB order:
// 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
QColor QtColor(TColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// Gives the style sheet form of a colour, red first: 0x00FF8040 becomes "#4080ff". The buffer
// holds exactly that, seven characters and the closing zero.
std::string ColorText(TColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    return text;
}

// The width a widget's text needs as drawn in its font, by the skin's rules (polished first, so that the
// style sheet's font, border and padding count).
int32_t WidthNeeded(const QWidget& widget) {
    widget.ensurePolished();
    // The hint follows from the text and style, not from the current bounds, so an earlier
    // SetBounds does not affect the measurement.
    return static_cast<int32_t>(widget.sizeHint().width());
}

} // namespace

TComponent::TComponent(TForm* owner, std::string name, std::string className)
    : owner_(owner), name_(std::move(name)), className_(std::move(className)) {}

TComponent::~TComponent() = default;

// Takes a freshly made widget and hangs it under the parent's ChildArea. The parent control must
// therefore be built first. A null parent leaves the widget a top-level window, which SetBounds
// treats differently.
TControl::TControl(TForm* owner, std::string name, std::string className, QWidget* widget, TControl* parent)
    : TComponent(owner, std::move(name), std::move(className)), widget_(widget), parent_(parent) {
    // ApplyStyle addresses the widget by this name in its "#name" rule, so the object name must
    // stay equal to Name().
    widget_->setObjectName(QString::fromStdString(Name()));
    if (parent_ != nullptr)
        widget_->setParent(parent_->ChildArea());
}

// The widgets belong to their parent widgets; the form deletes its window with all of them.
TControl::~TControl() = default;

// Stores the bounds and passes them to the widget. Left, Top, Width and Height read the stored
// values, so a move or resize made straight on the widget would not show in them.
void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_ != nullptr) {
        widget_->setGeometry(left, top, width, height);
    } else {
        // A window without a parent gets a fixed size, so the user cannot resize it by its border.
        widget_->move(left, top);
        widget_->setFixedSize(width, height);
    }
}

// The flag is kept here because Qt's own isVisible also turns false when a parent is hidden, while
// Visible() must report only this control's setting.
void TControl::SetVisible(bool visible) {
    visible_ = visible;
    widget_->setHidden(!visible);
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

// The separate flag marks the colour as set, since 0 is a valid colour (black) and cannot stand
// for "none".
void TControl::SetFontColor(TColor color) {
    fontColor_ = color;
    hasFontColor_ = true;
    ApplyStyle();
}

void TControl::SetFieldColor(TColor color) {
    fieldColor_ = color;
    hasFieldColor_ = true;
    ApplyStyle();
}

// Changes a copy of the current font, so family and size stay as they were. It does not measure a
// label again: the width follows at the next SetCaption.
void TControl::SetFontBold(bool bold) {
    fontBold_ = bold;
    QFont font = widget_->font();
    font.setBold(bold);
    widget_->setFont(font);
}

// Builds the whole rule from the stored colours each time, because setStyleSheet replaces the
// widget's previous sheet. Setting the field colour after the font colour thus keeps both. Each
// part ends in a semicolon so that more can be appended.
void TControl::ApplyStyle() {
    std::string rule;
    if (hasFontColor_)
        rule += "color: " + ColorText(fontColor_) + ";";
    if (hasFieldColor_)
        rule += "background-color: " + ColorText(fieldColor_) + ";";
    // The selector names this one widget, so that its colours do not spread to the child widgets
    // inside it.
    widget_->setStyleSheet(QString::fromStdString("#" + Name() + " {" + rule + "}"));
    // A combo box's drop-down list is a window of its own: a rule naming the box does not reach it,
    // and left alone it takes the desktop's menu colours. It gets the box's colours itself.
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        QAbstractItemView* view = combo->view();
        // Starts from the view's present palette, so roles for which no colour was set keep their
        // values.
        QPalette palette = view->palette();
        if (hasFontColor_) {
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                palette.setColor(role, QtColor(fontColor_));
        }
        if (hasFieldColor_) {
            for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
                palette.setColor(role, QtColor(fieldColor_));
        }
        view->setPalette(palette);
        // The view gets the same rule under its class name, since its object name is not the
        // box's. The selected row has fixed colours of its own, whatever the box's font and field
        // colours are.
        view->setStyleSheet(QString::fromStdString(
            "QAbstractItemView {" + rule +
            "selection-background-color: #5a3a1a; selection-color: #ffffff; outline: 0; }"));
    }
}

TsPanel::TsPanel(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsPanel", new QFrame, parent) {}

TImage::TImage(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TImage", new QLabel, parent) {}

// Draws into a pixmap of the control's current size and hands it to the label. Set the bounds
// first: a later resize does not paint the banner again.
void TImage::PaintBanner(std::u16string_view title) {
    // A pixmap with a zero side is null and cannot be painted on, so each side is at least one
    // pixel.
    const int width = Width() > 0 ? Width() : 1;
    const int height = Height() > 0 ? Height() : 1;
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(0x3a, 0x1c, 0x12));
    sky.setColorAt(0.6, QColor(0x1e, 0x14, 0x10));
    sky.setColorAt(1.0, QColor(0x0c, 0x0c, 0x0c));
    painter.fillRect(0, 0, width, height, sky);
    // A ridge of hills under the title.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x14, 0x10, 0x0e));
    QPolygon hills;
    // The outline starts at the bottom left corner, follows the ridge and ends at the bottom right
    // corner, so the filled shape reaches the lower edge.
    hills << QPoint(0, height);
    for (int x = 0; x <= width; x += 8) {
        // The two waves add up to at most 13 either way, which keeps the ridge between 55 and 29
        // pixels above the bottom edge.
        const double wave = std::sin(x / 37.0) * 9 + std::sin(x / 13.0) * 4;
        hills << QPoint(x, height - 42 + static_cast<int>(wave));
    }
    hills << QPoint(width, height);
    painter.drawPolygon(hills);
    QFont font("DejaVu Serif");
    font.setPixelSize(height / 6);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xd8, 0xb0, 0x60));
    // The title is centred in the upper two thirds, above the hills: at a height of 120 the
    // letters are 20 pixels and the area is 80 rows.
    painter.drawText(QRect(0, 0, width, height * 2 / 3), Qt::AlignCenter, ToQt(title));
    // Painting has to end before the pixmap is handed over, as a painter must not be active on a
    // pixmap being copied.
    painter.end();
    static_cast<QLabel*>(Widget())->setPixmap(picture);
}

TsLabel::TsLabel(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsLabel", new QLabel, parent) {}

std::u16string TsLabel::Caption() const {
    return FromQt(static_cast<QLabel*>(Widget())->text());
}

void TsLabel::SetCaption(std::u16string_view caption) {
    static_cast<QLabel*>(Widget())->setText(ToQt(caption));
    // Measured after the new text is set, since the size hint depends on it. Left, top and height
    // stay.
    SetWidth(CaptionWidth());
}

int32_t TsLabel::CaptionWidth() const {
    return WidthNeeded(*Widget());
}

TsGroupBox::TsGroupBox(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsGroupBox", new QGroupBox, parent) {}

std::u16string TsGroupBox::Caption() const {
    return FromQt(static_cast<QGroupBox*>(Widget())->title());
}

void TsGroupBox::SetCaption(std::u16string_view caption) {
    static_cast<QGroupBox*>(Widget())->setTitle(ToQt(caption));
}

TsCheckBox::TsCheckBox(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsCheckBox", new QCheckBox, parent) {
    // The toggled signal comes from code and user alike, but only on a real change. OnClick is
    // looked up when the signal arrives, so it may be assigned or replaced at any time after
    // construction.
    QObject::connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::toggled, [this](bool) {
        if (OnClick)
            OnClick();
    });
}

std::u16string TsCheckBox::Caption() const {
    return FromQt(static_cast<QCheckBox*>(Widget())->text());
}

void TsCheckBox::SetCaption(std::u16string_view caption) {
    static_cast<QCheckBox*>(Widget())->setText(ToQt(caption));
}

int32_t TsCheckBox::CaptionWidth() const {
    return WidthNeeded(*Widget());
}

bool TsCheckBox::Checked() const {
    return static_cast<QCheckBox*>(Widget())->isChecked();
}

// Setting the state it already has runs nothing. On a change OnClick runs before this returns, and
// Checked() already gives the new state inside it.
void TsCheckBox::SetChecked(bool checked) {
    static_cast<QCheckBox*>(Widget())->setChecked(checked);
}

// Goes through Qt's click, which ignores a disabled box, also one disabled through its parent.
// Otherwise the state flips and the toggled signal runs OnClick.
void TsCheckBox::UserClick() {
    static_cast<QCheckBox*>(Widget())->click();
}

TsBitBtn::TsBitBtn(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsBitBtn", new QPushButton, parent) {
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, [this](bool) {
        if (OnClick)
            OnClick();
    });
}

std::u16string TsBitBtn::Caption() const {
    return FromQt(static_cast<QPushButton*>(Widget())->text());
}

void TsBitBtn::SetCaption(std::u16string_view caption) {
    static_cast<QPushButton*>(Widget())->setText(ToQt(caption));
}

int32_t TsBitBtn::CaptionWidth() const {
    return WidthNeeded(*Widget());
}

// Qt's click does nothing on a disabled button; otherwise it sends the clicked signal that the
// constructor ties to OnClick.
void TsBitBtn::Click() {
    static_cast<QPushButton*>(Widget())->click();
}

TsComboBox::TsComboBox(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsComboBox", new QComboBox, parent) {
    // Items drawn as list rows through the style sheet, not as menu entries in the desktop's colours.
    static_cast<QComboBox*>(Widget())->setItemDelegate(new QStyledItemDelegate(Widget()));
    // The activated signal comes only from a user's choice, so Add, Clear and SetItemIndex leave
    // OnChange alone. A signal for index changes would fire for those too.
    QObject::connect(static_cast<QComboBox*>(Widget()), &QComboBox::activated, [this](int) {
        if (OnChange)
            OnChange();
    });
}

void TsComboBox::Clear() {
    static_cast<QComboBox*>(Widget())->clear();
}

// Qt selects the first item added to an empty box, so ItemIndex goes from -1 to 0 here without
// OnChange.
void TsComboBox::Add(std::u16string_view text) {
    static_cast<QComboBox*>(Widget())->addItem(ToQt(text));
}

int32_t TsComboBox::Count() const {
    return static_cast<int32_t>(static_cast<QComboBox*>(Widget())->count());
}

std::u16string TsComboBox::Item(int32_t index) const {
    return FromQt(static_cast<QComboBox*>(Widget())->itemText(index));
}

int32_t TsComboBox::ItemIndex() const {
    return static_cast<int32_t>(static_cast<QComboBox*>(Widget())->currentIndex());
}

// An index outside the list clears the selection instead of keeping the old one.
void TsComboBox::SetItemIndex(int32_t index) {
    static_cast<QComboBox*>(Widget())->setCurrentIndex(index >= 0 && index < Count() ? index : -1);
}

std::u16string TsComboBox::Text() const {
    const int32_t index = ItemIndex();
    return index >= 0 ? Item(index) : std::u16string();
}

// Stands in for the user's pick. An index out of range or a box whose own Enabled flag is off
// changes nothing; the flag of a parent is not looked at.
void TsComboBox::UserSelect(int32_t index) {
    if (!Enabled() || index < 0 || index >= Count())
        return;
    auto* combo = static_cast<QComboBox*>(Widget());
    // The item is selected before the signal, so OnChange reads the new ItemIndex and Text.
    // Selecting alone does not send activated, hence the explicit emit; picking the current item
    // again still runs OnChange.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void TsComboBox::DropDown(bool open) {
    auto* combo = static_cast<QComboBox*>(Widget());
    if (open)
        combo->showPopup();
    else
        combo->hidePopup();
    // Lets the window system's events for the list be handled before returning. Other pending
    // events run here as well, handlers included.
    QCoreApplication::processEvents();
}

bool TsComboBox::DroppedDown() const {
    const QAbstractItemView* view = static_cast<QComboBox*>(Widget())->view();
    return view != nullptr && view->isVisible();
}

// Gives global screen rows. A box at row 100 with height 24 yields 100 and 124, where 124 is the
// first row below it. While the list is closed the four outputs are left untouched.
bool TsComboBox::DroppedListRows(int32_t& fieldTop, int32_t& fieldBottom, int32_t& listTop,
                                 int32_t& listBottom) const {
    if (!DroppedDown())
        return false;
    const QWidget* box = Widget();
    // The view sits inside a popup window of its own; that window is measured so that the frame
    // counts too.
    const QWidget* popup = static_cast<const QComboBox*>(box)->view()->window();
    fieldTop = box->mapToGlobal(QPoint(0, 0)).y();
    fieldBottom = fieldTop + box->height();
    listTop = popup->mapToGlobal(QPoint(0, 0)).y();
    listBottom = listTop + popup->height();
    return true;
}

TsComboBox::TListPicture TsComboBox::GrabDroppedList() const {
    TListPicture picture;
    if (!DroppedDown())
        return picture;
    // The list's window (the frame around the view) as the window system shows it; where it cannot
    // give the screen's pixels, as the window paints itself.
    QWidget* popup = static_cast<QComboBox*>(Widget())->view()->window();
    // Paints the list now and handles the pending events, so the picture does not show an older
    // state.
    popup->repaint();
    QCoreApplication::processEvents();
    QPixmap shown;
    if (QScreen* screen = popup->screen()) {
        // The screen's pixels where the list lies (the root window), as a person sees them.
        const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
        shown = screen->grabWindow(0, at.x(), at.y(), popup->width(), popup->height());
    }
    // A null picture, or one narrower than half the list, counts as a failed screen grab.
    if (shown.isNull() || shown.width() < popup->width() / 2)
        shown = popup->grab();
    const QImage image = shown.toImage().convertToFormat(QImage::Format_RGB32);
    // The size is taken from the image, which on a scaled screen can have more pixels than the
    // popup's own width and height.
    picture.Width = image.width();
    picture.Height = image.height();
    picture.Pixels.reserve(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            picture.Pixels.push_back(image.pixel(x, y) & 0x00FFFFFFu);
    return picture;
}

// A button's index in Buttons, its text's index in Texts and its id in Group are the same number;
// Rebuild sets this up and the other methods rely on it. The pointers do not own: the group box
// widget owns the Qt objects.
struct TsRadioGroup::Items {
    QButtonGroup* Group = nullptr;
    QGridLayout* Layout = nullptr;
    std::vector<std::u16string> Texts;
    std::vector<QRadioButton*> Buttons;
};

TsRadioGroup::TsRadioGroup(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsRadioGroup", new QGroupBox, parent),
      items_(std::make_unique<Items>()) {
    items_->Group = new QButtonGroup(Widget());
    items_->Layout = new QGridLayout(Widget());
    items_->Layout->setContentsMargins(8, 4, 8, 4);
    items_->Layout->setSpacing(0);
    // Sent only for a click, not when code checks a button, so SetItemIndex and Rebuild do not run
    // OnClick.
    QObject::connect(items_->Group, &QButtonGroup::idClicked, [this](int) {
        if (OnClick)
            OnClick();
    });
}

// Defined here, where Items is a complete type, as the unique_ptr needs to delete it.
TsRadioGroup::~TsRadioGroup() = default;

std::u16string TsRadioGroup::Caption() const {
    return FromQt(static_cast<QGroupBox*>(Widget())->title());
}

void TsRadioGroup::SetCaption(std::u16string_view caption) {
    static_cast<QGroupBox*>(Widget())->setTitle(ToQt(caption));
}

// The buttons are made anew and unchecked, so no item is selected afterwards.
void TsRadioGroup::SetItems(const std::vector<std::u16string>& items) {
    items_->Texts = items;
    Rebuild();
}

int32_t TsRadioGroup::Count() const {
    return static_cast<int32_t>(items_->Texts.size());
}

std::u16string TsRadioGroup::Item(int32_t index) const {
    return index >= 0 && index < Count() ? items_->Texts[static_cast<size_t>(index)] : std::u16string();
}

// Changes the text and the button in place, so the selection survives without a rebuild.
void TsRadioGroup::SetItem(int32_t index, std::u16string_view text) {
    if (index < 0 || index >= Count())
        return;
    items_->Texts[static_cast<size_t>(index)] = std::u16string(text);
    items_->Buttons[static_cast<size_t>(index)]->setText(ToQt(text));
}

void TsRadioGroup::DeleteItem(int32_t index) {
    if (index < 0 || index >= Count())
        return;
    // Read before Rebuild, which deletes the buttons that hold the selection.
    int32_t selected = ItemIndex();
    items_->Texts.erase(items_->Texts.begin() + index);
    // Keeps the same item selected although its index moves: with item 3 selected, deleting item 1
    // selects 2. Deleting the selected item leaves none selected.
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    Rebuild();
    SetItemIndex(selected);
}

void TsRadioGroup::SetColumns(int32_t columns) {
    // Rebuild divides by the column count, so it must be at least 1.
    columns_ = columns < 1 ? 1 : columns;
    const int32_t selected = ItemIndex();
    Rebuild();
    SetItemIndex(selected);
}

// The group's id is the item index, and Qt reports -1 when no button is checked.
int32_t TsRadioGroup::ItemIndex() const {
    return static_cast<int32_t>(items_->Group->checkedId());
}

void TsRadioGroup::SetItemIndex(int32_t index) {
    if (index >= 0 && index < Count()) {
        items_->Buttons[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // all are cleared and then restored.
    items_->Group->setExclusive(false);
    for (QRadioButton* button : items_->Buttons)
        button->setChecked(false);
    items_->Group->setExclusive(true);
}

// Clicking the item already selected also runs OnClick; a disabled button ignores the click.
void TsRadioGroup::UserClick(int32_t index) {
    if (index >= 0 && index < Count())
        items_->Buttons[static_cast<size_t>(index)]->click();
}

// Items fill the columns top to bottom, the first column first.
void TsRadioGroup::Rebuild() {
    for (QRadioButton* button : items_->Buttons) {
        items_->Group->removeButton(button);
        delete button;
    }
    items_->Buttons.clear();
    const int32_t count = Count();
    // Rounded up, so that the items fit: 5 items in 2 columns give 3 rows, items 0 to 2 in the
    // first column, 3 and 4 in the second. With no items this is 0, but the loop below, which
    // divides by it, does not run.
    const int32_t rows = (count + columns_ - 1) / columns_;
    for (int32_t i = 0; i < count; ++i) {
        auto* button = new QRadioButton(ToQt(items_->Texts[static_cast<size_t>(i)]), Widget());
        button->setObjectName(QString::fromStdString(Name() + "_" + std::to_string(i)));
        // The id is given explicitly; without it Qt would assign negative ids of its own and
        // ItemIndex would not match.
        items_->Group->addButton(button, i);
        items_->Layout->addWidget(button, i % rows, i / rows);
        items_->Buttons.push_back(button);
    }
}

TsListBox::TsListBox(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsListBox", new QListWidget, parent) {}

void TsListBox::Clear() {
    static_cast<QListWidget*>(Widget())->clear();
}

void TsListBox::Add(std::u16string_view text) {
    auto* list = static_cast<QListWidget*>(Widget());
    list->addItem(ToQt(text));
    // Fixes the row's height to what ItemHeight reports.
    list->item(list->count() - 1)->setSizeHint(QSize(0, ItemHeight()));
}

int32_t TsListBox::Count() const {
    return static_cast<int32_t>(static_cast<QListWidget*>(Widget())->count());
}

// Qt returns a null item for an index outside the list, which gives an empty text here and makes
// SetItem do nothing.
std::u16string TsListBox::Item(int32_t index) const {
    const QListWidgetItem* item = static_cast<QListWidget*>(Widget())->item(index);
    return item != nullptr ? FromQt(item->text()) : std::u16string();
}

void TsListBox::SetItem(int32_t index, std::u16string_view text) {
    if (QListWidgetItem* item = static_cast<QListWidget*>(Widget())->item(index))
        item->setText(ToQt(text));
}

int32_t TsListBox::ItemIndex() const {
    return static_cast<int32_t>(static_cast<QListWidget*>(Widget())->currentRow());
}

// An index outside the list leaves no current row.
void TsListBox::SetItemIndex(int32_t index) {
    static_cast<QListWidget*>(Widget())->setCurrentRow(index >= 0 && index < Count() ? index : -1);
}

TsMemo::TsMemo(TForm* owner, std::string name, TControl* parent)
    : TControl(owner, std::move(name), "TsMemo", new QPlainTextEdit, parent) {
    static_cast<QPlainTextEdit*>(Widget())->setReadOnly(true);
}

// The lines are kept twice: lines_ answers LineCount, Line and Text, the widget only shows them.
// Each change must go to both.
void TsMemo::AddLine(std::u16string_view line) {
    lines_.emplace_back(line);
    static_cast<QPlainTextEdit*>(Widget())->appendPlainText(ToQt(line));
}

int32_t TsMemo::LineCount() const {
    return static_cast<int32_t>(lines_.size());
}

std::u16string TsMemo::Line(int32_t index) const {
    return index >= 0 && index < LineCount() ? lines_[static_cast<size_t>(index)] : std::u16string();
}

std::u16string TsMemo::Text() const {
    std::u16string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += lines_[i];
    }
    return text;
}

// Splits at line feeds so that Text() gives the same string back. An empty text gives no lines at
// all.
void TsMemo::SetText(std::u16string_view text) {
    lines_.clear();
    size_t start = 0;
    // The start may equal the size, which keeps the empty line after a final line feed: "a\n"
    // gives "a" and "". The last piece, where no further line feed is found, ends the loop.
    while (!text.empty() && start <= text.size()) {
        const size_t end = text.find(u'\n', start);
        lines_.emplace_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    static_cast<QPlainTextEdit*>(Widget())->setPlainText(ToQt(text));
}

} // namespace vcl
