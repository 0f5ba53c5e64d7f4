// d64: makes and inspects 1541 disk images (D64).
//
//   d64 create IMAGE NAME ID                 a new empty disk (overwrites IMAGE)
//   d64 list IMAGE                           the directory, as the C64 lists it
//   d64 add IMAGE FILE [NAME] [--seq] [--load ADDRESS] [--replace]
//                                            a PRG (default) or SEQ file; --load puts a
//                                            load address in front of FILE's bytes
//   d64 extract IMAGE NAME FILE              a file's bytes as stored (a PRG keeps its address)
//   d64 remove IMAGE NAME                    scratches matching files
//   d64 to-g64 IMAGE G64                     the disk as the bit stream a 1541 writes (G64)
//   d64 from-g64 G64 IMAGE                   the sectors read back from a G64's tracks; a
//                                            sector that does not read is named and left zero
//
// Names are typed in plain text; letters become the C64's capitals. The image is written
// back through a temporary file and rename.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/DosError.h"
#include "emulator/drive/hardware/G64Image.h"
#include "platform/CommandNumber.h"
#include "platform/LittleEndian.h"
#include "tools/d64/Petscii.h"

namespace {

using emulator::D64Image;

// Exit code 2 marks a malformed command line; Fail's 1 marks a command that was understood but did
// not succeed.
int Usage() {
  std::cerr << "usage: d64 create IMAGE NAME ID\n"
               "       d64 list IMAGE\n"
               "       d64 add IMAGE FILE [NAME] [--seq] [--load ADDRESS] [--replace]\n"
               "       d64 extract IMAGE NAME FILE\n"
               "       d64 remove IMAGE NAME\n"
               "       d64 to-g64 IMAGE G64\n"
               "       d64 from-g64 G64 IMAGE\n";
  return 2;
}

int Fail(const std::string& message) {
  std::cerr << "d64: " << message << "\n";
  return 1;
}

std::string DosFailure(int error, const std::string& what) {
  return what + ": " + emulator::dos::DosErrorName(error) + " (" + std::to_string(error) + ")";
}

// A C64 address: 0 to $FFFF.
std::optional<long> ParseAddress(std::string_view text) {
  const std::optional<uint64_t> value = platform::ParseCommandNumber(text);
  // The range is tested on the 64-bit value, before the cast, so a huge number cannot wrap into a
  // valid address.
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<long>(*value);
}

// Commands that change an image work on this in-memory copy; the file on disk stays as it was
// until Save.
bool Open(const std::string& path, D64Image& image, std::string& error) {
  emulator::D64FileInfo info;
  return emulator::ReadD64File(path, image, &info, &error);
}

// Returns the exit code directly, so a command can end with it.
int Save(const std::string& path, const D64Image& image) {
  std::string error;
  if (!emulator::WriteD64File(path, image, &error)) return Fail(error);
  return 0;
}

// Converts first, because ValidNewName judges the PETSCII form. Only Add goes through here:
// Extract and Remove look up existing files and pass their names on after ToPetscii alone.
std::optional<std::string> FileName(const std::string& text) {
  auto name = d64::ToPetscii(text);
  if (!name || !emulator::ValidNewName(*name)) return std::nullopt;
  return name;
}

int Create(const std::vector<std::string>& args) {
  if (args.size() != 3) return Usage();
  const auto name = d64::ToPetscii(args[1]);
  const auto id = d64::ToPetscii(args[2]);
  if (!name || name->size() > 16) return Fail("disk name must be up to 16 printable characters");
  if (!id || id->size() != 2) return Fail("disk id must be two printable characters");
  D64Image image;
  // Format takes the id as a pointer, hence the &* on the optional. An existing IMAGE is not read
  // first; Save replaces it.
  emulator::DiskDirectory(image).Format(*name, &*id);
  return Save(args[0], image);
}

// Prints the entries gathered and the free count before it reports a directory error, so a disk
// with a broken directory chain still lists what could be read, and the exit code is 1.
int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  D64Image image;
  std::string error;
  if (!Open(args[0], image, error)) return Fail(error);
  emulator::DiskDirectory directory(image);
  const auto name = directory.DiskName();
  const auto id = directory.DiskId();
  // The name and id are raw bytes with a length, not C strings. $A0 bytes in them print as spaces.
  std::cout << "0 \"" << d64::FromPetscii({reinterpret_cast<const char*>(name.data()), name.size()}) << "\" "
            << d64::FromPetscii({reinterpret_cast<const char*>(id.data()), id.size()}) << "\n";
  std::vector<emulator::DirectoryEntry> entries;
  const int result = directory.Entries(entries);
  // Indexed by Kind() without a bounds check, so it needs a row for each value Kind() can return.
  static const char* const kinds[] = {"DEL", "SEQ", "PRG", "USR", "REL", "???", "???", "???"};
  for (const auto& entry : entries) {
    // The quotes go on before padding, so they count towards the 19 columns: a 16-character name
    // takes 18 and leaves one space, while DEMO takes 6 and leaves 13.
    const std::string quoted = "\"" + d64::FromPetscii(entry.Name) + "\"";
    // An asterisk marks a file that was not closed, and < a locked one. Mixing printf with cout
    // keeps its order only while the streams stay synchronised with stdio, which is the default.
    std::printf("%-5u%-19s%c%s%c\n", entry.Blocks, quoted.c_str(), entry.Closed() ? ' ' : '*',
                kinds[entry.Kind()], entry.Locked() ? '<' : ' ');
  }
  std::cout << directory.BlocksFree() << " BLOCKS FREE.\n";
  if (result) return Fail(DosFailure(result, "directory of " + args[0]));
  return 0;
}

// Options may stand anywhere among the operands, so the words are sorted first and the operands
// counted afterwards. The image is written only after SaveDiskFile has succeeded.
int Add(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  bool seq = false, replace = false;
  std::optional<long> load;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seq") {
      seq = true;
    } else if (args[i] == "--replace") {
      replace = true;
    } else if (args[i] == "--load" && i + 1 < args.size()) {
      // Steps i onto the address, so the message below names the address and not the option. A
      // --load with nothing after it falls through to the "--" branch and prints the usage.
      load = ParseAddress(args[++i]);
      if (!load) return Fail("bad load address " + args[i]);
    } else if (args[i].rfind("--", 0) == 0) {
      // Any other word starting with "--" ends here, so such a word cannot serve as a path or
      // name.
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) return Usage();
  const std::string& imagePath = positional[0];
  const std::string& hostPath = positional[1];
  // Without NAME the host file's name is used, less its folder and last extension: games/demo.prg
  // gives demo, which is stored as DEMO.
  const std::string text =
      positional.size() == 3 ? positional[2] : std::filesystem::path(hostPath).stem().string();
  const auto name = FileName(text);
  if (!name) return Fail("bad file name \"" + text + "\" (1-16 printable characters, no * ? , : = \")");
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return Fail("cannot read " + hostPath);
  std::vector<uint8_t> data;
  // The address must go in before the file's bytes, low byte first: $0801 becomes 01 08. SEQ files
  // get it too when --load is given.
  if (load) platform::AppendLittleEndian(data, *load, 2);
  // istreambuf_iterator copies raw bytes; istream_iterator would skip those that look like white
  // space.
  data.insert(data.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail("cannot read " + hostPath);
  D64Image image;
  std::string error;
  if (!Open(imagePath, image, error)) return Fail(error);
  const auto kind = seq ? emulator::FileKind::Seq : emulator::FileKind::Prg;
  if (int result = emulator::SaveDiskFile(image, *name, kind, data, replace))
    return Fail(DosFailure(result, "cannot add " + text));
  return Save(imagePath, image);
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 3) return Usage();
  D64Image image;
  std::string error;
  if (!Open(args[0], image, error)) return Fail(error);
  const auto name = d64::ToPetscii(args[1]);
  if (!name) return Fail("bad file name " + args[1]);
  std::vector<uint8_t> data;
  // Loads before the output is opened, because opening truncates: a name that is not found leaves
  // an existing FILE untouched.
  if (int result = emulator::LoadDiskFile(image, *name, data)) return Fail(DosFailure(result, args[1]));
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffer, so the test below also catches an error that shows up only in the
  // last write, such as a full disk.
  out.close();
  if (!out) return Fail("cannot write " + args[2]);
  return 0;
}

int Remove(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  D64Image image;
  std::string error;
  if (!Open(args[0], image, error)) return Fail(error);
  const auto name = d64::ToPetscii(args[1]);
  if (!name) return Fail("bad file name " + args[1]);
  int count = 0;
  if (int result = emulator::ScratchDiskFiles(image, *name, count)) return Fail(DosFailure(result, args[1]));
  // Scratching nothing is not an error to ScratchDiskFiles, so a count of zero is turned into one
  // here, and the image is not rewritten.
  if (count == 0) return Fail(DosFailure(emulator::dos::FileNotFound, args[1]));
  return Save(args[0], image);
}

int ToG64(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  D64Image image;
  std::string error;
  if (!Open(args[0], image, error)) return Fail(error);
  // The sectors are first encoded as a GCR disk, then that disk is serialised as G64.
  if (!emulator::WriteDiskImageFile(args[1], emulator::WriteG64(emulator::GcrDisk::FromD64(image)), &error))
    return Fail(error);
  return 0;
}

int FromG64(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return Fail("cannot read " + args[0]);
  std::vector<uint8_t> bytes;
  char chunk[65536];
  // A short last read sets the fail state but still delivers bytes, so gcount decides: 100000
  // bytes arrive as 65536 and then 34464, and the next read returns none and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Tested inside the loop, so an oversized file is dropped once it passes 1 MiB instead of
    // being read to its end.
    if (bytes.size() > (1u << 20)) return Fail(args[0] + ": too large for a G64 image");
  }
  emulator::GcrDisk disk;
  std::string error;
  if (!emulator::ReadG64(bytes, disk, &error)) return Fail(args[0] + ": " + error);
  D64Image image;
  std::vector<emulator::SectorFault> faults;
  disk.ToD64(image, &faults);
  // The image is saved before the faults are listed, so the sectors that did read are kept. Exit
  // code 1 with an image written therefore means that it has gaps.
  if (const int result = Save(args[1], image)) return result;
  for (const auto& f : faults)
    std::cerr << "d64: " << args[0] << ": track " << f.Track << " sector " << f.Sector << " does not read ("
              << emulator::dos::DosErrorName(f.Error) << ", " << f.Error << "); left zero\n";
  return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  // The argc test above keeps argv + 2 within range; with a command and no operands the list is
  // empty. args[0] is the first operand, not the command.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "create") return Create(args);
  if (command == "list") return List(args);
  if (command == "add") return Add(args);
  if (command == "extract") return Extract(args);
  if (command == "remove") return Remove(args);
  if (command == "to-g64") return ToG64(args);
  if (command == "from-g64") return FromG64(args);
  return Usage();
}
