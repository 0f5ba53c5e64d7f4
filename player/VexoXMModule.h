#pragma once
// The music player's data model, without threads or audio: readers, effects and tools that
// only look at a song include this header; player/VexoXM.h adds the player object.
//
// One object tree rooted at TVexoXMModule holds the whole song (order list, patterns,
// instruments with their samples and envelopes, the macro configuration) and the playback
// state of 256 channels. The readers fill it, the sequencer, channel effects, envelopes and
// filter advance it tick by tick, and the mixer (TVexoXM, player/VexoXMPlayer.h) renders it.
//
// Conventions: integers are signed 32-bit unless stated; a flag is a byte holding 0 or 1;
// positions and steps of voices are 32.32 fixed point in 64 bits; volumes use 4096 = full.
// Every object of the tree is created once with the module and reused for every load; only
// instruments and samples come and go with the song.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TVexoXM;
class TVexoXMModule;

// A growable in-memory byte buffer; keeps the opaque payloads of some module chunks.
class TVexoXMStream {
 public:
  int32_t Position = 0;     // read/write offset
  int32_t Size = 0;         // bytes in use
  int32_t Capacity = 0;     // bytes allocated
  uint8_t* Data = nullptr;  // the buffer, null while Capacity is 0

  TVexoXMStream() = default;
  TVexoXMStream(const TVexoXMStream&) = delete;
  TVexoXMStream& operator=(const TVexoXMStream&) = delete;
  virtual ~TVexoXMStream();

  virtual int32_t Clear();
  virtual int32_t Read(void* Buffer, int32_t Count);
  virtual int32_t ReadAt(int32_t At, void* Buffer, int32_t Count);
  virtual int32_t Write(const void* Buffer, int32_t Count);
  virtual int32_t Seek(int32_t At);
  virtual int32_t GetPosition();
  virtual int32_t GetSize();

  // Size := N; capacity in whole 64 KiB steps, always at least one step more than N needs.
  void SetSize(int32_t N);
  // The non-virtual seek: the same as Seek.
  int32_t SeekTo(int32_t At) { return Seek(At); }
};

// One waveform. Values are signed 32-bit on a 16-bit scale, stereo frames interleaved;
// 8 guard values exist before frame 0 and after the last value (see SetLength).
class TVexoXMSample {
 public:
  int32_t* Data = nullptr;  // first value of frame 0, null when there is no data
  int32_t Length = 0;       // frames
  int32_t Bits = 8;         // 8 or 16: resolution in the file
  int32_t Channels = 1;     // 1 mono, 2 stereo
  uint8_t Adpcm = 0;        // stored in the file as 4-bit ADPCM
  std::string Name;
  uint8_t Loop = 0;
  uint8_t PingPong = 0;      // only meaningful with Loop
  int32_t LoopStart = 0;     // frames
  int32_t LoopLength = 0;    // frames
  int32_t Volume = 64;       // 0..64
  uint8_t HasPanning = 1;    // a note with an instrument number takes Panning
  int32_t Panning = 128;     // 0 left .. 255 right
  int32_t RelativeNote = 0;  // semitones added to every note
  int32_t Finetune = 0;      // -128..127, 1/128 semitone

  TVexoXMSample();
  TVexoXMSample(const TVexoXMSample&) = delete;
  TVexoXMSample& operator=(const TVexoXMSample&) = delete;
  ~TVexoXMSample();

  // Frees the data and returns every field but Length and Adpcm to its default.
  void Clear();
  // N values (frames x channels): a block of N + 16 values with Data at its ninth; 0 frees.
  void SetLength(int32_t N);
  // Copies the edge frames (and a forward loop's start) into the guard frames.
  void UpdateGuardFrames();

 private:
  std::vector<int32_t> Block;  // owns the values Data points into
};

struct TVexoXMEnvelopePoint {
  int32_t Tick = 0;   // position in ticks
  int32_t Value = 0;  // 0..64
};

// An instrument's volume or panning envelope.
class TVexoXMEnvelope {
 public:
  static constexpr int PointSlots = 13;  // room for points
  static constexpr int MaxPoints = 12;   // the formats fill at most 12 of the slots

  uint8_t Enabled = 0;
  uint8_t Loop = 0;
  uint8_t Sustain = 0;
  TVexoXMEnvelopePoint Points[PointSlots] = {};
  int32_t NumPoints = 0;
  int32_t LoopStart = 0;     // point index
  int32_t LoopEnd = 0;       // point index
  int32_t SustainPoint = 0;  // point index

  TVexoXMEnvelope() { Clear(); }
  void Clear();
};

class TVexoXMInstrument {
 public:
  std::string Name;
  std::array<std::unique_ptr<TVexoXMSample>, 256> Samples;  // null for an absent slot
  uint8_t SampleMap[96] = {};                               // sample slot for notes 1..96 (index note - 1)
  TVexoXMEnvelope VolumeEnvelope;
  TVexoXMEnvelope PanningEnvelope;
  int32_t Fadeout = 0;
  int32_t VibratoType = 0;   // auto-vibrato waveform 0..3
  int32_t VibratoSweep = 0;  // ticks
  int32_t VibratoDepth = 0;
  int32_t VibratoRate = 0;

  TVexoXMInstrument();
  TVexoXMInstrument(const TVexoXMInstrument&) = delete;
  TVexoXMInstrument& operator=(const TVexoXMInstrument&) = delete;
  ~TVexoXMInstrument();

  // Destroys every sample and zeroes map, envelopes, fade-out and vibrato; keeps Name.
  void Clear();
};

// One channel's cursor in an envelope.
class TVexoXMEnvelopeHandler {
 public:
  TVexoXMEnvelope* Envelope = nullptr;  // not owned
  uint8_t KeyOn = 0;
  int32_t Tick = 0;
  int32_t Point = 0;  // index of the point that starts the current segment

  void SetPosition(int32_t T);  // jump to tick T
  int32_t Step();               // the value at Tick, then advance one tick
};

// Numbers of TVexoXMPatternNote::Effect: the XM numbering, 0..15 for 0..F and 10 + the
// letter's index for G..Z (G = 16 .. Z = 35), and 37 for the smooth macro. The numbers not
// named here do nothing.
enum TVexoXMEffect : int32_t {
  EffectArpeggio = 0,
  EffectPortamentoUp = 1,
  EffectPortamentoDown = 2,
  EffectTonePortamento = 3,
  EffectVibrato = 4,
  EffectTonePortamentoVolumeSlide = 5,
  EffectVibratoVolumeSlide = 6,
  EffectTremolo = 7,
  EffectSetPanning = 8,
  EffectSampleOffset = 9,
  EffectVolumeSlide = 10,
  EffectPositionJump = 11,
  EffectSetVolume = 12,
  EffectPatternBreak = 13,
  EffectExtended = 14,       // Exy: x selects the extended effect
  EffectSetSpeedTempo = 15,  // up to 32 the speed, above the tempo
  EffectSetGlobalVolume = 16,
  EffectGlobalVolumeSlide = 17,
  EffectKeyOff = 20,
  EffectEnvelopePosition = 21,
  EffectPanningSlide = 25,
  EffectFilterResonance = 26,
  EffectMultiRetrig = 27,
  EffectTremor = 29,
  EffectExtraFine = 33,  // Xxy: x selects the extra-fine effect
  EffectMacro = 35,
  EffectSmoothMacro = 37,
};

// Values of TVexoXMPatternNote::Note beside the notes 1..96 (C-0..B-7).
enum TVexoXMNote : int32_t {
  NoteNone = 0,
  NoteLast = 96,
  NoteKeyOff = 97,
};

// Commands of the volume column, by the byte's high nibble (the low nibble y is the value);
// 0x10..0x50 sets the volume 0..64.
enum TVexoXMVolumeCommand : int32_t {
  VolumeSetFirst = 0x10,
  VolumeSetLast = 0x50,
  VolumeSlideDown = 0x60,
  VolumeSlideUp = 0x70,
  VolumeFineDown = 0x80,
  VolumeFineUp = 0x90,
  VolumeVibratoSpeed = 0xA0,
  VolumeVibrato = 0xB0,
  VolumeSetPanning = 0xC0,
  VolumePanningSlideLeft = 0xD0,
  VolumePanningSlideRight = 0xE0,
  VolumeTonePortamento = 0xF0,
};

// A pattern cell (five 32-bit values, 20 bytes).
struct TVexoXMPatternNote {
  int32_t Note = 0;        // TVexoXMNote: 0 none, 1..96 C-0..B-7, 97 key off
  int32_t Instrument = 0;  // 0 none, 1..255
  int32_t Volume = 0;      // volume-column byte, 0 = empty
  int32_t Effect = 0;      // TVexoXMEffect
  int32_t EffectParameter = 0;

  friend bool operator==(const TVexoXMPatternNote&, const TVexoXMPatternNote&) = default;
};
static_assert(sizeof(TVexoXMPatternNote) == 20);

using TVexoXMPatternNotes = std::vector<TVexoXMPatternNote>;

class TVexoXMPattern {
 public:
  std::string Name;
  TVexoXMPatternNotes Notes;  // cell (Row, Channel) at Row x Channels + Channel
  int32_t Rows = 0;
  int32_t Channels = 0;  // up to 256 (a byte cannot hold a 256-channel module)

  TVexoXMPattern() { Clear(); }
  // Stores both; (Rows + 1) x Channels cells, old cells kept where both dimensions allow.
  void SetSize(int32_t NewRows, int32_t NewChannels);
  TVexoXMPatternNote GetNote(int32_t Row, int32_t Channel) const;
  void SetNote(int32_t Row, int32_t Channel, const TVexoXMPatternNote& Cell);
  void Clear();  // empties Name and frees Notes; Rows and Channels stay
};

// One channel: sequencer state, effect memories and the voice the mixer plays.
class TVexoXMChannel {
 public:
  std::string Name;
  uint8_t Active = 0;               // the voice sounds
  TVexoXMModule* Module = nullptr;  // owner
  int32_t Index = 0;
  int32_t PluginSlot = 0;
  TVexoXMSample* Sample = nullptr;          // not owned
  TVexoXMInstrument* Instrument = nullptr;  // not owned
  uint64_t Increment = 0;                   // 32.32 frames per output frame
  int64_t Step = 0;                         // Increment, negated while Backward
  int64_t Position = 0;                     // 32.32, high word signed frame index
  uint8_t Backward = 0;
  int32_t FinalVolume = 0;  // 0..4096
  int32_t FinalPanning = 0;
  int32_t Frequency = 0;             // Hz
  int32_t VolumeEnvelopeValue = 0;   // 0..64
  int32_t PanningEnvelopeValue = 0;  // 0..64, centre 32
  TVexoXMEnvelopeHandler VolumeEnvelope;
  TVexoXMEnvelopeHandler PanningEnvelope;
  TVexoXMPatternNote Cell;
  int32_t Tick = 0;
  int32_t VibratoWaveform = 0, VibratoSpeed = 0, VibratoDepth = 0, VibratoPosition = 0;
  int32_t TremoloSpeed = 0, TremoloDepth = 0, TremoloPosition = 0;
  int32_t TremorCounter = 0, TremorOnTime = 0, TremorOffTime = 0;
  int32_t AutoVibratoSweep = 0, AutoVibratoPosition = 0;
  int32_t RetrigVolumeMode = 0, RetrigInterval = 0;
  int32_t Period = 0;
  int32_t ArpeggioDelta[3] = {};
  int32_t PeriodDelta = 0;
  int32_t TargetPeriod = 0;
  int32_t Volume = 0;  // 0..64
  int32_t DefaultPanning = 128;
  int32_t Panning = 0;  // 0..255
  int32_t FadeoutVolume = 0;
  int32_t VolumeSlideSpeed = 0, GlobalVolumeSlideSpeed = 0, TonePortamentoSpeed = 0, PortamentoUpSpeed = 0,
          PortamentoDownSpeed = 0, FinePortamentoUpSpeed = 0, FinePortamentoDownSpeed = 0,
          ExtraFinePortamentoUpSpeed = 0, ExtraFinePortamentoDownSpeed = 0, FineVolumeUpSpeed = 0,
          FineVolumeDownSpeed = 0, PanningSlideSpeed = 0;
  int32_t VolumeDelta = 0;
  uint8_t Glissando = 0;
  int32_t TremoloWaveform = 0;
  int32_t Finetune = 0;
  uint8_t KeyOff = 0;
  int32_t LoopRow = 0, LoopCount = 0;
  uint8_t LoopActive = 0;
  int32_t LastMixLeft = 0, LastMixRight = 0;
  int32_t VolumeLeft = 0, VolumeRight = 0;          // 0..4096 (right negative for surround)
  int32_t RampVolumeLeft = 0, RampVolumeRight = 0;  // volume x 4096
  int32_t RampTargetLeft = 0, RampTargetRight = 0;
  int32_t RampStepLeft = 0, RampStepRight = 0;
  int32_t RampRemaining = 0;
  int32_t CurrentNote = 0;
  int32_t FilterCutoff = 127;   // 0..127
  int32_t FilterResonance = 0;  // 0..127
  int32_t ActiveMacro = 0;
  uint8_t FilterEnabled = 0;
  int32_t FilterMode = 0;                            // 0 low-pass, 1 high-pass
  int32_t FilterA0 = 0, FilterB0 = 0, FilterB1 = 0;  // 4096 = 1.0
  int32_t FilterHistory[4] = {};
  float MacroSlideStart = 0, MacroSlideStep = 0;
  uint8_t Surround = 0;
  uint8_t ResetFilterOnNote = 0;

  TVexoXMChannel(TVexoXMModule* Module, int32_t Index);
  TVexoXMChannel(const TVexoXMChannel&) = delete;
  TVexoXMChannel& operator=(const TVexoXMChannel&) = delete;

  void ResetVoice();
  void Reset();

  // Channel effects.
  void ProcessRow();          // a row's first tick
  void ProcessTickEffects();  // a row's later ticks
  void TriggerNote();         // apply the cell's instrument and note
  void ArpeggioStep();
  void VibratoStep();
  void TremoloStep();
  void TremorStep();
  void TonePortamentoStep();
  void VolumeSlideStep();

  // Envelopes, auto-vibrato and voice update.
  void UpdateEnvelopes();
  void AutoVibratoStep();
  void UpdateVoice();

  // Macros and resonant filter.
  void RunMacroEffect();
  void ExecuteMacro(const char* Macro, int32_t Value, bool Smooth);
  int32_t CutoffToFrequency(int32_t Cutoff, int32_t Modifier);
  void UpdateFilter(bool ResetHistory);

 private:
  void VolumeColumnFirstTick();
  void VolumeColumnLaterTick();
  void EffectFirstTick();
  void EffectLaterTick();
  void ExtendedFirstTick();
  void ExtendedLaterTick();
  void ExtraFineFirstTick();
  void MultiRetrig();
  void SetSmoothly(int32_t& Field, int32_t Target, bool Smooth);
};

// The macro configuration: 153 slots of 32 characters padded with zero bytes. The same
// layout is the payload of the "MIDI" chunk.
struct TVexoXMMidiConfig {
  char GlobalMacros[9][32];
  char ParameterMacros[16][32];
  char FixedMacros[128][32];
};
static_assert(sizeof(TVexoXMMidiConfig) == 4896);

class TVexoXMModule {
 public:
  TVexoXM* Player = nullptr;  // owner; may be null for a module used on its own
  std::string Name;
  std::string Comment;
  // Numbered 1..255; entry 0 is never used. Null = absent.
  std::array<std::unique_ptr<TVexoXMInstrument>, 256> Instruments;
  std::array<std::unique_ptr<TVexoXMChannel>, 256> Channels;  // always present
  std::array<std::unique_ptr<TVexoXMPattern>, 256> Patterns;  // always present
  uint8_t Orders[256] = {};
  int32_t GlobalVolume = 0;    // 0..64
  int32_t MasterVolume = 128;  // 0..256
  int32_t TickCounter = 0;     // tick within the current row
  int32_t PatternDelay = 0;    // always 0
  uint8_t Speed = 0;           // ticks per row
  uint8_t Tempo = 0;           // beats per minute
  uint8_t InitialSpeed = 0;
  uint8_t InitialTempo = 0;
  int32_t JumpOrder = 0, JumpRow = 0;
  uint8_t JumpPending = 0;
  int32_t SampleRate = 0;
  // The position of the next row to fetch. Other threads load it with relaxed atomic loads
  // while the song plays, so the sequencer writes it only through StoreSongPosition.
  int32_t CurrentOrder = 0;
  int32_t CurrentRow = 0;
  uint8_t CurrentPattern = 0;
  int32_t SongLength = 0;
  int32_t RestartPosition = 0;
  uint8_t LinearFrequencies = 0;
  uint8_t ExtendedFilterRange = 0;
  int32_t ChannelCount = 0;
  uint8_t Playable = 0;
  int32_t ClickRemovalLeft = 0, ClickRemovalRight = 0;
  int32_t SamplesPerTick = 0;
  TVexoXMMidiConfig MidiConfig = {};
  uint8_t MidiConfigEmbedded = 0;
  int32_t RampLength = 128;
  TVexoXMStream EqfxData, ModuData;
  TVexoXMStream FxData[100];
  // The last row search found no pattern with rows anywhere the song can reach: the song
  // stands still and is silent until Restart.
  uint8_t Stalled = 0;
  // State of the random vibrato/tremolo waveform; reseeded by Restart.
  uint32_t RandomState = 0;

  explicit TVexoXMModule(TVexoXM* Player);
  TVexoXMModule(const TVexoXMModule&) = delete;
  TVexoXMModule& operator=(const TVexoXMModule&) = delete;
  ~TVexoXMModule();

  void Clear();  // drop the song and return to defaults
  void SetMacro(char* Slot, std::string_view Text);
  void ResetMidiConfig();

  // Sequencer.
  void Restart();
  void ProcessTick();
  // Sets CurrentOrder/CurrentRow with relaxed atomic stores.
  void StoreSongPosition(int32_t order, int32_t row);
  // The row search of a new row: from (Order, Row) to the next row that exists, passing
  // patterns without rows and wrapping to RestartPosition at the end of the order list.
  // Wraps tells whether it wrapped (RowSearchWrapped) and whether it came back to
  // position 0 (RowSearchRestartedAtZero), where the song starts over completely. False
  // when no pattern with rows can be reached.
  static constexpr int32_t RowSearchWrapped = 1, RowSearchRestartedAtZero = 2;
  bool FindRow(int32_t& Order, int32_t& Row, int32_t& Wraps) const;

  // Pitch model.
  int32_t NoteToPeriod(int32_t n, int32_t f) const;
  int32_t PeriodToNote(int32_t Period, int32_t f) const;
  int32_t PeriodToFrequency(int32_t Period, int32_t Delta) const;

  // Readers. A failed load leaves the module cleared (Playable 0).
  bool LoadFromMemory(const void* Data, size_t Size);
  // The named resource of the executable; false without touching the module when absent.
  bool LoadFromResource(std::string_view Name);
  // The MOD reader, on a block LoadFromMemory has found not to be XM (module cleared).
  bool ReadMod(const uint8_t* Data, size_t Size);
  // Why the last load failed, as a short sentence naming what was wrong; empty after success.
  const std::string& LoadError() const { return LastLoadError; }
  // What the last load mended in a damaged file (cut short, bytes appended), one sentence for
  // each kind of repair; empty after a clean load and after a failure.
  const std::vector<std::string>& LoadWarnings() const { return LastLoadWarnings; }
  static int32_t ModPeriodToNote(int32_t Period);
  static int32_t ModFinetune(int32_t Byte);

  // Output channels of the owning player (1 or 2); 2 without a player.
  int32_t OutputChannels() const;
  // A pseudo-random integer 0..254 for the random waveform.
  int32_t NextRandom();

 private:
  // Clears the module and records why its load failed; always false.
  bool FailLoad(std::string Reason);
  std::string LastLoadError;
  std::vector<std::string> LastLoadWarnings;
};
