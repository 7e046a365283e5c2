// The settings of a QuarkXPress output request in their three stored
// forms: the parameter text, the record pack and the stored option.

#include "QuarkDDSParameters.h"

#include <string>

#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "StoredOptionPack.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kServerKey = "SvrA"_4cc;
constexpr u32 kFormatKey = "Frmt"_4cc;
constexpr u32 kPDFKey = "PDF "_4cc;

bool sameIgnoringCase(const std::string& a, const char* b) {
  return CXString(a.c_str()).equals(CXString(b), kStringCompareIgnoreCase);
}

// One Key=value item of a parameter text, read from `at` on.
struct tTextItem {
  std::string key;
  std::string value;
};

enum class tItemRead { kItem, kEnd, kUnterminated };

tItemRead readTextItem(const std::string& text, std::size_t* at, tTextItem* item) {
  std::size_t pos = *at;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  while (pos < text.size() && text[pos] == '\t') ++pos;
  const std::size_t equals = text.find('=', pos);
  if (equals == std::string::npos) return tItemRead::kEnd;
  item->key = text.substr(pos, equals - pos);
  std::size_t start = equals + 1;
  std::size_t end = 0;
  if (start < text.size() && text[start] == '"') {
    ++start;
    end = text.find('"', start);
    if (end == std::string::npos) return tItemRead::kUnterminated;
  } else {
    end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
  }
  item->value = text.substr(start, end - start);
  *at = end < text.size() ? end + 1 : end;
  return tItemRead::kItem;
}

// The full pack interface of a pack handed in by its SDK interface.
CInterfacePtr<IPack> packOf(IPackSDK* object) {
  CInterfacePtr<IPack> full;
  if (object->QueryInterface(IID_IPack, reinterpret_cast<void**>(&full)) != kcomSuccess) return CInterfacePtr<IPack>();
  return full;
}

}  // namespace

void CQuarkDDSParameters::reset() {
  m_server = CXString();
  m_format = kQuarkDDSPDF;
  m_pdf.reset();
}

bool CQuarkDDSParameters::getAsString(CXString* text) const {
  std::string out = "DDSServer=\"" + m_server.getUTF8String() + "\"";
  if (m_format == kQuarkDDSPDF) {
    out += " Format=PDF";
    CXString html;
    m_pdf.getHTMLParameters(&html);
    if (!html.isEmpty()) out += " Params=\"" + html.getUTF8String() + "\"";
  }
  *text = CXString(out.c_str());
  return true;
}

bool CQuarkDDSParameters::getAsUString(unsigned short** text) const {
  *text = nullptr;
  CXString value;
  return getAsString(&value) && value.getNewUString(text);
}

bool CQuarkDDSParameters::saveToPack(IPack* pack) const {
  if (!pack) return true;
  CInterfacePtr<IPack> pdf;
  return pack->putString(kServerKey, m_server) == kcomSuccess && pack->putLong(kFormatKey, m_format) == kcomSuccess &&
         m_pdf.saveToPack(&pdf) && pack->putPack(kPDFKey, pdf) == kcomSuccess;
}

bool CQuarkDDSParameters::saveToPackSDK(IPackSDK* pack) const {
  if (!pack) return true;
  const CInterfacePtr<IPack> full = packOf(pack);
  return full && saveToPack(full);
}

bool CQuarkDDSParameters::initFromPack(IPack* pack) {
  reset();
  if (!pack) return true;
  int has = 0;
  if (pack->hasKey(kServerKey, &has) != kcomSuccess || (has && pack->getString(kServerKey, &m_server) != kcomSuccess))
    return false;
  if (pack->hasKey(kFormatKey, &has) != kcomSuccess || (has && pack->getLong(kFormatKey, &m_format) != kcomSuccess))
    return false;
  if (pack->hasKey(kPDFKey, &has) != kcomSuccess) return false;
  if (!has) return true;
  CInterfacePtr<IPack> pdf;
  return pack->getPack(kPDFKey, &pdf) == kcomSuccess && m_pdf.initFromPack(pdf);
}

bool CQuarkDDSParameters::initFromPackSDK(IPackSDK* pack) {
  reset();
  if (!pack) return true;
  const CInterfacePtr<IPack> full = packOf(pack);
  return full && initFromPack(full);
}

bool CQuarkDDSParameters::initFromString(const CXString& text) {
  reset();
  const std::string source = text.getUTF8String();
  std::string html;
  std::size_t at = 0;
  tTextItem item;
  for (;;) {
    const tItemRead read = readTextItem(source, &at, &item);
    if (read == tItemRead::kEnd) break;
    if (read == tItemRead::kUnterminated) {
      uerNoError(kQuarkDDSInvalidArgument);
      return false;
    }
    if (sameIgnoringCase(item.key, "DDSServer")) m_server = CXString(item.value.c_str());
    else if (sameIgnoringCase(item.key, "Format") && sameIgnoringCase(item.value, "PDF")) m_format = kQuarkDDSPDF;
    else if (sameIgnoringCase(item.key, "Params")) html = item.value;
  }
  if (!html.empty() && m_format == kQuarkDDSPDF) m_pdf.setHTMLParameters(CXString(html.c_str()));
  return true;
}

bool CQuarkDDSParameters::loadFromOptions(IOptions* options) {
  const CuerSilentScope silent;
  reset();
  if (!options) return false;
  CPackOwner stored;
  bool present = false;
  if (!readOptionRecordPack(options, OID_LAST_DDS_PARAMETERS, &stored, &present)) {
    unsigned size = 0;
    // Only an option that holds bytes and still cannot be read is a failure.
    return !present || (options->getOptionBinaryValueSize(OID_LAST_DDS_PARAMETERS, &size) == kcomSuccess && size == 0);
  }
  const CommHdlLock bytes(stored.pack);
  CInterfacePtr<IPack> pack;
  return createPackInstance(&pack) == kcomSuccess &&
         pack->readFromBuffer(bytes.data(), ommGetHdlSize(stored.pack)) == kcomSuccess && initFromPack(pack);
}

bool CQuarkDDSParameters::saveToOptions(IOptions* options) const {
  CInterfacePtr<IPack> pack;
  unsigned char** handle = nullptr;
  if (!options || createRecPackInstance(&pack) != kcomSuccess || !saveToPack(pack) ||
      pack->copyToPackHdl(&handle) != kcomSuccess)
    return false;
  CPackOwner stored(handle);
  return writeOptionRecordPack(options, OID_LAST_DDS_PARAMETERS, stored.pack);
}

bool CQuarkDDSParameters::equals(const CQuarkDDSParameters& other) const {
  return m_server.equals(other.m_server, kStringCompareIgnoreCase) && m_format == other.m_format &&
         m_pdf.equals(other.m_pdf);
}

bool CQuarkDDSParameters::getHTMLFormatParameters(CXString* text) const {
  if (m_format != kQuarkDDSPDF) {
    uerNoError(kQuarkDDSInvalidArgument);
    return false;
  }
  return m_pdf.getHTMLParameters(text);
}
