// The rows of the template list, stored compactly. A row is one block in a
// chunked arena: the five cell lengths, then the five cells' bytes. So a row
// costs a pointer and a few bytes besides its text, and a million rows fit in
// little more memory than their text takes. Cells keep exactly the bytes set.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/chunked_array.hpp"

namespace miaoyu::app {

class TemplateRows {
 public:
  static constexpr int kColumns = 5;

  int row_count() const { return static_cast<int>(rows_.size()); }

  // A row of five empty cells after all others; returns its index.
  int append_row();

  // Rows and columns outside the list are ignored, and read as empty.
  void set_cell(int row, int column, std::string_view text);
  std::string_view cell(int row, int column) const;

 private:
  struct Chunk {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
  };

  bool contains(int row, int column) const {
    return row >= 0 && row < row_count() && column >= 0 && column < kColumns;
  }
  unsigned char* allocate(std::size_t size);
  // Moves every row into fresh chunks, dropping the blocks replaced so far.
  void compact();

  // nullptr for a row whose cells are all empty.
  catalogue::ChunkedArray<const unsigned char*> rows_;
  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;           // bytes used in the last chunk
  std::size_t live_bytes_ = 0;     // the blocks rows point to
  std::size_t written_bytes_ = 0;  // every block still in the arena, replaced ones too
  // The last block written; setting a cell of its row rewrites it in place, so
  // filling a freshly appended row leaves nothing behind.
  int last_row_ = -1;
  const unsigned char* last_block_ = nullptr;
  std::string scratch_;
};

}  // namespace miaoyu::app
