// Fuzzes the DOS's channels and command channel: open names (buffers "#n", relative files
// ",L,"), block commands, M-R/M-W, P, C and the rest, with data written and read between them,
// on a formatted disk held in memory. Input: a script of steps, each an operation byte, a
// channel byte, a length byte and that many bytes of text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/drive/CommandChannel.h"
#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/DosChannels.h"
#include "emulator/drive/DriveMedia.h"
#include "emulator/drive/DriveRom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace emulator;
  D64Image image;
  DiskDirectory(image).Format("FUZZ", nullptr);
  SaveDiskFile(image, "SEQ", FileKind::Seq, std::vector<uint8_t>(700, 0x33), false);
  DriveMedia media;
  media.InsertImage(std::move(image));
  DriveRom rom;  // not loaded: texts are empty, M-R of the ROM reads 0
  DosStatus status;
  DosChannels channels(media, status);
  CommandChannel command(media, channels, status, rom);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t op = data[at], channel = data[at + 1] % 16;
    const size_t length = data[at + 2];
    at += 3;
    const std::string text(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
    at += text.size();
    switch (op % 5) {
      case 0:
        if (channel == 15) {
          command.Execute(text);
        } else {
          channels.Open(channel, text);
        }
        break;
      case 1:
        channels.Close(channel);
        break;
      case 2:
        for (char c : text) channels.Write(channel, static_cast<uint8_t>(c));
        if (!(op & 0x40)) channels.EndWrite(channel);  // bit 6: no UNLISTEN after the data
        break;
      case 3:
        for (size_t i = 0; i < length * 4; ++i) {
          uint8_t byte = 0;
          bool last = false;
          if (channel == 15) {
            command.Read(last);
          } else if (!channels.Read(channel, byte, last)) {
            break;
          }
        }
        break;
      default:
        command.Execute(text);
        break;
    }
  }
  channels.CloseAll();
  DiskDirectory(media.Image).Validate();
  return 0;
}
