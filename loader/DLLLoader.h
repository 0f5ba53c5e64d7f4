#pragma once
// Loads a Windows library image (PE32+, x86-64) from bytes in memory, without the file ever
// touching a disk: reserves its address range, copies headers and sections, relocates,
// resolves its imports from our built-in libraries, protects the sections, runs its entry
// point, and indexes its named exports.
//
// Calling order: construct, one Load, any number of FindExport, destroy (which unloads).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loader/BuiltinLibraries.h"
#include "loader/ExportTree.h"
#include "loader/MemoryStream.h"
#include "platform/WinTypes.h"

using HMODULE = builtin::HMODULE;

// The image's DllMain: instance handle, reason, reserved; a BOOL whose low byte counts.
using TDLLEntryProc = int32_t(WINAPI_CALL*)(void* instance, uint32_t reason, void* reserved);

struct TSection {
  void* Base;  // the section's committed memory
  uint32_t RVA;
  uint32_t Size;  // committed bytes: the larger of raw and virtual size
  uint32_t Characteristics;
};

struct TExternalLibrary {
  std::string LibraryName;  // exactly as the image wrote it
  HMODULE LibraryHandle;    // null when it could not be loaded
};

struct TDLLFunctionImport {
  uint8_t ByOrdinal;  // 1 by ordinal, 0 by name
  std::string Name;   // empty for an ordinal import
  uint32_t Ordinal;   // 0 for a name import
};

struct TDLLImport {
  std::string LibraryName;
  HMODULE LibraryHandle;
  std::vector<TDLLFunctionImport> Entries;  // one per resolved slot, in slot order
};

struct TDLLFunctionExport {
  std::string Name;
  uint32_t Index;  // position in the function address table (ordinal - base)
  void* Address;   // null when unresolved
};

using TSections = std::vector<TSection>;
using TExternalLibrarys = std::vector<TExternalLibrary>;
using TImports = std::vector<TDLLImport>;
using TExports = std::vector<TDLLFunctionExport>;

class TDLLLoader {
 public:
  TDLLLoader();
  TDLLLoader(const TDLLLoader&) = delete;
  TDLLLoader& operator=(const TDLLLoader&) = delete;
  virtual ~TDLLLoader();

  // True when every load step succeeded. A load that fails before the entry point ran gives
  // back everything it had set up; once the entry point ran, destruction detaches it.
  bool Load(TMemoryStream* Stream);
  // Why the last Load failed, as a short sentence naming what was wrong; empty after success.
  const std::string& LoadError() const { return Error; }
  // The address of the export called Name (exact bytes), or null.
  void* FindExport(const std::string& Name) const;
  // Detaches the image (when its entry point was reached) and gives everything back.
  void Unload();

  int32_t FindExternalLibrary(const std::string& Name) const;
  int32_t LoadExternalLibrary(const std::string& Name);
  HMODULE GetExternalLibraryHandle(const std::string& Name) const;

  // The address that holds the RVA: in the first section that contains it; null when no
  // section does (the headers are not a section).
  void* ConvertPointer(uint64_t RVA) const;

  void* ImageBase = nullptr;
  int64_t ImageBaseDelta = 0;  // ImageBase minus the image's preferred base, wrapping
  TDLLEntryProc EntryPoint = nullptr;
  TExternalLibrarys ExternalLibraries;
  TImports Imports;
  TExports Exports;
  TSections Sections;
  std::unique_ptr<TExportTree> ExportTree;

 protected:
  // Runs the image's entry point; a fuzz harness stands in for the image's code here (and
  // then calls Unload from its own destructor).
  virtual bool CallEntryPoint(uint32_t Reason);

 private:
  bool ReadImageHeaders(TMemoryStream& stream);
  bool AllocateImage(TMemoryStream& stream);
  bool MapSections(TMemoryStream& stream);
  bool CheckDirectories();
  bool ProcessRelocations();
  bool ProcessImports();
  void ProtectSections();
  bool InitializeImage();
  bool ParseExports();
  void ReleaseImage();

  // Bounds-checked views of the mapped image: the whole range must lie in one section (and,
  // once sections are protected, in a readable one).
  uint8_t* ConvertRange(uint64_t RVA, uint64_t Length) const;
  // Copies a name, charged to NameBudget, so that the records stay linear in the file.
  bool ReadString(uint64_t RVA, std::string& Text);
  template <typename T>
  bool ReadValue(uint64_t RVA, T& Value) const;
  // Records the reason of a failed load; always false, so that a step can return it.
  bool Fail(std::string Reason);

  struct THeaders;
  std::unique_ptr<THeaders> ImageHeaders;
  uint64_t ReservedSize = 0;
  uint64_t StreamSize = 0;
  uint64_t NameBudget = 0;
  bool SectionsProtected = false;
  std::string Error;
};
