// TVexoXMPattern: a grid of cells with one spare row.
#include "player/VexoXMModule.h"

// Cells lie row by row in one flat vector, which resizing rebuilds and the accessors index as row
// * Channels + channel. Access outside the vector is harmless: reads give a default cell and
// writes are dropped.
void TVexoXMPattern::SetSize(int32_t newRows, int32_t newChannels) {
  const int32_t oldRows = Rows;
  const int32_t oldChannels = Channels;
  Rows = newRows;
  Channels = newChannels;
  if (newRows <= 0 || newChannels <= 0) {
    TVexoXMPatternNotes().swap(Notes);
    return;
  }
  // The extra row makes row == Rows a valid index. It starts with default cells, since the loop
  // below copies only real rows.
  TVexoXMPatternNotes grown(static_cast<size_t>(newRows + 1) * static_cast<size_t>(newChannels));
  if (!Notes.empty() && oldChannels > 0) {
    const size_t oldSize = Notes.size();
    for (int32_t row = 0; row < newRows && row < oldRows; ++row)
      for (int32_t channel = 0; channel < newChannels && channel < oldChannels; ++channel) {
        const size_t from =
            static_cast<size_t>(row) * static_cast<size_t>(oldChannels) + static_cast<size_t>(channel);
        // Guards the read if Notes is smaller than the old dimensions imply.
        if (from < oldSize)
          grown[static_cast<size_t>(row) * static_cast<size_t>(newChannels) + static_cast<size_t>(channel)] =
              Notes[from];
      }
  }
  Notes.swap(grown);
}

TVexoXMPatternNote TVexoXMPattern::GetNote(int32_t row, int32_t channel) const {
  // Widened to 64 bits so that a large row cannot overflow before the range check.
  const int64_t index = static_cast<int64_t>(row) * Channels + channel;
  if (index < 0 || static_cast<uint64_t>(index) >= Notes.size()) return {};
  return Notes[static_cast<size_t>(index)];
}

void TVexoXMPattern::SetNote(int32_t row, int32_t channel, const TVexoXMPatternNote& cell) {
  const int64_t index = static_cast<int64_t>(row) * Channels + channel;
  if (index < 0 || static_cast<uint64_t>(index) >= Notes.size()) return;
  Notes[static_cast<size_t>(index)] = cell;
}

// Rows and Channels keep their values; with no cells left, GetNote returns defaults until SetSize
// allocates again.
void TVexoXMPattern::Clear() {
  Name.clear();
  TVexoXMPatternNotes().swap(Notes);
}
