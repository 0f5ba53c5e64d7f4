/*
 * Translates key names and typed characters into matrix positions, and works out how held keys and
 * joysticks pull the CIA's port lines low. KeyByName and KeyForCharacter search fixed tables and
 * touch no keyboard state; the positions they yield fit Press and Release, which set the bits that
 * PortA and PortB read. The port levels are worked out afresh on every call, so nothing has to be
 * updated when a key or joystick changes.
 */
#include "emulator/chips/Keyboard.h"

#include <cctype>

namespace emulator {

namespace {

struct NamedKey {
  std::string_view Name;
  C64Key Key;
};

// Positions are {column, row}: A at {1, 2} is bit 2 of Pressed[1].
constexpr NamedKey KeyNames[] = {
    {"DEL", {0, 0}},
    {"RETURN", {0, 1}},
    {"CRSRRIGHT", {0, 2}},
    {"F7", {0, 3}},
    {"F1", {0, 4}},
    {"F3", {0, 5}},
    {"F5", {0, 6}},
    {"CRSRDOWN", {0, 7}},
    {"3", {1, 0}},
    {"W", {1, 1}},
    {"A", {1, 2}},
    {"4", {1, 3}},
    {"Z", {1, 4}},
    {"S", {1, 5}},
    {"E", {1, 6}},
    {"LSHIFT", {1, 7}},
    {"5", {2, 0}},
    {"R", {2, 1}},
    {"D", {2, 2}},
    {"6", {2, 3}},
    {"C", {2, 4}},
    {"F", {2, 5}},
    {"T", {2, 6}},
    {"X", {2, 7}},
    {"7", {3, 0}},
    {"Y", {3, 1}},
    {"G", {3, 2}},
    {"8", {3, 3}},
    {"B", {3, 4}},
    {"H", {3, 5}},
    {"U", {3, 6}},
    {"V", {3, 7}},
    {"9", {4, 0}},
    {"I", {4, 1}},
    {"J", {4, 2}},
    {"0", {4, 3}},
    {"M", {4, 4}},
    {"K", {4, 5}},
    {"O", {4, 6}},
    {"N", {4, 7}},
    {"PLUS", {5, 0}},
    {"P", {5, 1}},
    {"L", {5, 2}},
    {"MINUS", {5, 3}},
    {"PERIOD", {5, 4}},
    {"COLON", {5, 5}},
    {"AT", {5, 6}},
    {"COMMA", {5, 7}},
    {"POUND", {6, 0}},
    {"ASTERISK", {6, 1}},
    {"SEMICOLON", {6, 2}},
    {"HOME", {6, 3}},
    {"RSHIFT", {6, 4}},
    {"EQUALS", {6, 5}},
    {"UPARROW", {6, 6}},
    {"SLASH", {6, 7}},
    {"1", {7, 0}},
    {"LEFTARROW", {7, 1}},
    {"CTRL", {7, 2}},
    {"2", {7, 3}},
    {"SPACE", {7, 4}},
    {"COMMODORE", {7, 5}},
    {"Q", {7, 6}},
    {"RUNSTOP", {7, 7}},
    // other names for the same keys
    {"INSTDEL", {0, 0}},
    {"CLRHOME", {6, 3}},
    {"CBM", {7, 5}},
    {"SHIFT", {1, 7}},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // toupper is defined only for unsigned char values and EOF, so a negative char must be cast
    // first.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Dereferences the result unchecked, so only names that stand in KeyNames may be passed; an
// unknown one would be undefined behaviour.
C64Key Named(std::string_view name) {
  return *KeyByName(name);
}

}  // namespace

std::optional<C64Key> KeyByName(std::string_view name) {
  for (const auto& k : KeyNames) {
    if (SameName(k.Name, name)) return k.Key;
  }
  return std::nullopt;
}

std::optional<KeyStroke> KeyForCharacter(char c) {
  // Letters and digits are their own key names: 'a' becomes "A", key {1, 2}, without shift.
  if (std::isalnum(static_cast<unsigned char>(c))) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return KeyStroke{Named(std::string_view(&upper, 1)), false};
  }
  struct Symbol {
    char Char;
    std::string_view Key;
    bool Shift;
  };
  // Each key name here must also stand in KeyNames, because Named does not check. A double quote
  // finds "2", key {7, 3}, with shift; a character in neither group, such as a tab, gives nullopt.
  static constexpr Symbol Symbols[] = {
      {' ', "SPACE", false},  {'\n', "RETURN", false},   {'!', "1", true},         {'"', "2", true},
      {'#', "3", true},       {'$', "4", true},          {'%', "5", true},         {'&', "6", true},
      {'\'', "7", true},      {'(', "8", true},          {')', "9", true},         {'+', "PLUS", false},
      {'-', "MINUS", false},  {'*', "ASTERISK", false},  {'/', "SLASH", false},    {'=', "EQUALS", false},
      {':', "COLON", false},  {';', "SEMICOLON", false}, {',', "COMMA", false},    {'.', "PERIOD", false},
      {'@', "AT", false},     {'^', "UPARROW", false},   {'<', "COMMA", true},     {'>', "PERIOD", true},
      {'?', "SLASH", true},   {'[', "COLON", true},      {']', "SEMICOLON", true}, {'_', "LEFTARROW", false},
      {'\\', "POUND", false},
  };
  for (const auto& s : Symbols) {
    if (s.Char == c) return KeyStroke{Named(s.Key), s.Shift};
  }
  return std::nullopt;
}

void KeyboardMatrix::ReleaseAll() {
  for (auto& p : Pressed) p = 0;
}

uint8_t KeyboardMatrix::PortA(uint8_t ownA, uint8_t ownB) {
  uint8_t levels = ownA & Joystick2;
  for (int column = 0; column < 8; ++column) {
    // True when a held key in this column sits on a row driven low: with A held and ownB 0xFB,
    // column 1 goes low.
    if (Pressed[column] & ~ownB) levels &= static_cast<uint8_t>(~(1 << column));
  }
  return levels;
}

uint8_t KeyboardMatrix::PortB(uint8_t ownA, uint8_t ownB) {
  uint8_t levels = ownB & Joystick1;
  for (int column = 0; column < 8; ++column) {
    // With A held, driving column 1 low (ownA 0xFD) clears bit 2, so an otherwise idle port B
    // reads 0xFB. Several low columns merge their rows.
    if (!(ownA & (1 << column))) levels &= static_cast<uint8_t>(~Pressed[column]);
  }
  return levels;
}

}  // namespace emulator
