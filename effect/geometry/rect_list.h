#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace boxwander {

// One rectangle of the chain, in input pixels. It covers columns centerX - halfWidth to
// centerX + halfWidth and rows centerY - halfHeight to centerY + halfHeight, inclusive.
struct RectRecord {
  std::int32_t anchorX = 0;  // path sample it was placed at; always inside the image
  std::int32_t anchorY = 0;
  std::int32_t centerX = 0;  // may lie outside the image
  std::int32_t centerY = 0;
  std::int32_t halfWidth = 0;
  std::int32_t halfHeight = 0;

  friend bool operator==(const RectRecord&, const RectRecord&) = default;
};

struct RectNode {
  RectRecord record;
  RectNode* next = nullptr;
};

// The chain in placement order: a singly linked list behind a sentinel node, appended to
// in constant time through the tail. Allocation failure throws std::bad_alloc before
// anything is linked, so the list stays valid.
class RectList {
 public:
  RectList() noexcept : tail_(&head_) {}
  ~RectList() { clear(); }
  RectList(const RectList&) = delete;
  RectList& operator=(const RectList&) = delete;
  // A moved-from list is empty and usable; moving allocates nothing.
  RectList(RectList&& other) noexcept;
  RectList& operator=(RectList&& other) noexcept;

  void append(RectRecord record);
  // Frees every record; the list stays usable.
  void clear() noexcept;

  // First node after the sentinel, or null when empty. Iterate with node->next.
  const RectNode* first() const noexcept { return head_.next; }
  bool empty() const noexcept { return head_.next == nullptr; }

  // The records in placement order, read only.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RectRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = const RectRecord*;
    using reference = const RectRecord&;

    Iterator() noexcept = default;
    explicit Iterator(const RectNode* node) noexcept : node_(node) {}
    reference operator*() const noexcept { return node_->record; }
    pointer operator->() const noexcept { return &node_->record; }
    Iterator& operator++() noexcept {
      node_ = node_->next;
      return *this;
    }
    Iterator operator++(int) noexcept {
      Iterator before = *this;
      node_ = node_->next;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const RectNode* node_ = nullptr;
  };
  Iterator begin() const noexcept { return Iterator(first()); }
  Iterator end() const noexcept { return Iterator(nullptr); }

 private:
  // The sentinel lives in the list itself: making or moving a list allocates nothing.
  RectNode head_;
  RectNode* tail_;
};

}  // namespace boxwander
