// The TIFF reader over libtiff (TiffReader.h): the data stream behind
// libtiff's client procedures, per-file error and warning handlers on the
// open options (libtiff's own handlers are process-wide and print), and
// the page list read from the byte-level structure, which bounds the chain
// and steps over loops before libtiff follows it.

#include "reader/TiffReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <unordered_set>

#include "CXString.h"
#include "uerErrors.h"

namespace {

constexpr u16 kTagNewSubfileType = 254;
constexpr u16 kTagSubfileType = 255;
constexpr u16 kTagImageWidth = 256;
constexpr u16 kTagImageLength = 257;
constexpr u16 kTagOrientation = 274;
constexpr u16 kTagSubIFDs = 330;
// NewSubfileType bits, and the old SubfileType's value of a reduced image.
constexpr u64 kSubfileReduced = 1;
constexpr u64 kSubfileMask = 4;
constexpr u64 kOldSubfileReduced = 2;
// A page names at most this many reduced copies through its SubIFDs tag.
constexpr u64 kMaxSubIFDs = 64;

struct tOptionsFreer {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::string formatted(const char* module, const char* format, va_list args) {
  char text[512];
  vsnprintf(text, sizeof text, format, args);
  return module && *module ? std::string(module) + ": " + text : std::string(text);
}

// The first integer of `tag` in the directory, or `otherwise`.
u64 firstInteger(const CTiffStructure& structure, const CTiffDirectory& directory, u16 tag, u64 otherwise) {
  std::vector<u8> value;
  if (!structure.readTagValue(directory, tag, 64, &value)) return otherwise;
  const tTiffEntry* entry = directory.find(tag);
  const std::vector<u64> numbers = structure.integers(entry->type, value);
  return numbers.empty() ? otherwise : numbers[0];
}

// The image of a directory, and whether it is a reduced copy or a mask;
// false for a directory without an image size.
bool imageOf(const CTiffStructure& structure, const CTiffDirectory& directory, tTiffImage* image, bool* reduced,
             bool* mask) {
  const u64 width = firstInteger(structure, directory, kTagImageWidth, 0);
  const u64 height = firstInteger(structure, directory, kTagImageLength, 0);
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return false;
  image->directory = directory.offset();
  image->width = u32(width);
  image->height = u32(height);
  image->orientation = unsigned(firstInteger(structure, directory, kTagOrientation, 1));
  const u64 kind = firstInteger(structure, directory, kTagNewSubfileType, 0);
  *reduced = (kind & kSubfileReduced) || firstInteger(structure, directory, kTagSubfileType, 0) == kOldSubfileReduced;
  *mask = (kind & kSubfileMask) != 0;
  return true;
}

// The images that the page's SubIFDs tag names.
void addSubImages(const CTiffStructure& structure, const CTiffDirectory& directory, tTiffPage* page) {
  std::vector<u8> value;
  const tTiffEntry* subIFDs = directory.find(kTagSubIFDs);
  if (!subIFDs || subIFDs->count > kMaxSubIFDs || !structure.readValue(*subIFDs, kMaxSubIFDs * 8, &value)) return;
  CTiffDirectory sub;
  for (const u64 offset : structure.integers(subIFDs->type, value)) {
    tTiffImage image;
    bool reduced = false, mask = false;
    if (structure.readDirectory(offset, &sub) && imageOf(structure, sub, &image, &reduced, &mask) && !mask) {
      page->reduced.push_back(image);
    }
  }
}

}  // namespace

// libtiff's view of the reader's stream.
struct tTiffClientProcedures {
  static CTiffReader* readerOf(thandle_t handle) { return static_cast<CTiffReader*>(handle); }

  static tmsize_t read(thandle_t handle, void* buffer, tmsize_t count) {
    const CTiffStructure& structure = readerOf(handle)->m_structure;
    u64 pos = 0;
    if (count < 0 || structure.stream()->getPos(&pos) != kcomSuccess || pos > structure.size()) return -1;
    // The stream reads only whole requests; libtiff asks past the end and
    // expects what is there.
    const u64 available = std::min<u64>(u64(count), structure.size() - pos);
    if (available && structure.stream()->read(buffer, available) != kcomSuccess) return -1;
    return tmsize_t(available);
  }

  static tmsize_t write(thandle_t, void*, tmsize_t) { return -1; }

  static toff_t seek(thandle_t handle, toff_t offset, int whence) {
    const CTiffStructure& structure = readerOf(handle)->m_structure;
    u64 base = 0;
    if (whence == SEEK_CUR && structure.stream()->getPos(&base) != kcomSuccess) return toff_t(-1);
    if (whence == SEEK_END) base = structure.size();
    const u64 target = base + offset;
    if (target < base || target > structure.size() || structure.stream()->setPos(target) != kcomSuccess) {
      return toff_t(-1);
    }
    return target;
  }

  static int close(thandle_t) { return 0; }
  static toff_t size(thandle_t handle) { return readerOf(handle)->m_structure.size(); }

  static int map(thandle_t handle, void** base, toff_t* size) {
    CTiffReader* reader = readerOf(handle);
    const CTiffStructure& structure = reader->m_structure;
    if (structure.size() == 0 || structure.size() > CTiffReader::kLargestMappedFile) return 0;
    try {
      reader->m_mapped.resize(size_t(structure.size()));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (structure.stream()->setPos(0) != kcomSuccess ||
        structure.stream()->read(reader->m_mapped.data(), structure.size()) != kcomSuccess) {
      reader->m_mapped.clear();
      return 0;
    }
    *base = reader->m_mapped.data();
    *size = structure.size();
    return 1;
  }

  static void unmap(thandle_t handle, void*, toff_t) {
    std::vector<u8>().swap(readerOf(handle)->m_mapped);
  }
};

CTiffReader::~CTiffReader() {
  if (m_tiff) TIFFClose(m_tiff);
  m_warnings.flush(m_sourceName);
}

tResultCode CTiffReader::open(IDataStream* stream, std::unique_ptr<CTiffReader>* out) {
  std::unique_ptr<CTiffReader> reader(new (std::nothrow) CTiffReader);
  if (!reader) {
    uerNoError(kTiffErrorNoMemory);
    return kcomFailure;
  }
  if (!reader->m_structure.open(stream)) return kcomFailure;
  reader->listPages();
  if (!reader->openLibrary()) return reader->failure();
  if (reader->m_pages.empty()) {
    reader->m_error = "The TIFF data hold no image.";
    return reader->failure();
  }
  if (!reader->select(reader->m_pages[0].directory)) return kcomFailure;
  *out = std::move(reader);
  return kcomSuccess;
}

void CTiffReader::listPages() {
  std::unordered_set<u64> seen;
  CTiffDirectory directory;
  for (u64 offset = m_structure.header().firstDirectory;
       offset != 0 && seen.size() < kMaxDirectories && seen.insert(offset).second; offset = directory.nextOffset()) {
    if (!m_structure.readDirectory(offset, &directory)) break;
    tTiffPage page;
    bool reduced = false, mask = false;
    if (!imageOf(m_structure, directory, &page, &reduced, &mask) || mask) continue;
    if (reduced && !m_pages.empty()) {
      m_pages.back().reduced.push_back(page);
      continue;
    }
    addSubImages(m_structure, directory, &page);
    m_pages.push_back(std::move(page));
  }
}

bool CTiffReader::openLibrary() {
  const std::unique_ptr<TIFFOpenOptions, tOptionsFreer> options(TIFFOpenOptionsAlloc());
  if (!options) return false;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kLargestLibraryBlock));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keepWarning, this);
  // libtiff reads the header from where the stream stands.
  if (m_structure.stream()->setPos(0) != kcomSuccess) return false;
  m_tiff = TIFFClientOpenExt("TIFF data", "r", this, tTiffClientProcedures::read, tTiffClientProcedures::write,
                             tTiffClientProcedures::seek, tTiffClientProcedures::close, tTiffClientProcedures::size,
                             tTiffClientProcedures::map, tTiffClientProcedures::unmap, options.get());
  if (m_tiff) m_current = TIFFCurrentDirOffset(m_tiff);
  return m_tiff != nullptr;
}

int CTiffReader::select(u64 directory) {
  m_error.clear();
  if (directory == m_current) return 1;
  if (!TIFFSetSubDirectory(m_tiff, directory)) {
    // libtiff keeps no directory it could not read.
    m_current = 0;
    failure();
    return 0;
  }
  m_current = directory;
  return 1;
}

tResultCode CTiffReader::failure() const {
  CXString text(m_error.empty() ? "The TIFF data cannot be read." : m_error.c_str());
  uerNoErrorParam(kTiffErrorUnreadable, &text);
  return kcomFailure;
}

void CTiffReader::noteError(const std::string& text) {
  if (m_error.empty()) m_error = text;
}

tResultCode CTiffReader::failWith(const std::string& text) {
  noteError(text);
  return failure();
}

int CTiffReader::keepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  CTiffReader* reader = static_cast<CTiffReader*>(user);
  if (reader->m_error.empty()) reader->m_error = formatted(module, format, args);
  return 1;
}

int CTiffReader::keepWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
  static_cast<CTiffReader*>(user)->m_warnings.add(formatted(module, format, args));
  return 1;
}
