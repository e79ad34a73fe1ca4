/*
 * Moves blocks between a free list and a filled FIFO under one mutex, changing the two events in
 * the same critical section as the lists. Blocks are created up front and owned by one vector,
 * while the queues carry raw pointers. A block goes from takeFree() through pushFilled() to
 * copyOut(), which returns it to the free list once it is read out.
 */
#include "net/block_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace cadenzo::net {

BlockPool::BlockPool() = default;

bool BlockPool::allocate(uint32_t count) {
  std::lock_guard<std::mutex> lock(dataLock_);
  try {
    blocks_.clear();
    blocks_.reserve(count);
    // Each queue gets room for the whole pool, so a push fits even when one list holds every
    // block.
    free_.reserve(count);
    filled_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) blocks_.push_back(std::make_unique<StreamBlock>());
  } catch (const std::bad_alloc&) {
    blocks_.clear();
    free_.clear();
    filled_.clear();
    freeEvent.set();
    dataEvent.set();
    return false;
  }
  for (const auto& block : blocks_) free_.push(block.get());
  freeEvent.set();
  dataEvent.reset();
  return true;
}

void BlockPool::release() {
  std::lock_guard<std::mutex> lock(dataLock_);
  free_.clear();
  filled_.clear();
  blocks_.clear();
  freeEvent.set();
  dataEvent.set();
}

void BlockPool::wakeAll() {
  std::lock_guard<std::mutex> lock(dataLock_);
  freeEvent.set();
  dataEvent.set();
}

uint32_t BlockPool::blockCount() const {
  std::lock_guard<std::mutex> lock(dataLock_);
  return static_cast<uint32_t>(blocks_.size());
}

uint32_t BlockPool::filledCount() const {
  std::lock_guard<std::mutex> lock(dataLock_);
  return static_cast<uint32_t>(filled_.size());
}

StreamBlock* BlockPool::takeFree() {
  std::lock_guard<std::mutex> lock(dataLock_);
  if (free_.empty()) return nullptr;
  StreamBlock* block = free_.pop();
  block->length = 0;
  block->readPos = 0;
  if (free_.empty()) freeEvent.reset();
  return block;
}

void BlockPool::pushFilled(StreamBlock* block) {
  std::lock_guard<std::mutex> lock(dataLock_);
  filled_.push(block);
  dataEvent.set();
}

bool BlockPool::copyOut(uint8_t* out, uint32_t n, uint32_t& copied) {
  copied = 0;
  std::lock_guard<std::mutex> lock(dataLock_);
  if (filled_.empty()) return false;
  while (copied < n && !filled_.empty()) {
    StreamBlock* block = filled_.front();
    // A read may span blocks or end inside one: n = 3000 over two full blocks takes 2048, then
    // 952, and the next call goes on at readPos 952.
    const uint32_t take = std::min(n - copied, block->length - block->readPos);
    std::memcpy(out + copied, block->data.data() + block->readPos, take);
    block->readPos += take;
    copied += take;
    if (block->readPos == block->length) {
      free_.push(filled_.pop());
      freeEvent.set();
    }
  }
  if (filled_.empty()) dataEvent.reset();
  return true;
}

}  // namespace cadenzo::net
