/*
 * Moves the SID's samples into a ring of fixed buffers that the audio device plays from. Start
 * matches the chip's output rate to the device's, AfterFrame drains the chip, scales the samples
 * and passes them to Queue, and Stop sets the rate back to 0. Next carries the ring position from
 * one Queue call to the next, so slots are reused in the order they were filled.
 */
#include "emulator/c64emu/SidAudio.h"

#include <algorithm>
#include <ostream>

#include "emulator/c64emu/Prefs.h"

namespace c64emu {

std::optional<emulator::SidModel> ChosenSidModel(const Prefs& prefs, bool startedByShow,
                                                 std::ostream& notice) {
  std::optional<emulator::SidModel> model;
  if (prefs.SIDType == "6581") {
    model = emulator::SidModel::Mos6581;
  } else if (prefs.SIDType == "8580") {
    model = emulator::SidModel::Mos8580;
  } else if (prefs.SIDType != "NONE") {
    notice << "c64emu: SIDType " << prefs.SIDType << " is not 6581, 8580 or NONE; no sound\n";
  }
  // Tested after SIDType, so an unknown kind is still reported when the show started the program.
  if (startedByShow) return std::nullopt;  // the show plays its own music
  return model;
}

bool SidAudio::Start(emulator::C64Board& board, const Prefs& prefs, bool startedByShow,
                     std::ostream& notice) {
  SetMuted(!prefs.LimitSpeed);  // running as fast as it can: no sped-up sound
  const std::optional<emulator::SidModel> model = ChosenSidModel(prefs, startedByShow, notice);
  if (!model) return false;
  return Start(board, *model, platform::OpenDefaultAudioOutput(SampleRate, 1, &notice));
}

bool SidAudio::Start(emulator::C64Board& board, emulator::SidModel model,
                     std::unique_ptr<platform::AudioOutput> output) {
  // Ends an earlier run while Board still points at its board; with a null output the object then
  // stays stopped.
  Stop();
  if (!output) return false;
  Board = &board;
  Output = std::move(output);
  Slots = std::make_unique<Slot[]>(SlotCount);
  Next = 0;
  Started = false;
  UnderrunCount = DroppedCount = 0;
  board.Sid.SetModel(model);
  board.Sid.SetOutputRate(Output->SampleRate(), board.Cycle);
  return true;
}

void SidAudio::Stop() {
  if (!Output) return;
  // The device goes before Slots, because buffers handed to it point into that memory.
  Output->Reset();
  Output.reset();
  Slots.reset();
  if (Board) Board->Sid.SetOutputRate(0, Board->Cycle);
  Board = nullptr;
}

uint32_t SidAudio::QueuedSamples() {
  uint32_t queued = 0;
  for (int i = 0; i < SlotCount; ++i) {
    Slot& slot = Slots[i];
    if (slot.Buffer.Queued.load(std::memory_order_acquire) && !Output->IsDone(slot.Buffer))
      queued += slot.Buffer.Bytes / sizeof(int16_t);
  }
  return queued;
}

uint32_t SidAudio::Queue(const int16_t* samples, uint32_t count) {
  uint32_t queued = 0;
  while (count > 0) {
    Slot& slot = Slots[Next];
    if (Output->Release(slot.Buffer) != platform::AudioResult::Ok) return queued;  // every slot busy
    // The 4800-sample cushion, for example, fills nine whole slots and 192 samples of a tenth.
    const uint32_t n = std::min(count, SlotSamples);
    std::copy(samples, samples + n, slot.Samples);
    slot.Buffer.Data = slot.Samples;
    slot.Buffer.Bytes = n * sizeof(int16_t);
    slot.Buffer.Done.store(false, std::memory_order_relaxed);
    if (Output->Write(slot.Buffer) != platform::AudioResult::Ok) {
      // Next has not moved yet, so the following call tries this same slot first.
      slot.Buffer.Done.store(true, std::memory_order_relaxed);
      return queued;
    }
    Next = (Next + 1) % SlotCount;
    samples += n;
    count -= n;
    queued += n;
  }
  return queued;
}

void SidAudio::AfterFrame() {
  if (!Output) return;
  emulator::Sid6581& sid = Board->Sid;
  uint32_t queued = QueuedSamples();
  while (size_t n = sid.TakeSamples(Scratch, ScratchSamples)) {
    if (Muted || Silenced) continue;
    if (Volume < 100)
      for (size_t i = 0; i < n; ++i) Scratch[i] = int16_t(Scratch[i] * Volume / 100);
    if (queued == 0) {  // ran dry: a cushion of silence first
      static constexpr int16_t Silence[Cushion] = {};
      Queue(Silence, Cushion);
      queued = Cushion;
      // Adds 0 for the first cushion or after an expected gap, 1 when sound was already running.
      UnderrunCount += Started;
      Started = true;
    }
    // Never more than MaxQueued ahead: a device clock slower than ours loses a few samples.
    const uint32_t room = queued < MaxQueued ? MaxQueued - queued : 0;
    // What the device would not take (every slot still playing) is dropped too.
    const uint32_t taken = Queue(Scratch, std::min<uint32_t>(uint32_t(n), room));
    queued += taken;
    // With 7500 samples queued and 960 new ones, room is 500, so at least 460 are counted here.
    DroppedCount += n - taken;
  }
}

}  // namespace c64emu
