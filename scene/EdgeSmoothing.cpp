/*
 * Draws a smoothed copy of a texture into whatever draw framebuffer is bound, either whole or only
 * where a Coverage grid has marks. The constructor sets up the program, its uniforms and a
 * fixed-size vertex buffer once. Apply then rebuilds the corner list on the CPU, uploads it and
 * issues one draw. Both need the same current GL context.
 */
#include "scene/EdgeSmoothing.h"

#include "scene/Shaders.h"

namespace scene {

namespace {
// Each rectangle takes at least one cell, so the cell count is an upper bound: 768 rectangles of
// 12 floats. The upload in Apply relies on it to stay within the buffer.
constexpr size_t kMaxRectangles = Coverage::Columns * Coverage::Rows;
}

EdgeSmoothing::EdgeSmoothing()
    : Program(MakeEdgeSmoothingProgram()), Cells(NewVertexArray()), CellCorners(NewBuffer()) {
  Picture = glGetUniformLocation(Program.Id(), "uPicture");
  Size = glGetUniformLocation(Program.Id(), "uSize");
  Corners.reserve(kMaxRectangles * 12);
  glBindVertexArray(Cells.Id());
  glBindBuffer(GL_ARRAY_BUFFER, CellCorners.Id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxRectangles * 12 * sizeof(float)), nullptr,
               GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

void EdgeSmoothing::Apply(GLuint texture, int x, int y, int width, int height, const Coverage* only) {
  Corners.clear();
  // The corner at 3 makes the slanted side pass through (1, 1), so the triangle covers the whole
  // -1..1 square and clipping drops the rest.
  if (!only || only->All()) {
    // One triangle over the whole target: no seam for the rasteriser to split tiles along.
    Corners.insert(Corners.end(), {-1, -1, 3, -1, -1, 3});
  } else {
    // A rectangle per run of marked cells in a row.
    const float sx = 2.0f / static_cast<float>(only->Width()), sy = 2.0f / static_cast<float>(only->Height());
    for (int row = 0; row < Coverage::Rows; ++row)
      for (int column = 0; column < Coverage::Columns;) {
        if (!only->Covered(column, row)) {
          ++column;
          continue;
        }
        const int first = column;
        while (column < Coverage::Columns && only->Covered(column, row)) ++column;
        // Pixels become -1..1 coordinates: in a picture 1024 wide, column 16 starts at pixel 512,
        // and 512 * 2 / 1024 - 1 = 0.
        const float x0 = only->ColumnX(first) * sx - 1, x1 = only->ColumnX(column) * sx - 1;
        const float y0 = only->RowY(row) * sy - 1, y1 = only->RowY(row + 1) * sy - 1;
        Corners.insert(Corners.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
      }
    // Nothing marked means nothing to draw, and the GL state is left untouched.
    if (Corners.empty()) return;
  }
  glViewport(x, y, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(Program.Id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(Picture, 0);
  glUniform2f(Size, static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(Cells.Id());
  glBindBuffer(GL_ARRAY_BUFFER, CellCorners.Id());
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(Corners.size() * sizeof(float)),
                  Corners.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(Corners.size() / 2));
  glBindVertexArray(0);
  // Only the depth test is switched back on; stencil, blending and culling stay off after this
  // call.
  glEnable(GL_DEPTH_TEST);
}

}  // namespace scene
