// Windows virtual-key codes (the published values) and the keyboard table of the window layer: every
// physical key that has a virtual key, with the scan code and extended-key flag that the key messages
// carry in lParam.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_KANA = 0x15;
constexpr UINT VK_HANGUL = 0x15;
constexpr UINT VK_CONVERT = 0x1C;
constexpr UINT VK_NONCONVERT = 0x1D;
constexpr UINT VK_HANJA = 0x19;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_EXECUTE = 0x2B;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
constexpr UINT VK_0 = 0x30;
constexpr UINT VK_1 = 0x31;
constexpr UINT VK_2 = 0x32;
constexpr UINT VK_3 = 0x33;
constexpr UINT VK_4 = 0x34;
constexpr UINT VK_5 = 0x35;
constexpr UINT VK_6 = 0x36;
constexpr UINT VK_7 = 0x37;
constexpr UINT VK_8 = 0x38;
constexpr UINT VK_9 = 0x39;
constexpr UINT VK_A = 0x41;
constexpr UINT VK_B = 0x42;
constexpr UINT VK_C = 0x43;
constexpr UINT VK_D = 0x44;
constexpr UINT VK_E = 0x45;
constexpr UINT VK_F = 0x46;
constexpr UINT VK_G = 0x47;
constexpr UINT VK_H = 0x48;
constexpr UINT VK_I = 0x49;
constexpr UINT VK_J = 0x4A;
constexpr UINT VK_K = 0x4B;
constexpr UINT VK_L = 0x4C;
constexpr UINT VK_M = 0x4D;
constexpr UINT VK_N = 0x4E;
constexpr UINT VK_O = 0x4F;
constexpr UINT VK_P = 0x50;
constexpr UINT VK_Q = 0x51;
constexpr UINT VK_R = 0x52;
constexpr UINT VK_S = 0x53;
constexpr UINT VK_T = 0x54;
constexpr UINT VK_U = 0x55;
constexpr UINT VK_V = 0x56;
constexpr UINT VK_W = 0x57;
constexpr UINT VK_X = 0x58;
constexpr UINT VK_Y = 0x59;
constexpr UINT VK_Z = 0x5A;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_SLEEP = 0x5F;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_OEM_NEC_EQUAL = 0x92;
constexpr UINT VK_BROWSER_BACK = 0xA6;
constexpr UINT VK_BROWSER_FORWARD = 0xA7;
constexpr UINT VK_BROWSER_REFRESH = 0xA8;
constexpr UINT VK_BROWSER_STOP = 0xA9;
constexpr UINT VK_BROWSER_SEARCH = 0xAA;
constexpr UINT VK_BROWSER_FAVORITES = 0xAB;
constexpr UINT VK_BROWSER_HOME = 0xAC;
constexpr UINT VK_VOLUME_MUTE = 0xAD;
constexpr UINT VK_VOLUME_DOWN = 0xAE;
constexpr UINT VK_VOLUME_UP = 0xAF;
constexpr UINT VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr UINT VK_MEDIA_PREV_TRACK = 0xB1;
constexpr UINT VK_MEDIA_STOP = 0xB2;
constexpr UINT VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr UINT VK_LAUNCH_MAIL = 0xB4;
constexpr UINT VK_LAUNCH_MEDIA_SELECT = 0xB5;
constexpr UINT VK_LAUNCH_APP1 = 0xB6;
constexpr UINT VK_LAUNCH_APP2 = 0xB7;
constexpr UINT VK_OEM_1 = 0xBA;      // ';:'
constexpr UINT VK_OEM_PLUS = 0xBB;   // '=+'
constexpr UINT VK_OEM_COMMA = 0xBC;  // ',<'
constexpr UINT VK_OEM_MINUS = 0xBD;  // '-_'
constexpr UINT VK_OEM_PERIOD = 0xBE; // '.>'
constexpr UINT VK_OEM_2 = 0xBF;      // '/?'
constexpr UINT VK_OEM_3 = 0xC0;      // '`~'
constexpr UINT VK_ABNT_C1 = 0xC1;
constexpr UINT VK_ABNT_C2 = 0xC2;
constexpr UINT VK_OEM_4 = 0xDB;   // '[{'
constexpr UINT VK_OEM_5 = 0xDC;   // '\|'
constexpr UINT VK_OEM_6 = 0xDD;   // ']}'
constexpr UINT VK_OEM_7 = 0xDE;   // ''"'
constexpr UINT VK_OEM_102 = 0xE2; // the extra key beside left shift on non-US keyboards
constexpr UINT VK_CRSEL = 0xF7;
constexpr UINT VK_EXSEL = 0xF8;

// One physical key: its virtual key (0 = none), its set-1 scan code and whether it is an extended key.
struct KeyCode {
    UINT virtualKey = 0;
    UINT scanCode = 0;
    bool extended = false;
};

// The key of an SDL scan code (all zero for keys without a virtual key). numLock selects what the
// keypad's digit and point keys give, as on Windows: the numbers with Num Lock on, the cursor keys
// without it.
KeyCode KeyFromScancode(int sdlScancode, bool numLock = true);

} // namespace win32
