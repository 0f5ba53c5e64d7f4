/*
 * Carries out whole-file operations on a disk image: load, save, scratch, rename and copy. Each
 * call builds a DiskDirectory over the image, looks entries up by name, and then changes blocks
 * and entries through it, returning a DOS error code. Nothing is kept between calls. Saving and
 * copying do their checks before they write, and saving undoes its block allocation when a later
 * step fails.
 */
#include "emulator/drive/DiskFiles.h"

#include "emulator/drive/DosError.h"

namespace emulator {

bool ValidNewName(std::string_view name) {
  if (name.empty() || name.size() > DiskDirectory::NameLength) return false;
  // Wildcards must stay out because Find treats its argument as a pattern, and $A0 because
  // ReadName would cut the stored name there.
  for (char c : name)
    if (c == '*' || c == '?' || c == ',' || c == ':' || c == '=' || c == '"' || c == '\r' ||
        static_cast<uint8_t>(c) == 0xA0)
      return false;
  return true;
}

int LoadDiskFile(D64Image& image, std::string_view pattern, std::vector<uint8_t>& data,
                 DirectoryEntry* entry) {
  DiskDirectory directory(image);
  DirectoryEntry found;
  if (int error = directory.Find(pattern, found)) return error;
  // Filled in before the data is read, so the caller has the entry even when the chain turns out
  // to be broken.
  if (entry) *entry = found;
  return ReadFileChain(image, found.Track, found.Sector, data);
}

int SaveDiskFile(D64Image& image, std::string_view name, FileKind kind, const std::vector<uint8_t>& data,
                 bool replace) {
  if (!ValidNewName(name)) return dos::SyntaxBadName;
  DiskDirectory directory(image);
  DirectoryEntry existing;
  const int found = directory.Find(name, existing);
  if (found != dos::Ok && found != dos::FileNotFound) return found;
  const bool exists = found == dos::Ok;
  if (exists && !replace) return dos::FileExists;
  // A locked file is refused even when replacing was asked for.
  if (exists && existing.Locked()) return dos::FileExists;
  int track = 0, sector = 0, blocks = 0;
  // The old blocks count as free for the new version; WriteFileChain fails before it writes
  // anything when the disk is too full, and then the old file takes them back.
  const bool oldSides = exists && existing.Kind() == static_cast<int>(FileKind::Rel);
  if (exists) directory.FreeChain(existing.Track, existing.Sector);
  if (oldSides) directory.FreeChain(existing.SideTrack, existing.SideSector);
  if (int error = WriteFileChain(directory, image, data, track, sector, blocks)) {
    // Freeing changed only the BAM, so the old links are still intact and can be followed again to
    // mark the same blocks used.
    if (exists) directory.UseChain(existing.Track, existing.Sector);
    if (oldSides) directory.UseChain(existing.SideTrack, existing.SideSector);
    return error;
  }
  // Starting from the existing entry keeps its directory position, so the new version takes over
  // the same slot.
  DirectoryEntry entry = exists ? existing : DirectoryEntry{};
  entry.Type = static_cast<uint8_t>(DirectoryEntry::ClosedFlag | static_cast<uint8_t>(kind));
  entry.Track = static_cast<uint8_t>(track);
  entry.Sector = static_cast<uint8_t>(sector);
  entry.Name = std::string(name);
  entry.Blocks = static_cast<uint16_t>(blocks);
  if (exists) {
    directory.UpdateEntry(entry);
    return dos::Ok;
  }
  if (int error = directory.AddEntry(entry)) {
    // No entry points to the new blocks, so they are given back.
    directory.FreeChain(track, sector);
    return error;
  }
  return dos::Ok;
}

int ScratchDiskFiles(D64Image& image, std::string_view pattern, int& count) {
  count = 0;
  DiskDirectory directory(image);
  std::vector<DirectoryEntry> entries;
  const int error = directory.Entries(entries);
  // Entries read before a directory error are still scratched and counted; the error is returned
  // afterwards.
  for (auto& entry : entries) {
    if (entry.Locked() || !NameMatches(pattern, entry.Name)) continue;
    // The blocks of a file that was never closed are not freed here; only its entry is removed.
    if (entry.Closed()) {
      directory.FreeChain(entry.Track, entry.Sector);
      if (entry.Kind() == static_cast<int>(FileKind::Rel))
        directory.FreeChain(entry.SideTrack, entry.SideSector);
    }
    entry.Type = 0;
    directory.UpdateEntry(entry);
    ++count;
  }
  return error;
}

int RenameDiskFile(D64Image& image, std::string_view newName, std::string_view oldName) {
  if (!ValidNewName(newName)) return dos::SyntaxBadName;
  DiskDirectory directory(image);
  DirectoryEntry entry;
  // The new name is looked up first, so renaming a file to its own name gives FileExists.
  if (directory.Find(newName, entry) == dos::Ok) return dos::FileExists;
  if (int error = directory.Find(oldName, entry)) return error;
  entry.Name = std::string(newName);
  directory.UpdateEntry(entry);
  return dos::Ok;
}

int CopyDiskFiles(D64Image& image, std::string_view newName, const std::vector<std::string>& sources) {
  if (!ValidNewName(newName) || sources.empty()) return dos::SyntaxBadName;
  DiskDirectory directory(image);
  DirectoryEntry entry;
  const int found = directory.Find(newName, entry);
  if (found == dos::Ok) return dos::FileExists;
  if (found != dos::FileNotFound) return found;
  std::vector<uint8_t> data, part;
  FileKind kind = FileKind::Seq;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (int error = directory.Find(sources[i], entry)) return error;
    if (entry.Kind() == static_cast<int>(FileKind::Rel)) return dos::FileTypeMismatch;
    // The copy takes its kind from the first source; later sources may be of another kind, except
    // relative.
    if (i == 0) kind = static_cast<FileKind>(entry.Kind());
    if (int error = ReadFileChain(image, entry.Track, entry.Sector, part)) return error;
    data.insert(data.end(), part.begin(), part.end());
  }
  // All sources are in memory by now, so one that is missing or unreadable has ended the copy
  // before the image changed.
  return SaveDiskFile(image, newName, kind, data, false);
}

}  // namespace emulator
