/*
 * Translates PC key messages into presses on the C64's keyboard matrix. A message is matched to a
 * row of one constant table, KeyState records the row's address while the key is down, and Apply
 * rebuilds the whole matrix from that record. Restore and Reset rows are tracked like the others
 * but reach the caller only as the returned action, since Apply skips them. The same table
 * supplies the help text.
 */
#include "emulator/c64emu/KeyMap.h"

#include <algorithm>

#include "platform/WinTypes.h"

namespace c64emu {
namespace {

constexpr KeyAction M = KeyAction::Matrix;

// Virtual-key codes and set-1 scan codes of a standard (US) PC keyboard.
const std::vector<PcKey> table = {
    {0xC0, 0x29, false, "`", M, "LEFTARROW", false},
    {'1', 0x02, false, "1", M, "1", false},
    {'2', 0x03, false, "2", M, "2", false},
    {'3', 0x04, false, "3", M, "3", false},
    {'4', 0x05, false, "4", M, "4", false},
    {'5', 0x06, false, "5", M, "5", false},
    {'6', 0x07, false, "6", M, "6", false},
    {'7', 0x08, false, "7", M, "7", false},
    {'8', 0x09, false, "8", M, "8", false},
    {'9', 0x0A, false, "9", M, "9", false},
    {'0', 0x0B, false, "0", M, "0", false},
    {0xBD, 0x0C, false, "-", M, "PLUS", false},
    {0xBB, 0x0D, false, "=", M, "MINUS", false},
    {0x2D, 0x52, true, "Insert", M, "POUND", false},
    {0x24, 0x47, true, "Home", M, "CLRHOME", false},
    {0x08, 0x0E, false, "Backspace", M, "INSTDEL", false},
    {0x09, 0x0F, false, "Tab", M, "CTRL", false},
    {'Q', 0x10, false, "Q", M, "Q", false},
    {'W', 0x11, false, "W", M, "W", false},
    {'E', 0x12, false, "E", M, "E", false},
    {'R', 0x13, false, "R", M, "R", false},
    {'T', 0x14, false, "T", M, "T", false},
    {'Y', 0x15, false, "Y", M, "Y", false},
    {'U', 0x16, false, "U", M, "U", false},
    {'I', 0x17, false, "I", M, "I", false},
    {'O', 0x18, false, "O", M, "O", false},
    {'P', 0x19, false, "P", M, "P", false},
    {0xDB, 0x1A, false, "[", M, "AT", false},
    {0xDD, 0x1B, false, "]", M, "ASTERISK", false},
    {0xDC, 0x2B, false, "\\", M, "UPARROW", false},
    {'A', 0x1E, false, "A", M, "A", false},
    {'S', 0x1F, false, "S", M, "S", false},
    {'D', 0x20, false, "D", M, "D", false},
    {'F', 0x21, false, "F", M, "F", false},
    {'G', 0x22, false, "G", M, "G", false},
    {'H', 0x23, false, "H", M, "H", false},
    {'J', 0x24, false, "J", M, "J", false},
    {'K', 0x25, false, "K", M, "K", false},
    {'L', 0x26, false, "L", M, "L", false},
    {0xBA, 0x27, false, ";", M, "COLON", false},
    {0xDE, 0x28, false, "'", M, "SEMICOLON", false},
    {0x23, 0x4F, true, "End", M, "EQUALS", false},
    {0x0D, 0x1C, false, "Enter", M, "RETURN", false},
    {0x10, 0x2A, false, "Left Shift", M, "LSHIFT", false},
    {'Z', 0x2C, false, "Z", M, "Z", false},
    {'X', 0x2D, false, "X", M, "X", false},
    {'C', 0x2E, false, "C", M, "C", false},
    {'V', 0x2F, false, "V", M, "V", false},
    {'B', 0x30, false, "B", M, "B", false},
    {'N', 0x31, false, "N", M, "N", false},
    {'M', 0x32, false, "M", M, "M", false},
    {0xBC, 0x33, false, ",", M, "COMMA", false},
    {0xBE, 0x34, false, ".", M, "PERIOD", false},
    {0xBF, 0x35, false, "/", M, "SLASH", false},
    {0x10, 0x36, false, "Right Shift", M, "RSHIFT", false},
    {0x11, 0x1D, false, "Left Ctrl", M, "COMMODORE", false},
    {0x20, 0x39, false, "Space", M, "SPACE", false},
    {0x1B, 0x01, false, "Esc", M, "RUNSTOP", false},
    {0x70, 0x3B, false, "F1", M, "F1", false},
    {0x71, 0x3C, false, "F2", M, "F1", true},
    {0x72, 0x3D, false, "F3", M, "F3", false},
    {0x73, 0x3E, false, "F4", M, "F3", true},
    {0x74, 0x3F, false, "F5", M, "F5", false},
    {0x75, 0x40, false, "F6", M, "F5", true},
    {0x76, 0x41, false, "F7", M, "F7", false},
    {0x77, 0x42, false, "F8", M, "F7", true},
    {0x26, 0x48, true, "Cursor up", M, "CRSRDOWN", true},
    {0x28, 0x50, true, "Cursor down", M, "CRSRDOWN", false},
    {0x25, 0x4B, true, "Cursor left", M, "CRSRRIGHT", true},
    {0x27, 0x4D, true, "Cursor right", M, "CRSRRIGHT", false},
    {0x6B, 0x4E, false, "Keypad +", M, "PLUS", false},
    {0x6D, 0x4A, false, "Keypad -", M, "MINUS", false},
    {0x6A, 0x37, false, "Keypad *", M, "ASTERISK", false},
    {0x6F, 0x35, true, "Keypad /", M, "SLASH", false},
    {0x0D, 0x1C, true, "Keypad Enter", M, "RETURN", false},
    {0x7A, 0x57, false, "F11", KeyAction::Restore, "RESTORE", false},
    {0x7B, 0x58, false, "F12", KeyAction::Reset, "(resets the C64)", false},
};

const std::vector<PcKey>& Table() {
  return table;
}

}  // namespace

// The vector is constant and lives as long as the program, so pointers to its entries stay valid;
// KeyState relies on that.
const std::vector<PcKey>& KeyTable() {
  return Table();
}

const PcKey* FindPcKey(uint64_t virtualKey, int64_t lParam) {
  // The cast keeps bits 16-23 only. For lParam 0x01480001 the scan code is 0x48 and the extended
  // flag 1, which finds Cursor up.
  const uint8_t scanCode = uint8_t(uint64_t(lParam) >> 16);
  const bool extended = (uint64_t(lParam) >> 24) & 1;
  for (const PcKey& key : Table()) {
    // The extended flag separates keys that share a scan code: 0x1C is Enter without it and Keypad
    // Enter with it. Without a scan code the first row with the virtual key wins, so 0x10 gives
    // Left Shift, never Right Shift.
    if (scanCode != 0 ? key.ScanCode == scanCode && key.Extended == extended : key.VirtualKey == virtualKey)
      return &key;
  }
  return nullptr;
}

std::string KeyTableText() {
  std::string text;
  for (const PcKey& key : Table()) {
    std::string line = "  " + std::string(key.PcName);
    // Pads the line to 18 characters, or by one space if it is already that long: F1 with its
    // indent has 4 characters and gets 14 spaces.
    line.resize(std::max<size_t>(line.size() + 1, 18), ' ');
    if (key.Shift) line += "SHIFT+";
    line += key.C64Name;
    text += line + "\n";
  }
  return text;
}

std::optional<KeyAction> KeyState::KeyDown(const PcKey& key) {
  // Rows are compared by address, so key must be an entry of the table itself, not a copy.
  if (std::find(Down.begin(), Down.end(), &key) != Down.end()) return std::nullopt;  // repeat
  Down.push_back(&key);
  return key.Action;
}

std::optional<KeyAction> KeyState::KeyUp(const PcKey& key) {
  auto found = std::find(Down.begin(), Down.end(), &key);
  // A release without a recorded press, for example after ReleaseAll, is no change.
  if (found == Down.end()) return std::nullopt;
  Down.erase(found);
  return key.Action;
}

std::optional<KeyAction> KeyState::Message(uint32_t message, uint64_t wParam, int64_t lParam) {
  const bool down = message == platform::WM_KEYDOWN || message == platform::WM_SYSKEYDOWN;
  const bool up = message == platform::WM_KEYUP || message == platform::WM_SYSKEYUP;
  if (!down && !up) return std::nullopt;
  const PcKey* key = FindPcKey(wParam, lParam);
  if (key == nullptr) return std::nullopt;
  // Checked before KeyDown, so a key still held after ReleaseAll is not pressed again by its
  // repeats.
  if (down && (uint64_t(lParam) >> 30 & 1)) return std::nullopt;  // auto-repeat: the key stays down
  return down ? KeyDown(*key) : KeyUp(*key);
}

void KeyState::Apply(emulator::KeyboardMatrix& matrix) const {
  // Starting from an empty matrix lets two PC keys share a C64 key: with / and Keypad / both down,
  // letting go of one leaves SLASH pressed by the other.
  matrix.ReleaseAll();
  for (const PcKey* key : Down) {
    if (key->Action != KeyAction::Matrix) continue;
    // A name KeyByName does not know is passed over without an error.
    if (auto c64 = emulator::KeyByName(key->C64Name)) matrix.Press(*c64);
    // F2, for example, becomes F1 and RSHIFT; a shift held on the PC is pressed through its own
    // row.
    if (key->Shift) matrix.Press(emulator::KeyByName("RSHIFT").value());
  }
}

}  // namespace c64emu
