/* A library for the loader's tests: named exports with shared prefixes, exported data that
 * needs relocating, imports by name and by ordinal, an import from a library that does not
 * exist, and forwarded exports. ATTACH_RESULT is what DllMain answers on attach. */
#include <windows.h>

#ifndef ATTACH_RESULT
#define ATTACH_RESULT TRUE
#endif

/* From "kernel32.dll" by ordinal (3 is GetLastError in our KERNEL32). */
__declspec(dllimport) DWORD WINAPI LastErrorByOrdinal(void);
/* From "nosuchlibrary.dll": never loaded, the slot stays null. */
__declspec(dllimport) void WINAPI NoSuchFunction(void);

int Counter = 5;
int* CounterAddress = &Counter;

int Alp(void) {
  return 3;
}
int Alpha(void) {
  return 1;
}
int Alphabet(void) {
  return 2;
}
int Add(int a, int b) {
  return a + b;
}

int (*FunctionTable[3])(void) = {Alpha, Alphabet, Alp};

DWORD LastErrorThroughName(void) {
  return GetLastError();
}
DWORD LastErrorThroughOrdinal(void) {
  return LastErrorByOrdinal();
}
void* MissingImportAddress(void) {
  return (void*)&NoSuchFunction;
}

/* Counts every call of DllMain by reason in the block "loadertest-calls" (an int each);
 * the tests hold that block open while they watch. */
static void CountCall(DWORD reason) {
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, "loadertest-calls");
  if (mapping == NULL) return;
  volatile LONG* counts = (volatile LONG*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (counts != NULL) {
    if (reason < 4) counts[reason]++;
    UnmapViewOfFile((void*)counts);
  }
  CloseHandle(mapping);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  CountCall(reason);
  return reason == DLL_PROCESS_ATTACH ? ATTACH_RESULT : TRUE;
}
