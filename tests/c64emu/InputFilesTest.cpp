// Every file the emulator reads (settings, ROMs, the library, disk images) is a regular file of
// bounded size, read without blocking: a directory, a FIFO, a link to a device or a huge file
// gives a clear reason at once, never an exception, a hang or a memory blow-up. A settings
// file full of bad lines gives a bounded list of warnings; ROMs are checked by what the
// machine needs of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "emulator/c64emu/DriveSeam.h"
#include "emulator/c64emu/Prefs.h"
#include "emulator/c64emu/Publisher.h"
#include "emulator/c64emu/RomChecks.h"
#include "emulator/c64emu/RomFiles.h"
#include "emulator/chips/C64Board.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a new temporary folder and deletes it afterwards. Dir ends in a slash, so a file
// name is simply appended to it. The recursive delete removes a planted link itself and does not
// follow it to the device.
class InputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64emu-inputs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(Dir); }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(Dir + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Makes `name` what the case asks for instead of a file.
  void Plant(const std::string& name, const std::string& kind) {
    std::string path = Dir + name;
    // Clears whatever an earlier round left under this name, be it a file, an empty folder, a FIFO
    // or a link. Without this, mkfifo and symlink would fail on the second kind, because the name
    // is taken. A name that does not exist yet is no error here.
    fs::remove(path);
    if (kind == "directory") {
      ASSERT_TRUE(fs::create_directory(path));
    }
    if (kind == "FIFO") {
      // Nobody ever opens the other end, so a reader that opens the FIFO in the ordinary blocking
      // way would hang the test here.
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    if (kind == "link to /dev/zero") {
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    }
    if (kind == "huge") {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      // The cast comes before the shift because shifting a 32-bit int by 32 is undefined. The
      // result, 4294967296, is the size the tests look for in the messages.
      ASSERT_EQ(ftruncate(fd, off_t(1) << 32), 0);  // sparse: 4 GiB that cost nothing
      close(fd);
    }
  }
  std::string Dir;
};

// Each string must match a branch in Plant exactly; a name without a branch would leave the path
// missing, which is a different case from the ones tested here.
const char* const Impostors[] = {"directory", "FIFO", "link to /dev/zero", "huge"};

// A KERNAL whose three vectors point into it, and a BASIC whose start vectors do.
std::vector<uint8_t> Kernal(uint16_t nmi = 0xFE43, uint16_t reset = 0xFCE2, uint16_t irq = 0xFF48) {
  // The 8192 bytes stand for $E000-$FFFF, so the vector at $FFFA lies at offset 0x1FFA.
  std::vector<uint8_t> rom(8192, 0xEA);
  for (auto [offset, value] : {std::pair{0x1FFA, nmi}, {0x1FFC, reset}, {0x1FFE, irq}}) {
    // Vectors are stored low byte first: 0xFE43 puts 0x43 at 0x1FFA and 0xFE at 0x1FFB.
    rom[size_t(offset)] = uint8_t(value);
    rom[size_t(offset) + 1] = uint8_t(value >> 8);
  }
  return rom;
}
// The first four bytes hold the two vectors, low byte first: 0xE394 and 0xA004 become 94 E3 04 A0.
// The default cold start lies in the KERNAL's range, so the check has to accept targets beyond
// BASIC's own 8 KiB.
std::vector<uint8_t> Basic(uint16_t cold = 0xE394, uint16_t warm = 0xA004) {
  std::vector<uint8_t> rom(8192, 0xEA);
  rom[0] = uint8_t(cold), rom[1] = uint8_t(cold >> 8), rom[2] = uint8_t(warm), rom[3] = uint8_t(warm >> 8);
  return rom;
}

TEST_F(InputFiles, SettingsThatAreNoRegularFileGiveDefaultsAndAReason) {
  for (const char* kind : Impostors) {
    SCOPED_TRACE(kind);
    Plant("Frodo.fpr", kind);
    std::vector<std::string> problems;
    std::string error;
    c64emu::Prefs prefs = c64emu::ReadPrefsFile(Dir + "Frodo.fpr", &problems, &error);
    // A file that can't be read is reported through error alone; problems is for bad lines in a
    // file that was read.
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(prefs.LimitSpeed);
  }
  std::string error;
  c64emu::ReadPrefsFile(Dir + "missing.fpr", nullptr, &error);
  EXPECT_EQ(error, "") << "a missing file is the defaults, not an error";
}

TEST_F(InputFiles, HugeSettingsFileIsRefusedWithItsSize) {
  Plant("Frodo.fpr", "huge");
  std::string error;
  c64emu::ReadPrefsFile(Dir + "Frodo.fpr", nullptr, &error);
  EXPECT_NE(error.find("4294967296 bytes"), std::string::npos) << error;
}

TEST(PrefsWarnings, TwoMillionBadLinesGiveABoundedListAndACount) {
  std::string text;
  for (int i = 0; i < 2000000; i++) text += "x\n";
  text += "LimitSpeed = " + std::string(100000, 'Y') + "\n";
  std::vector<std::string> problems;
  c64emu::Prefs prefs = c64emu::ParsePrefs(text, &problems);
  ASSERT_EQ(problems.size(), c64emu::MaxListedProblems + 1);
  EXPECT_EQ(problems.front(), "line 1: expected \"Key = Value\"");
  // The loop writes 2000000 bad lines and the overlong LimitSpeed line is one more. The first
  // MaxListedProblems are listed and the last entry counts the rest.
  EXPECT_EQ(problems.back(),
            "and " + std::to_string(2000001 - c64emu::MaxListedProblems) + " more bad lines");
  EXPECT_TRUE(prefs.LimitSpeed);
}

TEST(PrefsWarnings, LongValuesAreCutInMessagesAndRefused) {
  std::vector<std::string> problems;
  c64emu::Prefs prefs = c64emu::ParsePrefs("LimitSpeed = " + std::string(1000, 'Y') + "\nDrivePath8 = " +
                                               std::string(c64emu::MaxValueLength + 1, 'p') + "\n",
                                           &problems);
  // Two limits are at work: a value of 1000 characters is judged normally but quoted with only its
  // first 60, while one character over MaxValueLength is refused for its length, whatever the key.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "line 1: LimitSpeed must be TRUE or FALSE, not \"" + std::string(60, 'Y') + "...\"");
  EXPECT_EQ(problems[1], "line 2: DrivePath8 has a value of 4097 characters");
  // The overlong path is dropped whole, not cut to the limit.
  EXPECT_EQ(prefs.DrivePath8, "");
}

TEST_F(InputFiles, RomFilesThatAreNoRegularFileAreNamedWithTheirReason) {
  Write("Basic ROM", Basic());
  Write("Kernal ROM", Kernal());
  Write("Char ROM", std::vector<uint8_t>(4096));
  Write("1541 ROM", std::vector<uint8_t>(16384));
  c64emu::RomFiles roms;
  std::string error;
  // The complete set must load first, so that each failure below can only come from the replaced
  // KERNAL file.
  ASSERT_TRUE(c64emu::ReadRomFiles(Dir, roms, &error)) << error;
  for (const char* kind : Impostors) {
    SCOPED_TRACE(kind);
    Plant("Kernal ROM", kind);
    EXPECT_FALSE(c64emu::ReadRomFiles(Dir, roms, &error));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the reason free to differ by kind.
    EXPECT_EQ(error.rfind("Can't find 'Kernal ROM'. (It ", 0), 0u) << error;
  }
}

TEST(RomChecks, AKernalNeedsItsVectorsInRom) {
  EXPECT_EQ(c64emu::KernalRomProblem(Kernal()), "");
  // All three vectors are $0000 here; the message names the NMI vector, so that one is checked
  // first.
  EXPECT_EQ(c64emu::KernalRomProblem(std::vector<uint8_t>(8192, 0)),
            "not a KERNAL ROM: its NMI vector points to $0000, outside the ROM ($E000-$FFFF)");
  EXPECT_NE(c64emu::KernalRomProblem(Kernal(0xFE43, 0x1234)).find("reset vector points to $1234"),
            std::string::npos);
  // $DFFF is the last address below the ROM, so this pins the lower bound.
  EXPECT_NE(c64emu::KernalRomProblem(Kernal(0xFE43, 0xFCE2, 0xDFFF)).find("IRQ vector"), std::string::npos);
  // Random bytes pass all three only once in 512 tries; a fixed seed keeps this one failing.
  std::mt19937 random(26);
  std::vector<uint8_t> noise(8192);
  for (uint8_t& byte : noise) byte = uint8_t(random());
  // This is the high byte of the reset vector, which now lies in $1200-$12FF whatever the
  // generator produced.
  noise[0x1FFD] = 0x12;
  EXPECT_NE(c64emu::KernalRomProblem(noise), "");
}

TEST(RomChecks, ABasicNeedsItsStartVectorsInRom) {
  EXPECT_EQ(c64emu::BasicRomProblem(Basic()), "");
  // $BFFF is the last address of the BASIC ROM and still passes; $C000, used below, is the first
  // one past it and fails.
  EXPECT_EQ(c64emu::BasicRomProblem(Basic(0xA004, 0xBFFF)), "");
  EXPECT_EQ(c64emu::BasicRomProblem(std::vector<uint8_t>(8192, 0)),
            "not a BASIC ROM: its cold start vector points to $0000, outside ROM");
  EXPECT_NE(c64emu::BasicRomProblem(Basic(0xA004, 0xC000)).find("warm start"), std::string::npos);
}

TEST_F(InputFiles, AnAllZeroKernalIsRefusedByName) {
  Write("Basic ROM", Basic());
  // The size is right, so only the check of the vectors can refuse this file.
  Write("Kernal ROM", std::vector<uint8_t>(8192, 0));
  Write("Char ROM", std::vector<uint8_t>(4096));
  Write("1541 ROM", std::vector<uint8_t>(16384));
  c64emu::RomFiles roms;
  std::string error;
  EXPECT_FALSE(c64emu::ReadRomFiles(Dir, roms, &error));
  EXPECT_EQ(error.rfind("'Kernal ROM' is not a KERNAL ROM: ", 0), 0u) << error;
}

TEST_F(InputFiles, LibraryThatIsNoRegularFileIsRefusedWithItsReason) {
  for (const char* kind : Impostors) {
    SCOPED_TRACE(kind);
    Plant("sharedthing.dll", kind);
    c64emu::Publisher publisher;
    std::string error;
    EXPECT_FALSE(publisher.Load(Dir + "sharedthing.dll", &error));
    EXPECT_NE(error.find("Can't read"), std::string::npos) << error;
  }
}

TEST_F(InputFiles, DiskThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
  // The board is declared before the drive that is built on it, so it is destroyed after it.
  auto board = std::make_unique<emulator::C64Board>();
  c64emu::DriveSeam drive(*board);
  for (const char* kind : Impostors) {
    SCOPED_TRACE(kind);
    Plant("ALEA.D64", kind);
    std::string error;
    EXPECT_FALSE(drive.Attach(Dir + "ALEA.D64", &error));
    // Only the sparse file has a size known in advance; for the other kinds a refusal is enough.
    if (std::string(kind) == "huge") {
      EXPECT_NE(error.find("4294967296 bytes"), std::string::npos) << error;
    }
  }
}

}  // namespace
