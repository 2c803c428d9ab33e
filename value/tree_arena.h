#pragma once
// Memory for the trees of one payment block at a time. A block's tree is
// made of some thirty small nodes and lists that all die together once the
// block is written; taking them from one arena, and reusing the arena whole,
// costs a pointer bump where the heap costs an allocation and a free each.
//
//   TreeArena arena;
//   for (...) {
//     TreeArena::Use use(arena);   // makeNode and makeList draw from it
//     write(PMTINFNODE(line, totals));
//   }                              // the block's tree is gone: reused
//
// Safe whatever escapes: the arena counts the containers made in it and is
// reused only when none is alive, so one that outlives its use keeps its
// memory (which then grows) rather than dangling; and its memory outlives
// the arena itself until the last of them is gone.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace pervedra {

class TreeArena {
 public:
  class Pool;

  TreeArena();
  // The memory goes now, or when the last container made in it does.
  ~TreeArena();
  TreeArena(const TreeArena&) = delete;
  TreeArena& operator=(const TreeArena&) = delete;

  // While a Use lives, makeNode and makeList on this thread draw from the
  // arena; at its end the arena is reused if nothing made in it lives.
  class Use {
   public:
    explicit Use(TreeArena& arena);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Pool* pool_;
    Pool* outer_;
  };
  // The memory of the arena in use on this thread, or null (the heap).
  static Pool* current() { return tCurrent; }

 private:
  static inline thread_local Pool* tCurrent = nullptr;
  Pool* pool_;
};

// The memory behind an arena, and the count of the containers made in it.
class TreeArena::Pool {
 public:
  // `bytes` aligned for any tree object; never null (throws std::bad_alloc).
  void* allocate(std::size_t bytes) {
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (static_cast<std::size_t>(limit_ - next_) < bytes) return allocateFromNextChunk(bytes);
    void* p = next_;
    next_ += bytes;
    return p;
  }
  void noteMade() { ++alive_; }
  void noteGone() {
    if (--alive_ == 0 && !owned_) delete this;
  }

 private:
  friend class TreeArena;
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  static constexpr std::size_t kAlign = alignof(std::max_align_t);

  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };

  void* allocateFromNextChunk(std::size_t bytes);
  // Makes the memory reusable, unless a container made in it is alive.
  void reset();
  // The arena is gone: the memory goes with the last container.
  void disown();

  std::vector<Chunk> chunks_;  // the first few are kept across resets
  std::size_t chunk_ = 0;      // the chunk in use
  std::byte* next_ = nullptr;  // its free room
  std::byte* limit_ = nullptr;
  std::size_t alive_ = 0;
  bool owned_ = true;
};

// A standard allocator over an arena's memory, or the heap without one. A
// copy of a container goes to the heap: it may outlive the arena's use.
template <class T>
struct TreeAllocator {
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  TreeAllocator() = default;
  explicit TreeAllocator(TreeArena::Pool* p) : pool(p) {}
  template <class U>
  TreeAllocator(const TreeAllocator<U>& other) : pool(other.pool) {}

  T* allocate(std::size_t n) {
    if (pool) return static_cast<T*>(pool->allocate(n * sizeof(T)));
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  // Memory of an arena comes back with the arena as a whole.
  void deallocate(T* p, std::size_t) {
    if (!pool) ::operator delete(p);
  }
  TreeAllocator select_on_container_copy_construction() const { return TreeAllocator(); }
  template <class U>
  friend bool operator==(const TreeAllocator& a, const TreeAllocator<U>& b) {
    return a.pool == b.pool;
  }

  TreeArena::Pool* pool = nullptr;
};

}  // namespace pervedra
