#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "app/rename_chain.h"

namespace merivol::recover {

// A table with one element for each position of the chain (0 for FILONE.TMP, 1 to N the
// listed names), for each entry those names stand for, or for each action of a plan, indexed
// as they are counted: by int. A vector besides, for building and walking it.
template <typename T>
class ByPosition : public std::vector<T> {
 public:
  ByPosition() = default;
  explicit ByPosition(int count) : std::vector<T>(chain::slot(count)) {}
  ByPosition(int count, const T& value) : std::vector<T>(chain::slot(count), value) {}
  ByPosition(std::initializer_list<T> items) : std::vector<T>(items) {}

  decltype(auto) operator[](int position) {
    return std::vector<T>::operator[](chain::slot(position));
  }
  decltype(auto) operator[](int position) const {
    return std::vector<T>::operator[](chain::slot(position));
  }
  // The number of positions.
  int count() const { return static_cast<int>(this->size()); }
};

}  // namespace merivol::recover
