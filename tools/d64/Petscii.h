#pragma once
// Host text to PETSCII file names and back, for the d64 tool: letters become the C64's
// upper-case letters ($41-$5A), other printable ASCII stays; on the way back, bytes with no
// ASCII form are shown as {$xx}.
#include <optional>
#include <string>
#include <string_view>

namespace d64 {

// Null when the text has a byte outside printable ASCII.
std::optional<std::string> ToPetscii(std::string_view text);
std::string FromPetscii(std::string_view petscii);

}  // namespace d64
