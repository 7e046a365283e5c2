// Numbers handed out once each from a base upward, and given back for
// reuse: the lowest free number is always handed out first.

#ifndef CUNIQUE_NUMBERS_H
#define CUNIQUE_NUMBERS_H

#include "OrvanTypes.h"

class CUniqueNumbers {
 public:
  explicit CUniqueNumbers(u32 base);
  ~CUniqueNumbers();
  CUniqueNumbers(const CUniqueNumbers&) = delete;
  CUniqueNumbers& operator=(const CUniqueNumbers&) = delete;

  // The lowest free number, now in use. When none is free the table grows
  // by 1000 numbers, the first of which is handed out. 0 when the table
  // cannot grow.
  u32 GetFreeNumber();
  // Makes `number` free again; a number outside the table is ignored.
  void ReleaseNumber(u32 number);

 private:
  static constexpr u32 kGrowth = 1000;
  enum : unsigned char { kInUse = 0, kFree = 1 };

  u32 m_base;
  unsigned char** m_table = nullptr;  // one byte per number from the base
};

#endif  // CUNIQUE_NUMBERS_H
