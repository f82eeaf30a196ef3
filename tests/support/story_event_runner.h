// Stands in for the story-event screens without a window: runs every story event due now with its
// automatic choice (the first choice where the player would pick), then the events chained to it, and
// describes each firing in a line; the follow-up rows are emptied after every action, as the map screen
// does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the due events; returns one line per event run ("Event 3 Tax money: choice 0; gold +150; ...").
std::vector<std::string> RunDueStoryEvents();
