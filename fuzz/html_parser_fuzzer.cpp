// Parses arbitrary bytes as a web page with the HTML parser: as a page and
// as an MHT archive, with and without its picture list (the asset answers
// a POSIX path), and, behind the UTF-16 mark FF FE, as a UTF-16 page.
// Whatever the bytes, a parse answers a result or a failure, fills rows
// no longer than their buffers and reads nothing outside the held page
// (the sanitizers see to that); its scans are linear, so a megabyte parses
// well within the run's time limit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "HTML_Parser.h"
#include "TestStreams.h"
#include "ommMemory.h"

namespace {

// A page file at a fixed path over the fuzz input's bytes.
class CPageAsset final : public CAssetAccessStub, public IUnixFileAssetAccess {
 public:
  explicit CPageAsset(IDataStream* stream) : m_stream(stream) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnixFileAssetAccess) {
      *out = static_cast<IUnixFileAssetAccess*>(this);
      return kcomSuccess;
    }
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = m_stream;
    return kcomSuccess;
  }
  tResultCode getPathname(unsigned short** path) override {
    return CXString("/srv/site/pages/page.html").getNewUString(path) ? kcomSuccess : kcomFailure;
  }
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }

 private:
  IDataStream* m_stream;
};

void parse(const std::string& bytes, int isMHT, bool withPictures) {
  MemoryStream stream;
  stream.bytes = bytes;
  CPageAsset asset(&stream);
  CMetadataStrings strings(kHTMLStringCount, 1);
  u8 charset[kHTMLCharsetBufferBytes] = {};
  char* pictures = nullptr;
  tHTMLSetupValues settings;
  settings.limitText = bytes.size() % 2;
  settings.maxText = u32(bytes.size() / 3);
  CHTML_Parser().parseHTML(&asset, isMHT, settings, &strings, charset, withPictures ? &pictures : nullptr);
  if (pictures) ommDisposePtr(pictures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  parse(bytes, 0, true);
  parse(bytes, 0, false);
  parse(bytes, 1, true);
  parse("\xFF\xFE" + bytes, 0, false);
  return 0;
}
