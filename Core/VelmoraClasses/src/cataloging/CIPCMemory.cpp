// Named shared-memory segments (CIPCMemory.h) over POSIX shared memory
// (shm_open, ftruncate, mmap, shm_unlink).

#include "CIPCMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cataloging/IPCSupport.h"

CIPCMemory::CIPCMemory() = default;

CIPCMemory::~CIPCMemory() { close(); }

int CIPCMemory::initialize(unsigned size, char** address) {
  m_size = size;
  if (!createKey()) return 0;
  // A new segment has no size until it is given one.
  if (ftruncate(m_descriptor, off_t(size)) == 0 && map(address)) return 1;
  destroy();
  return 0;
}

int CIPCMemory::initialize(unsigned key, unsigned size, char** address) {
  m_key = key;
  m_size = size;
  if (!open()) return 0;
  // Mapped bytes beyond the segment's end would fault when touched.
  struct stat status = {};
  if (fstat(m_descriptor, &status) == 0 && status.st_size >= off_t(size) && map(address)) return 1;
  close();
  return 0;
}

int CIPCMemory::create() {
  const tIPCShortName name(kIPCMemoryPrefix, m_key);
  if (!name.valid) return 0;
  const int descriptor = shm_open(name.text, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (descriptor == -1) return 0;
  m_descriptor = descriptor;
  return 1;
}

int CIPCMemory::createKey() {
  return ipcCreateUnderNewKey(kIPCNameAttempts, &m_key, [this] { return create(); });
}

int CIPCMemory::open() {
  const tIPCShortName name(kIPCMemoryPrefix, m_key);
  m_descriptor = name.valid ? shm_open(name.text, O_RDWR, 0600) : -1;
  return m_descriptor == -1 ? 0 : 1;
}

int CIPCMemory::map(char** address) {
  if (m_descriptor == -1 || m_size == 0 || !address) return 0;
  void* mapped = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_descriptor, 0);
  if (mapped == MAP_FAILED) return 0;
  m_address = static_cast<char*>(mapped);
  *address = m_address;
  return 1;
}

int CIPCMemory::unmap() {
  if (!m_address) return 0;
  const int result = munmap(m_address, m_size);
  m_address = nullptr;
  return result == 0 ? 1 : 0;
}

int CIPCMemory::unlink() {
  const tIPCShortName name(kIPCMemoryPrefix, m_key);
  return name.valid && shm_unlink(name.text) == 0 ? 1 : 0;
}

int CIPCMemory::close() {
  if (m_address) unmap();
  if (m_descriptor != -1) {
    ::close(m_descriptor);
    m_descriptor = -1;
  }
  return 1;
}

int CIPCMemory::destroy() {
  close();
  return m_key != 0 ? unlink() : 1;
}
