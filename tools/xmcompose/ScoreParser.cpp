// The score reader: line by line; a definition that spans several lines (drums, melody) takes
// the indented lines that follow it.
#include "tools/xmcompose/ScoreParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <vector>

#include "platform/TextLines.h"

namespace xmcompose {
namespace {

// Turns score text into a Score, stopping at the first fault. ParseScore clears the result and
// hands it to a Parser, which cuts the text into trimmed, numbered lines, passes each unindented
// line and the indented ones below it to a handler picked by keyword, and finally checks what
// depends on the whole score. Handlers build a local definition, check it, and only then store it
// in the Score. Names used by drums and orders are stored as text and not looked up here, so
// definitions may come in any sequence, except that orders must be numbered consecutively from 0.
constexpr int32_t RowsPerOrder = 64;
constexpr int32_t StepsPerBar = 16;

// Text is never empty, because SplitLines drops lines that are blank or hold only a comment.
struct Line {
  int32_t Number = 0;
  bool Indented = false;
  std::string Text;  // without comment and surrounding blanks
};

std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Accepts only a whole decimal number: the end pointer must reach the end of the text, so "12x"
// fails even though value has by then become 12. A leading '-' is accepted but a '+' is not, so
// callers check the range themselves. A number too large for 32 bits also fails.
bool ToInt(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Semitones above C for a capital letter, -1 for anything else. The table is indexed from 'A', so
// 'G' is entry 6 and gives 7. Lower case is refused, which leaves 'b' free to mean flat.
int32_t PitchClass(char letter) {
  static const int32_t classes[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (letter < 'A' || letter > 'G') return -1;
  return classes[letter - 'A'];
}

// Chord symbols: root, optional # or b, then "", "m", "7", "m7", "maj7", "sus2", "sus4", "dim", "aug".
bool ParseChord(const std::string& symbol, Chord& chord) {
  if (symbol.empty()) return false;
  int32_t root = PitchClass(symbol[0]);
  if (root < 0) return false;
  size_t i = 1;
  if (i < symbol.size() && (symbol[i] == '#' || symbol[i] == 'b')) {
    // May step outside 0 to 11 here: "Cb" gives -1 and "B#" gives 12. The modulo below brings them
    // back to 11 and 0.
    root += symbol[i] == '#' ? 1 : -1;
    ++i;
  }
  // Whatever follows the root must match a table key exactly. An empty rest is the major triad, so
  // "Bb" is a B flat major chord. On a miss the chord is left untouched.
  const std::string quality = symbol.substr(i);
  static const std::map<std::string, std::vector<int32_t>> qualities = {
      {"", {0, 4, 7}},         {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}},    {"sus4", {0, 5, 7}},  {"dim", {0, 3, 6}},
      {"aug", {0, 4, 8}},      {"add9", {0, 4, 7, 14}}};
  auto found = qualities.find(quality);
  if (found == qualities.end()) return false;
  chord.Root = (root + 12) % 12;
  chord.Intervals = found->second;
  return true;
}

// Holds references to the caller's score and error string, so both must outlive it. Lines is
// filled once by SplitLines and not changed afterwards, which keeps the Line references held by
// the handlers valid.
class Parser {
 public:
  Parser(Score& score, std::string& error) : Out(score), Error(error) {}

  // Walks the lines in blocks: i is the defining line and next the first unindented line after it.
  // With a melody on entry 5 and its notes on entries 6 and 7, Definition gets (5, 8) and the walk
  // resumes at 8.
  bool Run(std::string_view text) {
    SplitLines(text);
    for (size_t i = 0; i < Lines.size();) {
      const Line& line = Lines[i];
      if (line.Indented) return Fail(line.Number, "indented line belongs to no drums or melody block");
      size_t next = i + 1;
      while (next < Lines.size() && Lines[next].Indented) ++next;
      if (!Definition(i, next)) return false;
      i = next;
    }
    return Finish();
  }

 private:
  Score& Out;
  std::string& Error;
  std::vector<Line> Lines;

  // Always returns false, so a handler can set the error and leave in one statement. Callers pass
  // that false straight up, which keeps the first message from being overwritten.
  bool Fail(int32_t line, const std::string& message) {
    Error = platform::LineError(line, message);
    return false;
  }

  void SplitLines(std::string_view text) {
    for (const platform::TextLine& line : platform::SplitLines(text)) {
      std::string raw(line.Text);
      // A comment starts with '#' at the start of a line or after a blank ("F#4" is a note).
      for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
          // Cutting the comment before trimming lets the blanks in front of it go too.
          raw.erase(i);
          break;
        }
      while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
      size_t first = 0;
      while (first < raw.size() && std::isspace(static_cast<unsigned char>(raw[first]))) ++first;
      // Blank and comment-only lines vanish here, so they may stand inside a drums or melody block
      // without ending it.
      if (first == raw.size()) continue;
      Lines.push_back({line.Number, first > 0, raw.substr(first)});
    }
  }

  // The half-open range from index to end covers the defining line and its indented lines; only
  // drums and melody read past the first.
  bool Definition(size_t index, size_t end) {
    const Line& line = Lines[index];
    const std::vector<std::string> words = Split(line.Text);
    // There is always a first word, since stored lines are not blank.
    const std::string& keyword = words[0];
    if (keyword == "song") return Song(line, words);
    if (keyword == "speed" || keyword == "tempo" || keyword == "restart" || keyword == "global")
      return Number(line, words);
    if (keyword == "instrument") return Instrument(line, words);
    if (keyword == "chords") return Chords(line);
    if (keyword == "bassline") return BassLine(line);
    if (keyword == "drums") return Drums(index, end, words);
    if (keyword == "melody") return MelodyBlock(index, end, words);
    if (keyword == "order") return Order(line);
    return Fail(line.Number, "unknown keyword '" + keyword + "'");
  }

  bool Song(const Line& line, const std::vector<std::string>& words) {
    if (words.size() != 2) return Fail(line.Number, "song takes one name");
    Out.SongName = words[1];
    return true;
  }

  bool Number(const Line& line, const std::vector<std::string>& words) {
    int32_t value = 0;
    if (words.size() != 2 || !ToInt(words[1], value)) return Fail(line.Number, words[0] + " takes a number");
    if (words[0] == "speed") {
      // In XM's set-speed effect, values below 32 mean ticks per row and values from 32 mean
      // tempo; the two ranges here meet at the same border.
      if (value < 1 || value > 31) return Fail(line.Number, "speed must be 1 to 31");
      Out.Speed = value;
    } else if (words[0] == "tempo") {
      if (value < 32 || value > 255) return Fail(line.Number, "tempo must be 32 to 255");
      Out.Tempo = value;
    } else if (words[0] == "restart") {
      // Only the general limit is tested here, as the orders may not have been read yet; Finish
      // compares the value with their number.
      if (value < 0 || value > 255) return Fail(line.Number, "restart must be 0 to 255");
      Out.Restart = value;
    } else {
      // Definition sends just four keywords here, so what remains is "global".
      if (value < 0 || value > 64) return Fail(line.Number, "global must be 0 to 64");
      Out.GlobalVolume = value;
    }
    return true;
  }

  // Parses comma-separated TICK:VALUE points, such as "0:64,10:32,40:0", and appends them to the
  // envelope.
  bool Envelope(const Line& line, const std::string& text, EnvelopeDef& envelope) {
    std::istringstream in(text);
    for (std::string point; std::getline(in, point, ',');) {
      auto colon = point.find(':');
      int32_t tick = 0, value = 0;
      if (colon == std::string::npos || !ToInt(point.substr(0, colon), tick) ||
          !ToInt(point.substr(colon + 1), value) || tick < 0 || tick > 65535 || value < 0 || value > 64)
        return Fail(line.Number, "envelope point '" + point + "' is not TICK:VALUE (value 0..64)");
      // Ticks must rise strictly, so two points on the same tick are refused.
      if (!envelope.Points.empty() && tick <= envelope.Points.back().first)
        return Fail(line.Number, "envelope ticks must rise");
      envelope.Points.emplace_back(tick, value);
    }
    // Twelve points is the most an XM envelope can hold. An empty text produces no point and fails
    // here as well.
    if (envelope.Points.empty() || envelope.Points.size() > 12)
      return Fail(line.Number, "an envelope has 1 to 12 points");
    return true;
  }

  // Reads key=value settings in any order into a local definition. Checks that relate one setting
  // to another wait until all words are read, so sustain= or loop= may come before env=.
  bool Instrument(const Line& line, const std::vector<std::string>& words) {
    if (words.size() < 2) return Fail(line.Number, "instrument needs a name");
    InstrumentDef def;
    def.Name = words[1];
    def.Line = line.Number;
    // Instruments are kept in a vector in the order they are defined, so duplicates have to be
    // searched for; the other named definitions live in maps.
    for (const auto& existing : Out.Instruments)
      if (existing.Name == def.Name) return Fail(line.Number, "instrument '" + def.Name + "' defined twice");
    static const std::vector<std::string> waves = {"pulse12",  "pulse25", "pulse50", "saw",
                                                   "triangle", "pad",     "bass",    "kick",
                                                   "snare",    "hat",     "openhat", "crash"};
    for (size_t i = 2; i < words.size(); ++i) {
      auto eq = words[i].find('=');
      if (eq == std::string::npos) return Fail(line.Number, "expected key=value, got '" + words[i] + "'");
      const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
      int32_t number = 0;
      if (key == "wave") {
        bool known = false;
        for (const auto& w : waves) known |= w == value;
        if (!known) return Fail(line.Number, "unknown wave '" + value + "'");
        def.Wave = value;
      } else if (key == "vol" || key == "pan" || key == "fadeout" || key == "sustain") {
        if (!ToInt(value, number)) return Fail(line.Number, key + " takes a number");
        if (key == "vol") {
          if (number < 0 || number > 64) return Fail(line.Number, "vol must be 0 to 64");
          def.Volume = number;
        } else if (key == "pan") {
          if (number < 0 || number > 255) return Fail(line.Number, "pan must be 0 to 255");
          def.Pan = number;
        } else if (key == "fadeout") {
          if (number < 0 || number > 4095) return Fail(line.Number, "fadeout must be 0 to 4095");
          def.Fadeout = number;
        } else {
          def.VolumeEnvelope.Sustain = number;
        }
      } else if (key == "env") {
        if (!Envelope(line, value, def.VolumeEnvelope)) return false;
      } else if (key == "panenv") {
        if (!Envelope(line, value, def.PanEnvelope)) return false;
      } else if (key == "loop") {
        auto colon = value.find(':');
        if (colon == std::string::npos || !ToInt(value.substr(0, colon), def.VolumeEnvelope.LoopStart) ||
            !ToInt(value.substr(colon + 1), def.VolumeEnvelope.LoopEnd))
          return Fail(line.Number, "loop takes START:END point indices");
      } else if (key == "vib") {
        int32_t parts[4] = {};
        std::istringstream in(value);
        int32_t n = 0;
        for (std::string part; std::getline(in, part, ':') && n < 4; ++n)
          if (!ToInt(part, parts[n]) || parts[n] < 0 || parts[n] > 255)
            return Fail(line.Number, "vib takes TYPE:SWEEP:DEPTH:RATE");
        // Sweep has no tighter limit than the 0 to 255 already tested in the loop; the other three
        // fields do.
        if (n != 4 || parts[0] > 3 || parts[2] > 15 || parts[3] > 63)
          return Fail(line.Number, "vib takes TYPE(0-3):SWEEP:DEPTH(0-15):RATE(0-63)");
        def.VibratoType = parts[0], def.VibratoSweep = parts[1], def.VibratoDepth = parts[2],
        def.VibratoRate = parts[3];
      } else {
        return Fail(line.Number, "unknown instrument setting '" + key + "'");
      }
    }
    if (def.Wave.empty()) return Fail(line.Number, "instrument '" + def.Name + "' needs wave=");
    const auto& env = def.VolumeEnvelope;
    // The cast keeps the comparison signed: as an unsigned number the default -1 would look larger
    // than any size. Without an envelope the size is 0, so even sustain=0 is refused.
    if (env.Sustain >= static_cast<int32_t>(env.Points.size()))
      return Fail(line.Number, "sustain names a point the envelope does not have");
    // A start of -1 means no loop, and the check is skipped. Start and end may be the same point.
    if (env.LoopStart >= 0 &&
        (env.LoopEnd >= static_cast<int32_t>(env.Points.size()) || env.LoopStart > env.LoopEnd))
      return Fail(line.Number, "loop names points the envelope does not have");
    Out.Instruments.push_back(def);
    return true;
  }

  // "NAME = rest of the line"
  bool NameAndBody(const Line& line, std::string& name, std::string& body) {
    auto eq = line.Text.find('=');
    if (eq == std::string::npos) return Fail(line.Number, "expected NAME = ...");
    const std::vector<std::string> head = Split(line.Text.substr(0, eq));
    if (head.size() != 2) return Fail(line.Number, "expected one name before '='");
    name = head[1];
    body = line.Text.substr(eq + 1);
    return true;
  }

  bool Chords(const Line& line) {
    std::string name, body;
    if (!NameAndBody(line, name, body)) return false;
    Progression progression;
    progression.Line = line.Number;
    for (const auto& symbol : Split(body)) {
      Chord chord;
      if (!ParseChord(symbol, chord)) return Fail(line.Number, "unknown chord '" + symbol + "'");
      progression.Chords.push_back(chord);
    }
    const size_t n = progression.Chords.size();
    // These counts divide the 64 rows of an order evenly: 4 chords get 16 rows each, 8 chords get
    // 8.
    if (n != 1 && n != 2 && n != 4 && n != 8)
      return Fail(line.Number, "a progression has 1, 2, 4 or 8 chords");
    // emplace leaves an existing entry alone and reports false in second, which is how a repeated
    // name shows up.
    if (!Out.Progressions.emplace(name, progression).second)
      return Fail(line.Number, "chords '" + name + "' defined twice");
    return true;
  }

  bool BassLine(const Line& line) {
    std::string name, body, grid;
    if (!NameAndBody(line, name, body)) return false;
    for (char c : body) {
      // Blanks are only for grouping, so "R... R... 5... O..." counts as 16 steps.
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      if (std::string("R35O7-.r").find(c) == std::string::npos)
        return Fail(line.Number, std::string("bass step '") + c + "' is not one of R 3 5 7 O r - .");
      grid += c;
    }
    if (grid.size() != StepsPerBar) return Fail(line.Number, "a bass line has 16 steps");
    if (!Out.BassLines.emplace(name, std::make_pair(grid, line.Number)).second)
      return Fail(line.Number, "bassline '" + name + "' defined twice");
    return true;
  }

  // Each indented line becomes one voice, kept in the order written. The instrument name is stored
  // without checking that it is defined.
  bool Drums(size_t index, size_t end, const std::vector<std::string>& words) {
    const Line& line = Lines[index];
    if (words.size() != 2) return Fail(line.Number, "drums takes one name");
    DrumPattern pattern;
    pattern.Line = line.Number;
    for (size_t i = index + 1; i < end; ++i) {
      std::vector<std::string> parts = Split(Lines[i].Text);
      std::string grid;
      // Everything after the instrument name is joined, so the 16 steps may be written in groups.
      for (size_t k = 1; k < parts.size(); ++k) grid += parts[k];
      if (parts.size() < 2 || grid.size() != StepsPerBar)
        return Fail(Lines[i].Number, "a drum line is INSTRUMENT and 16 steps");
      for (char c : grid)
        if (c != '.' && c != 'x' && c != 'X' && !(c >= '1' && c <= '9'))
          return Fail(Lines[i].Number, std::string("drum step '") + c + "' is not one of . x X 1-9");
      pattern.Voices.emplace_back(parts[0], grid);
    }
    if (pattern.Voices.empty()) return Fail(line.Number, "drums '" + words[1] + "' has no lines");
    if (!Out.Drums.emplace(words[1], pattern).second)
      return Fail(line.Number, "drums '" + words[1] + "' defined twice");
    return true;
  }

  // Reads one note such as "C4/8~!": pitch, optional length in rows, then flags. lastRows belongs
  // to the caller and is both input and output, so a length holds for later notes until another is
  // given.
  bool MelodyToken(int32_t lineNumber, std::string token, int32_t& lastRows, Melody& melody) {
    MelodyNote note;
    // Flags are peeled off the end in any order and may be combined. They must follow the length:
    // in "C4~/8" the '~' stays with the pitch, which then is not a note.
    while (!token.empty() && std::string("~^!").find(token.back()) != std::string::npos) {
      char flag = token.back();
      token.pop_back();
      note.Vibrato |= flag == '~';
      note.Slide |= flag == '^';
      note.Accent |= flag == '!';
    }
    std::string pitch = token;
    if (auto slash = token.find('/'); slash != std::string::npos) {
      pitch = token.substr(0, slash);
      if (!ToInt(token.substr(slash + 1), lastRows) || lastRows < 1 || lastRows > RowsPerOrder)
        return Fail(lineNumber, "bad length in '" + token + "'");
    }
    note.Rows = lastRows;
    if (pitch == "-") {
      note.Pitch = -1;
    } else {
      note.Pitch = ParseNoteName(pitch);
      if (note.Pitch < 0) return Fail(lineNumber, "'" + pitch + "' is not a note");
    }
    melody.Notes.push_back(note);
    return true;
  }

  bool MelodyBlock(size_t index, size_t end, const std::vector<std::string>& words) {
    const Line& line = Lines[index];
    if (words.size() != 2) return Fail(line.Number, "melody takes one name");
    Melody melody;
    melody.Line = line.Number;
    // Notes last 4 rows until the first explicit length. The current length carries across bars
    // and lines within the block but not into the next melody.
    int32_t lastRows = 4, total = 0;
    for (size_t i = index + 1; i < end; ++i) {
      // Bars are counted afresh on each line, so a bar closed by '|' cannot begin on the line
      // before.
      int32_t barStart = total;
      for (const auto& token : Split(Lines[i].Text)) {
        if (token == "|") {
          // Three 4-row notes before a '|' make 12 rows and fail. Rows after the last '|' of a
          // line are only covered by the 64-row total below.
          if ((total - barStart) != StepsPerBar)
            return Fail(Lines[i].Number, "bar of " + std::to_string(total - barStart) + " rows, not 16");
          barStart = total;
          continue;
        }
        if (!MelodyToken(Lines[i].Number, token, lastRows, melody)) return false;
        total += melody.Notes.back().Rows;
      }
    }
    if (total != RowsPerOrder)
      return Fail(line.Number, "melody '" + words[1] + "' lasts " + std::to_string(total) + " rows, not 64");
    if (!Out.Melodies.emplace(words[1], melody).second)
      return Fail(line.Number, "melody '" + words[1] + "' defined twice");
    return true;
  }

  bool Order(const Line& line) {
    auto colon = line.Text.find(':');
    if (colon == std::string::npos) return Fail(line.Number, "expected order N[-M]: role=value ...");
    const std::vector<std::string> head = Split(line.Text.substr(0, colon));
    if (head.size() != 2) return Fail(line.Number, "expected order N[-M]:");
    int32_t first = 0, last = 0;
    const std::string& range = head[1];
    auto dash = range.find('-');
    // With a dash, only the part before it is the first number. A range starting with '-' leaves
    // that part empty, which ToInt refuses.
    if (dash == std::string::npos ? !ToInt(range, first) : !ToInt(range.substr(0, dash), first))
      return Fail(line.Number, "bad order number '" + range + "'");
    last = first;
    if (dash != std::string::npos && !ToInt(range.substr(dash + 1), last))
      return Fail(line.Number, "bad order range '" + range + "'");
    // Orders must be given without gaps or overlaps: after "order 0-3:" four exist, so the next
    // must start at 4. The limit of 255 allows 256 orders.
    if (first != static_cast<int32_t>(Out.Orders.size()) || last < first || last > 255)
      return Fail(line.Number, "orders must follow on from " + std::to_string(Out.Orders.size()));
    OrderDef order;
    order.Line = line.Number;
    for (const auto& word : Split(line.Text.substr(colon + 1))) {
      if (word == "crash") {
        // A bare word without a value. It applies to every order of the range, not just the first.
        order.Crash = true;
        continue;
      }
      auto eq = word.find('=');
      if (eq == std::string::npos) return Fail(line.Number, "expected role=value, got '" + word + "'");
      std::string role = word.substr(0, eq), value = word.substr(eq + 1);
      RoleAssignment assignment;
      // "@VOLUME" and "/INSTRUMENT" may follow the value in either order.
      const size_t at = value.find('@'), slash = value.find('/');
      // For "tune/saw@40", slash is 4 and at is 8, so the instrument is the 3 characters from 5. A
      // missing '@' is npos, which counts as greater than slash; the huge length is then cut off
      // by substr at the end of the text.
      if (slash != std::string::npos)
        assignment.Instrument = value.substr(slash + 1, at > slash ? at - slash - 1 : std::string::npos);
      if (at != std::string::npos) {
        const std::string volume = value.substr(at + 1, slash > at ? slash - at - 1 : std::string::npos);
        if (!ToInt(volume, assignment.Volume) || assignment.Volume < 0 || assignment.Volume > 64)
          return Fail(line.Number, "volume after '@' must be 0 to 64");
      }
      // Both suffixes have been copied out by now, so the value can be cut at whichever comes
      // first; npos loses to any real position in min.
      if (at != std::string::npos || slash != std::string::npos) value.erase(std::min(at, slash));
      assignment.Value = value;
      static const std::vector<std::string> roles = {"lead", "echo", "counter", "arp",
                                                     "bass", "pad",  "drums"};
      bool known = false;
      for (const auto& r : roles) known |= r == role;
      if (!known) return Fail(line.Number, "unknown role '" + role + "'");
      if (!order.Roles.emplace(role, assignment).second)
        return Fail(line.Number, "role '" + role + "' given twice");
    }
    // Each order of the range gets its own full copy, all carrying the line number of this one
    // definition.
    for (int32_t n = first; n <= last; ++n) Out.Orders.push_back(order);
    return true;
  }

  bool Finish() {
    if (Out.Orders.empty()) return Fail(Lines.empty() ? 1 : Lines.back().Number, "the score has no orders");
    if (Out.Restart >= static_cast<int32_t>(Out.Orders.size()))
      return Fail(1, "restart position lies beyond the last order");
    return true;
  }
};

}  // namespace

// Middle C, "C4", is 12 * 5 + 0 = 60. The accidental is not wrapped into the octave as it is for
// chords, so "Cb4" correctly gives 59, the same as "B3". Even the lowest note, "Cb0", is 11, so -1
// cannot be mistaken for a pitch.
int32_t ParseNoteName(std::string_view text) {
  if (text.size() < 2) return -1;
  int32_t pc = PitchClass(text[0]);
  if (pc < 0) return -1;
  size_t i = 1;
  if (text[i] == '#' || text[i] == 'b') {
    pc += text[i] == '#' ? 1 : -1;
    ++i;
  }
  int32_t octave = 0;
  // A name without an octave, such as "C#", leaves an empty text here and fails.
  if (!ToInt(text.substr(i), octave) || octave < 0 || octave > 8) return -1;
  return 12 * (octave + 1) + pc;
}

bool ParseScore(std::string_view text, Score& score, std::string& error) {
  // Starts from the defaults, so nothing from an earlier parse remains. After a failure the score
  // holds whatever was read before the fault and should not be used; on success the error string
  // is left as it was.
  score = Score{};
  return Parser(score, error).Run(text);
}

}  // namespace xmcompose
