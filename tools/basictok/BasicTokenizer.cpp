// Keywords are matched as the C64 matches them: at each place outside quotes, the first keyword
// of the table that the text starts with wins; after REM the rest of the line, and after DATA
// the rest of the statement, stay text.
#include "tools/basictok/BasicTokenizer.h"

#include <cctype>
#include <map>

#include "platform/LittleEndian.h"
#include "platform/TextLines.h"

namespace basictok {
namespace {

// Position makes the token: entry k becomes 0x80 + k, so PRINT, at index 25, is 0x99. Order also
// decides matches, which is why INPUT# stands before INPUT and GOTO before GO; the shorter word,
// if first, would win and leave the rest as text.
const char* const Keywords[] = {
    "END",  "FOR",     "NEXT",   "DATA",   "INPUT#", "INPUT", "DIM",   "READ",   "LET",  "GOTO", "RUN",
    "IF",   "RESTORE", "GOSUB",  "RETURN", "REM",    "STOP",  "ON",    "WAIT",   "LOAD", "SAVE", "VERIFY",
    "DEF",  "POKE",    "PRINT#", "PRINT",  "CONT",   "LIST",  "CLR",   "CMD",    "SYS",  "OPEN", "CLOSE",
    "GET",  "NEW",     "TAB(",   "TO",     "FN",     "SPC(",  "THEN",  "NOT",    "STEP", "+",    "-",
    "*",    "/",       "^",      "AND",    "OR",     ">",     "=",     "<",      "SGN",  "INT",  "ABS",
    "USR",  "FRE",     "POS",    "SQR",    "RND",    "LOG",   "EXP",   "COS",    "SIN",  "TAN",  "ATN",
    "PEEK", "LEN",     "STR$",   "VAL",    "ASC",    "CHR$",  "LEFT$", "RIGHT$", "MID$", "GO"};
// Tokens run from 0x80 to 0xCB, so a keyword added or lost stops the build instead of shifting the
// tokens after it.
static_assert(sizeof(Keywords) / sizeof(Keywords[0]) == 0xCC - 0x80);
constexpr uint8_t RemToken = 0x8F, DataToken = 0x83;

// Names are looked up exactly as spelled here, so {CLR} is unknown.
const std::map<std::string, uint8_t>& ControlCodes() {
  static const std::map<std::string, uint8_t> codes = {
      {"clr", 0x93},   {"home", 0x13}, {"rvs on", 0x12}, {"rvs off", 0x92}, {"wht", 0x05},  {"red", 0x1C},
      {"cyn", 0x9F},   {"pur", 0x9C},  {"grn", 0x1E},    {"blu", 0x1F},     {"yel", 0x9E},  {"orng", 0x81},
      {"brn", 0x95},   {"lred", 0x96}, {"gry1", 0x97},   {"gry2", 0x98},    {"lgrn", 0x99}, {"lblu", 0x9A},
      {"gry3", 0x9B},  {"blk", 0x90},  {"down", 0x11},   {"up", 0x91},      {"left", 0x9D}, {"right", 0x1D},
      {"lower", 0x0E}, {"upper", 0x8E}};
  return codes;
}

// Plain text to PETSCII: letters become the unshifted (capital) letters.
uint8_t Petscii(char c) {
  return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

// Appends to `out`, which should come in empty because the dropping of leading blanks depends on
// it. After a failure `out` holds the bytes made so far and `error` the reason.
bool CrunchLine(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
  bool quoted = false, data = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '{') {
      const size_t close = text.find('}', i);
      if (close == std::string_view::npos) return error = "unclosed '{'", false;
      const std::string name(text.substr(i + 1, close - i - 1));
      // {$5F} gives the byte 0x5F; exactly two hex digits are required, so the value fits a byte.
      if (name.size() == 3 && name[0] == '$' && std::isxdigit(static_cast<unsigned char>(name[1])) &&
          std::isxdigit(static_cast<unsigned char>(name[2]))) {
        out.push_back(static_cast<uint8_t>(std::stoi(name.substr(1), nullptr, 16)));
      } else {
        auto found = ControlCodes().find(name);
        if (found == ControlCodes().end()) return error = "unknown control code {" + name + "}", false;
        out.push_back(found->second);
      }
      i = close + 1;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) return error = "only plain ASCII text and {codes}", false;
    if (c == '"') quoted = !quoted;
    // A colon ends the DATA statement, but one inside quotes is part of its text.
    if (c == ':' && !quoted) data = false;
    if (!quoted && !data) {
      bool matched = false;
      for (size_t k = 0; k < sizeof(Keywords) / sizeof(Keywords[0]); ++k) {
        const std::string_view word = Keywords[k];
        // The comparison below relies on this check to stay inside `text`.
        if (text.size() - i < word.size()) continue;
        bool same = true;
        for (size_t j = 0; j < word.size() && same; ++j)
          same = std::toupper(static_cast<unsigned char>(text[i + j])) == word[j];
        if (!same) continue;
        const uint8_t token = static_cast<uint8_t>(0x80 + k);
        out.push_back(token);
        i += word.size();
        matched = true;
        // Taking i to the end also ends the outer loop, so a colon or keyword in the remark stays
        // text.
        if (token == RemToken) {
          for (; i < text.size(); ++i) out.push_back(Petscii(text[i]));
        }
        if (token == DataToken) data = true;
        break;
      }
      if (matched) continue;
      if (c == ' ' && out.empty()) {  // blanks before the first statement are dropped
        ++i;
        continue;
      }
    }
    out.push_back(Petscii(c));
    ++i;
  }
  return true;
}

// Each line becomes link, number, body and a zero byte, with addresses counted from `start`. `prg`
// is replaced at once, so after a failure it holds an unfinished program and the return value has
// to be checked.
bool TokenizeProgram(std::string_view text, uint16_t start, std::vector<uint8_t>& prg, std::string& error) {
  prg = {static_cast<uint8_t>(start & 0xFF), static_cast<uint8_t>(start >> 8)};
  int32_t previous = -1;
  for (const platform::TextLine& textLine : platform::SplitLines(text)) {
    std::string_view line = textLine.Text;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) continue;
    int32_t number = 0;
    size_t digits = 0;
    // Six digits are enough to exceed 63999 and cannot overflow `number`.
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 6)
      number = number * 10 + (line[i++] - '0'), ++digits;
    auto fail = [&](const std::string& message) {
      error = platform::LineError(textLine.Number, message);
      return false;
    };
    if (digits == 0 || number > 63999) return fail("a program line starts with a line number 0 to 63999");
    if (number <= previous) return fail("line numbers must rise");
    previous = number;
    std::vector<uint8_t> body;
    std::string lineError;
    if (!CrunchLine(line.substr(i), body, lineError)) return fail(lineError);
    if (body.size() > 250) return fail("line longer than BASIC's input buffer");
    const size_t address = start + (prg.size() - 2);
    const size_t next = address + 4 + body.size() + 1;
    if (next > 0x9FFF) return fail("program does not fit below $A000");
    platform::AppendLittleEndian(prg, next, 2);  // link to the next line
    platform::AppendLittleEndian(prg, number, 2);
    prg.insert(prg.end(), body.begin(), body.end());
    prg.push_back(0);
  }
  // A link of zero marks the end of the program.
  prg.push_back(0);
  prg.push_back(0);
  return true;
}

}  // namespace basictok
