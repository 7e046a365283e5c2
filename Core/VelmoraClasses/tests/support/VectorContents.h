// The entries of a CStdVector as a std::vector, for comparing in tests.

#ifndef VELMORA_CLASSES_TESTS_VECTOR_CONTENTS_H
#define VELMORA_CLASSES_TESTS_VECTOR_CONTENTS_H

#include <vector>

#include "CStdVector.h"

template <class T>
std::vector<T> contentsOf(const CStdVector<T>& vector) {
  std::vector<T> contents;
  for (unsigned index = 0; index < vector.size(); ++index) {
    T entry{};
    vector.get(index, &entry);
    contents.push_back(entry);
  }
  return contents;
}

#endif  // VELMORA_CLASSES_TESTS_VECTOR_CONTENTS_H
