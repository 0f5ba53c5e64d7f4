// Key names to virtual-key codes and set-1 scan codes; typing pace and auto-repeat timing.
#include "tools/eventsgen/KeyScript.h"

#include <cstring>
#include <map>
#include <sstream>

#include "platform/TextLines.h"

namespace eventsgen {
namespace {

constexpr int32_t WmKeyDown = 256, WmKeyUp = 257;
// Must stay below StrideSeconds: the difference, 0.13 s, is the pause between one key's release
// and the next key's press.
constexpr double PressSeconds = 0.09;                        // how long a typed key is held
constexpr double StrideSeconds = 0.22;                       // from one typed key to the next
constexpr double RepeatDelay = 0.5, RepeatInterval = 0.033;  // PC keyboard auto-repeat

struct PcKey {
  int32_t VirtualKey = 0;
  int32_t ScanCode = 0;
  bool Extended = false;
};

// Built on the first call and not changed afterwards, so the pointers that Find returns into it
// stay valid.
const std::map<std::string, PcKey>& KeyTable() {
  static const std::map<std::string, PcKey> table = [] {
    std::map<std::string, PcKey> t;
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Scan codes run on without gaps along a letter row, so a key's code is the row's first plus
    // its column: E is 0x10 + 2 = 0x12. The virtual-key code of a letter is its capital in ASCII.
    const int32_t firstScan[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
      for (size_t i = 0; i < std::strlen(rows[r]); ++i)
        t[std::string(1, rows[r][i])] = {rows[r][i], firstScan[r] + static_cast<int32_t>(i), false};
    for (int d = 1; d <= 9; ++d) t[std::to_string(d)] = {'0' + d, 0x01 + d, false};
    // Zero sits to the right of 9 on the keyboard, so its scan code follows 9's 0x0A and does not
    // fit the loop's formula.
    t["0"] = {'0', 0x0B, false};
    t["SHIFT"] = {0x10, 0x2A, false};
    t["RETURN"] = {0x0D, 0x1C, false};
    t["SPACE"] = {0x20, 0x39, false};
    t["COMMA"] = {0xBC, 0x33, false};
    t["PERIOD"] = {0xBE, 0x34, false};
    // The arrows share their scan codes with keys of the numeric pad; the extended flag tells them
    // apart.
    t["CRSR-UP"] = {0x26, 0x48, true};
    t["CRSR-DOWN"] = {0x28, 0x50, true};
    t["CRSR-LEFT"] = {0x25, 0x4B, true};
    t["CRSR-RIGHT"] = {0x27, 0x4D, true};
    return t;
  }();
  return table;
}

// Packs the lParam of a Windows key message: repeat count 1 in the low word, scan code from bit
// 16, extended flag in bit 24, previous state in bit 30, release in bit 31. Releasing A (scan
// 0x1E) gives 0xC01E0001. The work is done unsigned so that setting bit 31 is well defined.
int32_t KeyLParam(const PcKey& key, bool up, bool repeat) {
  uint32_t l = 1u | static_cast<uint32_t>(key.ScanCode) << 16;
  if (key.Extended) l |= 1u << 24;
  if (up || repeat) l |= 1u << 30;  // the key was down before
  if (up) l |= 1u << 31;
  return static_cast<int32_t>(l);
}

// Clock carries the typing position from line to line, so one instance must see the whole script
// in order.
class Compiler {
 public:
  Compiler(std::vector<KeyRecord>& records, std::string& error) : Out(records), Error(error) {}

  bool Line(int32_t number, const std::string& text) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) return true;
    double time = 0;
    try {
      size_t used = 0;
      time = std::stod(word, &used);
      // stod stops quietly at the first character it cannot use, so "1.5x" would pass as 1.5; the
      // throw lands in the catch below.
      if (used != word.size()) throw std::invalid_argument(word);
    } catch (...) {
      return Fail(number, "'" + word + "' is not a time in seconds");
    }
    // Line times are absolute. "1.0 A B" leaves Clock at about 1.44, so the next line may not
    // start earlier than that.
    if (time < Clock) return Fail(number, "time " + word + " lies before the keys already typed");
    Clock = time;
    while (in >> word)
      if (!Key(number, word)) return false;
    return true;
  }

 private:
  std::vector<KeyRecord>& Out;
  std::string& Error;
  double Clock = 0;

  bool Fail(int32_t number, const std::string& message) {
    Error = platform::LineError(number, message);
    return false;
  }

  // Null means the error text is already set; callers just return false.
  const PcKey* Find(int32_t number, const std::string& name) {
    auto found = KeyTable().find(name);
    if (found == KeyTable().end()) {
      Fail(number, "unknown key '" + name + "'");
      return nullptr;
    }
    return &found->second;
  }

  void Emit(double time, int32_t msg, const PcKey& key, bool repeat) {
    Out.push_back({time, msg, KeyLParam(key, msg == WmKeyUp, repeat), key.VirtualKey, 1});
  }

  bool Key(int32_t number, const std::string& word) {
    if (word.rfind("HOLD:", 0) == 0) {
      // Searches past the HOLD: prefix: in HOLD:A:2 the second colon is at 6, which leaves A as
      // the key and 2 as the seconds.
      const size_t colon = word.find(':', 5);
      if (colon == std::string::npos) return Fail(number, "HOLD takes HOLD:KEY:SECONDS");
      const PcKey* key = Find(number, word.substr(5, colon - 5));
      if (!key) return false;
      double seconds = 0;
      try {
        seconds = std::stod(word.substr(colon + 1));
      } catch (...) {
        return Fail(number, "bad hold time in '" + word + "'");
      }
      if (seconds <= 0 || seconds > 10) return Fail(number, "a hold lasts 0 to 10 seconds");
      Emit(Clock, WmKeyDown, *key, false);
      // Repeats stop before the release: a hold of 0.6 s repeats at about 0.5, 0.533, 0.566 and
      // 0.599.
      for (double t = RepeatDelay; t < seconds; t += RepeatInterval) Emit(Clock + t, WmKeyDown, *key, true);
      Emit(Clock + seconds, WmKeyUp, *key, false);
      // Leaves the same 0.13 s pause after the release as after a typed key.
      Clock += seconds + StrideSeconds - PressSeconds;
      return true;
    }
    const PcKey* shift = nullptr;
    std::string name = word;
    if (name.rfind("SHIFT+", 0) == 0) {
      shift = Find(number, "SHIFT");
      name = name.substr(6);
    }
    if (name == ",") name = "COMMA";
    const PcKey* key = Find(number, name);
    if (!key) return false;
    // SHIFT encloses the key. With Clock at 2.00 the records fall at 1.96, 2.00, 2.09 and 2.12,
    // still ahead of a shifted key that follows, whose SHIFT goes down at 2.18.
    if (shift) Emit(Clock - 0.04, WmKeyDown, *shift, false);
    Emit(Clock, WmKeyDown, *key, false);
    Emit(Clock + PressSeconds, WmKeyUp, *key, false);
    if (shift) Emit(Clock + PressSeconds + 0.03, WmKeyUp, *shift, false);
    Clock += StrideSeconds;
    return true;
  }
};

}  // namespace

// On failure records may hold the keys compiled so far, so use them only when this returns true.
bool CompileKeyScript(std::string_view text, std::vector<KeyRecord>& records, std::string& error) {
  records.clear();
  Compiler compiler(records, error);
  for (const platform::TextLine& line : platform::SplitLines(text)) {
    const std::string_view code = line.Text.substr(0, line.Text.find('#'));
    if (!compiler.Line(line.Number, std::string(code))) return false;
  }
  // Holds the records to rising time; equal times pass. Changes to the pacing constants or the
  // SHIFT offsets can make neighbours overlap, and that surfaces here.
  for (size_t i = 1; i < records.size(); ++i)
    if (records[i].Time < records[i - 1].Time) {
      error = "keys overlap: a record at " + std::to_string(records[i].Time) + " s follows one at " +
              std::to_string(records[i - 1].Time) + " s";
      return false;
    }
  return true;
}

std::vector<uint8_t> EncodeRecords(const std::vector<KeyRecord>& records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * 21);
  // Fields are copied one by one because the struct in memory is padded beyond the 21 bytes (8 + 4
  // + 4 + 4 + 1) of a record. LParam goes before WParam, as the format has it.
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);  // little-endian host
  };
  for (const KeyRecord& r : records) {
    put(&r.Time, 8), put(&r.Msg, 4), put(&r.LParam, 4), put(&r.WParam, 4), put(&r.Replay, 1);
  }
  return bytes;
}

}  // namespace eventsgen
