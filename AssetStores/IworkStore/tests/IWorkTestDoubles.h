// Doubles of the IworkStore tests for what no deliverable builds: the PDF
// filter that draws a package's saved preview (a CFilterModule whose
// getPreview hands out a paged picture), and that paged picture, an
// IPixmap with IMultiPage whose width tells the page it was switched to.

#ifndef IWORK_STORE_TESTS_IWORK_TEST_DOUBLES_H
#define IWORK_STORE_TESTS_IWORK_TEST_DOUBLES_H

#include <atomic>
#include <string>

#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"

namespace iwork_test {

// `pages` pages of width 100 + page, height 50; pixels are not kept.
// Lives on the heap while referenced.
class CPagedPixmap final : public IPixmap, public IMultiPage {
 public:
  explicit CPagedPixmap(unsigned pages) : m_pages(pages) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IPixmap) {
      *out = static_cast<IPixmap*>(this);
    } else if (iid == IID_IMultiPage) {
      *out = static_cast<IMultiPage*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    const u32 left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override {
    *bitsPerPixel = 24;
    *width = 100 + m_page;
    *height = 50;
    return kcomSuccess;
  }
  tResultCode getPixelsInRect(unsigned, unsigned, unsigned, unsigned, unsigned, void*) override {
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }
  tResultCode getPageCount(unsigned* count) override {
    *count = m_pages;
    return kcomSuccess;
  }
  tResultCode setPage(unsigned index) override {
    if (index >= m_pages) return kcomFailure;
    m_page = index;
    return kcomSuccess;
  }
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override {
    *width = 100 + m_pages;
    *height = 50;
    return kcomSuccess;
  }

 private:
  std::atomic<u32> m_references{1};
  unsigned m_pages;
  unsigned m_page = 0;
};

// The PDF filter: a paged picture of `pages` pages for any asset whose data
// begin "%PDF".
class CPdfFilterDouble final : public CFilterModule {
 public:
  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    ++calls;
    *preview = nullptr;
    CInterfacePtr<IDataStream> stream;
    char head[4] = {};
    if (!(type == IID_IPixmap) || asset->getDataStream(0, &stream) != kcomSuccess || !stream ||
        stream->setPos(0) != kcomSuccess || stream->read(head, 4) != kcomSuccess ||
        std::string(head, 4) != "%PDF") {
      return kcomFailure;
    }
    *preview = static_cast<IPixmap*>(new CPagedPixmap(pages));
    return kcomSuccess;
  }
  // The filter as the host hands it out; no reference added.
  IPlugInModule* plugIn() {
    IPlugInModule* module = nullptr;
    ExternalQueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module));
    if (module) module->Release();
    return module;
  }

  std::atomic<int> calls{0};
  unsigned pages = 5;
};

}  // namespace iwork_test

#endif  // IWORK_STORE_TESTS_IWORK_TEST_DOUBLES_H
