#include "geometry/rect_list.h"

#include <utility>

namespace boxwander {

RectList::RectList(RectList&& other) noexcept : tail_(&head_) {
  *this = std::move(other);
}

RectList& RectList::operator=(RectList&& other) noexcept {
  if (this != &other) {
    clear();
    head_.next = other.head_.next;
    tail_ = other.empty() ? &head_ : other.tail_;
    other.head_.next = nullptr;
    other.tail_ = &other.head_;
  }
  return *this;
}

void RectList::append(RectRecord record) {
  // Allocated before anything is linked: a failed allocation leaves the list as it was.
  auto* node = new RectNode{record, nullptr};
  tail_->next = node;
  tail_ = node;
}

void RectList::clear() noexcept {
  RectNode* node = head_.next;
  while (node != nullptr) {
    RectNode* next = node->next;
    delete node;
    node = next;
  }
  head_.next = nullptr;
  tail_ = &head_;
}

}  // namespace boxwander
