#pragma once
// Callback lists: subscribers are called in subscription order. A subscription is a scoped
// handle: when it goes (or is reset), the subscriber is unsubscribed, so no callback outlives
// the object that registered it. Unsubscribing from inside a raise is safe: the removed
// callback is not called again in that raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

template <class... Args>
class CallbackList {
  struct Node {
    std::uint64_t id;
    std::function<void(Args...)> fn;
    bool removed = false;
  };
  struct Shared {
    std::vector<std::shared_ptr<Node>> nodes;
    std::uint64_t nextId = 1;
    int raising = 0;
  };

 public:
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& o) noexcept : list_(std::move(o.list_)), id_(o.id_) { o.id_ = 0; }
    Subscription& operator=(Subscription&& o) noexcept {
      if (this != &o) {
        reset();
        list_ = std::move(o.list_);
        id_ = o.id_;
        o.id_ = 0;
      }
      return *this;
    }
    ~Subscription() { reset(); }
    void reset() {
      if (auto l = list_.lock()) CallbackList::removeFrom(*l, id_);
      list_.reset();
      id_ = 0;
    }
    bool active() const { return !list_.expired() && id_ != 0; }

   private:
    friend class CallbackList;
    Subscription(std::weak_ptr<Shared> l, std::uint64_t id) : list_(std::move(l)), id_(id) {}
    std::weak_ptr<Shared> list_;
    std::uint64_t id_ = 0;
  };

  CallbackList() : s_(std::make_shared<Shared>()) {}

  // The returned subscription ends the subscription when it goes; keep it in the subscriber.
  [[nodiscard]] Subscription subscribe(std::function<void(Args...)> fn) {
    auto id = add(std::move(fn));
    return Subscription(s_, id);
  }
  // For subscribers that live as long as the list (class-wide values); returns an id for remove.
  std::uint64_t add(std::function<void(Args...)> fn) {
    auto id = s_->nextId++;
    s_->nodes.push_back(std::make_shared<Node>(Node{id, std::move(fn)}));
    return id;
  }
  void remove(std::uint64_t id) { removeFrom(*s_, id); }
  void clear() {
    for (auto& n : s_->nodes) n->removed = true;
    if (!s_->raising) s_->nodes.clear();
  }
  int size() const {
    int n = 0;
    for (auto& node : s_->nodes) n += node->removed ? 0 : 1;
    return n;
  }
  bool empty() const { return size() == 0; }

  void raise(Args... args) {
    auto keep = s_;  // the list may be destroyed by a callback
    ++keep->raising;
    // Subscribers added during the raise wait for the next one.
    auto snapshot = keep->nodes;
    for (auto& n : snapshot)
      if (!n->removed && n->fn) n->fn(args...);
    if (--keep->raising == 0)
      std::erase_if(keep->nodes, [](const std::shared_ptr<Node>& n) { return n->removed; });
  }
  void operator()(Args... args) { raise(args...); }

 private:
  static void removeFrom(Shared& s, std::uint64_t id) {
    for (auto& n : s.nodes)
      if (n->id == id) n->removed = true;
    if (!s.raising) std::erase_if(s.nodes, [](const std::shared_ptr<Node>& n) { return n->removed; });
  }
  std::shared_ptr<Shared> s_;
};

}  // namespace platform
