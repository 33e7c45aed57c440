#pragma once
// The type-ahead queue: keys typed but not yet read, oldest first. Each
// platform keeps one (Platform::typeAhead), the one place a key waits.

#include <cstddef>
#include <deque>
#include <string>

#include "console/keys/key_codes.h"

namespace racetime {

struct KeyQueue {
  // As the PC's keyboard buffer: 15 keys; a key typed into a full queue is lost.
  static constexpr std::size_t kCapacity = 15;

  std::deque<Key> keys;

  bool empty() const { return keys.empty(); }
  // Returns false when the key was dropped because the queue is full.
  bool push(Key key) {
    if (keys.size() >= kCapacity) return false;
    keys.push_back(std::move(key));
    return true;
  }
  Key pop() {
    Key key = std::move(keys.front());
    keys.pop_front();
    return key;
  }
};

}  // namespace racetime
