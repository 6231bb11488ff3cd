#pragma once
// A list of handlers run in the order they were added. add() hands back the
// connection that keeps its handler subscribed: the subscriber keeps it as a member,
// and the handler goes when the connection goes, so a component that is destroyed
// can never leave a handler behind. A handler removed while the event runs is not
// called afterwards; one added while it runs waits for the next invocation. Either
// side may go first: a connection to an event that is gone holds nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace duskrun {

namespace detail {
// What a connection reaches back into: the handler list of one event.
class EventHandlers {
public:
  virtual ~EventHandlers() = default;
  virtual void disconnect(std::uint64_t token) = 0;
  virtual bool connected(std::uint64_t token) const = 0;
};
} // namespace detail

class [[nodiscard]] EventConnection {
public:
  EventConnection() = default;
  EventConnection(std::weak_ptr<detail::EventHandlers> handlers, std::uint64_t token)
      : handlers_(std::move(handlers)), token_(token) {}
  EventConnection(EventConnection&& other) noexcept
      : handlers_(std::move(other.handlers_)), token_(std::exchange(other.token_, 0)) {}
  EventConnection& operator=(EventConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      handlers_ = std::move(other.handlers_);
      token_ = std::exchange(other.token_, 0);
    }
    return *this;
  }
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;
  ~EventConnection() { disconnect(); }

  // Removes the handler now; nothing when it is already gone.
  void disconnect() {
    if (auto handlers = handlers_.lock()) handlers->disconnect(token_);
    handlers_.reset();
    token_ = 0;
  }
  // False once disconnected, or once the event dropped the handler or went away.
  bool connected() const {
    auto handlers = handlers_.lock();
    return handlers && handlers->connected(token_);
  }

private:
  std::weak_ptr<detail::EventHandlers> handlers_;
  std::uint64_t token_ = 0;
};

// The connections of one subscriber that end together (a component's subscriptions
// while it is active, say).
class EventConnections {
public:
  void add(EventConnection connection) { connections_.push_back(std::move(connection)); }
  void clear() { connections_.clear(); }
  std::size_t size() const { return connections_.size(); }

private:
  std::vector<EventConnection> connections_;
};

template <typename... Args> class Event {
public:
  using Handler = std::function<void(Args...)>;

  Event() : handlers_(std::make_shared<Handlers>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  EventConnection add(Handler handler) { return {handlers_, handlers_->add(std::move(handler))}; }
  // Drops every handler; their connections then hold nothing.
  void clear() { handlers_->clear(); }
  std::size_t size() const { return handlers_->size(); }
  bool empty() const { return size() == 0; }

  void invoke(Args... args) {
    // Kept alive for the whole run, so a handler may destroy the event's owner.
    const std::shared_ptr<Handlers> running = handlers_;
    running->invoke(args...);
  }
  void operator()(Args... args) { invoke(args...); }

private:
  class Handlers final : public detail::EventHandlers {
  public:
    std::uint64_t add(Handler handler) {
      entries_.push_back({++lastToken_, std::make_unique<Handler>(std::move(handler)), false});
      return lastToken_;
    }
    void disconnect(std::uint64_t token) override {
      for (auto& entry : entries_)
        if (entry.token == token) entry.removed = true;
      compact();
    }
    bool connected(std::uint64_t token) const override {
      for (const auto& entry : entries_)
        if (entry.token == token) return !entry.removed;
      return false;
    }
    void clear() {
      for (auto& entry : entries_) entry.removed = true;
      compact();
    }
    std::size_t size() const {
      std::size_t count = 0;
      for (const auto& entry : entries_) count += entry.removed ? 0 : 1;
      return count;
    }
    void invoke(Args... args) {
      ++depth_;
      // Index loop: handlers may add or remove entries; those added now are past `end`.
      // Removed entries stay in the list until the outermost run ends, so the handler
      // running is never freed under itself.
      const std::size_t end = entries_.size();
      for (std::size_t i = 0; i < end && i < entries_.size(); ++i) {
        if (entries_[i].removed) continue;
        Handler& handler = *entries_[i].handler;
        handler(args...);
      }
      --depth_;
      compact();
    }

  private:
    struct Entry {
      std::uint64_t token;
      std::unique_ptr<Handler> handler;
      bool removed;
    };
    void compact() {
      if (depth_ > 0) return;
      std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> entries_;
    std::uint64_t lastToken_ = 0;
    int depth_ = 0;
  };

  std::shared_ptr<Handlers> handlers_;
};

} // namespace duskrun
