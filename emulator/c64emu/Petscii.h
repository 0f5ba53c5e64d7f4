#pragma once
// Text from the PC (UTF-8, as a clipboard or a command line holds it) as the C64's characters
// (PETSCII), for typing through the KERNAL's keyboard buffer. Newlines are RETURN (CR LF and a
// lone CR count once); a tab is a space; the typographic quotes, dashes and spaces of web pages
// are their plain forms; '|' is the C64's vertical bar, '\' its pound sign (on that key), '^'
// and '_' its arrows. Letters follow the character set the C64 shows: in its upper-case set
// both cases are the plain letters (shown as capitals, as BASIC wants its keywords); in its
// lower-case set a capital is a shifted letter. What has no C64 character ({ } ~ ` and the
// rest of Unicode) is left out and counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace c64emu {

struct PetsciiText {
  std::vector<uint8_t> Codes;
  std::string Refused;  // each character left out once, as typed (UTF-8)
  size_t RefusedCount = 0;
};

PetsciiText ToPetscii(std::string_view utf8, bool lowerCase);

}  // namespace c64emu
