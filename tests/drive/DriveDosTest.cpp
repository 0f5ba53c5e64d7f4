// The drive at the DOS level, driven over its bus calls: loading, the directory, saving,
// files on other channels, the command channel and its status, write protection, corrupt
// disks, the ROM, disk change and reset.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/Drive1541.h"
#include "tests/drive/DriveBus.h"
#include "tests/drive/DriveTestSupport.h"

namespace emulator::test {
namespace {

// Puts a small disk image with three files in a temporary folder, sends the drive DOS requests
// through DriveBus, and compares what comes back: the bytes, the status line, the LED and, in
// places, the image file on the host. A request that fails sends no bytes, and its reason waits on
// channel 15. Reading the status also clears it, so the order of Status() calls matters: a second
// one in a row gives "00, OK,00,00". The tests of the ROM loader and of the next disk's name work
// without the fixture.
class DriveDos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Drive.LoadRom(ReadBytes(DRIVE_ROM_PATH), &error)) << error;
    D64Image image = FormattedImage("TEST DISK", "01");
    // The sizes fix the block counts expected later, at 254 data bytes a block: HELLO is 500 + 2
    // address bytes, so 2 blocks; DATA is 20 bytes, 1 block; GAME is 3002 bytes, 12 blocks. That
    // leaves 664 - 15 = 649 free.
    ASSERT_EQ(SaveDiskFile(image, "HELLO", FileKind::Prg, PatternProgram(0x0801, 500), false), 0);
    ASSERT_EQ(SaveDiskFile(image, "DATA", FileKind::Seq, Pattern(20), false), 0);
    ASSERT_EQ(SaveDiskFile(image, "GAME", FileKind::Prg, PatternProgram(0x1000, 3000), false), 0);
    Path = Folder.Path + "/ALEA.D64";
    ASSERT_TRUE(WriteD64File(Path, image, &error)) << error;
    ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
  }
  // Reads the image again from the host file rather than from the drive, so a change seen here has
  // really been written out.
  D64Image OnDisk() {
    D64Image image;
    std::string error;
    EXPECT_TRUE(ReadD64File(Path, image, nullptr, &error)) << error;
    return image;
  }

  // Members are destroyed in reverse order, so the folder goes last, after the drive using a file
  // in it. Bus holds a reference to Drive and must not outlive it.
  TempFolder Folder;
  std::string Path;
  Drive1541 Drive;
  DriveBus Bus{Drive};
};

// The power-on message counts as a status: it is read once, gives way to OK, and returns after
// Reset().
TEST_F(DriveDos, StatusStartsWithTheDosNameThenReadsOk) {
  EXPECT_EQ(Bus.Status(), "73,C64SHOW DOS V1.0 1541,00,00");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Drive.Reset();
  EXPECT_EQ(Bus.Status(), "73,C64SHOW DOS V1.0 1541,00,00");
}

TEST_F(DriveDos, DirectoryListsAsBasicProgram) {
  bool answered = false;
  const std::vector<uint8_t> program = Bus.Load("$", &answered);
  ASSERT_TRUE(answered);
  ASSERT_GE(program.size(), 2u);
  EXPECT_EQ(program[0] | program[1] << 8, 0x0401);
  const std::vector<std::string> expected = {
      "0 \x12\"TEST DISK       \" 01 2A",
      "2    \"HELLO\"            PRG ",
      "1    \"DATA\"             SEQ ",
      "12   \"GAME\"             PRG ",
      "649 BLOCKS FREE.",
  };
  EXPECT_EQ(ListProgram(program), expected);
  // The links chain the lines as they lie at $0401.
  const uint16_t second = static_cast<uint16_t>(program[2] | program[3] << 8);
  // An address in the listing becomes an index by subtracting $0401 and adding 2 for the load
  // address at the front of the data; 2 more skip the line's own link.
  EXPECT_EQ(program[second - 0x0401 + 2 + 2], 2);  // the line number of "HELLO"
  // The title and the "BLOCKS FREE" line come with any pattern: G* gives those two and GAME, 3
  // lines; ?A* gives them with DATA and GAME, 4 lines.
  EXPECT_EQ(ListProgram(Bus.Load("$0:G*")).size(), 3u);
  EXPECT_EQ(ListProgram(Bus.Load("$:?A*")).size(), 4u);
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
}

TEST_F(DriveDos, LoadsByNameAndPattern) {
  struct Case {
    const char* Name;
    size_t Size;
    // 0 means the address is not checked: DATA is a plain sequence with no load address, hence 20
    // bytes and not 22.
    uint16_t Address;
  } cases[] = {{"HELLO", 502, 0x0801},  {"0:GAME", 3002, 0x1000}, {"*", 502, 0x0801},
               {"G?ME", 3002, 0x1000},  {"GA*", 3002, 0x1000},    {"DATA,S", 20, 0},
               {"HELLO,P", 502, 0x0801}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> data = Bus.Load(c.Name);
    ASSERT_EQ(data.size(), c.Size) << c.Name;
    if (c.Address) {
      EXPECT_EQ(data[0] | data[1] << 8, c.Address) << c.Name;
    }
    EXPECT_EQ(Bus.Status(), "00, OK,00,00") << c.Name;
  }
}

TEST_F(DriveDos, MissingFileDoesNotAnswerAndReports62) {
  struct Case {
    const char* Name;
    const char* Status;
  } cases[] = {{"NOPE", "62,FILE NOT FOUND,00,00"},
               {"HELLOX", "62,FILE NOT FOUND,00,00"},
               {"DATA,P", "64,FILE TYPE MISMATCH,00,00"},
               {"", "34,SYNTAX ERROR,00,00"}};
  for (const auto& c : cases) {
    // Starts as true so that the false expected below must come from Read().
    bool answered = true;
    Bus.Load(c.Name, &answered);
    EXPECT_FALSE(answered) << c.Name;
    // Checked before Status(), straight after the failed load and its close.
    EXPECT_FALSE(Drive.LedLit()) << c.Name;
    EXPECT_EQ(Bus.Status(), c.Status) << c.Name;
  }
}

TEST_F(DriveDos, SaveThenLoadRoundTripWritesTheFile) {
  const std::vector<uint8_t> data = PatternProgram(0xC000, 1234);
  Bus.Save("NEW", data);
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  EXPECT_EQ(Bus.Load("NEW"), data);
  std::vector<uint8_t> onDisk;
  D64Image image = OnDisk();
  ASSERT_EQ(LoadDiskFile(image, "NEW", onDisk), 0);
  EXPECT_EQ(onDisk, data);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path), {}), 1);  // no temporary left

  // Saving under a name in use is refused and leaves the old file whole; the "@0:" prefix below
  // asks for replacement.
  Bus.Save("NEW", PatternProgram(0xC000, 10));
  EXPECT_EQ(Bus.Status(), "63,FILE EXISTS,00,00");
  EXPECT_EQ(Bus.Load("NEW"), data);
  Bus.Save("@0:NEW", PatternProgram(0xC000, 10));
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  EXPECT_EQ(Bus.Load("NEW"), PatternProgram(0xC000, 10));
  // The replaced file gives its blocks back: 1236 bytes took 5, the new 12 bytes take 1, so 649 -
  // 1 = 648.
  EXPECT_EQ(ListProgram(Bus.Load("$")).back(), "648 BLOCKS FREE.");
}

TEST_F(DriveDos, SequentialFilesOnOtherChannels) {
  Bus.Open(2, "LOG,S,W");
  EXPECT_TRUE(Drive.LedLit());
  // Two separate LISTEN sequences on one open channel; the second goes on where the first stopped,
  // as the text read back shows.
  Bus.Write(2, {'A', 'B', '\r'});
  Bus.Write(2, {'C', '\r'});
  Bus.Close(2);
  EXPECT_FALSE(Drive.LedLit());
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  // Appending must keep what is there: "D" follows the two earlier lines.
  Bus.Open(3, "LOG,S,A");
  Bus.Write(3, {'D', '\r'});
  Bus.Close(3);
  Bus.Open(4, "LOG,S,R");
  const std::vector<uint8_t> back = Bus.Read(4);
  Bus.Close(4);
  EXPECT_EQ(std::string(back.begin(), back.end()), "AB\rC\rD\r");
  // Reading past the end: the drive stops answering.
  Bus.Open(5, "DATA");
  EXPECT_EQ(Bus.Read(5).size(), 20u);
  bool answered = true;
  Bus.Read(5, &answered);
  EXPECT_FALSE(answered);
  Bus.Close(5);
  // Writing to a channel that is not open.
  Bus.Write(6, {'X'});
  EXPECT_EQ(Bus.Status(), "61,FILE NOT OPEN,00,00");
}

TEST_F(DriveDos, ScratchRenameAndTheirStatus) {
  // One command may hold several patterns. The third field of the reply counts the files removed:
  // GAME and DATA make 02, and no match gives 00 rather than an error.
  Bus.Command("S0:G*,DATA");
  EXPECT_EQ(Bus.Status(), "01,FILES SCRATCHED,02,00");
  Bus.Command("S0:NOTHING");
  EXPECT_EQ(Bus.Status(), "01,FILES SCRATCHED,00,00");
  Bus.Command("R0:WORLD=HELLO");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  EXPECT_EQ(Bus.Load("WORLD").size(), 502u);
  // The new name is on the left of "=". An existing new name gives 63 even when it is the file's
  // own.
  Bus.Command("R0:WORLD=WORLD");
  EXPECT_EQ(Bus.Status(), "63,FILE EXISTS,00,00");
  // HELLO became WORLD above, so the old name is no longer found.
  Bus.Command("R0:X=HELLO");
  EXPECT_EQ(Bus.Status(), "62,FILE NOT FOUND,00,00");
  Bus.Command("R0:X");
  EXPECT_EQ(Bus.Status(), "34,SYNTAX ERROR,00,00");
  Bus.Command("X");
  EXPECT_EQ(Bus.Status(), "31,SYNTAX ERROR,00,00");
  Bus.Command("I");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Command("V");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Command("UJ");
  EXPECT_EQ(Bus.Status(), "73,C64SHOW DOS V1.0 1541,00,00");
  const std::vector<std::string> expected = {"0 \x12\"TEST DISK       \" 01 2A",
                                             "2    \"WORLD\"            PRG ", "662 BLOCKS FREE."};
  EXPECT_EQ(ListProgram(Bus.Load("$")), expected);
  D64Image image = OnDisk();
  std::vector<uint8_t> data;
  EXPECT_EQ(LoadDiskFile(image, "WORLD", data), 0);
}

TEST_F(DriveDos, OpenWithACommandAndCloseAllWithChannel15) {
  Bus.Open(2, "HELLO");
  EXPECT_TRUE(Drive.LedLit());
  // A name sent when opening channel 15 is run as a command, while channel 2 stays open.
  Bus.Open(15, "S:DATA");
  EXPECT_EQ(Bus.Status(), "01,FILES SCRATCHED,01,00");
  // Closing channel 15 closes the file on channel 2 too, which the LED shows.
  Bus.Close(15);
  EXPECT_FALSE(Drive.LedLit());
}

TEST_F(DriveDos, FormatAlsoMakesANewImageFile) {
  const std::string fresh = Folder.Path + "/NEW.D64";
  std::string error;
  // Inserting a path with no file yet succeeds; the disk then reads as unformatted until a format
  // with an id creates the image.
  ASSERT_TRUE(Drive.Insert(fresh, &error)) << error;
  bool answered = true;
  Bus.Load("$", &answered);
  EXPECT_FALSE(answered);
  EXPECT_EQ(Bus.Status(), "21,READ ERROR,18,00");
  Bus.Command("N0:FRESH");
  EXPECT_EQ(Bus.Status(), "21,READ ERROR,18,00");  // a short format needs a formatted disk
  Bus.Command("N0:FRESH,FD");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, static_cast<off_t>(D64Image::ImageSize));
  EXPECT_EQ(ListProgram(Bus.Load("$")).front(), "0 \x12\"FRESH           \" FD 2A");
  // A short format keeps the id and empties the directory.
  ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
  // Without an id the command needs the old one, 01, from the disk; the 15 used blocks become free
  // again, giving 664.
  Bus.Command("N:EMPTY");
  const std::vector<std::string> expected = {"0 \x12\"EMPTY           \" 01 2A", "664 BLOCKS FREE."};
  EXPECT_EQ(ListProgram(Bus.Load("$")), expected);
}

TEST_F(DriveDos, ReadOnlyImageReportsWriteProtect) {
  ASSERT_EQ(::chmod(Path.c_str(), 0444), 0);
  std::string error;
  ASSERT_TRUE(Drive.Insert(Path, &error));
  if (!Drive.Media.ReadOnly()) Drive.Media.ProtectWrites();  // root may write any file
  const std::vector<uint8_t> before = ReadBytes(Path);
  for (const char* command : {"S0:HELLO", "R0:A=HELLO", "N0:X,YY", "V"}) {
    Bus.Command(command);
    // The first 19 characters end after "ON", leaving the track and sector out of the comparison.
    EXPECT_EQ(Bus.Status().substr(0, 19), "26,WRITE PROTECT ON") << command;
  }
  Bus.Save("NEW", PatternProgram(0x0801, 10));
  EXPECT_EQ(Bus.Status().substr(0, 19), "26,WRITE PROTECT ON");
  // The refused commands must not have changed a single byte of the host file.
  EXPECT_EQ(ReadBytes(Path), before);
  EXPECT_EQ(Bus.Load("HELLO").size(), 502u);
}

// The same through a read-only folder, which holds for root as well: the drive sees the file
// cannot be replaced.
TEST_F(DriveDos, ImageInReadOnlyFolderIsWriteProtected) {
  const std::string folder = Folder.Path + "/ro";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = folder + "/DISK.D64";
  std::filesystem::copy_file(Path, path);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Comes after the copy, which needs a writable folder. Write permission is given back before the
  // test ends, or TempFolder could not delete the file inside.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  std::string error;
  ASSERT_TRUE(Drive.Insert(path, &error)) << error;
  if (!Drive.Media.ReadOnly()) {
    ::chmod(folder.c_str(), 0755);
    GTEST_SKIP() << "this user may write anywhere";
  }
  Bus.Save("NEW", PatternProgram(0x0801, 10));
  EXPECT_EQ(Bus.Status(), "26,WRITE PROTECT ON,18,00");
  ::chmod(folder.c_str(), 0755);
}

TEST_F(DriveDos, CorruptDiskGivesErrorsAndStaysUsable) {
  D64Image image = OnDisk();
  DirectoryEntry game;
  ASSERT_EQ(DiskDirectory(image).Find("GAME", game), 0);
  // Bytes 0 and 1 of a sector name the next track and sector of the chain, so here the first block
  // follows itself. The load must end with an error instead of running forever.
  image.MutableSector(game.Track, game.Sector)[0] = game.Track;  // the chain loops to its start
  image.MutableSector(game.Track, game.Sector)[1] = game.Sector;
  std::string error;
  ASSERT_TRUE(WriteD64File(Path, image, &error));
  ASSERT_TRUE(Drive.Insert(Path, &error));
  bool answered = true;
  Bus.Load("GAME", &answered);
  EXPECT_FALSE(answered);
  EXPECT_EQ(Bus.Status().substr(0, 26), "66,ILLEGAL TRACK OR SECTOR");
  EXPECT_EQ(Bus.Load("HELLO").size(), 502u);

  // Track 18, sector 1 is where the directory entries start; linked to itself, it stops both
  // listing and saving.
  image.MutableSector(18, 1)[0] = 18;  // the directory loops
  image.MutableSector(18, 1)[1] = 1;
  ASSERT_TRUE(WriteD64File(Path, image, &error));
  ASSERT_TRUE(Drive.Insert(Path, &error));
  Bus.Load("$", &answered);
  EXPECT_FALSE(answered);
  EXPECT_EQ(Bus.Status(), "71,DIR ERROR,18,00");
  Bus.Save("NEW", {1, 2});
  EXPECT_EQ(Bus.Status().substr(0, 12), "71,DIR ERROR");

  const std::string truncated = Folder.Path + "/SHORT.D64";
  std::ofstream(truncated, std::ios::binary) << std::string(1000, '\0');
  // A refused image leaves the drive with no disk at all, not with the previous one, hence status
  // 74 below.
  EXPECT_FALSE(Drive.Insert(truncated, &error));
  EXPECT_NE(error.find("not a D64 image"), std::string::npos);
  Bus.Load("$", &answered);
  EXPECT_FALSE(answered);
  EXPECT_EQ(Bus.Status(), "74,DRIVE NOT READY,18,00");
}

// Reading to the last byte does not put the LED out; the close does. Asking for the status does
// not light it.
TEST_F(DriveDos, LedLitOnlyWhileAFileIsOpen) {
  EXPECT_FALSE(Drive.LedLit());
  Bus.Open(0, "HELLO");
  EXPECT_TRUE(Drive.LedLit());
  Bus.Read(0);
  EXPECT_TRUE(Drive.LedLit());
  Bus.Close(0);
  EXPECT_FALSE(Drive.LedLit());
  Bus.Status();
  EXPECT_FALSE(Drive.LedLit());
}

TEST(DriveRomTest, RefusesMissingAndForeignImages) {
  DriveRom rom;
  std::string error;
  EXPECT_FALSE(rom.Load({}, &error));
  EXPECT_NE(error.find("16384"), std::string::npos);
  // The right size with the wrong content, so the load gets past the size check and fails on the
  // signature.
  std::vector<uint8_t> foreign(16384, 0xAA);
  EXPECT_FALSE(rom.Load(foreign, &error));
  EXPECT_NE(error.find("signature"), std::string::npos);
  std::vector<uint8_t> ours = ReadBytes(DRIVE_ROM_PATH);
  ASSERT_TRUE(rom.Load(ours, &error)) << error;
  EXPECT_EQ(rom.DosName(), "C64SHOW DOS V1.0 1541");
  EXPECT_EQ(rom.Message(62), "FILE NOT FOUND");
  // The leading space belongs to the message, which is why the status reads "00, OK".
  EXPECT_EQ(rom.Message(0), " OK");
  // A table whose text runs to the end of the image is refused.
  std::vector<uint8_t> broken = ours;
  // Bytes 19 and 20 hold the table's address, low byte first; the image starts at $C000, so
  // subtracting that gives the offset in the file.
  const size_t table = (broken[19] | broken[20] << 8) - 0xC000;
  std::fill(broken.begin() + static_cast<std::ptrdiff_t>(table), broken.end(), 0x41);
  EXPECT_FALSE(rom.Load(broken, &error));
  // The failed load also drops the good ROM loaded before it.
  EXPECT_FALSE(rom.Loaded());
}

TEST(NextDisk, StepsTheLetterAndFallsBackToA) {
  const std::vector<std::string> present = {"ALEA.D64",   "ALEB.D64", "dir/xa.d64",
                                            "dir/xb.d64", "ZZ.D64",   "ZA.D64"};
  // Stands in for the file system, so the naming rule is tested without any files.
  auto exists = [&](const std::string& p) {
    return std::find(present.begin(), present.end(), p) != present.end();
  };
  struct Case {
    const char *From, *To;
  } cases[] = {{"ALEA.D64", "ALEB.D64"}, {"ALEB.D64", "ALEA.D64"}, {"dir/xa.d64", "dir/xb.d64"},
               {"ZZ.D64", "ZA.D64"},     {"QQQA.D64", "QQQA.D64"}, {"DISK1.D64", "DISK1.D64"},
               {"NOEXT", "NOEXT"},       {".D64", ".D64"}};
  for (const auto& c : cases) EXPECT_EQ(DriveMedia::NextDiskPath(c.From, exists), c.To) << c.From;
}

TEST_F(DriveDos, NextDiskWithAndWithoutALEB) {
  std::string error;
  EXPECT_EQ(Drive.InsertNext(&error), Path);  // only ALEA.D64: it stays
  D64Image other = FormattedImage("SECOND", "02");
  ASSERT_TRUE(WriteD64File(Folder.Path + "/ALEB.D64", other, &error));
  EXPECT_EQ(Drive.InsertNext(&error), Folder.Path + "/ALEB.D64");
  EXPECT_EQ(ListProgram(Bus.Load("$")).front(), "0 \x12\"SECOND          \" 02 2A");
  EXPECT_EQ(Drive.InsertNext(&error), Path);  // ALEC.D64 is absent: back to A
  // Five lines are the title, three files and the free blocks: the first disk is back.
  EXPECT_EQ(ListProgram(Bus.Load("$")).size(), 5u);
}

}  // namespace
}  // namespace emulator::test
