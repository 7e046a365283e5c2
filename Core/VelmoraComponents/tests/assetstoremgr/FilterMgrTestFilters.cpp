// The filter manager's test filters (FilterMgrTestFilters.h).

#include "FilterMgrTestFilters.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The one-entry field table that CTestFilterBase passes to CFilterModule for every filter here.
// They all declare the same field, so a test can read kMagicField whichever filter ran.
const tFieldEntry3 kFields[] = {{kMagicField, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr}};

const tFilterFormatEntry kMagicFormats[] = {
    {"mgc", 200, "MAGC", "ORVN", "image/x-magic"},
    {"mgp", 201, "MAGP", "ORVN", nullptr},
};
// An index into kMagicFormats, not a format number: 1 is the "mgp" entry. Reordering that table
// would give the priority to the other format.
constexpr unsigned kMagicPriorityFormat = 1;
const tFilterFormatEntry kRefusingFormats[] = {{"ref", 200, "REFU", "ORVN", nullptr}};
const tFilterFormatEntry kThrowingFormats[] = {{"thr", 200, "THRW", "ORVN", nullptr}};
// Repeats the "thr" entry first, so that index 0 means the same format before and after the setup
// dialog; "th2" becomes index 1.
const tFilterFormatEntry kThrowingFormatsAfterSetup[] = {{"thr", 200, "THRW", "ORVN", nullptr},
                                                         {"th2", 201, "THR2", "ORVN", nullptr}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// Whether the asset's data starts with `magic` (four bytes).
bool startsWith(IAssetAccess* asset, const char* magic) {
  IDataStream* stream = nullptr;
  char head[4] = {};
  // The order matters: each test guards the next, so a null asset, a failed or empty stream and a
  // failed read all give false. Bytes that a short read leaves unfilled stay zero and cannot match
  // a letter of the magic.
  const bool found = asset && !comFailed(asset->getDataStream(0, &stream)) && stream &&
                     !comFailed(stream->read(head, sizeof head)) && std::memcmp(head, magic, 4) == 0;
  if (stream) stream->Release();
  return found;
}

bool isMagic(IAssetAccess* asset) { return startsWith(asset, "MAGC"); }

tResultCode setMagicField(IAssetInformation* info, const char* value) {
  // A named local, since the pointer passed on the next line must stay valid during the call.
  CXString text(value);
  return info->setFieldStringValue(kMagicField, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()));
}

// A test filter named `name` over `formats`, whose format names count the
// requests.
class CTestFilterBase : public CFilterModule {
 public:
  // Keeps the `name` pointer without copying the text, so it must outlive the filter; the derived
  // classes pass string literals.
  CTestFilterBase(const char* name, unsigned long formatCount, const tFilterFormatEntry* formats)
      : CFilterModule(1, std::size(kFields), kFields, formatCount, formats), m_name(name) {}

  tResultCode getUIName(unsigned, unsigned short** name) override {
    return CXString(m_name).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  // Language 1 asked of a new Magic filter for index 1 gives "Magic mgp L1 #1", and then for index
  // 0 "Magic mgc L1 #2": the count runs per language, not per format. A request turned away by the
  // index or extension test is not counted.
  tResultCode getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name) override {
    unsigned count = 0;
    countSupportedFormats(&count);
    unsigned short* extension = nullptr;
    if (index >= count || comFailed(getIndDefaultExtension(index, &extension))) return kcomFailure;
    const std::string text = std::string(m_name) + " " + CXString(extension).getUTF8String() + " L" +
                             std::to_string(language) + " #" + std::to_string(++m_nameRequests[language]);
    uStringDispose(extension);
    return CXString(text.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }

 protected:
  using CFilterModule::writeAssetInformation;

  const char* const m_name;

 private:
  // Keyed by language; a language's first request creates its entry at 0. The counts belong to the
  // instance, so a newly created filter starts again at #1.
  std::map<unsigned, unsigned> m_nameRequests;
};

class CMagicFilter : public CTestFilterBase {
 public:
  explicit CMagicFilter(const char* name) : CTestFilterBase(name, std::size(kMagicFormats), kMagicFormats) {}

  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override {
    *priority = index == kMagicPriorityFormat ? 1 : 0;
    return kcomSuccess;
  }
  // "STOP" is tested before the magic, as such a file would otherwise get the plain kcomFailure of
  // an unrecognised one.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned, IAssetInformation* info) override {
    // The user's cancel, as a filter that shows progress meets it.
    if (startsWith(asset, "STOP")) return uerNoError(1) ? kcomFailure : kcomNotImplemented;
    return isMagic(asset) ? setMagicField(info, m_name) : kcomFailure;
  }
  // Only looks at the asset's first bytes; the name goes into `info`, where the caller can see
  // which filter took the write.
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned, IAssetAccess* asset) override {
    return isMagic(asset) ? setMagicField(info, m_name) : kcomFailure;
  }
  // On failure `*preview` is left as it was.
  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID, unsigned, unsigned, void** preview) override {
    if (!isMagic(asset)) return kcomFailure;
    *preview = const_cast<char*>(m_name);
    return kcomSuccess;
  }
};

class CMagic : public CMagicFilter {
  ORVAN_DECLARE_CREATABLE(CMagic)
 public:
  CMagic() : CMagicFilter("Magic") {}
};

// Accepts the same files and formats as CMagic, so the name left in kMagicField tells which of the
// two was called.
class CMagicToo : public CMagicFilter {
  ORVAN_DECLARE_CREATABLE(CMagicToo)
 public:
  CMagicToo() : CMagicFilter("Magic Too") {}
};

class CRefusing : public CTestFilterBase {
  ORVAN_DECLARE_CREATABLE(CRefusing)
 public:
  CRefusing() : CTestFilterBase("Refusing", std::size(kRefusingFormats), kRefusingFormats) {}

  tResultCode readAssetInformation(IAssetAccess*, unsigned, IAssetInformation*) override { return kcomFailure; }
  // A different code from the read's kcomFailure, so a caller's handling of the two can be told
  // apart.
  tResultCode writeAssetInformation(IAssetInformation*, unsigned, IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode hasSetup(unsigned) override { return kcomSuccess; }
  tResultCode showSetupDialog(unsigned, int* changed) override {
    *changed = 1;
    return kcomSuccess;
  }
};

// The exceptions leave through the interface call itself, so a caller has to catch them; their
// texts, "read" and "write", tell which call threw.
class CThrowing : public CTestFilterBase {
  ORVAN_DECLARE_CREATABLE(CThrowing)
 public:
  CThrowing() : CTestFilterBase("Throwing", std::size(kThrowingFormats), kThrowingFormats) {}

  tResultCode readAssetInformation(IAssetAccess*, unsigned, IAssetInformation*) override {
    throw std::runtime_error("read");
  }
  tResultCode writeAssetInformation(IAssetInformation*, unsigned, IAssetAccess*) override {
    throw std::runtime_error("write");
  }
  tResultCode hasSetup(unsigned) override { return kcomSuccess; }
  tResultCode showSetupDialog(unsigned, int* changed) override {
    // Replaces the whole list, going from one format to two. The new table is static, so it
    // outlasts this call.
    setSupportedFormats(kThrowingFormatsAfterSetup, std::size(kThrowingFormatsAfterSetup));
    *changed = 1;
    return kcomSuccess;
  }
};

class CGeneric : public CTestFilterBase {
  ORVAN_DECLARE_CREATABLE(CGeneric)
 public:
  CGeneric() : CTestFilterBase("Generic", 0, nullptr) {}

  // Accepts only the index 0xFFFFFFFF, which stands for no declared format, and never looks at the
  // asset; any real index fails.
  tResultCode readAssetInformation(IAssetAccess*, unsigned formatIndex, IAssetInformation* info) override {
    return formatIndex == 0xFFFFFFFF ? setMagicField(info, "generic") : kcomFailure;
  }
  // With no formats declared, index 0 is one past the end of the list: the place of a new format.
  tResultCode hasSetup(unsigned formatIndex) override { return formatIndex == 0 ? kcomSuccess : 1; }
  tResultCode showSetupDialog(unsigned, int* changed) override {
    *changed = 1;
    return kcomSuccess;
  }
};

}  // namespace

// The second argument is the class ID a filter is created by. CGeneric takes
// CLSID_ConfigurableImport instead of an ID of its own, so code that asks for the configurable
// filter gets it.
ORVAN_IMPLEMENT_CREATABLE(CMagic, kMagicFilter, "Orvan.Filter.Magic.1", "Orvan Magic Filter", 1, kFilterCategories)
ORVAN_IMPLEMENT_CREATABLE(CMagicToo, kMagicTooFilter, "Orvan.Filter.MagicToo.1", "Orvan Magic Too Filter", 1,
                          kFilterCategories)
ORVAN_IMPLEMENT_CREATABLE(CRefusing, kRefusingFilter, "Orvan.Filter.Refusing.1", "Orvan Refusing Filter", 1,
                          kFilterCategories)
ORVAN_IMPLEMENT_CREATABLE(CThrowing, kThrowingFilter, "Orvan.Filter.Throwing.1", "Orvan Throwing Filter", 1,
                          kFilterCategories)
ORVAN_IMPLEMENT_CREATABLE(CGeneric, CLSID_ConfigurableImport, "Orvan.Filter.Generic.1", "Orvan Generic Filter", 1,
                          kFilterCategories)
