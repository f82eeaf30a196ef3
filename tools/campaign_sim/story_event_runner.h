// Stands in for the story-event screens without a window: runs every story event due now with its
// automatic choice (the first choice where the player would pick), then the events chained to it, and
// describes each firing in a line, followed by its dialogue pages, its quest in the journal and what its
// outcome asks of the screens. After every action the event outcomes handle the follow-up rows, as the
// event window does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the due events; returns a line per event run ("Event 3 Tax money: choice 0; gold +150; ..."), each
// followed by its indented "page:", "quest" and "outcome:" lines.
std::vector<std::string> RunDueStoryEvents();
