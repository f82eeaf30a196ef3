// The form window and the application object of the form library.
#include "platform/vcl/vcl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

#include <utility>

namespace vcl {
namespace {

// The form's window: the window system's close request goes through the form's Close.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}

protected:
    // A key that FormKey used up ends here. Without those returns the base class would ignore the
    // event and Qt would offer it to a parent as well.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
            form_->FormKey(TForm::TKey::Enter))
            return;
        if (key == Qt::Key_Escape && form_->FormKey(TForm::TKey::Escape))
            return;
        QWidget::keyPressEvent(event);
    }
    // A window system request on an open form runs Close, and with it OnClose. A form that is
    // closed already only has the event accepted, so its handler does not run a second time.
    void closeEvent(QCloseEvent* event) override {
        if (!form_->Closed())
            form_->Close();
        event->accept();
    }

private:
    // Not owned. The form deletes this window in its destructor, so the form outlives the pointer.
    TForm* form_;
};

// Null until Initialize has run. Most functions of the Application namespace test it first and do
// nothing, or return a neutral value, while it is null.
QApplication* application = nullptr;
// QApplication keeps a reference to argc and uses argv for as long as it lives, so the count and
// the stand-by arguments have static storage, not a place on Initialize's stack.
int applicationArgc = 1;
char applicationName[] = "Velmora_Launcher_Tarn";
char* applicationArgv[] = {applicationName, nullptr};
// Number of wait cursors this module has pushed on Qt's override stack and not yet popped.
int busyDepth = 0;

} // namespace

// The window gets the form's address before the form is fully built. FormWindow's constructor only
// stores it and must not call the form.
TForm::TForm(std::string name) : TControl(this, std::move(name), "TForm", new FormWindow(this), nullptr) {
    // A single fixed border without border icons.
    Widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Widget()->setHidden(true);
    SetVisible(false);
}

TForm::~TForm() {
    // The components are destroyed while the window still exists. Deleting a QWidget also deletes
    // its child widgets, so the window has to go last.
    QWidget* window = Widget();
    components_.clear();
    delete window;
}

TComponent* TForm::FindComponent(std::string_view name) const {
    for (const auto& component : components_)
        if (component->Name() == name)
            return component.get();
    return nullptr;
}

std::u16string TForm::Caption() const {
    return Widget()->windowTitle().toStdU16String();
}

void TForm::SetCaption(std::u16string_view caption) {
    // The length is passed along because a string view need not end in a null unit.
    Widget()->setWindowTitle(QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TForm::SetClientSize(int32_t width, int32_t height) {
    SetBounds(Left(), Top(), width, height);
}

void TForm::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // The area's own origin is added because it need not start at zero. A form 400 wide in an area
    // 1920 wide at x 0 lands at (1920 - 400) / 2 = 760; a form wider than the area gets a left
    // edge outside it.
    SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2, Width(),
              Height());
}

void TForm::Show() {
    // Clearing the flag lets a form that was closed before go through Close again at the next
    // close request.
    closed_ = false;
    SetVisible(true);
}

void TForm::Hide() {
    SetVisible(false);
}

void TForm::UserKeyPress(TKey key) {
    // The key goes to the focused widget only if that lies in this form's window, otherwise to the
    // window itself. A press the widget ignores travels up through its parents to
    // FormWindow::keyPressEvent, as a real key would.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != Widget())
        target = Widget();
    const int code = key == TKey::Enter ? Qt::Key_Return : Qt::Key_Escape;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    // sendEvent delivers at once, so the press is fully handled before the release is made.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Returns true when a button took the key. For Enter, a usable button with the focus wins over the
// default button. Otherwise the first usable button in component order with the matching flag is
// clicked, and the search ends there, so one key clicks one button at most.
bool TForm::FormKey(TKey key) {
    // The button's own flags and those of the controls it lies in, up to the form.
    const auto usable = [this](const TControl* control) {
        // The walk stops before the form, whose own flags are not asked. A button on a hidden or
        // disabled panel counts as unusable even if its own flags are set.
        for (; control != nullptr && control != this; control = control->Parent())
            if (!control->Visible() || !control->Enabled())
                return false;
        return true;
    };
    if (key == TKey::Enter)
        for (const auto& component : components_)
            if (auto* button = dynamic_cast<TsBitBtn*>(component.get()))
                if (button->Widget()->hasFocus() && usable(button)) {
                    button->Click();
                    return true;
                }
    for (const auto& component : components_)
        if (auto* button = dynamic_cast<TsBitBtn*>(component.get()))
            if ((key == TKey::Enter ? button->Default : button->Cancel) && usable(button)) {
                button->Click();
                return true;
            }
    return false;
}

// OnClose runs before the form is hidden, with closed_ already set. Closing the main form also
// asks the event loop to end, which lets Run return.
void TForm::Close() {
    closed_ = true;
    if (OnClose)
        OnClose();
    SetVisible(false);
    if (MainForm && application != nullptr)
        QCoreApplication::quit();
}

namespace Application {

void Initialize(int argc, char** argv) {
    if (application != nullptr)
        return;
    if (argc > 0 && argv != nullptr) {
        applicationArgc = argc;
        application = new QApplication(applicationArgc, argv);
    } else {
        // Without usable arguments the built-in name serves as the only one.
        application = new QApplication(applicationArgc, applicationArgv);
    }
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
    application->setStyleSheet(QString::fromStdString(SkinStyleSheet()));
    // A drop-down list opens at once, whole: not scrolled open over a few frames.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
}

bool Initialized() {
    return application != nullptr;
}

int Run() {
    return application != nullptr ? QApplication::exec() : 0;
}

void ProcessMessages() {
    if (application != nullptr)
        QCoreApplication::processEvents();
}

void SetBusyCursor(bool busy) {
    if (application == nullptr)
        return;
    // Sections may nest. After true, true, false the depth is 1 and the wait cursor still shows; a
    // false without an open section is ignored, so cursors pushed by others are not popped.
    if (busy) {
        ++busyDepth;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (busyDepth > 0) {
        --busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

bool BusyCursor() {
    return busyDepth > 0;
}

void ResetBusyCursor() {
    // The depth rises only when an application exists, so the loop needs no null test of its own.
    const int open = std::exchange(busyDepth, 0);
    for (int section = 0; section < open; ++section)
        QApplication::restoreOverrideCursor();
}

void ScreenSize(int32_t& width, int32_t& height) {
    // Both stay 0 when there is no application or screen. The size is that of the whole screen,
    // while CenterOnScreen uses the available part.
    width = 0;
    height = 0;
    const QScreen* screen = application != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr)
        return;
    width = screen->geometry().width();
    height = screen->geometry().height();
}

void SetDesktopPalette(TColor text, TColor window) {
    if (application == nullptr)
        return;
    // The lowest byte of a TColor is red, then green, then blue: 0xFF8000 gives red 0, green 128,
    // blue 255.
    auto qt = [](TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    QPalette palette = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::BrightText, QPalette::HighlightedText})
        palette.setColor(role, qt(text));
    // Highlight takes the plain window colour, and HighlightedText the plain text colour, so the
    // palette alone does not set a selection apart.
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::Highlight})
        palette.setColor(role, qt(window));
    QApplication::setPalette(palette);
    // Qt can hold a separate palette for a widget class, so menus are given this one by name.
    QApplication::setPalette(palette, "QMenu");
}

// The dark skin: near-black window and fields, silver and grey texts, a warm frame on the buttons.
std::string SkinStyleSheet() {
    // Order matters between rules of equal weight: the later QPlainTextEdit rule replaces the text
    // colour of the shared one. The disabled indicator rule changes only the border, so a checked
    // box keeps its fill. combobox-popup: 0 asks for a plain list instead of a menu-like popup.
    return R"(
QWidget { background-color: #202020; color: #c0c0c0; }
QFrame#PanelMain { border: 5px solid #181818; }
QGroupBox { border: 1px solid #3a3a3a; border-radius: 3px; margin-top: 14px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #c0c0c0; }
QLabel { color: #9d9d9d; background: transparent; }
QCheckBox, QRadioButton { color: #c0c0c0; background: transparent; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: #5a5a5a; }
QCheckBox::indicator, QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #7a5a30;
    background-color: #1a1a1a; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: #c08a40; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: #3a3a3a; }
QComboBox, QListWidget, QPlainTextEdit { background-color: #1a1a1a; color: #d5d5d5;
    border: 1px solid #3a3a3a; }
QPlainTextEdit { color: #c0c0c0; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView { background-color: #1a1a1a; color: #d5d5d5;
    selection-background-color: #5a3a1a; }
QListWidget::item:selected { background-color: #5a3a1a; color: #ffffff; }
QPushButton { background-color: #2c2620; color: #c0c0c0; border: 1px solid #7a5a30; border-radius: 3px;
    padding: 4px; }
QPushButton:hover { background-color: #3a3026; }
QPushButton:pressed { background-color: #4a3a28; }
QPushButton:disabled { color: #5a5a5a; border-color: #3a3a3a; }
)";
}

} // namespace Application

} // namespace vcl
