#pragma once
// A list of handlers run in the order they were added. A handler removed while the
// event is running is not called afterwards; one added while it runs waits for the
// next invocation. Handlers are removed by the token add() returned, or all at once
// by the key they were added under (usually the listening component).
#include <cstdint>
#include <functional>
#include <vector>

namespace duskrun {

using EventToken = std::uint64_t;

template <typename... Args> class Event {
public:
  using Handler = std::function<void(Args...)>;

  EventToken add(Handler handler, const void* key = nullptr) {
    EventToken token = ++lastToken_;
    entries_.push_back({token, key, std::move(handler), false});
    return token;
  }
  void remove(EventToken token) {
    for (auto& entry : entries_)
      if (entry.token == token) entry.removed = true;
    compact();
  }
  void removeKey(const void* key) {
    for (auto& entry : entries_)
      if (entry.key == key) entry.removed = true;
    compact();
  }
  void clear() {
    for (auto& entry : entries_) entry.removed = true;
    compact();
  }
  size_t size() const {
    size_t count = 0;
    for (const auto& entry : entries_) count += entry.removed ? 0 : 1;
    return count;
  }
  bool empty() const { return size() == 0; }

  void invoke(Args... args) {
    ++depth_;
    // Index loop: handlers may add or remove entries; those added now are past `end`.
    const size_t end = entries_.size();
    for (size_t i = 0; i < end && i < entries_.size(); ++i) {
      if (entries_[i].removed) continue;
      // Copy so that a handler removing itself does not destroy the function it runs in.
      Handler handler = entries_[i].handler;
      handler(args...);
    }
    --depth_;
    compact();
  }
  void operator()(Args... args) { invoke(args...); }

private:
  struct Entry {
    EventToken token;
    const void* key;
    Handler handler;
    bool removed;
  };
  void compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  }

  std::vector<Entry> entries_;
  EventToken lastToken_ = 0;
  int depth_ = 0;
};

} // namespace duskrun
