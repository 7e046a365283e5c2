// A value of type T that every thread holds for itself, with a process-wide
// default for threads that never stored one.
//
// Each thread's value lives in a heap cell of its own, made on the thread's
// first store and destroyed when the thread ends. Reading returns a copy of
// the calling thread's value, or of the default. For a pointer type only the
// pointer is kept: what it points to is not released with the cell.
//
// The object normally lives as long as the library that defines it.
// Destroying it frees the destroying thread's cell only: cells of threads
// still running are lost.

#ifndef CCTH_LOCAL_STORAGE_H
#define CCTH_LOCAL_STORAGE_H

#include <pthread.h>

#include <new>

template <class T>
class CCthLocalStorage {
 public:
  explicit CCthLocalStorage(const T& defaultValue) : m_default(defaultValue) {
    m_hasKey = pthread_key_create(&m_key, freeDataProc) == 0;
  }
  virtual ~CCthLocalStorage() {
    if (!m_hasKey) return;
    freeDataProc(cell());
    pthread_key_delete(m_key);
    m_hasKey = false;  // late readers, during the library's unload, get the default
  }
  CCthLocalStorage(const CCthLocalStorage&) = delete;
  CCthLocalStorage& operator=(const CCthLocalStorage&) = delete;

  operator T() const {
    const T* value = cell();
    return value ? *value : m_default;
  }

  // Stores the calling thread's value. When no cell can be had, the thread's
  // value stays as it was.
  CCthLocalStorage& operator=(const T& value) {
    if (T* existing = cell()) {
      *existing = value;
    } else if (T* made = m_hasKey ? new (std::nothrow) T(value) : nullptr) {
      if (pthread_setspecific(m_key, made) != 0) delete made;
    }
    return *this;
  }

 private:
  T* cell() const { return m_hasKey ? static_cast<T*>(pthread_getspecific(m_key)) : nullptr; }
  static void freeDataProc(void* cell) { delete static_cast<T*>(cell); }

  pthread_key_t m_key{};
  bool m_hasKey;
  T m_default;
};

#endif  // CCTH_LOCAL_STORAGE_H
