// Feeds arbitrary bytes to the asset reference's readers: the first byte
// chooses the form, the rest is the bytes of an asset reference field (even
// first byte) or, as UTF-8, an XML text (odd; only a text that starts as
// markup, so that no text is taken for a path). Whatever the input, reading
// either fails or gives a reference that keeps its promises: once written,
// its bytes and its XML text read back into references of as many levels
// that write the same bytes; never a crash.
//
// The library runs over the real asset-store manager of the built
// components module and the POSIX file store plug-in, whose parts are the
// ones the pack may name; records of any other store are dropped. Its
// local session has an options store that holds nothing, the tests'
// connection manager and user information doubles (built beside the
// catalog-reference fuzzer).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CAssetReference.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "FuzzVelmoraLibrary.h"
#include "IAssetStoreMgr.h"
#include "IConnectionManager.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "uerErrors.h"

namespace {

FuzzEmptyOptions g_options;
CVelmoraSession* g_session = nullptr;

bool start() {
  fuzzCheck(comInit() == 1);
  fuzzRegisterModule(ASSET_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzRegisterDouble(ASSET_REFERENCE_FUZZER_CLIENTS_MODULE, CLSID_CAssetStoreMgr);
  fuzzRegisterModule(ASSET_REFERENCE_FUZZER_FILE_STORE_MODULE);
  fuzzRegisterDouble(ASSET_REFERENCE_FUZZER_CONNECTIONS_MODULE, CLSID_CConnectionManager);
  fuzzRegisterDouble(ASSET_REFERENCE_FUZZER_USERS_MODULE, CLSID_CUserInfo);
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&g_options);
  fuzzCheck(CVelmora::initModule() == 1);
  fuzzCheck(CVelmoraSession::getLocalVelmoraSession(&g_session) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CAssetReference* fromBytes(const unsigned char* data, size_t size) {
  CStdArray<unsigned char> bytes;
  fuzzCheck(bytes.initialize(u32(size)) == 1);
  if (size) std::memcpy(bytes.elements, data, size);
  CAssetReference* made = nullptr;
  return CAssetReference::newObject(g_session, nullptr, bytes, CXString(), &made) ? made : nullptr;
}

CAssetReference* fromXML(const CXString& text) {
  CAssetReference* made = nullptr;
  return CAssetReference::newObject(g_session, text, CXString(), &made) ? made : nullptr;
}

unsigned levelsOf(CAssetReference* reference) {
  unsigned levels = 0;
  fuzzCheck(reference->countLevels(&levels) == 1);
  return levels;
}

std::string bytesOf(CAssetReference* reference) {
  CStdArray<unsigned char> bytes;
  fuzzCheck(reference->getCoreValue(&bytes) == 1);
  return std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count);
}

CAssetReference* readBack(const std::string& bytes) {
  CAssetReference* const read = fromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  fuzzCheck(read != nullptr);
  return read;
}

// The first writing may lose what the reading could not keep (the records
// of stores that are not installed, levels past an empty one) and put each
// level's native part first; from the second on, the forms agree.
void checkReadsBack(CAssetReference* reference) {
  CXString shown;
  reference->getDisplayString(&shown);
  CAssetReference* const again = readBack(bytesOf(reference));
  const std::string settled = bytesOf(again);
  CAssetReference* const third = readBack(settled);
  fuzzCheck(levelsOf(third) == levelsOf(again));
  fuzzCheck(bytesOf(third) == settled);
  third->Release();

  CXString xml;
  fuzzCheck(again->getAsXML(&xml) == 1);
  CAssetReference* const parsed = fromXML(xml);
  fuzzCheck(parsed != nullptr);
  fuzzCheck(levelsOf(parsed) == levelsOf(again));
  fuzzCheck(bytesOf(parsed) == settled);
  parsed->Release();
  again->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  if (size < 1 || size > 1 << 20) return 0;
  CAssetReference* reference = nullptr;
  if (data[0] & 1) {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.empty() || text[0] != '<') return 0;
    reference = fromXML(CXString(text.c_str()));
  } else {
    reference = fromBytes(data + 1, size - 1);
  }
  if (reference) {
    checkReadsBack(reference);
    reference->Release();
  }
  uerResetError();
  return 0;
}
