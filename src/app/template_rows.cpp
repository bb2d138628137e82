#include "app/template_rows.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace miaoyu::app {
namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 20;

void put_length(std::string& out, std::size_t length) {
  do {
    const auto low = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    out.push_back(static_cast<char>(length != 0 ? low | 0x80 : low));
  } while (length != 0);
}

std::size_t take_length(const unsigned char*& p) {
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *p++;
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return length;
  }
}

using Cells = std::array<std::string_view, TemplateRows::kColumns>;

Cells cells_of(const unsigned char* block) {
  Cells cells;
  if (block == nullptr) return cells;
  std::array<std::size_t, TemplateRows::kColumns> lengths{};
  for (auto& length : lengths) length = take_length(block);
  const auto* text = reinterpret_cast<const char*>(block);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = std::string_view(text, lengths[i]);
    text += lengths[i];
  }
  return cells;
}

std::size_t block_size(const unsigned char* block) {
  if (block == nullptr) return 0;
  const Cells cells = cells_of(block);
  return static_cast<std::size_t>(cells.back().data() + cells.back().size() - reinterpret_cast<const char*>(block));
}

}  // namespace

int TemplateRows::append_row() {
  rows_.push_back(nullptr);
  return row_count() - 1;
}

std::string_view TemplateRows::cell(int row, int column) const {
  if (!contains(row, column)) return {};
  return cells_of(rows_[static_cast<std::size_t>(row)])[static_cast<std::size_t>(column)];
}

void TemplateRows::set_cell(int row, int column, std::string_view text) {
  if (!contains(row, column)) return;
  const unsigned char*& block = rows_[static_cast<std::size_t>(row)];
  Cells cells = cells_of(block);
  cells[static_cast<std::size_t>(column)] = text;

  scratch_.clear();
  for (const std::string_view cell : cells) put_length(scratch_, cell.size());
  for (const std::string_view cell : cells) scratch_.append(cell);

  const std::size_t old_size = block_size(block);
  live_bytes_ -= old_size;
  if (row == last_row_ && block == last_block_ && block != nullptr) {
    // The row's block ends the last chunk: write over it.
    used_ -= old_size;
    written_bytes_ -= old_size;
  }
  unsigned char* fresh = allocate(scratch_.size());
  std::memcpy(fresh, scratch_.data(), scratch_.size());
  block = fresh;
  live_bytes_ += scratch_.size();
  last_row_ = row;
  last_block_ = fresh;

  // Cells set again on earlier rows leave their old blocks behind; once they
  // outweigh the live ones, start afresh so memory stays bounded.
  const std::size_t dead = written_bytes_ - live_bytes_;
  if (dead > kChunkSize && dead > live_bytes_) compact();
}

unsigned char* TemplateRows::allocate(std::size_t size) {
  if (chunks_.empty() || chunks_.back().size - used_ < size) {
    const std::size_t chunk_size = std::max(kChunkSize, size);
    chunks_.push_back({std::make_unique_for_overwrite<unsigned char[]>(chunk_size), chunk_size});
    used_ = 0;
  }
  unsigned char* block = chunks_.back().bytes.get() + used_;
  used_ += size;
  written_bytes_ += size;
  return block;
}

void TemplateRows::compact() {
  std::vector<Chunk> old_chunks;
  old_chunks.swap(chunks_);
  used_ = 0;
  written_bytes_ = 0;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const unsigned char*& block = rows_[row];
    if (block == nullptr) continue;
    const std::size_t size = block_size(block);
    unsigned char* fresh = allocate(size);
    std::memcpy(fresh, block, size);
    block = fresh;
  }
  last_row_ = -1;
  last_block_ = nullptr;
}

}  // namespace miaoyu::app
