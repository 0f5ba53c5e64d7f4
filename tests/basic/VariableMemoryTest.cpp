// Variables, arrays and strings in memory: random direct-mode statements create them with the
// variable area starting at every offset within a page, and after each statement the
// pointers, every variable, the array chain and every string are checked against a model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "StubMachine.h"

namespace basic::test {
namespace {

// Checks the variable storage of BASIC in emulated memory against a model of what each statement
// should leave there. One Model writes the random statements that become the script, and a second
// one with the same seed is advanced by one statement each time the machine finishes one, so it
// holds the expected state of that moment. Checker then walks the memory and compares. This works
// only while both models make the same random draws in the same order.
enum class Kind { Float, Int, Text };

struct Value {
  int Number = 0;
  std::string Text;
};

struct Array {
  std::string Name;
  Kind Type = Kind::Float;
  std::vector<int> Sizes;    // subscript limit + 1, in the order of the subscripts
  // An offset that is not in the map was never assigned, and Checker expects zero or the empty
  // string there.
  std::map<int, Value> Set;  // element offset (first subscript fastest) -> value
  // For DIM A(2,3) the sizes are 3 and 4, which gives 12 elements.
  int Count() const {
    int n = 1;
    for (int s : Sizes) n *= s;
    return n;
  }
};

struct Var {
  std::string Name;
  Kind Type = Kind::Float;
  Value Val;
};

// The five bytes of a whole number as BASIC stores it in a float variable.
std::vector<uint8_t> FloatBytes(int v) {
  // Zero has no top bit to shift up, so the loop below would never end for it.
  if (v == 0) return {0, 0, 0, 0, 0};
  unsigned m = static_cast<unsigned>(std::abs(v));
  int exponent = 128 + 32;
  // Shifts the highest set bit up to bit 31 and lowers the exponent once a step. For 5 that takes
  // 29 steps: the exponent becomes 160 - 29 = 131 and the mantissa $A0000000.
  while (!(m & 0x80000000u)) {
    m <<= 1;
    --exponent;
  }
  // The top bit of a normalised mantissa is known to be 1, so its place holds the sign instead: 5
  // is stored as 83 20 00 00 00 and -5 as 83 A0 00 00 00.
  m = (m & 0x7FFFFFFFu) | (v < 0 ? 0x80000000u : 0);
  return {static_cast<uint8_t>(exponent), static_cast<uint8_t>(m >> 24), static_cast<uint8_t>(m >> 16),
          static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m)};
}

std::pair<uint8_t, uint8_t> NameBytes(const std::string& name, Kind type) {
  uint8_t first = static_cast<uint8_t>(name[0]);
  uint8_t second = name.size() > 1 ? static_cast<uint8_t>(name[1]) : 0;
  // The type is kept in the high bits of the name, so A, A% and A$ are separate variables: 41 00,
  // C1 80 and 41 80.
  if (type == Kind::Int) first |= 0x80, second |= 0x80;
  if (type == Kind::Text) second |= 0x80;
  return {first, second};
}

const char* Suffix(Kind type) {
  return type == Kind::Int ? "%" : type == Kind::Text ? "$" : "";
}

class Model {
 public:
  explicit Model(uint32_t seed) : Random(seed) {}

  // The next statement, applied to the model.
  std::string Next() {
    int pick = Pick(0, 99);
    if (pick < 40) return AssignVariable();
    if (pick < 55 && Arrays.size() < 12) return Dimension();
    // Once there are 12 arrays the picks from 40 to 54 land here too; before the first DIM the
    // picks from 55 to 84 fall through to FRE.
    if (pick < 85 && !Arrays.empty()) return AssignElement();
    // FRE makes BASIC collect its string garbage, so strings move and their descriptors must
    // follow. Remember returns an empty string, so it can be called inside this expression just
    // for its effect on the model.
    if (pick < 92) return "X=FRE(0)" + Remember("X", Kind::Float, {0, ""}, true);
    return AssignVariable();
  }

  std::vector<Var> Vars;
  std::vector<Array> Arrays;

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
  std::string NewName() {
    // BASIC would read these as keywords or as its own variables. Names here have at most two
    // characters, so longer keywords cannot arise.
    static const char* reserved[] = {"TO", "IF", "ON", "OR", "FN", "GO", "ST", "TI"};
    for (;;) {
      std::string name(1, static_cast<char>('A' + Pick(0, 25)));
      // 0 to 25 adds a letter, 26 to 35 a digit (29 gives '3'), and 36 to 40 leaves a name of one
      // letter.
      int second = Pick(0, 40);
      if (second < 26)
        name += static_cast<char>('A' + second);
      else if (second < 36)
        name += static_cast<char>('0' + second - 26);
      bool bad = false;
      for (const char* r : reserved) bad |= name == r;
      if (!bad) return name;
    }
  }
  std::string Text() {
    std::string text;
    for (int n = Pick(0, 12); n > 0; --n) text += static_cast<char>('A' + Pick(0, 25));
    return text;
  }
  Kind AnyKind() { return static_cast<Kind>(Pick(0, 2)); }
  // Records variable `name` (created on first use); the FRE(0) result is not modelled.
  std::string Remember(const std::string& name, Kind type, Value value, bool unknown = false) {
    for (auto& v : Vars)
      if (v.Name == name && v.Type == type) {
        v.Val = value;
        if (unknown) v.Val.Number = Unknown;
        return "";
      }
    // New variables go to the end, as in BASIC's own table; Checker relies on the index here being
    // the position there.
    Vars.push_back({name, type, value});
    if (unknown) Vars.back().Val.Number = Unknown;
    return "";
  }
  std::string Literal(Kind type, Value* value) {
    if (type == Kind::Text) {
      // sometimes a concatenation with a string variable already there
      for (auto& v : Vars)
        if (v.Type == Kind::Text && Pick(0, 3) == 0 && v.Val.Text.size() < 100) {
          // The old text has at most 99 characters and the tail at most 12, so a string never
          // grows beyond 111, well below BASIC's limit of 255.
          std::string tail = Text();
          value->Text = v.Val.Text + tail;
          return v.Name + "$+\"" + tail + "\"";
        }
      value->Text = Text();
      return "\"" + value->Text + "\"";
    }
    // Whole numbers in this range fit an integer variable and have an exact float form, so the
    // stored bytes can be compared without rounding.
    value->Number = Pick(-300, 300);
    return std::to_string(value->Number);
  }
  std::string AssignVariable() {
    Kind type = AnyKind();
    std::string name;
    if (!Vars.empty() && Pick(0, 2) == 0) {
      const Var& v = Vars[Pick(0, static_cast<int>(Vars.size()) - 1)];
      name = v.Name;
      type = v.Type;
    } else {
      name = NewName();
    }
    Value value;
    std::string rhs = Literal(type, &value);
    std::string statement = name + Suffix(type) + "=" + rhs;
    Remember(name, type, value);
    return statement;
  }
  std::string Dimension() {
    Array a;
    // Draws again until name and type are new together, since BASIC refuses to dimension an array
    // twice.
    for (;;) {
      a.Name = NewName();
      a.Type = AnyKind();
      bool taken = false;
      for (auto& b : Arrays) taken |= b.Name == a.Name && b.Type == a.Type;
      if (!taken) break;
    }
    std::string statement = "DIM " + a.Name + Suffix(a.Type) + "(";
    for (int d = Pick(1, 3); d > 0; --d) {
      // Only an array with a single subscript may be long, up to 151 elements. With three
      // subscripts the most is 7 * 7 * 7 = 343 elements, or 1715 bytes of floats.
      int limit = Pick(0, a.Sizes.empty() && d == 1 ? 150 : 6);
      a.Sizes.push_back(limit + 1);
      statement += std::to_string(limit) + (d > 1 ? "," : ")");
    }
    Arrays.push_back(a);
    return statement;
  }
  std::string AssignElement() {
    Array& a = Arrays[Pick(0, static_cast<int>(Arrays.size()) - 1)];
    std::string statement = a.Name + Suffix(a.Type) + "(";
    int offset = 0, stride = 1;
    for (size_t d = 0; d < a.Sizes.size(); ++d) {
      int i = Pick(0, a.Sizes[d] - 1);
      // With sizes 3 and 4, the subscripts (2,1) give 2 * 1 + 1 * 3 = 5.
      offset += i * stride;
      stride *= a.Sizes[d];
      statement += std::to_string(i) + (d + 1 < a.Sizes.size() ? "," : ")");
    }
    Value value;
    statement += "=" + Literal(a.Type, &value);
    a.Set[offset] = value;
    return statement;
  }

 public:
  // Lies far outside the range of Literal, so no modelled number can be mistaken for it.
  static constexpr int Unknown = 1 << 30;

 private:
  std::mt19937 Random;
};

class Checker {
 public:
  explicit Checker(StubMachine& m) : M(m) {}
  uint16_t Word(uint16_t a) { return static_cast<uint16_t>(Ram(a) | Ram(a + 1) << 8); }
  // The mask makes an address past $FFFF wrap round, so a damaged pointer gives a failed
  // comparison and not a read outside the array.
  uint8_t Ram(int a) { return M.Board->Memory.Ram[a & 0xFFFF]; }

  void String(uint16_t descriptor, const std::string& expected, const std::string& what) {
    uint8_t length = Ram(descriptor);
    uint16_t text = Word(descriptor + 1);
    std::string got;
    for (int i = 0; i < length; ++i) got += static_cast<char>(Ram(text + i));
    EXPECT_EQ(got, expected) << what;
    // The address of an empty string has no meaning, so only strings with text must lie in a known
    // area.
    if (length > 0) {
      bool inStrings = text >= Word(0x33) && text + length <= Word(0x37);
      // A literal assigned by a program line is not copied: its descriptor points into the program
      // text, between TXTTAB and VARTAB.
      bool inProgram = text >= Word(0x2B) && text + length <= Word(0x2D);
      EXPECT_TRUE(inStrings || inProgram) << what << " text at " << text;
    }
  }
  void Number(uint16_t at, Kind type, int expected, const std::string& what) {
    if (expected == Model::Unknown) return;
    if (type == Kind::Int) {
      // Integers are stored high byte first, unlike the pointers that Word reads. The cast
      // restores the sign: FE D4 is -300.
      EXPECT_EQ(static_cast<int16_t>(Ram(at) << 8 | Ram(at + 1)), expected) << what;
      return;
    }
    auto bytes = FloatBytes(expected);
    // A zero exponent byte alone makes a float zero, so the other four bytes may hold anything.
    for (int i = 0; i < (expected == 0 ? 1 : 5); ++i)
      EXPECT_EQ(Ram(at + i), bytes[i]) << what << " byte " << i;
  }

  void Check(const Model& model, const std::string& after) {
    SCOPED_TRACE("after " + after);
    uint16_t txttab = Word(0x2B), vartab = Word(0x2D), arytab = Word(0x2F), strend = Word(0x31),
             fretop = Word(0x33), memsiz = Word(0x37);
    // The walks below start from these pointers, so a wrong order ends the check here.
    ASSERT_TRUE(txttab <= vartab && vartab <= arytab && arytab <= strend && strend <= fretop &&
                fretop <= memsiz)
        << std::hex << vartab << " " << arytab << " " << strend << " " << fretop << " " << memsiz;
    // Each entry takes seven bytes, two for the name and five for the value, whatever its type; a
    // lost or extra variable shows up here.
    ASSERT_EQ(arytab - vartab, 7 * static_cast<int>(model.Vars.size()));
    for (size_t i = 0; i < model.Vars.size(); ++i) {
      const Var& v = model.Vars[i];
      uint16_t at = static_cast<uint16_t>(vartab + 7 * i);
      auto [first, second] = NameBytes(v.Name, v.Type);
      ASSERT_EQ(Ram(at), first) << v.Name;
      ASSERT_EQ(Ram(at + 1), second) << v.Name;
      if (v.Type == Kind::Text)
        String(at + 2, v.Val.Text, v.Name + "$");
      else
        Number(at + 2, v.Type, v.Val.Number, v.Name);
    }
    uint16_t at = arytab;
    for (const Array& a : model.Arrays) {
      ASSERT_LT(at, strend) << a.Name << " missing from the array chain";
      auto [first, second] = NameBytes(a.Name, a.Type);
      ASSERT_EQ(Ram(at), first) << a.Name;
      ASSERT_EQ(Ram(at + 1), second) << a.Name;
      int elementSize = a.Type == Kind::Int ? 2 : a.Type == Kind::Text ? 3 : 5;
      // Name, total length and number of dimensions take five bytes, and each dimension two more.
      // DIM A%(2,3) has a header of 9 and 12 elements of 2 bytes, 33 in all.
      int header = 5 + 2 * static_cast<int>(a.Sizes.size());
      ASSERT_EQ(Word(at + 2), header + elementSize * a.Count()) << a.Name;
      ASSERT_EQ(Ram(at + 4), a.Sizes.size()) << a.Name;
      for (int e = 0; e < a.Count(); ++e) {
        uint16_t element = static_cast<uint16_t>(at + header + e * elementSize);
        auto set = a.Set.find(e);
        std::string what = a.Name + "(" + std::to_string(e) + ")";
        if (a.Type == Kind::Text)
          String(element, set == a.Set.end() ? "" : set->second.Text, what);
        else
          Number(element, a.Type, set == a.Set.end() ? 0 : set->second.Number, what);
      }
      // Follows the stored length, as BASIC does when it searches for an array.
      at = static_cast<uint16_t>(at + Word(at + 2));
    }
    EXPECT_EQ(at, strend) << "the array chain ends away from STREND";
  }

 private:
  StubMachine& M;
};

// The address of a routine of the BASIC ROM, from the build's label file.
uint16_t RomLabel(const std::string& name) {
  std::ifstream in(std::string(BASIC_ROM_DIR "/basic.bin.lbl"));
  std::string al, address, label;
  // Each line of the label file holds three fields, the second being the address in hex and the
  // third the name with a dot before it.
  while (in >> al >> address >> label)
    if (label == "." + name) return static_cast<uint16_t>(std::stoi(address, nullptr, 16));
  ADD_FAILURE() << name << " not in the label file";
  return 0;
}

// Runs the statements as direct-mode lines (BASIC asks CHRIN for the first character of a
// line only after the previous line has been executed) or as a program, one statement a line
// from line 100 (the statement loop is entered after each with CURLIN still on its line).
void RunChecked(uint32_t seed, int padding, bool program) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " padding " + std::to_string(padding) +
               (program ? " program" : " direct"));
  Model model(seed);
  std::vector<std::string> statements;
  for (int i = 0; i < 90; ++i) statements.push_back(model.Next());  // (the script area holds about 2 KB)
  // A program line of the given length moves the start of the variables through a page.
  std::string script = "10 REM" + std::string(static_cast<size_t>(padding), 'X') + "\n";
  for (size_t i = 0; i < statements.size(); ++i)
    script += (program ? std::to_string(100 + i) + " " : "") + statements[i] + "\n";
  if (program) script += "RUN\n";
  const uint16_t newstt = RomLabel("newstt");

  StubMachine m;
  std::string out = m.Run(script, 0);  // sets up the script and resets; runs stepwise below
  Checker checker(m);
  Model replay(seed);
  auto& cpu = m.Board->Cpu;
  int lines = 0;
  size_t next = 0;
  // The step limit ends a run that hangs; the count of checked statements after the loop then
  // reports it.
  for (uint64_t steps = 0; steps < 200'000'000 && !m.Finished(); ++steps) {
    cpu.Step();
    if (program) {
      if (cpu.PC != newstt || checker.Word(0x39) != 100 + next || next >= statements.size()) continue;
    } else {
      if (cpu.PC != 0xFFCF) continue;
      uint16_t inp = checker.Word(0xFD);
      // Only when the character before the read position is a RETURN does this call begin a new
      // line.
      if (checker.Ram(inp - 1) != 13) continue;
    }
    // a statement has just been executed
    if (program || ++lines >= 2) {
      replay.Next();
      std::string done = statements[next++];
      checker.Check(replay, done);
      // A failed ASSERT leaves only Check itself, so the loop has to be ended here.
      if (::testing::Test::HasFatalFailure()) break;
    }
  }
  EXPECT_EQ(next, statements.size()) << "statements checked";
  std::string transcript;
  for (uint16_t a = StubMachine::Transcript; a < StubMachine::Script && m.Board->Memory.Ram[a]; ++a)
    transcript += static_cast<char>(m.Board->Memory.Ram[a] == 13 ? '\n' : m.Board->Memory.Ram[a]);
  // No generated statement contains a question mark, so one in the transcript comes from a BASIC
  // error message.
  EXPECT_EQ(transcript.find('?'), std::string::npos) << transcript;
}

TEST(VariableMemory, RandomStatementsKeepPointersAndChains) {
  for (uint32_t seed = 1; seed <= 6; ++seed)
    for (int padding : {0, 37, 100, 243}) {
      for (bool program : {false, true}) {
        // Both modes get the same seed and so the same statements. In program mode the stored
        // statements also lie before the variables and move their start further.
        RunChecked(seed * 7919 + static_cast<uint32_t>(padding), padding, program);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
}

// The shortest program that showed STREND losing its carry.
TEST(VariableMemory, NewVariableAfterAnArrayKeepsTheArray) {
  // J is new after the DIM, so BASIC must move the array, 7 + 146 * 5 = 737 bytes, up by seven to
  // make room for it.
  StubMachine m;
  std::string out = m.Run("10 DIM X(145):J=5:PRINT \"OK\"\nRUN\n");
  EXPECT_NE(out.find("RUN\nOK\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace basic::test
