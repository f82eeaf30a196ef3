// The markup of story-event texts: sections kept or dropped by the hero's sex and class, the hero's
// name, music and sound cues (ApplyDialogueMarkup), and the speaker markers "<p=NAME>" that cut an
// event text into dialogue pages (ParseEventPages). Texts are wide; the positions of the rules below are
// 1-based, as the markup's authors count them.
#pragma once

#include <cstdint>
#include <string>

// The text rewritten for the current hero. Without playSounds nothing plays and the music state stays,
// but the cue tags are removed all the same.
std::u16string ApplyDialogueMarkup(const std::u16string& text, bool playSounds);
// Deletes every section from openTag through closeTag (tags included); an opening tag without a closing
// tag deletes to the end of the text.
void DeleteTaggedSections(const std::u16string& openTag, const std::u16string& closeTag,
                          std::u16string& text);
// Cuts an event text into EventPages (event_pages.h): the preamble removed, a page per speaker marker,
// text before the first marker dropped; no marker gives no page.
void ParseEventPages(const std::u16string& source);

// The dialogue's own random generator (not the campaign's shared one): the event window seeds it from
// the clock, tests with a number.
void SeedDialogueRandom(uint32_t seed);
// Seeds it from the game's seed source (the clock's cycle counter unless a test fixed the source); the
// shared generator of the campaign and the battles is left as it is.
void RandomizeDialogueSeed();
// A number 0 .. range - 1 (0 for a range below 1).
int32_t DialogueRandom(int32_t range);

// The unit type a "random" speaker takes when the hero's army offers no candidate.
inline constexpr int32_t RandomSpeakerFallbackType = 117;
