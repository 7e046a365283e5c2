// Reading several optional items of a preference pack in turn: a missing
// item is passed over and its output keeps its default, while the first
// item that is present but cannot be read ends the reading, leaving the
// outputs of the items after it at their defaults too.

#ifndef PRESENT_ITEMS_H
#define PRESENT_ITEMS_H

#include "CBasePrefs.h"
#include "uerErrors.h"

class CPresentItems {
 public:
  explicit CPresentItems(IPack* pack) : m_pack(pack) {}

  CPresentItems& read(unsigned key, CXString* text) {
    return step(key, [&] { return CBasePrefs::getStringItem(m_pack, key, text); });
  }
  CPresentItems& read(unsigned key, int* value) {
    return step(key, [&] { return CBasePrefs::getLongItem(m_pack, key, value); });
  }
  CPresentItems& read(unsigned key, unsigned* value) {
    int stored = 0;
    return step(key, [&] {
      if (!CBasePrefs::getLongItem(m_pack, key, &stored)) return 0;
      *value = unsigned(stored);
      return 1;
    });
  }

 private:
  template <class tRead>
  CPresentItems& step(unsigned key, tRead readItem) {
    int has = 0;
    CuerSilentScope silent;
    if (m_stopped || !m_pack || m_pack->hasKey(key, &has) != kcomSuccess) {
      m_stopped = true;
    } else if (has && !readItem()) {
      m_stopped = true;
    }
    return *this;
  }

  IPack* m_pack;
  bool m_stopped = false;
};

#endif  // PRESENT_ITEMS_H
