// The stream's fixed pool of 2048-byte blocks, recycled between a free list
// and a FIFO of filled blocks, with the events that tell the network thread
// and the reader when a list has something for them.
//
// Threads: the network thread takes free blocks and hands back filled ones;
// the decode thread reads filled blocks and returns them to the free list.
// A block taken by the network thread is its own until handed back, so it is
// filled without the lock. allocate() and release() run only while no network
// thread exists (the reader starts it after allocate and joins it before
// release), so a taken block never dies under the thread.
//
// Lock order: dataLock before the events' own locks; events are set and reset
// only under dataLock so their state always matches the lists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sync.h"

namespace cadenzo::net {

struct StreamBlock {
  static constexpr uint32_t kBytes = 2048;
  std::array<uint8_t, kBytes> data;
  uint32_t length = 0;   // valid bytes; guarded by dataLock while in a list
  uint32_t readPos = 0;  // bytes already read; guarded by dataLock
};

class BlockPool {
 public:
  BlockPool();

  // Makes count empty blocks, all free; sets freeEvent, resets dataEvent.
  // False, with no block left, when memory runs out.
  bool allocate(uint32_t count);
  // Frees every block of both lists and sets both events, so any waiter wakes.
  void release();
  // Wakes every waiter without changing the lists (a stop is on its way).
  void wakeAll();

  uint32_t blockCount() const;
  uint32_t filledCount() const;

  // Network thread: the first free block with length and readPos 0, or null
  // when there is none. Resets freeEvent when the last free block goes.
  StreamBlock* takeFree();
  // Network thread: appends a block holding data to the filled FIFO and sets dataEvent.
  void pushFilled(StreamBlock* block);

  // Reader: copies up to n bytes from the oldest filled blocks. Used-up blocks
  // go back to the free list (freeEvent set); dataEvent is reset when no
  // filled block remains. False when there was no filled block at all.
  bool copyOut(uint8_t* out, uint32_t n, uint32_t& copied);

  // Signalled while free blocks exist (and to wake the network thread on stop).
  platform::ManualResetEvent freeEvent{true};
  // Signalled while filled blocks exist (and to wake the reader on stop).
  platform::ManualResetEvent dataEvent{true};

 private:
  // Fixed-capacity FIFO of block pointers: no allocation while streaming.
  class Queue {
   public:
    void reserve(size_t capacity) {
      slots_.assign(capacity, nullptr);
      head_ = size_ = 0;
    }
    void clear() { reserve(0); }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    StreamBlock* front() const { return slots_[head_]; }
    void push(StreamBlock* block) {
      slots_[(head_ + size_) % slots_.size()] = block;
      ++size_;
    }
    StreamBlock* pop() {
      StreamBlock* block = slots_[head_];
      head_ = (head_ + 1) % slots_.size();
      --size_;
      return block;
    }

   private:
    std::vector<StreamBlock*> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
  };

  mutable std::mutex dataLock_;
  std::vector<std::unique_ptr<StreamBlock>> blocks_;  // guarded by dataLock_; owns every block
  Queue free_;                                        // guarded by dataLock_
  Queue filled_;                                      // guarded by dataLock_
};

}  // namespace cadenzo::net
