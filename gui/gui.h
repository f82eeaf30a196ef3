// GUI toolkit: the processor that turns the main window's messages into the input state and runs the
// frame step, the window stack with its state codes, and the widgets. It draws only by appending
// sprite commands to a scene's 2D list through the renderer (render/), and uses engine/ for the window,
// the message loop and the clock; it knows nothing of the game.
#pragma once

#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_console.h"
#include "gui/gui_drawing.h"
#include "gui/gui_edit.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/gui_scroll_bar.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
