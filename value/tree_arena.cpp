#include "value/tree_arena.h"

#include <algorithm>

namespace pervedra {

TreeArena::TreeArena() : pool_(new Pool) {}

TreeArena::~TreeArena() { pool_->disown(); }

TreeArena::Use::Use(TreeArena& arena) : pool_(arena.pool_), outer_(tCurrent) { tCurrent = pool_; }

TreeArena::Use::~Use() {
  tCurrent = outer_;
  pool_->reset();
}

void* TreeArena::Pool::allocateFromNextChunk(std::size_t bytes) {
  // A chunk left from an earlier block, if one has room; a request larger
  // than a chunk (a node of thousands of keys) gets a chunk of its own size.
  while (chunk_ + 1 < chunks_.size()) {
    Chunk& chunk = chunks_[++chunk_];
    if (chunk.size >= bytes) {
      next_ = chunk.bytes.get() + bytes;
      limit_ = chunk.bytes.get() + chunk.size;
      return chunk.bytes.get();
    }
  }
  const std::size_t size = std::max(bytes, kChunkBytes);
  chunks_.push_back(Chunk{std::make_unique_for_overwrite<std::byte[]>(size), size});
  chunk_ = chunks_.size() - 1;
  next_ = chunks_.back().bytes.get() + bytes;
  limit_ = chunks_.back().bytes.get() + size;
  return chunks_.back().bytes.get();
}

void TreeArena::Pool::reset() {
  if (alive_ != 0) return;
  // Chunks beyond the first few go back to the heap: a block with a huge
  // node must not keep its memory for the rest of the file.
  constexpr std::size_t kKeep = 4;
  if (chunks_.size() > kKeep) chunks_.resize(kKeep);
  chunk_ = 0;
  next_ = chunks_.empty() ? nullptr : chunks_[0].bytes.get();
  limit_ = chunks_.empty() ? nullptr : chunks_[0].bytes.get() + chunks_[0].size;
}

void TreeArena::Pool::disown() {
  owned_ = false;
  if (alive_ == 0) delete this;
}

}  // namespace pervedra
