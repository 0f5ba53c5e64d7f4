/* sharedthing.dll: owns the named 4 MiB block through which the emulator publishes its
 * picture, colour table and drive LEDs, and copies bytes into and out of it.
 *
 * Built without the C runtime, so the only imports are the KERNEL32 functions below; the
 * copy loops are plain loops for the same reason (no memcpy/memset to link against). */
#include <windows.h>

#include "SharedBlockLayout.h"

/* The block's name is read through a pointer stored in the image's data: its address is
 * fixed up by the image's base relocations, so the library carries a relocation section and
 * a loader can place it at any address, as it may any library whose base is taken. */
const char* SharedBlockName = "dllmemfilemap";

static HANDLE MappingHandle;
static unsigned char* SharedBlock;

static void ZeroBlock(void) {
  unsigned long long* word = (unsigned long long*)SharedBlock;
  for (unsigned i = 0; i < SharedBlockSize / sizeof *word; i++) word[i] = 0;
}

static BOOL Attach(void) {
  MappingHandle =
      CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, SharedBlockSize, SharedBlockName);
  if (MappingHandle == NULL) return FALSE;
  BOOL isNew = GetLastError() != ERROR_ALREADY_EXISTS;
  SharedBlock = (unsigned char*)MapViewOfFile(MappingHandle, FILE_MAP_WRITE, 0, 0, 0);
  if (SharedBlock == NULL) return FALSE;
  if (isNew) ZeroBlock();
  return TRUE;
}

static void Detach(void) {
  UnmapViewOfFile(SharedBlock);
  CloseHandle(MappingHandle);
  SharedBlock = NULL;
  MappingHandle = NULL;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) return Attach();
  if (reason == DLL_PROCESS_DETACH) Detach();
  return TRUE;
}

/* Neither copy checks its arguments: callers keep Offset + Count within the block. */
void GetSharedMem(void* destination, DWORD count, DWORD offset) {
  unsigned char* to = (unsigned char*)destination;
  const unsigned char* from = SharedBlock + offset;
  for (DWORD i = 0; i < count; i++) to[i] = from[i];
}

void SetSharedMem(const void* source, DWORD count, DWORD offset) {
  const unsigned char* from = (const unsigned char*)source;
  unsigned char* to = SharedBlock + offset;
  for (DWORD i = 0; i < count; i++) to[i] = from[i];
}
