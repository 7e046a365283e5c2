// Metafiles drawn through SVG (MetafileRenderer.h). libwmf keeps every
// allocation of a conversion in its own memory manager, through the
// counting allocator here, and frees it all when its API object is
// destroyed; libemf2svg hands its SVG text out in memory of the C heap.

#include "render/MetafileRenderer.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "CCGContextPixmap.h"
#include "CDrawingSurface.h"
#include "IPixmap.h"
#include "upmPictureDrawing.h"

namespace {

std::mutex g_drawingLock;

// libwmf's memory, counted against kLargestConverterMemory; each block
// carries its size in front of it.
struct tConverterMemory {
  u64 used = 0;
};

constexpr size_t kBlockHeader = 16;

void* reallocateBlock(void* context, void* memory, size_t size) {
  tConverterMemory* const counted = static_cast<tConverterMemory*>(context);
  u8* const block = memory ? static_cast<u8*>(memory) - kBlockHeader : nullptr;
  const u64 old = block ? *reinterpret_cast<u64*>(block) : 0;
  if (size > kLargestConverterMemory || counted->used - old + size > kLargestConverterMemory) return nullptr;
  u8* const grown = static_cast<u8*>(std::realloc(block, size + kBlockHeader));
  if (!grown) return nullptr;
  counted->used = counted->used - old + size;
  *reinterpret_cast<u64*>(grown) = size;
  return grown + kBlockHeader;
}

void* allocateBlock(void* context, size_t size) { return reallocateBlock(context, nullptr, size); }

void releaseBlock(void* context, void* memory) {
  if (!memory) return;
  u8* const block = static_cast<u8*>(memory) - kBlockHeader;
  static_cast<tConverterMemory*>(context)->used -= *reinterpret_cast<u64*>(block);
  std::free(block);
}

// One libwmf conversion, its API object destroyed with it.
class CWmfConversion {
 public:
  explicit CWmfConversion(const std::string& bytes) {
    wmfAPI_Options options = {};
    options.context = &m_memory;
    options.malloc = allocateBlock;
    options.realloc = reallocateBlock;
    options.free = releaseBlock;
    options.function = wmf_svg_function;
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
      if (m_api) wmf_api_destroy(m_api);
      m_api = nullptr;
      return;
    }
    // libwmf reads the memory it is given and never writes it.
    m_open = wmf_mem_open(m_api, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())),
                          long(bytes.size())) == wmf_E_None &&
             wmf_scan(m_api, 0, &m_bounds) == wmf_E_None;
  }
  ~CWmfConversion() {
    if (!m_api) return;
    if (m_open) wmf_mem_close(m_api);
    wmf_api_destroy(m_api);
  }
  CWmfConversion(const CWmfConversion&) = delete;
  CWmfConversion& operator=(const CWmfConversion&) = delete;

  bool scanned() const { return m_api && m_open; }
  // Width over height of the picture at one resolution both ways; 0 when
  // it has no size.
  double aspect() {
    unsigned width = 0, height = 0;
    if (wmf_display_size(m_api, &width, &height, 96, 96) != wmf_E_None || !width || !height) return 0;
    return double(width) / height;
  }
  // The SVG document of the picture at width x height pixels; empty for a
  // picture whose records draw nothing, which libwmf does not play.
  bool convert(u32 width, u32 height, std::string* svg) {
    svg->clear();
    if (!(m_bounds.BR.x > m_bounds.TL.x && m_bounds.BR.y > m_bounds.TL.y)) return true;
    wmf_svg_t* const device = WMF_SVG_GetData(m_api);
    device->out = wmf_stream_create(m_api, nullptr);
    if (!device->out) return false;
    device->bbox = m_bounds;
    device->width = width;
    device->height = height;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    const bool played = wmf_play(m_api, 0, &m_bounds) == wmf_E_None;
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(m_api, device->out, &text, &length);
    device->out = nullptr;
    if (!played || !text) return false;
    svg->assign(text, length);
    return true;
  }

 private:
  tConverterMemory m_memory;
  wmfAPI* m_api = nullptr;
  bool m_open = false;
  wmfD_Rect m_bounds = {};
};

bool enhancedToSvg(const std::string& bytes, u32 width, u32 height, std::string* svg) {
  generatorOptions options = {};
  options.nameSpace = nullptr;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* text = nullptr;
  size_t length = 0;
  const int converted = emf2svg(const_cast<char*>(bytes.data()), bytes.size(), &text, &length, &options);
  if (converted && text) svg->assign(text, length);
  std::free(text);
  return converted && !svg->empty();
}

// The SVG drawn into a white pixmap; an empty SVG leaves it white.
int drawSvg(const std::string& svg, u32 width, u32 height, IPixmap** out) {
  CCGContextPixmap* pixmap = nullptr;
  if (!CCGContextPixmap::newObject(width, height, &pixmap)) return kMetafileNotDrawn;
  CDrawingSurface* surface = nullptr;
  if (pixmap->getCGContext(&surface)) {
    if (svg.empty() || upmDrawSVG(svg.data(), svg.size(), surface)) {
      pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
    }
    surface->release();
  }
  pixmap->ExternalRelease();
  return *out ? kMetafileDrawn : kMetafileNotDrawn;
}

}  // namespace

void fitAspect(double aspect, u32 width, u32 height, u32* fittedWidth, u32* fittedHeight) {
  *fittedWidth = std::max<u32>(width, 1);
  *fittedHeight = std::max<u32>(height, 1);
  if (!(aspect > 0) || !std::isfinite(aspect)) return;
  if (aspect * *fittedHeight > *fittedWidth) {
    *fittedHeight = u32(std::clamp(std::lround(*fittedWidth / aspect), 1l, long(*fittedHeight)));
  } else {
    *fittedWidth = u32(std::clamp(std::lround(*fittedHeight * aspect), 1l, long(*fittedWidth)));
  }
}

int drawMetafile(const std::string& bytes, tMetafileKind kind, double aspect, u32 width, u32 height, u32 mostRecords,
                 IPixmap** out) {
  *out = nullptr;
  if (bytes.size() > kLargestDrawnMetafile) return kMetafileTooLargeToDraw;
  u32 records = 0;
  const CByteReader reader(bytes.data(), bytes.size());
  const tMetafileProblem problem = kind == kMetafilePlain ? checkPlainMetafileRecords(reader, mostRecords, &records)
                                                          : checkEnhMetafileRecords(reader, mostRecords, &records);
  if (problem != kMetafileRecordsGood) return problem;
  std::string svg;
  u32 fittedWidth = 0, fittedHeight = 0;
  {
    const std::lock_guard<std::mutex> guard(g_drawingLock);
    if (kind == kMetafilePlain) {
      CWmfConversion conversion(bytes);
      if (!conversion.scanned()) return kMetafileNotConverted;
      fitAspect(aspect > 0 ? aspect : conversion.aspect(), width, height, &fittedWidth, &fittedHeight);
      if (!conversion.convert(fittedWidth, fittedHeight, &svg)) return kMetafileNotConverted;
    } else {
      fitAspect(aspect, width, height, &fittedWidth, &fittedHeight);
      if (!enhancedToSvg(bytes, fittedWidth, fittedHeight, &svg)) return kMetafileNotConverted;
    }
  }
  return drawSvg(svg, fittedWidth, fittedHeight, out);
}
