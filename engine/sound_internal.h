// State and steps shared by the sound module's files (sound_slots, sound_stream, sound_fade).
#pragma once

#include "engine/sound.h"

#include <list>

struct TSoundFade {
    int32_t StartTime = 0;
    int32_t Duration = 1;
    int32_t From = 0;
    int32_t To = 0;
    int32_t Slot = 0;
};

namespace sound_detail {

std::list<TSoundFade>& Fades();
std::vector<uint8_t>& StreamDecodeBuffer();
dsound::DirectSound* Device();
// The lowest free slot number, 0 when all are taken; the slot gets a fresh record.
int32_t TakeFreeSlot();
void ReleaseSlot(int32_t slot);
// The record of a taken slot, also before it holds a buffer or a stream.
TGlobalSound* SlotRecord(int32_t slot);
void ResetStreams();
void ResetFades();
void CommitListener();

} // namespace sound_detail

void Sound_PlayStatic(int32_t slot, bool restart, bool loop);
void Sound_PlayStream(int32_t slot, bool restart, bool loop);
void Sound_StopStream(int32_t slot);
int32_t Sound_AcquireStreamBuffer(int32_t slot);
void Sound_FillStream(int32_t slot, int32_t offset, int32_t length);
void Sound_RefillStream(int32_t index, bool force);
