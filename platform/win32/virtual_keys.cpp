/*
 * Translates SDL scancodes, which name physical key positions, into the virtual key, set-1 scan
 * code and extended flag that Windows reports for a key. BuildTable fills one array indexed by
 * scancode: the regular runs by loops, the rest from kKeys. KeyTable builds it on first use and
 * keeps it unchanged. KeyFromScancode copies an entry out and, with Num Lock off, swaps the
 * virtual key of the keypad's digits and point.
 */
#include "platform/win32/virtual_keys.h"

#include <SDL.h>
#include <array>

namespace win32 {
namespace {

// One row of kKeys. Several rows may share a virtual key, as both Ctrl keys do, but each scancode
// should have one row, since a second would overwrite the first.
struct Entry {
    SDL_Scancode scancode;
    UINT virtualKey;
    // Set-1 code without its 0xE0 prefix; 0x00 in rows for which no code is given.
    UINT scanCode;
    // Stands for the 0xE0 prefix and separates keys that share a code: main Enter and keypad Enter
    // are both 0x1C, and only the keypad's is extended. The two Shift keys are the exception:
    // neither is extended, and their codes 0x2A and 0x36 differ.
    bool extended;
};

// Keys whose virtual key does not follow from a run of letters, digits or function keys.
constexpr Entry kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, VK_F1 + 11, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_KP_EQUALS, VK_OEM_NEC_EQUAL, 0x59, false},
    {SDL_SCANCODE_KP_COMMA, VK_ABNT_C2, 0x7E, false},
    {SDL_SCANCODE_KP_CLEAR, VK_CLEAR, 0x4C, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_MENU, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_EXECUTE, VK_EXECUTE, 0x00, false},
    {SDL_SCANCODE_HELP, VK_HELP, 0x63, false},
    {SDL_SCANCODE_SELECT, VK_SELECT, 0x00, false},
    {SDL_SCANCODE_CANCEL, VK_CANCEL, 0x46, true},
    {SDL_SCANCODE_CLEAR, VK_CLEAR, 0x00, false},
    {SDL_SCANCODE_SEPARATOR, VK_SEPARATOR, 0x00, false},
    {SDL_SCANCODE_CRSEL, VK_CRSEL, 0x00, false},
    {SDL_SCANCODE_EXSEL, VK_EXSEL, 0x00, false},
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, 0x20, true},
    {SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE, 0x20, true},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, 0x30, true},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN, 0x2E, true},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0x19, true},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, 0x10, true},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, 0x24, true},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, 0x22, true},
    {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL, 0x6C, true},
    {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT, 0x6D, true},
    {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1, 0x6B, true},
    {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2, 0x21, true},
    {SDL_SCANCODE_APP1, VK_LAUNCH_APP1, 0x6B, true},
    {SDL_SCANCODE_APP2, VK_LAUNCH_APP2, 0x21, true},
    {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH, 0x65, true},
    {SDL_SCANCODE_FIND, VK_BROWSER_SEARCH, 0x65, true},
    {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME, 0x32, true},
    {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK, 0x6A, true},
    {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD, 0x69, true},
    {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP, 0x68, true},
    {SDL_SCANCODE_STOP, VK_BROWSER_STOP, 0x68, true},
    {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH, 0x67, true},
    {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES, 0x66, true},
    {SDL_SCANCODE_SLEEP, VK_SLEEP, 0x5F, true},
    {SDL_SCANCODE_INTERNATIONAL1, VK_ABNT_C1, 0x73, false},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0x79, false},
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT, 0x7B, false},
    {SDL_SCANCODE_LANG1, VK_HANGUL, 0x72, false},
    {SDL_SCANCODE_LANG2, VK_HANJA, 0x71, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

using Table = std::array<KeyCode, SDL_NUM_SCANCODES>;

// The array covers the whole scancode range, so a lookup is a single index. Scancodes that no step
// below fills keep the value-initialised KeyCode.
Table BuildTable() {
    Table table{};
    // Letters in SDL's order are A..Z; their set-1 codes follow the keyboard rows.
    static constexpr UINT letterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Virtual keys of letters are their capital ASCII codes. For i = 16 this stores 'Q' with 0x10,
    // the first letter of the top row, while 'A' at i = 0 has 0x1E.
    for (int i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = {static_cast<UINT>('A' + i), letterScans[i], false};
    // SDL orders the digit row 1..9, 0, as the set-1 codes 0x02..0x0B do.
    for (int i = 0; i < 10; ++i) {
        // The 0 key comes last in the row although its character is the lowest: i = 0 gives '1'
        // with code 0x02, and i = 9 gives '0' with 0x0B.
        UINT digit = i == 9 ? '0' : static_cast<UINT>('1' + i);
        table[SDL_SCANCODE_1 + i] = {digit, static_cast<UINT>(0x02 + i), false};
    }
    // Stops at F10, whose code is 0x44, because the next code, 0x45, belongs to Pause and Num
    // Lock. F11 and F12 have the separate codes 0x57 and 0x58 and come from kKeys.
    for (int i = 0; i < 10; ++i)
        table[SDL_SCANCODE_F1 + i] = {VK_F1 + i, static_cast<UINT>(0x3B + i), false};
    // F13 to F24. The codes run on from 0x64 to 0x6E, but the last is 0x76, so they are listed
    // instead of computed.
    static constexpr UINT highFunctionScans[12] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                                   0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};
    // SDL places F13 to F24 in a block apart from F1 to F12, while the virtual keys continue
    // without a gap: i = 0 gives VK_F1 + 12, and i = 11 gives VK_F1 + 23. Some of these codes also
    // occur in kKeys, such as 0x65 for F14 and for browser search; the extended flag tells them
    // apart.
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F13 + i] = {VK_F1 + 12 + i, highFunctionScans[i], false};
    // Runs last, so a row here would win over a value from the loops above.
    for (const Entry& e : kKeys)
        table[e.scancode] = {e.virtualKey, e.scanCode, e.extended};
    return table;
}

const Table& KeyTable() {
    // A local static is initialised once, even if several threads make the first call together,
    // and later calls only return the reference.
    static const Table table = BuildTable();
    return table;
}

// Without Num Lock the keypad's digits and point act as the cursor block.
UINT KeypadWithoutNumLock(int scancode) {
    // Only keys that change with Num Lock are listed. The keypad's Enter and its operators fall to
    // the default and keep their virtual key.
    switch (scancode) {
    case SDL_SCANCODE_KP_0:
        return VK_INSERT;
    case SDL_SCANCODE_KP_1:
        return VK_END;
    case SDL_SCANCODE_KP_2:
        return VK_DOWN;
    case SDL_SCANCODE_KP_3:
        return VK_NEXT;
    case SDL_SCANCODE_KP_4:
        return VK_LEFT;
    case SDL_SCANCODE_KP_5:
        // The middle key has no direction, so it becomes VK_CLEAR.
        return VK_CLEAR;
    case SDL_SCANCODE_KP_6:
        return VK_RIGHT;
    case SDL_SCANCODE_KP_7:
        return VK_HOME;
    case SDL_SCANCODE_KP_8:
        return VK_UP;
    case SDL_SCANCODE_KP_9:
        return VK_PRIOR;
    case SDL_SCANCODE_KP_PERIOD:
        return VK_DELETE;
    default:
        // 0 is no virtual key, so it can mean that there is nothing to replace.
        return 0;
    }
}

} // namespace

KeyCode KeyFromScancode(int sdlScancode, bool numLock) {
    // Checked before the cast below, which would turn a negative scancode into a huge index.
    // SDL_NUM_SCANCODES itself is already past the end.
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return {};
    // A copy, since the virtual key may be changed below and the shared table must stay as built.
    KeyCode key = KeyTable()[static_cast<size_t>(sdlScancode)];
    if (!numLock) {
        UINT cursorKey = KeypadWithoutNumLock(sdlScancode);
        // Scan code and extended flag stay those of the keypad key. Keypad 4 without Num Lock
        // gives VK_LEFT with 0x4B and not extended, while the arrow key gives VK_LEFT with 0x4B
        // and extended, so a receiver can still tell which was pressed.
        if (cursorKey != 0)
            key.virtualKey = cursorKey;
    }
    return key;
}

} // namespace win32
