// What a recording holds: its frames, size, rate and sound, a hash per frame, and chosen
// frames as PNG pictures to look at.
//   build/bench/show/recording_frames FILE.webm [--hashes] [--png N OUT.png]...
#include <stb/stb_image_write.h>
#include <vpx/vpx_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "recorder/readback/VideoFrames.h"
#include "recorder/readback/WebmFileReader.h"

// Returns 2 for a bad command line and 1 for a recording that cannot be used or decoded. A picture
// that cannot be written is only reported, and decoding goes on.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: recording_frames FILE.webm [--hashes] [--png N OUT.png]...\n");
    return 2;
  }
  bool hashes = false;
  // Keyed by frame index, so the decode callback finds its output path with one lookup; when a
  // frame is named twice, the later path wins.
  std::map<int, std::string> pictures;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hashes") == 0) {
      hashes = true;
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 2 < argc) {
      pictures[std::atoi(argv[i + 1])] = argv[i + 2];
      // Steps over the number and the path: with --png at argv[2], i becomes 4 and the loop goes
      // on at argv[5]. A --png with fewer than two arguments after it ends up in the branch below.
      i += 2;
    } else {
      std::fprintf(stderr, "recording_frames: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  const WebmContents contents = readWebm(argv[1]);
  const WebmTrackInfo* video = contents.track("V_VP8");
  const WebmTrackInfo* audio = contents.track("A_OPUS");
  // From here on the video track is dereferenced freely, while the audio track may still be null.
  if (!contents.parsedToEnd || video == nullptr) {
    std::fprintf(stderr, "recording_frames: %s is not a whole recording with a VP8 track\n", argv[1]);
    return 1;
  }
  std::printf("video: %zu frames, %llu x %llu, %.3f s\n", video->blocks.size(),
              static_cast<unsigned long long>(video->width), static_cast<unsigned long long>(video->height),
              contents.durationMs / 1000.0);
  // N frames span N - 1 intervals: 61 frames with the last at 2000 ms give 60 * 1000 / 2000 = 30
  // frames/s. The size test also keeps back() off an empty list.
  if (video->blocks.size() > 1)
    std::printf("rate:  %.3f frames/s\n",
                (video->blocks.size() - 1) * 1000.0 / static_cast<double>(video->blocks.back().timeMs));
  if (audio != nullptr)
    std::printf("audio: %zu packets of 20 ms, %llu channels\n", audio->blocks.size(),
                static_cast<unsigned long long>(audio->channels));
  std::string error;
  const bool decoded = recorder::readback::DecodeVp8(
      *video,
      [&](int index, const vpx_image& image) {
        if (hashes)
          std::printf("%d %016llx\n", index,
                      static_cast<unsigned long long>(recorder::readback::HashPicture(image)));
        const auto wanted = pictures.find(index);
        // Leaves only the callback; decoding continues with the next frame.
        if (wanted == pictures.end()) return;
        const std::vector<uint8_t> rgb = recorder::readback::PictureToRgb(image);
        const int width = static_cast<int>(image.d_w), height = static_cast<int>(image.d_h);
        if (stbi_write_png(wanted->second.c_str(), width, height, 3, rgb.data(), width * 3) == 0)
          std::fprintf(stderr, "recording_frames: cannot write %s\n", wanted->second.c_str());
      },
      error);
  if (!decoded) {
    std::fprintf(stderr, "recording_frames: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
