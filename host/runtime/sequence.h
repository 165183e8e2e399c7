// The host runtime's sequence: a counted array of values.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

template <class T>
class Sequence : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  Sequence() = default;
  Sequence(std::initializer_list<T> values) : std::vector<T>(values) {}
  long getLength() const { return static_cast<long>(this->size()); }
  const T* getConstArray() const { return this->data(); }
  T* getArray() { return this->data(); }
  void realloc(long length) { this->resize(static_cast<size_t>(length)); }
};

// Removes the element at index; later ones move down.
template <class T>
void SequenceRemoveElementAt(Sequence<T>& seq, long index) {
  if (index >= 0 && index < seq.getLength()) seq.erase(seq.begin() + index);
}
