#pragma once
// The pictures of a recording's VP8 track, decoded one by one with libvpx: a hash of each
// (to compare two recordings) and the picture as RGB (to look at it).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recorder/readback/WebmFileReader.h"

struct vpx_image;

namespace recorder::readback {

// Calls `frame(index, image)` for every decoded picture of `track`; false with `error` set when
// a block does not decode.
bool DecodeVp8(const WebmTrackInfo& track, const std::function<void(int, const vpx_image&)>& frame,
               std::string& error);

// FNV-1a over the visible pixels of the three planes.
std::uint64_t HashPicture(const vpx_image& image);

// The picture as RGB rows, top first (BT.601 studio range back to full range).
std::vector<std::uint8_t> PictureToRgb(const vpx_image& image);

}  // namespace recorder::readback
