// TEngineObjectSlot<T>: the engine object that an in-process table form
// wraps, with the flag that it is registered as the object's listener.
// The form's callers read it on their threads while the engine's closing
// event empties it on the engine's, so every access takes a short lock and
// a caller works on its own reference: an object emptied meanwhile stays
// alive until that caller is done with it.

#ifndef ENGINE_OBJECT_SLOT_H
#define ENGINE_OBJECT_SLOT_H

#include <mutex>

#include "CInterfacePtr.h"

template <class T>
class TEngineObjectSlot {
 public:
  // The held object with a reference for the caller; 0 (and null) when
  // empty.
  int get(T** out) const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    *out = m_object;
    if (!*out) return 0;
    (*out)->AddRef();
    return 1;
  }

  // Holds `object` in place of the one held so far (the flag stays).
  void hold(T* object) {
    CInterfacePtr<T> previous;
    const std::lock_guard<std::mutex> guard(m_mutex);
    previous = m_object;
    m_object = object;
  }

  int isRegistered() const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_registered;
  }
  void setRegistered(int registered) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_registered = registered;
  }

  // Empties the slot. When it held an object with the flag set, the flag is
  // cleared and the object handed to *registered, with a reference, for
  // unregistering (1);
  // otherwise 0. Only one of several callers at once gets it.
  int empty(T** registered) {
    CInterfacePtr<T> dropped;  // released after the lock
    const std::lock_guard<std::mutex> guard(m_mutex);
    const int wasRegistered = m_object && m_registered;
    if (wasRegistered) {
      *registered = m_object;
      (*registered)->AddRef();
      m_registered = 0;
    }
    dropped = m_object;
    m_object = nullptr;
    return wasRegistered;
  }

 private:
  mutable std::mutex m_mutex;
  CInterfacePtr<T> m_object;
  int m_registered = 0;
};

#endif  // ENGINE_OBJECT_SLOT_H
