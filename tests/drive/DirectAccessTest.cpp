// Direct access on drive 8, over its bus calls: buffer channels, the block commands, drive
// memory, copying, and relative files with their records, side sectors and status messages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/DosError.h"
#include "emulator/drive/Drive1541.h"
#include "tests/drive/DriveBus.h"
#include "tests/drive/DriveTestSupport.h"

namespace emulator::test {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// "P" with the channel as 96 + channel, as BASIC programs send it.
std::string Position(int channel, int record, int offset = 1) {
  return std::string{'P', static_cast<char>(96 + channel), static_cast<char>(record & 0xFF),
                     static_cast<char>(record >> 8), static_cast<char>(offset)};
}

class DirectAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Drive.LoadRom(ReadBytes(DRIVE_ROM_PATH), &error)) << error;
    D64Image image = FormattedImage("BLOCKS", "BK");
    ASSERT_EQ(SaveDiskFile(image, "DATA", FileKind::Seq, Pattern(300), false), 0);
    ASSERT_EQ(SaveDiskFile(image, "TAIL", FileKind::Seq, {'T', 'A', 'I', 'L'}, false), 0);
    Path = Folder.Path + "/DISK.D64";
    ASSERT_TRUE(WriteD64File(Path, image, &error)) << error;
    ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
    Bus.Status();  // the power-on message
  }
  D64Image OnDisk() {
    D64Image image;
    std::string error;
    EXPECT_TRUE(ReadD64File(Path, image, nullptr, &error)) << error;
    return image;
  }
  std::vector<uint8_t> Block(int track, int sector) {
    const D64Image image = OnDisk();
    const uint8_t* data = image.Sector(track, sector);
    return {data, data + D64Image::SectorSize};
  }
  // GET# n times.
  std::vector<uint8_t> Get(int channel, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
      Drive.Talk();
      Drive.Tksa(static_cast<uint8_t>(0x60 | channel));
      uint8_t byte = 0;
      bool last = false;
      if (Drive.Acptr(byte, last)) bytes.push_back(byte);
      Drive.Untalk();
    }
    return bytes;
  }

  TempFolder Folder;
  std::string Path;
  Drive1541 Drive;
  DriveBus Bus{Drive};
};

TEST_F(DirectAccess, BlockReadFormsFillTheBufferChannel) {
  struct Case {
    const char* Command;
    int Track, Sector;
    size_t Sent;  // bytes the channel sends up to its last
  } cases[] = {
      {"U1:2 0 18 0", 18, 0, 256},
      {"UA:2,0,18,0", 18, 0, 256},
      {"U1 2 0 18 1", 18, 1, 256},
      {"U1:2,0,17,0", 17, 0, 256},
      {"BLOCK-READ:2 0 18 0", 18, 0, 1},  // byte 0 of 18/0 is 18: bytes 1..18
      {"B-R:2 0 18 0", 18, 0, 1},
      // PRINT#15,"U1:";2;0;1;0 and PRINT#15,"B-R";2;0;18;0: numbers with a leading space and a
      // cursor-right after each.
      {"U1: 2\x1d 0\x1d 1\x1d 0\x1d", 1, 0, 256},
      {"B-R 2\x1d 0\x1d 18\x1d 0\x1d", 18, 0, 1},
  };
  Bus.Open(2, "#");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  for (const auto& c : cases) {
    Bus.Command(c.Command);
    EXPECT_EQ(Bus.Status(), "00, OK,00,00") << c.Command;
    const std::vector<uint8_t> block = Block(c.Track, c.Sector);
    const std::vector<uint8_t> sent = Bus.Read(2);
    if (c.Sent == 256) {
      EXPECT_EQ(sent, block) << c.Command;
    } else {
      // B-R: byte 0 counts the bytes that follow.
      ASSERT_EQ(sent.size(), block[0]) << c.Command;
      EXPECT_TRUE(std::equal(sent.begin(), sent.end(), block.begin() + 1)) << c.Command;
    }
  }
  // The directory header block, as disk utilities read it.
  Bus.Command("U1:2 0 18 0");
  const std::vector<uint8_t> header = Get(2, 4);
  EXPECT_EQ(header, (std::vector<uint8_t>{18, 1, 'A', 0}));
}

TEST_F(DirectAccess, BlockCommandErrors) {
  Bus.Open(2, "#");
  struct Case {
    const char *Command, *Status;
  } cases[] = {
      {"U1:3 0 18 0", "70,NO CHANNEL,00,00"},
      {"U1:2 0 36 0", "66,ILLEGAL TRACK OR SECTOR,36,00"},
      {"U1:2 0 1 21", "66,ILLEGAL TRACK OR SECTOR,01,21"},
      {"U1:2 0 0 0", "66,ILLEGAL TRACK OR SECTOR,00,00"},
      {"U2:2 0 18 19", "66,ILLEGAL TRACK OR SECTOR,18,19"},
      {"U1:2 0 18", "30,SYNTAX ERROR,00,00"},
      {"U1:2 X 18 0", "30,SYNTAX ERROR,00,00"},
      {"B-P:2", "30,SYNTAX ERROR,00,00"},
      {"B-P:5 10", "70,NO CHANNEL,00,00"},
      {"B-Q:2 0 18 0", "31,SYNTAX ERROR,00,00"},
      {"B-A:0 36 0", "66,ILLEGAL TRACK OR SECTOR,36,00"},
      {"B-F:0 1 99", "66,ILLEGAL TRACK OR SECTOR,01,99"},
      {"M-R", "30,SYNTAX ERROR,00,00"},
      {"M-Q\x01\x02", "31,SYNTAX ERROR,00,00"},
      {"U3", "00, OK,00,00"},
      {"B-E:2 0 18 0", "00, OK,00,00"},
  };
  for (const auto& c : cases) {
    Bus.Command(c.Command);
    EXPECT_EQ(Bus.Status(), c.Status) << c.Command;
  }
  const std::vector<uint8_t> before = ReadBytes(Path);
  Bus.Command("U2:2 0 18 19");
  EXPECT_EQ(ReadBytes(Path), before);
}

// A block marked bad in the image's error bytes reads with its error, track and sector.
TEST_F(DirectAccess, BlockReadReportsTheErrorBlock) {
  std::vector<uint8_t> bytes = OnDisk().Bytes();
  bytes.resize(D64Image::ImageWithErrorsSize, 0x01);
  bytes[D64Image::ImageSize + static_cast<size_t>(D64Image::SectorIndex(1, 0))] = 0x05;  // data checksum
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string error;
  ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
  Bus.Open(2, "#");
  Bus.Command("U1:2 0 1 0");
  EXPECT_EQ(Bus.Status(), "23,READ ERROR,01,00");
  Bus.Command("U1:2 0 1 1");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
}

// A block editor: read a block, move the pointer, GET# a byte, change it, write the block back
// with U2 and read it again, also after the disk is inserted anew.
TEST_F(DirectAccess, BlockEditorRoundTrip) {
  DirectoryEntry data;
  ASSERT_EQ(DiskDirectory(Drive.Media.Image).Find("DATA", data), 0);
  const std::string track = std::to_string(data.Track), sector = std::to_string(data.Sector);
  const std::vector<uint8_t> original = Block(data.Track, data.Sector);
  Bus.Open(2, "#");
  Bus.Command("U1:2 0 " + track + " " + sector);
  Bus.Command("B-P:2 100");
  EXPECT_EQ(Get(2, 2), (std::vector<uint8_t>{original[100], original[101]}));
  Bus.Command("B-P:2 100");
  Bus.Write(2, {0xAB, 0xCD});
  Bus.Command("U2:2 0 " + track + " " + sector);
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  std::vector<uint8_t> expected = original;
  expected[100] = 0xAB;
  expected[101] = 0xCD;
  EXPECT_EQ(Block(data.Track, data.Sector), expected);

  std::string error;
  ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
  Bus.Open(2, "#");
  Bus.Command("UA:2 0 " + track + " " + sector);
  Bus.Command("B-P 2 100");
  EXPECT_EQ(Get(2, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  // The file reads with the change; its chain is untouched.
  std::vector<uint8_t> file = Bus.Load("DATA");
  ASSERT_EQ(file.size(), 300u);
  EXPECT_EQ(file[98], 0xAB);
}

// B-W stores the buffer pointer less one in byte 0 and B-R sends that many bytes back.
TEST_F(DirectAccess, BlockWriteCountsTheBytesForBlockRead) {
  Bus.Open(5, "#");
  Bus.Write(5, {'H', 'E', 'L', 'L', 'O'});  // a new buffer channel writes from byte 1
  Bus.Command("B-W:5 0 1 0");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  const std::vector<uint8_t> block = Block(1, 0);
  EXPECT_EQ(block[0], 5);
  EXPECT_EQ(Text({block.begin() + 1, block.begin() + 6}), "HELLO");
  Bus.Command("B-R:5 0 1 0");
  EXPECT_EQ(Text(Bus.Read(5)), "HELLO");
  // Block writes do not allocate: the BAM still shows 1/0 free.
  EXPECT_TRUE(DiskDirectory(Drive.Media.Image).IsFree(1, 0));
}

TEST_F(DirectAccess, AllocateAndFreeBlocks) {
  struct Case {
    const char *Command, *Status;
  } cases[] = {
      {"B-A:0 1 0", "00, OK,00,00"},
      {"B-A:0 1 0", "65,NO BLOCK,01,01"},   // the next free block after it
      {"B-A 0 18 0", "65,NO BLOCK,18,02"},  // 18/0 and 18/1 hold BAM and directory
      {"B-F:0 1 0", "00, OK,00,00"},
      {"B-A:0 1 0", "00, OK,00,00"},
      {"BLOCK-FREE:0 1 0", "00, OK,00,00"},
  };
  for (const auto& c : cases) {
    Bus.Command(c.Command);
    EXPECT_EQ(Bus.Status(), c.Status) << c.Command;
  }
  // A full last track: the search ends without a block.
  for (int s = 0; s < 17; ++s) Bus.Command("B-A:0 35 " + std::to_string(s));
  Bus.Command("B-A:0 35 16");
  EXPECT_EQ(Bus.Status(), "65,NO BLOCK,00,00");
  Bus.Command("B-A:0 35 3");
  EXPECT_EQ(Bus.Status(), "65,NO BLOCK,00,00");
  D64Image image = OnDisk();
  DiskDirectory directory(image);
  EXPECT_TRUE(directory.IsFree(1, 0));
  EXPECT_FALSE(directory.IsFree(35, 0));
  EXPECT_EQ(image.Sector(18, 0)[4 * 35], 0);  // the track's free count follows

  Drive.Media.ProtectWrites();
  const std::vector<uint8_t> before = ReadBytes(Path);
  for (const char* command : {"B-A:0 1 0", "B-F:0 35 0"}) {
    Bus.Command(command);
    EXPECT_EQ(Bus.Status().substr(0, 19), "26,WRITE PROTECT ON") << command;
  }
  Bus.Open(2, "#");
  Bus.Command("U2:2 0 1 0");
  EXPECT_EQ(Bus.Status(), "26,WRITE PROTECT ON,01,00");
  EXPECT_EQ(ReadBytes(Path), before);
}

TEST_F(DirectAccess, BuffersAreTakenAndGivenBack) {
  struct Case {
    int Channel;
    const char *Name, *Status;
  } cases[] = {
      {2, "#", "00, OK,00,00"},         {3, "#4", "00, OK,00,00"},       {4, "#4", "70,NO CHANNEL,00,00"},
      {5, "#9", "70,NO CHANNEL,00,00"}, {6, "#", "00, OK,00,00"},        {7, "#", "00, OK,00,00"},
      {8, "#", "00, OK,00,00"},         {9, "#", "70,NO CHANNEL,00,00"}, {10, "#X", "30,SYNTAX ERROR,00,00"},
  };
  for (const auto& c : cases) {
    Bus.Open(c.Channel, c.Name);
    EXPECT_EQ(Bus.Status(), c.Status) << c.Channel << " " << c.Name;
  }
  Bus.Close(3);
  Bus.Open(9, "#4");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  // A read straight after the open tells which buffer the channel got; then the buffer follows.
  EXPECT_EQ(Get(9, 1), std::vector<uint8_t>{4});
  EXPECT_EQ(Get(8, 1), std::vector<uint8_t>{3});
  Bus.Open(7, "#");
  Bus.Write(7, {'Q'});
  Bus.Command("B-P:7 1");
  EXPECT_EQ(Text(Get(7, 1)), "Q");
  Bus.Close(15);  // closes every channel
  EXPECT_FALSE(Drive.LedLit());
  Bus.Open(2, "#0");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
}

// Buffer n lies at $0300 + 256n in drive memory: M-W changes what the channel sends, M-R shows
// the block U1 read. The ROM answers at $C000.
TEST_F(DirectAccess, DriveMemoryHoldsTheBuffers) {
  Bus.Open(2, "#1");
  Bus.Command(std::string("M-W\x10\x04\x03", 6) + "XYZ");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Command("B-P:2 16");
  EXPECT_EQ(Text(Get(2, 3)), "XYZ");

  Bus.Command("U1:2 0 18 0");
  Bus.Command(std::string("M-R\x90\x04\x06", 6));
  EXPECT_EQ(Text(Bus.Read(15)), "BLOCKS");  // the disk name in the header block
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Command(std::string("M-R\x00\x04", 5));  // no count: one byte
  EXPECT_EQ(Bus.Read(15), std::vector<uint8_t>{18});
  Bus.Command(std::string("M-R\x00\xC0\x07", 6));
  EXPECT_EQ(Text(Bus.Read(15)), "C64SHOW");
  Bus.Command(std::string("M-R\x00\x18\x02", 6));  // the VIAs: nothing behind them
  EXPECT_EQ(Bus.Read(15), (std::vector<uint8_t>{0, 0}));
  // A data byte of 13 at the end of M-W is data, not the command's end.
  Bus.Command(std::string("M-W\x00\x05\x02\x41\x0d", 7));
  Bus.Command(std::string("M-R\x00\x05\x02", 6));
  EXPECT_EQ(Text(Bus.Read(15)), "A\r");
  Bus.Command(std::string("M-E\x00\x05", 5));
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Drive.Reset();
  Bus.Command(std::string("M-R\x00\x05\x01", 6));
  EXPECT_EQ(Bus.Read(15), std::vector<uint8_t>{0});
}

TEST_F(DirectAccess, CopyJoinsFiles) {
  struct Case {
    const char *Command, *Status, *Name;
    size_t Size;
  } cases[] = {
      {"C:BOTH=DATA,TAIL", "00, OK,00,00", "BOTH", 304},
      {"C0:TWICE=0:TAIL,0:TAIL,T*", "00, OK,00,00", "TWICE", 12},
      {"COPY:ONE=DATA", "00, OK,00,00", "ONE", 300},
      {"C:DATA=TAIL", "63,FILE EXISTS,00,00", "DATA", 300},
      {"C:NEW=NOPE", "62,FILE NOT FOUND,00,00", nullptr, 0},
      {"C:NEW", "34,SYNTAX ERROR,00,00", nullptr, 0},
      {"C:NEW=DATA,", "34,SYNTAX ERROR,00,00", nullptr, 0},
      {"C:N*W=DATA", "33,SYNTAX ERROR,00,00", nullptr, 0},
  };
  for (const auto& c : cases) {
    Bus.Command(c.Command);
    EXPECT_EQ(Bus.Status(), c.Status) << c.Command;
    if (c.Name) {
      EXPECT_EQ(Bus.Load(std::string(c.Name) + ",S").size(), c.Size) << c.Command;
    }
  }
  EXPECT_EQ(Bus.Load("BOTH,S").size(), 304u);
  std::vector<uint8_t> both = Bus.Load("BOTH,S");
  EXPECT_EQ(Text({both.end() - 4, both.end()}), "TAIL");
  EXPECT_EQ(ListProgram(Bus.Load("$")).size(), 7u);  // header, 5 files, blocks free
}

class RelativeFiles : public DirectAccess {
 protected:
  void Create(const std::string& name, int length) {
    Bus.Open(2, name + ",L," + std::string(1, static_cast<char>(length)));
  }
  void WriteRecord(int record, const std::string& text) {
    Bus.Command(Position(2, record));
    Bus.Write(2, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string ReadRecord(int record, int offset = 1) {
    Bus.Command(Position(2, record, offset));
    return Text(Bus.Read(2));
  }
  DirectoryEntry Entry(const std::string& name) {
    DirectoryEntry entry;
    D64Image image = OnDisk();
    EXPECT_EQ(DiskDirectory(image).Find(name, entry), 0);
    return entry;
  }
};

TEST_F(RelativeFiles, CreateWriteReadAndReopen) {
  Create("PHONE", 20);
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  WriteRecord(1, "ALICE\r");
  WriteRecord(3, "BOB\r");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Command(Position(2, 30));
  EXPECT_EQ(Bus.Status(), "50,RECORD NOT PRESENT,00,00");
  Bus.Write(2, {'C', 'A', 'R', 'O', 'L', '\r'});  // a write there adds the records
  Bus.Close(2);
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");

  Bus.Open(2, "PHONE");  // an existing relative file opens by its name
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  struct Case {
    int Record, Offset;
    const char* Text;
  } cases[] = {{1, 1, "ALICE\r"}, {3, 1, "BOB\r"}, {30, 1, "CAROL\r"},
               {1, 3, "ICE\r"},   {2, 1, "\xff"},  {29, 1, "\xff"}};
  for (const auto& c : cases) EXPECT_EQ(ReadRecord(c.Record, c.Offset), c.Text) << c.Record;
  // Without P, reading goes on with the next record.
  ReadRecord(1);
  EXPECT_EQ(Text(Bus.Read(2)), "\xff");
  EXPECT_EQ(Text(Bus.Read(2)), "BOB\r");
  // Past the last record (the file holds whole blocks of records: 30 records need 3 blocks).
  bool answered = true;
  Bus.Command(Position(2, 38));
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Command(Position(2, 39));
  EXPECT_EQ(Bus.Status(), "50,RECORD NOT PRESENT,00,00");
  Bus.Read(2, &answered);
  EXPECT_FALSE(answered);
  Bus.Close(2);

  const DirectoryEntry entry = Entry("PHONE");
  EXPECT_EQ(entry.Type, 0x84);
  EXPECT_EQ(entry.RecordLength, 20);
  EXPECT_EQ(entry.Blocks, 4);  // three data blocks and a side sector
  EXPECT_NE(ListProgram(Bus.Load("$"))[3].find("\"PHONE\"            REL"), std::string::npos);
}

TEST_F(RelativeFiles, RecordOverflowAndBadPositions) {
  Create("SHORT", 5);
  struct Case {
    std::string Command, Status;
  } cases[] = {
      {Position(2, 1, 6), "51,OVERFLOW IN RECORD,00,00"},
      {Position(2, 1, 5), "00, OK,00,00"},
      {Position(2, 0, 0), "00, OK,00,00"},  // 0 counts as 1
      {Position(3, 1), "70,NO CHANNEL,00,00"},
      {std::string{'P', 2, 1, 0, 1}, "00, OK,00,00"},  // the channel without 96
      {"P", "30,SYNTAX ERROR,00,00"},
  };
  for (const auto& c : cases) {
    Bus.Command(c.Command);
    EXPECT_EQ(Bus.Status(), c.Status) << c.Command.size();
  }
  WriteRecord(2, "TOOLONG");
  EXPECT_EQ(Bus.Status(), "51,OVERFLOW IN RECORD,00,00");
  EXPECT_EQ(ReadRecord(2), "TOOLO");
  // A shorter write clears the rest of its record.
  WriteRecord(2, "AB");
  EXPECT_EQ(ReadRecord(2), "AB");
  // A full record written with no end (TALK straight after the data) and then read: the read
  // goes on with the next record and never past the file.
  Bus.Command(Position(2, 50));
  Drive.Listen();
  Drive.Second(0x62);
  for (char c : std::string("FULL!")) Drive.Ciout(static_cast<uint8_t>(c));
  bool answered = true;
  Bus.Read(2, &answered);
  EXPECT_FALSE(answered);
  EXPECT_EQ(ReadRecord(50), "FULL!");
  // A record position of 13 is not taken for the CR that ends the command.
  Bus.Command(Position(2, 13));
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  Bus.Write(2, {'M'});
  EXPECT_EQ(ReadRecord(13), "M");
  Bus.Close(2);

  struct Open {
    int Channel;
    std::string Name, Status;
  } opens[] = {
      {2, std::string("SHORT,L,") + '\x06', "50,RECORD NOT PRESENT,00,00"},
      {2, std::string("SHORT,L,") + '\x05', "00, OK,00,00"},
      {3, "DATA,L,\x05", "64,FILE TYPE MISMATCH,00,00"},
      {4, "NEW,L", "62,FILE NOT FOUND,00,00"},
      {5, std::string("ZERO,L,") + '\0', "51,OVERFLOW IN RECORD,00,00"},
      {6, "BIG,L,\xff", "51,OVERFLOW IN RECORD,00,00"},
      {0, "SHORT", "64,FILE TYPE MISMATCH,00,00"},  // LOAD
      {7, "N?W,L,\x05", "33,SYNTAX ERROR,00,00"},
      {8, "COMMA,L,,", "00, OK,00,00"},  // a record length of 44
  };
  for (const auto& o : opens) {
    Bus.Open(o.Channel, o.Name);
    EXPECT_EQ(Bus.Status(), o.Status) << o.Name;
  }
  Bus.Close(15);
  EXPECT_EQ(Entry("COMMA").RecordLength, 44);
}

// The side sectors list every data block, 120 to a side sector; scratch frees them all, and
// validate keeps them.
TEST_F(RelativeFiles, SideSectorsListTheDataBlocks) {
  const int freeBefore = DiskDirectory(Drive.Media.Image).BlocksFree();
  Create("BIG", 254);
  Bus.Command(Position(2, 130));
  EXPECT_EQ(Bus.Status(), "50,RECORD NOT PRESENT,00,00");
  Bus.Write(2, {'E', 'N', 'D'});
  Bus.Close(2);
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  const DirectoryEntry entry = Entry("BIG");
  EXPECT_EQ(entry.Blocks, 132);
  D64Image image = OnDisk();
  std::vector<std::pair<int, int>> chain;
  for (int t = entry.Track, s = entry.Sector; t != 0;) {
    chain.emplace_back(t, s);
    const uint8_t* block = image.Sector(t, s);
    t = block[0];
    s = block[1];
  }
  ASSERT_EQ(chain.size(), 130u);
  const uint8_t* first = image.Sector(entry.SideTrack, entry.SideSector);
  ASSERT_TRUE(D64Image::ValidSector(first[0], first[1]));
  const uint8_t* second = image.Sector(first[0], first[1]);
  struct Side {
    const uint8_t* Data;
    int Number, FirstBlock, Blocks;
  } sides[] = {{first, 0, 0, 120}, {second, 1, 120, 10}};
  for (const auto& side : sides) {
    EXPECT_EQ(side.Data[2], side.Number);
    EXPECT_EQ(side.Data[3], 254);
    EXPECT_EQ(side.Data[4], entry.SideTrack);  // both side sectors listed in each
    EXPECT_EQ(side.Data[5], entry.SideSector);
    EXPECT_EQ(side.Data[6], first[0]);
    EXPECT_EQ(side.Data[7], first[1]);
    for (int k = 0; k < side.Blocks; ++k) {
      EXPECT_EQ(side.Data[16 + 2 * k], chain[side.FirstBlock + k].first) << k;
      EXPECT_EQ(side.Data[17 + 2 * k], chain[side.FirstBlock + k].second) << k;
    }
  }
  EXPECT_EQ(second[0], 0);
  EXPECT_EQ(second[1], 16 + 2 * 10 - 1);
  EXPECT_EQ(image.Sector(chain.back().first, chain.back().second)[1], 255);

  EXPECT_EQ(DiskDirectory(Drive.Media.Image).BlocksFree(), freeBefore - 132);
  Bus.Command("V");
  EXPECT_EQ(Bus.Status(), "00, OK,00,00");
  EXPECT_EQ(DiskDirectory(Drive.Media.Image).BlocksFree(), freeBefore - 132);
  Bus.Command("S:BIG");
  EXPECT_EQ(Bus.Status(), "01,FILES SCRATCHED,01,00");
  EXPECT_EQ(DiskDirectory(Drive.Media.Image).BlocksFree(), freeBefore);
}

TEST_F(RelativeFiles, FullDiskAndWriteProtect) {
  // Leave 3 blocks free: a relative file of 254-byte records grows to 2 data blocks at most.
  const int free = DiskDirectory(Drive.Media.Image).BlocksFree();
  Bus.Save("FILLER", std::vector<uint8_t>(static_cast<size_t>(free - 3) * 254, 0x11));
  ASSERT_EQ(DiskDirectory(Drive.Media.Image).BlocksFree(), 3);
  Create("REC", 254);
  WriteRecord(2, "OK");
  EXPECT_EQ(Bus.Status(), "50,RECORD NOT PRESENT,00,00");  // from P; the write added it
  WriteRecord(3, "NO ROOM");
  EXPECT_EQ(Bus.Status(), "72,DISK FULL,00,00");
  Bus.Close(2);
  Bus.Open(2, "REC");
  EXPECT_EQ(ReadRecord(2), "OK");
  Bus.Close(2);

  Drive.Media.ProtectWrites();
  Create("NEW", 10);
  EXPECT_EQ(Bus.Status(), "26,WRITE PROTECT ON,18,00");
  Bus.Open(2, "REC");
  EXPECT_EQ(ReadRecord(2), "OK");
  WriteRecord(2, "CHANGED");
  Bus.Close(2);
  EXPECT_EQ(Bus.Status(), "26,WRITE PROTECT ON,00,00");
  Bus.Open(2, "REC");
  EXPECT_EQ(ReadRecord(2), "OK");
}

}  // namespace
}  // namespace emulator::test
