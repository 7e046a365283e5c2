// The give-back of the loaded libraries' read-only pages
// (CLibraryPageGiveBack.h), over the dynamic loader's list of loaded
// objects and their program headers.

#include "CLibraryPageGiveBack.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

struct tPageRange {
  uintptr_t start;
  uintptr_t end;
};

// The whole pages of [start, end), or an empty range.
tPageRange wholePages(uintptr_t start, uintptr_t end, uintptr_t page) {
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = end & ~(page - 1);
  return first < last ? tPageRange{first, last} : tPageRange{0, 0};
}

bool overlaps(const tPageRange& range, uintptr_t start, uintptr_t end) {
  return range.start < end && start < range.end;
}

// Whether the loader wrote into the object's code to relocate it (text
// relocations): its read-only segments then hold written pages.
bool hasTextRelocations(const dl_phdr_info& object) {
  for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i) {
    if (object.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + object.dlpi_phdr[i].p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_TEXTREL) return true;
      if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0) return true;
    }
  }
  return false;
}

// Whether a segment of `object` is only read: loaded, not writable, and no
// page of `range` (its whole pages) written by the loader or the program.
bool isReadOnlySegment(const dl_phdr_info& object, const ElfW(Phdr) & segment, const tPageRange& range) {
  if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) return false;
  for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i) {
    const ElfW(Phdr)& other = object.dlpi_phdr[i];
    const bool written = other.p_type == PT_GNU_RELRO || (other.p_type == PT_LOAD && (other.p_flags & PF_W) != 0);
    const uintptr_t start = object.dlpi_addr + other.p_vaddr;
    if (written && overlaps(range, start, start + other.p_memsz)) return false;
  }
  return true;
}

int giveBackObject(dl_phdr_info* object, size_t, void* given) {
  // The kernel's virtual library is no file's mapping.
  if (object->dlpi_name && std::strstr(object->dlpi_name, "linux-vdso")) return 0;
  if (hasTextRelocations(*object)) return 0;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    const uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    const tPageRange range = wholePages(start, start + segment.p_memsz, page);
    if (range.start == range.end || !isReadOnlySegment(*object, segment, range)) continue;
    if (madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_DONTNEED) == 0)
      *static_cast<size_t*>(given) += range.end - range.start;
  }
  return 0;
}

}  // namespace

CLibraryPageGiveBack::CLibraryPageGiveBack(double periodSeconds) : m_periodSeconds(periodSeconds) {}

bool CLibraryPageGiveBack::look(double now) {
  if (now < m_nextLook && now > m_nextLook - 2 * m_periodSeconds) return false;
  m_nextLook = now + m_periodSeconds;
  giveBackReadOnlyPages();
  return true;
}

size_t CLibraryPageGiveBack::giveBackReadOnlyPages() {
  size_t given = 0;
  dl_iterate_phdr(giveBackObject, &given);
  return given;
}
