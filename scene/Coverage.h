#pragma once
// Where anything was drawn on a picture: a grid of cells over it. A cell left unmarked holds
// nothing but the colour the picture was cleared with, so a later pass over the picture (the
// edge smoothing) may skip it and clear it instead.
// Internal to the scene library.
#include <algorithm>
#include <bitset>
#include <cmath>

namespace scene {

class Coverage {
 public:
  static constexpr int Columns = 32, Rows = 24;

  void Reset(int width, int height) {
    W = std::max(1, width);
    H = std::max(1, height);
    Cells.reset();
  }
  void MarkAll() { Cells.set(); }
  // The pixels x0 <= x < x1, y0 <= y < y1 (rows counted from the bottom, as GL does); the parts
  // outside the picture are ignored.
  void Mark(float x0, float y0, float x1, float y1) {
    if (!(x1 > 0 && y1 > 0 && x0 < W && y0 < H)) return;  // also false for NaN
    const int c0 = ColumnOf(Pixel(x0, W)), c1 = ColumnOf(Pixel(std::ceil(x1) - 1, W));
    const int r0 = RowOf(Pixel(y0, H)), r1 = RowOf(Pixel(std::ceil(y1) - 1, H));
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) Cells.set(static_cast<size_t>(r * Columns + c));
  }

  bool Covered(int column, int row) const { return Cells.test(static_cast<size_t>(row * Columns + column)); }
  bool All() const { return Cells.all(); }
  int Width() const { return W; }
  int Height() const { return H; }
  // A cell's first pixel column and row; ColumnX(Columns) is the width, RowY(Rows) the height.
  int ColumnX(int column) const { return static_cast<int>(static_cast<long>(column) * W / Columns); }
  int RowY(int row) const { return static_cast<int>(static_cast<long>(row) * H / Rows); }

 private:
  static int Pixel(float v, int size) {
    return static_cast<int>(std::clamp(std::floor(v), 0.0f, size - 1.0f));
  }
  int ColumnOf(int x) const {
    int c = std::min(Columns - 1, static_cast<int>(static_cast<long>(x) * Columns / W));
    while (c + 1 < Columns && ColumnX(c + 1) <= x) ++c;
    while (c > 0 && ColumnX(c) > x) --c;
    return c;
  }
  int RowOf(int y) const {
    int r = std::min(Rows - 1, static_cast<int>(static_cast<long>(y) * Rows / H));
    while (r + 1 < Rows && RowY(r + 1) <= y) ++r;
    while (r > 0 && RowY(r) > y) --r;
    return r;
  }

  std::bitset<Columns * Rows> Cells;
  int W = 1, H = 1;
};

}  // namespace scene
