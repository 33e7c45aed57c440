#pragma once
// The type-ahead queue: keys typed but not yet read, oldest first.

#include <cstddef>
#include <deque>
#include <string>

namespace racetime {

// A key is one character (a character key) or two: code 0 and the PC scan code
// (a key without a character).
using Key = std::string;

namespace scanCode {
constexpr int f1 = 59;  // F1 59 ... F10 68
constexpr int home = 71;
constexpr int up = 72;
constexpr int pageUp = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int pageDown = 81;
constexpr int insert = 82;
constexpr int del = 83;
}  // namespace scanCode

inline Key extendedKey(int scan) { return Key{'\0', static_cast<char>(scan)}; }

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
