#pragma once
// Weak references between scene objects and components. A handle reads as empty
// once its target is destroyed, so a manager destroyed with its scene is simply
// "none" to everyone still holding it (the INSTANCE singletons are such handles).
#include <memory>

namespace duskrun {

// Shared between a live object and every handle to it; cleared when it dies.
struct LifeToken {
  bool alive = true;
};

template <typename T> class Handle {
public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(std::shared_ptr<LifeToken> token, T* target) : token_(std::move(token)), target_(target) {
    if (!target_) token_.reset();
  }
  // Anything with a lifeToken() (scene objects, components) converts directly.
  template <typename U>
    requires requires(U* u) { u->lifeToken(); }
  Handle(U* target) : Handle(target ? target->lifeToken() : nullptr, static_cast<T*>(target)) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(other.token(), other.get()) {}

  T* get() const { return (token_ && token_->alive) ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool empty() const { return get() == nullptr; }
  void reset() { token_.reset(); target_ = nullptr; }

  const std::shared_ptr<LifeToken>& token() const { return token_; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

private:
  std::shared_ptr<LifeToken> token_;
  T* target_ = nullptr;
};

} // namespace duskrun
