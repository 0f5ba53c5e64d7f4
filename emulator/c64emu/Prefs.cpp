/*
 * Turns the settings text into a Prefs that starts from the defaults, so a bad or absent line
 * leaves its field as it was. ParsePrefs walks the text line by line as views and copies only the
 * values it keeps; bad lines are reported and passed over. When a key comes twice, the later good
 * line wins. ReadPrefsFile adds the reading and tells a missing file from an unreadable one.
 */
#include "emulator/c64emu/Prefs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ReadFile.h"

namespace c64emu {
namespace {

// Returns a view into `text`, which must outlive it. '\r' counts as a blank, so files with CR LF
// line ends parse alike.
std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

// `result` is written only on success; the comma expressions set it and then return true.
bool ParseBool(std::string_view value, bool& result) {
  std::string upper = Upper(value);
  if (upper == "TRUE") return result = true, true;
  if (upper == "FALSE") return result = false, true;
  return false;
}

bool ParseInt(std::string_view value, int& result) {
  std::string text(value);
  // Nine characters at most, sign included: 999999999 still fits an int, so the conversion below
  // cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  result = int(number);
  return true;
}

}  // namespace

std::string Shortened(std::string_view text, size_t length) {
  std::string shown;
  for (char c : text.substr(0, length)) shown += c >= ' ' && c <= '~' ? c : '?';
  if (text.size() > length) shown += "...";
  return shown;
}

Prefs ParsePrefs(std::string_view text, std::vector<std::string>* problems) {
  Prefs prefs;
  size_t lineNumber = 0, unlisted = 0;
  auto report = [&](const std::string& what) {
    if (problems == nullptr) return;
    if (problems->size() < MaxListedProblems)
      problems->push_back("line " + std::to_string(lineNumber) + ": " + what);
    else
      unlisted++;
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines are skipped, so that the reported number matches what an editor
    // shows.
    lineNumber++;
    if (Trim(line).empty()) continue;
    size_t equals = line.find('=');
    // Without '=' the key is empty; both cases meet in the one report below.
    std::string_view key = Trim(line.substr(0, equals == std::string_view::npos ? 0 : equals));
    if (equals == std::string_view::npos || key.empty()) {
      report("expected \"Key = Value\"");
      continue;
    }
    std::string_view value = Trim(line.substr(equals + 1));
    if (value.size() > MaxValueLength) {
      report(Shortened(key) + " has a value of " + std::to_string(value.size()) + " characters");
      continue;
    }
    if (key == "DriveType8") {
      prefs.DriveType8 = Upper(value);
    } else if (key == "DrivePath8") {
      prefs.DrivePath8 = std::string(value);
    } else if (key == "DisplayType") {
      prefs.DisplayType = Upper(value);
    } else if (key == "SIDType") {
      prefs.SIDType = Upper(value);
      prefs.SIDTypeGiven = true;
    } else if (key == "PrefsAtStartup" || key == "LimitSpeed") {
      bool flag;
      if (!ParseBool(value, flag)) {
        report(std::string(key) + " must be TRUE or FALSE, not \"" + Shortened(value) + "\"");
        continue;
      }
      (key == "LimitSpeed" ? prefs.LimitSpeed : prefs.PrefsAtStartup) = flag;
    } else if (key == "SkipFrames") {
      int frames;
      if (!ParseInt(value, frames)) {
        report("SkipFrames must be a number, not \"" + Shortened(value) + "\"");
        continue;
      }
      // This value is overwritten after the loop; the line is parsed all the same, so that a bad
      // number gets reported.
      prefs.SkipFrames = frames < 1 ? 1 : frames;
    }
  }
  prefs.SkipFrames = 1;  // every frame is drawn and published
  // `unlisted` grows only when `problems` is given, so the pointer is not null here.
  if (unlisted > 0) problems->push_back("and " + std::to_string(unlisted) + " more bad lines");
  return prefs;
}

Prefs ReadPrefsFile(const std::string& path, std::vector<std::string>* problems, std::string* error) {
  std::string text, why;
  if (!platform::ReadWholeFile(path, text, &why, MaxPrefsFileBytes)) {
    // A path that does not exist leaves *error alone. lstat does not follow links, so a link whose
    // target is gone counts as there and its reason is passed on.
    struct stat info {};
    if (error != nullptr && lstat(path.c_str(), &info) == 0) *error = why;  // there, but not readable
    return Prefs{};
  }
  return ParsePrefs(text, problems);
}

}  // namespace c64emu
