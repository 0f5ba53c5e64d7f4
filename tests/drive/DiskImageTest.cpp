// The D64 image, its directory and BAM, file chains and the whole-file operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "emulator/drive/D64Image.h"
#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/DosError.h"
#include "tests/drive/DriveTestSupport.h"

namespace emulator::test {
namespace {

// Track length shrinks towards the centre: 21 sectors on tracks 1 to 17, 19 on 18 to 24, 18 on 25
// to 30 and 17 on 31 to 35. The table sits on the edges of these zones, where an off-by-one shows.
// Track 18 starts at 17 * 21 = 357 and track 25 at 357 + 7 * 19 = 490. Tracks count from 1 and
// sectors from 0, and a pair outside the disk gives -1.
TEST(D64Geometry, ZonesAndIndices) {
  struct Case {
    int Track, Sector, Index;
  } cases[] = {{1, 0, 0},     {1, 20, 20},  {1, 21, -1},  {17, 20, 356}, {18, 0, 357},
               {18, 18, 375}, {18, 19, -1}, {25, 0, 490}, {30, 17, 597}, {31, 0, 598},
               {35, 16, 682}, {35, 17, -1}, {0, 0, -1},   {36, 0, -1},   {1, -1, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(D64Image::SectorIndex(c.Track, c.Sector), c.Index) << c.Track << "/" << c.Sector;
  int total = 0;
  for (int t = 1; t <= 35; ++t) total += D64Image::SectorsOnTrack(t);
  EXPECT_EQ(total, 683);
}

// An image is 683 sectors of 256 bytes, 174848 in total, optionally followed by one error byte per
// sector, 175531 in total. The refused sizes lie one byte beside these, plus the empty file and
// 196608, which is 768 sectors, the length of a 40-track disk.
TEST(D64Image, AcceptsOnlyTheTwoSizes) {
  for (size_t size : {size_t{0}, size_t{174847}, size_t{174849}, size_t{175530}, size_t{196608}}) {
    D64Image image;
    std::string error;
    EXPECT_FALSE(image.Assign(std::vector<uint8_t>(size), &error)) << size;
    EXPECT_NE(error.find("not a D64 image"), std::string::npos);
  }
  D64Image image;
  // The error string is optional, so a null pointer is passed here.
  EXPECT_TRUE(image.Assign(std::vector<uint8_t>(D64Image::ImageSize), nullptr));
  EXPECT_FALSE(image.HasErrorBytes());
  EXPECT_EQ(image.Bytes().size(), D64Image::ImageSize);
}

TEST(D64Image, ErrorBytesGiveReadErrors) {
  std::vector<uint8_t> bytes(D64Image::ImageWithErrorsSize, 0);
  // The error bytes start right after the sector data and lie in SectorIndex order, so the byte
  // for 18/1 is at ImageSize + 358.
  const size_t errors = D64Image::ImageSize;
  bytes[errors + D64Image::SectorIndex(18, 1)] = 0x05;  // checksum
  bytes[errors + D64Image::SectorIndex(19, 0)] = 0x02;  // header not found
  bytes[errors + D64Image::SectorIndex(20, 0)] = 0x01;  // fine
  D64Image image;
  ASSERT_TRUE(image.Assign(bytes, nullptr));
  // ReadError translates the stored code into a DOS error number: 5 becomes 23, 2 becomes 20, and
  // 1 means no error and becomes 0.
  EXPECT_EQ(image.ReadError(18, 1), 23);
  EXPECT_EQ(image.ReadError(19, 0), 20);
  EXPECT_EQ(image.ReadError(20, 0), 0);
  EXPECT_EQ(image.Bytes().size(), D64Image::ImageWithErrorsSize);
  std::vector<DirectoryEntry> entries;
  // The directory chain starts at 18/1, the sector marked bad above, so its read error comes back
  // from Entries unchanged.
  EXPECT_EQ(DiskDirectory(image).Entries(entries), 23);
}

TEST(DiskDirectory, FormattedDiskIsEmptyWith664BlocksFree) {
  D64Image image = FormattedImage("MY DISK", "ID");
  DiskDirectory directory(image);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(directory.Entries(entries), dos::Ok);
  EXPECT_TRUE(entries.empty());
  // Track 18 is left out of the count, although most of its sectors are free: 683 - 19 = 664.
  EXPECT_EQ(directory.BlocksFree(), 664);
  const auto name = directory.DiskName();
  EXPECT_EQ(std::string(name.begin(), name.begin() + 7), "MY DISK");
  // Names are padded with 0xA0, not with spaces or zeros, so the byte after the seven characters
  // is the first padding byte.
  EXPECT_EQ(name[7], 0xA0);
  const auto id = directory.DiskId();
  // The literal is split because a hex escape takes in every hex digit after it; unsplit, the 2A
  // would become part of the \xA0 escape.
  EXPECT_EQ(std::string(id.begin(), id.end()),
            "ID\xA0"
            "2A");
  // Formatting has to allocate the BAM sector 18/0 and the first directory sector 18/1, or a later
  // allocation could overwrite them.
  EXPECT_FALSE(directory.IsFree(18, 0));
  EXPECT_FALSE(directory.IsFree(18, 1));
}

// Two bytes of a sector hold the link to the next one, which leaves 254 for data. The sizes lie
// around one full block, and 7620 is exactly 30 blocks, where a chain must not gain an empty last
// sector.
TEST(DiskFiles, SaveAndLoadRoundTripAtBlockBoundaries) {
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{253}, size_t{254}, size_t{255}, size_t{7620}, size_t{30000}}) {
    // A new disk for each size keeps the free count starting at 664.
    D64Image image = FormattedImage();
    const std::vector<uint8_t> data = Pattern(size);
    ASSERT_EQ(SaveDiskFile(image, "FILE", FileKind::Prg, data, false), dos::Ok) << size;
    std::vector<uint8_t> back;
    DirectoryEntry entry;
    ASSERT_EQ(LoadDiskFile(image, "FILE", back, &entry), dos::Ok) << size;
    EXPECT_EQ(back, data) << size;
    // This rounds up: 254 bytes give 507 / 254 = 1 block and 255 give 508 / 254 = 2. An empty file
    // still takes one block, hence the max.
    const int blocks = std::max<int>(1, static_cast<int>((size + 253) / 254));
    EXPECT_EQ(entry.Blocks, blocks);
    EXPECT_EQ(DiskDirectory(image).BlocksFree(), 664 - blocks);
    EXPECT_EQ(entry.Kind(), static_cast<int>(FileKind::Prg));
    EXPECT_TRUE(entry.Closed());
  }
}

TEST(DiskFiles, FullDiskFailsWithoutChangingAnything) {
  D64Image image = FormattedImage();
  // 660 blocks leave 664 - 660 = 4 free, one too few for the five-block file below.
  ASSERT_EQ(SaveDiskFile(image, "BIG", FileKind::Prg, Pattern(660 * 254), false), dos::Ok);
  const auto before = image.Bytes();
  EXPECT_EQ(SaveDiskFile(image, "MORE", FileKind::Prg, Pattern(5 * 254), false), dos::DiskFull);
  // Comparing the whole image also catches sectors or BAM bits written before the space ran out.
  EXPECT_EQ(image.Bytes(), before);
  // Replacing a file with one too big keeps the old one.
  EXPECT_EQ(SaveDiskFile(image, "BIG", FileKind::Prg, Pattern(670 * 254), true), dos::DiskFull);
  // The old file needs to keep its blocks until the new one is known to fit. 670 blocks would not
  // fit even with the old 660 given back, so the count stays at 4.
  EXPECT_EQ(DiskDirectory(image).BlocksFree(), 4);
  std::vector<uint8_t> back;
  EXPECT_EQ(LoadDiskFile(image, "BIG", back), dos::Ok);
  EXPECT_EQ(back, Pattern(660 * 254));
}

TEST(DiskFiles, ManyFilesGrowTheDirectoryUpToTrack18) {
  D64Image image = FormattedImage();
  int saved = 0;
  // 200 is just an upper bound; the loop is expected to stop at the first failing save. Each file
  // takes one data block, so 144 of them leave most of the 664 free and the error comes from the
  // directory running out of entries.
  for (int i = 0; i < 200; ++i) {
    const int error = SaveDiskFile(image, "F" + std::to_string(i), FileKind::Seq, {1}, false);
    if (error) {
      EXPECT_EQ(error, dos::DiskFull);
      break;
    }
    ++saved;
  }
  // Track 18 has 19 sectors and the BAM takes one, which leaves 18 * 8 = 144 entries.
  EXPECT_EQ(saved, 144);  // 18 directory sectors of 8 entries
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(DiskDirectory(image).Entries(entries), dos::Ok);
  EXPECT_EQ(entries.size(), 144u);
}

TEST(DiskFiles, ReplaceScratchAndRename) {
  D64Image image = FormattedImage();
  ASSERT_EQ(SaveDiskFile(image, "ONE", FileKind::Prg, Pattern(1000), false), dos::Ok);
  ASSERT_EQ(SaveDiskFile(image, "TWO", FileKind::Seq, Pattern(10), false), dos::Ok);
  EXPECT_EQ(SaveDiskFile(image, "ONE", FileKind::Prg, Pattern(5), false), dos::FileExists);
  EXPECT_EQ(SaveDiskFile(image, "ONE", FileKind::Prg, Pattern(5), true), dos::Ok);
  // The first ONE took 4 blocks for its 1000 bytes. Replacing it must give them back, so two
  // one-block files remain: 664 - 2 = 662.
  EXPECT_EQ(DiskDirectory(image).BlocksFree(), 662);
  std::vector<uint8_t> back;
  EXPECT_EQ(LoadDiskFile(image, "ONE", back), dos::Ok);
  EXPECT_EQ(back, Pattern(5));

  // The new name comes first and the existing one second. A taken new name is refused, so two
  // entries can't end up with the same name.
  EXPECT_EQ(RenameDiskFile(image, "TWO", "ONE"), dos::FileExists);
  EXPECT_EQ(RenameDiskFile(image, "NEW", "NONE"), dos::FileNotFound);
  EXPECT_EQ(RenameDiskFile(image, "NEW", "ONE"), dos::Ok);
  EXPECT_EQ(LoadDiskFile(image, "NEW", back), dos::Ok);
  EXPECT_EQ(LoadDiskFile(image, "ONE", back), dos::FileNotFound);

  int count = 0;
  // The pattern matches both remaining files, NEW and TWO, and scratching them returns their
  // blocks to the BAM.
  EXPECT_EQ(ScratchDiskFiles(image, "*", count), dos::Ok);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DiskDirectory(image).BlocksFree(), 664);
}

// A star matches whatever is left of the name, even nothing, and ends the comparison: in GA*X the
// X is ignored. A question mark stands for exactly one character, so without a star the lengths
// must agree.
TEST(DiskDirectory, NamePatterns) {
  struct Case {
    const char *Pattern, *Name;
    bool Match;
  } cases[] = {{"GAME", "GAME", true}, {"GAME", "GAMES", false}, {"GAMES", "GAME", false},
               {"G*", "GAME", true},   {"*", "", true},          {"G?ME", "GAME", true},
               {"G?ME", "GME", false}, {"GA*X", "GAME", true},   {"????", "GAME", true},
               {"???", "GAME", false}, {"", "GAME", false}};
  for (const auto& c : cases)
    EXPECT_EQ(NameMatches(c.Pattern, c.Name), c.Match) << c.Pattern << " " << c.Name;
}

// Corrupt chains end in a DOS error, never in a loop or a read outside the image.
TEST(DiskDirectory, CorruptChainsGiveErrors) {
  D64Image image = FormattedImage();
  // 600 bytes fill three sectors (254 + 254 + 92), so the first one holds a real link that the
  // cases below can overwrite.
  ASSERT_EQ(SaveDiskFile(image, "A", FileKind::Prg, Pattern(600), false), dos::Ok);
  DirectoryEntry entry;
  ASSERT_EQ(DiskDirectory(image).Find("A", entry), dos::Ok);
  // The second case names a track past 35. The third names a sector past the end of track 17,
  // whose last sector is 20.
  struct Case {
    uint8_t Track, Sector;
    int Error;
  } cases[] = {{entry.Track, entry.Sector, dos::IllegalTrackOrSector},  // back to the start: a loop
               {36, 0, dos::IllegalTrackOrSector},
               {17, 21, dos::IllegalTrackOrSector}};
  for (const auto& c : cases) {
    // Working on a copy keeps the damage of one case out of the next.
    D64Image copy = image;
    // Bytes 0 and 1 of a sector hold the track and sector of the next one in the chain.
    copy.MutableSector(entry.Track, entry.Sector)[0] = c.Track;
    copy.MutableSector(entry.Track, entry.Sector)[1] = c.Sector;
    std::vector<uint8_t> back;
    EXPECT_EQ(LoadDiskFile(copy, "A", back), c.Error);
    int count = 0;
    // Scratching must still work on a file with a broken chain, otherwise it could not be removed
    // from the disk.
    EXPECT_EQ(ScratchDiskFiles(copy, "A", count), dos::Ok);
    EXPECT_EQ(count, 1);
  }
  D64Image loop = image;
  // The first directory sector now names itself as the next one.
  loop.MutableSector(18, 1)[0] = 18;
  loop.MutableSector(18, 1)[1] = 1;
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(DiskDirectory(loop).Entries(entries), dos::DirError);
  // The entry read before the loop was noticed is kept, and it is not listed a second time.
  EXPECT_EQ(entries.size(), 1u);
  // Nothing is written onto a broken directory.
  EXPECT_EQ(SaveDiskFile(loop, "B", FileKind::Prg, {1}, false), dos::DirError);
}

TEST(DiskDirectory, ValidateRebuildsTheBamAndDropsUnclosedFiles) {
  D64Image image = FormattedImage();
  // 2000 bytes take 8 blocks, so the two files use 16 together.
  ASSERT_EQ(SaveDiskFile(image, "KEEP", FileKind::Prg, Pattern(2000), false), dos::Ok);
  ASSERT_EQ(SaveDiskFile(image, "OPEN", FileKind::Prg, Pattern(2000), false), dos::Ok);
  DiskDirectory directory(image);
  DirectoryEntry open;
  ASSERT_EQ(directory.Find("OPEN", open), dos::Ok);
  // A file without the closed flag counts as one whose writing was not finished. Find fills the
  // entry, and UpdateEntry puts the changed type back into the image.
  open.Type &= ~DirectoryEntry::ClosedFlag;
  directory.UpdateEntry(open);
  for (int s = 0; s < 21; ++s) directory.SetFree(1, s, false);  // a stray allocation
  // Validate rebuilds the BAM from the files it keeps. The 21 sectors marked on track 1 belong to
  // no file and come free again, as do the 8 blocks of OPEN, leaving only the 8 of KEEP in use.
  EXPECT_EQ(directory.Validate(), dos::Ok);
  EXPECT_EQ(directory.BlocksFree(), 664 - 8);
  std::vector<DirectoryEntry> entries;
  directory.Entries(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "KEEP");
}

TEST(D64ImageFile, WritesThroughATemporaryFileAndKeepsTheMode) {
  TempFolder folder;
  const std::string path = folder.Path + "/DISK.D64";
  D64Image image = FormattedImage("FIRST", "01");
  std::string error;
  ASSERT_TRUE(WriteD64File(path, image, &error)) << error;
  // 0600 differs from the mode a new file usually gets, so a replacement that lost the old mode
  // would show up.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(SaveDiskFile(image, "X", FileKind::Prg, Pattern(10), false), dos::Ok);
  ASSERT_TRUE(WriteD64File(path, image, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The default-constructed iterator marks the end, so this counts the entries in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path), {}), 1);  // no temporary left
  D64Image back;
  D64FileInfo info;
  ASSERT_TRUE(ReadD64File(path, back, &info, &error)) << error;
  EXPECT_TRUE(info.Exists);
  EXPECT_EQ(back.Bytes(), image.Bytes());
}

// A disk reached through other names: the write reaches the file itself, the names stay what
// they were (a link stays a link, hard links stay one file) and the mode is kept.
TEST(D64ImageFile, WritesThroughLinksToTheFileItself) {
  namespace fs = std::filesystem;
  // Each value is one way to reach the same disk. The last one uses the real path, but in a folder
  // where no new file can be created, so a temporary file beside the disk is not possible.
  enum class Name { Symlink, LinkToLink, RelativeLinkElsewhere, HardLink, FolderTakesNoFile };
  for (Name kind : {Name::Symlink, Name::LinkToLink, Name::RelativeLinkElsewhere, Name::HardLink,
                    Name::FolderTakesNoFile}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TempFolder folder;
    ASSERT_TRUE(fs::create_directory(folder.Path + "/disks"));
    ASSERT_TRUE(fs::create_directory(folder.Path + "/links"));
    const std::string real = folder.Path + "/disks/REAL.D64";
    D64Image image = FormattedImage("FIRST", "01");
    std::string error;
    ASSERT_TRUE(WriteD64File(real, image, &error)) << error;
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::string name = folder.Path + "/links/DISK.D64";
    switch (kind) {
      case Name::Symlink:
        fs::create_symlink(real, name);
        break;
      case Name::LinkToLink:
        fs::create_symlink(real, folder.Path + "/links/MIDDLE.D64");
        // A relative link is resolved from the folder that holds the link, not from the working
        // directory, so MIDDLE.D64 is found in links.
        fs::create_symlink("MIDDLE.D64", name);
        break;
      case Name::RelativeLinkElsewhere:
        fs::create_symlink("../disks/REAL.D64", name);
        break;
      case Name::HardLink:
        fs::create_hard_link(real, name);
        break;
      case Name::FolderTakesNoFile:
        name = real;
        break;
    }
    // Root creates files in any folder, so there the rename is taken and only the contents count.
    bool inPlace = kind == Name::HardLink;
    if (kind == Name::FolderTakesNoFile) {
      ASSERT_EQ(::chmod((folder.Path + "/disks").c_str(), 0555), 0);
      // access asks for the rights of the running user: it fails for a normal user, who must then
      // write in place, and succeeds for root.
      inPlace = ::access((folder.Path + "/disks").c_str(), W_OK) != 0;
    }
    struct stat before {};
    // Taken after the links are made, so the hard link case starts with a link count of 2.
    ASSERT_EQ(::stat(real.c_str(), &before), 0);

    ASSERT_EQ(SaveDiskFile(image, "X", FileKind::Prg, Pattern(10), false), dos::Ok);
    // EXPECT instead of ASSERT lets a failed write go on to the chmod below, which makes the
    // folder writable again.
    EXPECT_TRUE(WriteD64File(name, image, &error)) << error;
    ::chmod((folder.Path + "/disks").c_str(), 0755);

    for (const std::string& path : {real, name}) {
      D64Image back;
      ASSERT_TRUE(ReadD64File(path, back, nullptr, &error)) << error;
      EXPECT_EQ(back.Bytes(), image.Bytes()) << path;
    }
    // is_symlink looks at the name itself and does not follow it. A rename onto the link would
    // have left a regular file there.
    EXPECT_EQ(fs::is_symlink(name), kind == Name::Symlink || kind == Name::LinkToLink ||
                                        kind == Name::RelativeLinkElsewhere);
    struct stat after {};
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (inPlace) {
      // A rename would put a new inode behind one hard link name and leave the other on the old
      // contents.
      EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written in place
      EXPECT_EQ(after.st_nlink, before.st_nlink);
    }
    // Nothing else was left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path + "/disks"), {}), 1);
  }
}

// A new disk formatted through a link to a file not there yet lands behind the link; links
// that loop write nothing.
TEST(D64ImageFile, NewDiskThroughALinkAndLinksThatLoop) {
  namespace fs = std::filesystem;
  TempFolder folder;
  const std::string link = folder.Path + "/NEW.D64", target = folder.Path + "/disks/NEW.D64";
  ASSERT_TRUE(fs::create_directory(folder.Path + "/disks"));
  // The link may be created before its target exists; the path is relative to the folder of the
  // link.
  fs::create_symlink("disks/NEW.D64", link);
  const D64Image image = FormattedImage("NEW", "02");
  std::string error;
  ASSERT_TRUE(WriteD64File(link, image, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  D64Image back;
  ASSERT_TRUE(ReadD64File(target, back, nullptr, &error)) << error;
  EXPECT_EQ(back.Bytes(), image.Bytes());

  // The two links point at each other, so following them never reaches a file.
  fs::create_symlink("LOOP2.D64", folder.Path + "/LOOP1.D64");
  fs::create_symlink("LOOP1.D64", folder.Path + "/LOOP2.D64");
  EXPECT_FALSE(WriteD64File(folder.Path + "/LOOP1.D64", image, &error));
  EXPECT_NE(error.find("cannot follow the link"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(folder.Path + "/LOOP1.D64"));
  // Three links and the disks folder make four, so a temporary file left by either write would
  // raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path), {}), 4);  // the links and the folder
}

// A read-only image is refused, for root too, and stays as it was; the drive sees it read-only.
TEST(D64ImageFile, ReadOnlyTargetIsNotReplaced) {
  namespace fs = std::filesystem;
  TempFolder folder;
  const std::string real = folder.Path + "/REAL.D64", link = folder.Path + "/LINK.D64";
  D64Image image = FormattedImage("FIRST", "01");
  std::string error;
  ASSERT_TRUE(WriteD64File(real, image, &error)) << error;
  ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
  fs::create_symlink("REAL.D64", link);
  // The copy is taken before the save below, so the image offered for writing differs from the
  // file and a write that got through would be noticed.
  const D64Image original = image;
  ASSERT_EQ(SaveDiskFile(image, "X", FileKind::Prg, Pattern(10), false), dos::Ok);
  for (const std::string& path : {real, link}) {
    D64FileInfo info;
    D64Image back;
    ASSERT_TRUE(ReadD64File(path, back, &info, &error)) << error;
    EXPECT_TRUE(info.ReadOnly) << path;
    EXPECT_FALSE(WriteD64File(path, image, &error)) << path;
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    // Reading through the real path, even when the link was the target, shows that the file behind
    // the link was left alone.
    ASSERT_TRUE(ReadD64File(real, back, nullptr, &error)) << error;
    EXPECT_EQ(back.Bytes(), original.Bytes());
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path), {}), 2);
}

TEST(D64ImageFile, ReportsMissingShortAndLongFiles) {
  TempFolder folder;
  D64Image image;
  std::string error;
  EXPECT_FALSE(ReadD64File(folder.Path + "/none.d64", image, nullptr, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  // The sizes are far too short, one byte over the larger valid size, and far too long.
  for (size_t size : {size_t{100}, D64Image::ImageWithErrorsSize + 1, size_t{400000}}) {
    const std::string path = folder.Path + "/bad.d64";
    // The temporary stream closes at the end of the statement, so the data is in the file before
    // it is read. Opening it also truncates what the previous pass wrote.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    EXPECT_FALSE(ReadD64File(path, image, nullptr, &error)) << size;
    EXPECT_NE(error.find("not a D64 image"), std::string::npos) << error;
  }
  // A folder given in place of a file must end in a failure too, not in an empty image.
  EXPECT_FALSE(ReadD64File(folder.Path, image, nullptr, &error));
}

}  // namespace
}  // namespace emulator::test
