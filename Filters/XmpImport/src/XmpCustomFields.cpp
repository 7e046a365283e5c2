// The administrator's custom XMP field map (XmpCustomFields.h): finding and
// reading the map, walking its fields over the parsed packet, and handing
// the values found to the asset information as a metadata pack's record
// entry (CMetadataPackUtils.h).

#include "XmpCustomFields.h"

#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CListOf.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "IAssetStoreMgr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "MyMetaXAP.h"
#include "UserRecordUtils.h"
#include "XmpFieldTexts.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

constexpr char kMapFileName[] = "XMPCustomFields.xml";
constexpr char kRootName[] = "VelmoraXMPCustomFields";
constexpr char kVersion[] = "1";

constexpr u32 kFieldsKey = "Flds"_4cc;
constexpr u32 kFieldIDKey = "FID "_4cc;
constexpr u32 kFieldTypeKey = "FTyp"_4cc;
constexpr u32 kFieldValueKey = "FVal"_4cc;

constexpr unsigned kOrderedArray = kXmpPropIsArray | kXmpPropArrayIsOrdered;

CInterfacePtr<IDOMElement> childElement(IDOMNode* node, const char* name) {
  CInterfacePtr<IDOMElement> child;
  if (!node || !xmlGetElementByName(node, CXString(name), &child)) return CInterfacePtr<IDOMElement>();
  return child;
}

// The text of `node`'s child element `name`; 0 when there is none.
int childText(IDOMNode* node, const char* name, CXString* text) {
  const CInterfacePtr<IDOMElement> child = childElement(node, name);
  return child && xusrGetChildText(child, text);
}

std::string utf8(const CXString& text) {
  try {
    return text.getUTF8String();
  } catch (...) {
    return std::string();
  }
}

// The document's element: the DOM names it only for a document with a
// document type, which a map has no need of.
int rootOf(IDOMDocument* document, IDOMElement** root) {
  CInterfacePtr<IDOMElement> element;
  if (document->getDocumentElement(&element) == kcomSuccess && element) {
    *root = element.detach();
    return 1;
  }
  return xmlGetFirstElement(document, root);
}

bool nameIs(IDOMElement* element, const char* name) {
  CXString tag;
  return element->getTagName(&tag) == kcomSuccess && tag == CXString(name);
}

// Sets the information source through whichever interface the
// information answers, keeping what is needed to restore the caller's.
class CInformationSourceScope {
 public:
  CInformationSourceScope(IAssetInformation* information, IFieldSupport* support) {
    if (information->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&m_source2)) == kcomSuccess) {
      m_set = m_source2->getInformationSource(&m_savedID, &m_saved) == kcomSuccess &&
              m_source2->setInformationSource(CLSID_XmpSidecarBridge, support) == kcomSuccess;
    } else if (information->QueryInterface(IID_IAssetInformationSrc, reinterpret_cast<void**>(&m_source)) ==
               kcomSuccess) {
      m_set = m_source->setInformationSource(CLSID_XmpSidecarBridge, support) == kcomSuccess;
    }
  }
  ~CInformationSourceScope() {
    if (!m_set) return;
    if (m_source2) {
      m_source2->setInformationSource(m_savedID, m_saved);
    } else {
      m_source->setInformationSource(NULL_GUID, nullptr);
    }
  }
  CInformationSourceScope(const CInformationSourceScope&) = delete;
  CInformationSourceScope& operator=(const CInformationSourceScope&) = delete;

  bool set() const { return m_set; }

 private:
  CInterfacePtr<IAssetInformationSrc2> m_source2;
  CInterfacePtr<IAssetInformationSrc> m_source;
  _GUID m_savedID = NULL_GUID;
  CInterfacePtr<IFieldSupport> m_saved;
  bool m_set = false;
};

}  // namespace

void CXmpCustomFields::readCustomFields(IUnknown* host, CMyMetaXAP& xap, IAssetInformation* information) {
  CuerSilentScope silent;
  CInterfacePtr<IDOMElement> fields;
  if (readUserMap(host, &fields)) applyMap(fields, xap, information);
}

int CXmpCustomFields::readUserMap(IUnknown* host, IDOMElement** fields) {
  CInterfacePtr<IAssetStoreMgr> manager;
  CXString modulePath;
  if (!host || host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      !manager) {
    return 0;
  }
  getModuleFileSpec(&modulePath);
  osFileSpec moduleFile(modulePath);
  CInterfacePtr<IAssetAccess> module, folder, map;
  unsigned short* name = nullptr;
  if (manager->createNativeFileAssetAccess(&moduleFile, &module) != kcomSuccess || !module ||
      module->getContainer(&folder) != kcomSuccess || !folder || uStringNewFromCharString(kMapFileName, &name) != 0) {
    return 0;
  }
  const tResultCode found = folder->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, &map);
  uStringDispose(name);
  return found == kcomSuccess && map && readFromXMLAsset(map, fields);
}

int CXmpCustomFields::readFromXMLAsset(IAssetAccess* asset, IDOMElement** fields) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CXString rootName, version;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || !xmlStreamToDocument(stream, &document) ||
      !rootOf(document, &root) || root->getTagName(&rootName) != kcomSuccess ||
      !rootName.equals(CXString(kRootName), kStringCompareIgnoreCase) || !childText(root, "Version", &version) ||
      !(version == CXString(kVersion))) {
    return 0;
  }
  CInterfacePtr<IDOMElement> list = childElement(root, "Fields");
  if (!list) return 0;
  *fields = list.detach();
  return 1;
}

void CXmpCustomFields::applyMap(IDOMElement* fields, CMyMetaXAP& xap, IAssetInformation* information) {
  CuerSilentScope silent;
  CInterfacePtr<IFieldSupport> support;
  if (information->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)) != kcomSuccess || !support) {
    return;
  }
  const CInformationSourceScope source(information, support);
  CInterfacePtr<IPack> values, record;
  if (!source.set() || createListPackInstance(&values) != kcomSuccess || !values) return;
  CXmpCustomFields walk(xap, information, values);
  walk.parseFieldsList(fields);
  unsigned count = 0;
  if (values->countItems(&count) != kcomSuccess || count == 0 || createRecPackInstance(&record) != kcomSuccess ||
      record->putPack(kFieldsKey, values) != kcomSuccess) {
    return;
  }
  walk.m_packUtils.readRecordFieldValues(record, information);
}

void CXmpCustomFields::parseFieldsList(IDOMElement* fields) {
  CInterfacePtr<IDOMElement> field;
  for (int more = xmlGetFirstElement(fields, &field); more;) {
    if (nameIs(field, "Field")) {
      CXString name, ns;
      if (!childText(field, "Name", &name)) return;
      _GUID id = NULL_GUID;
      if (name.startsWith(CXString("{"), kStringCompareExact) && !CGUIDUtils::convertStringToGUID(name, &id))
        id = NULL_GUID;
      if (m_packUtils.getRecordFieldInfo(m_information, &id, &name, &m_type)) {
        m_field = id;
        if (!childText(field, "Namespace", &ns) || !parseFieldSpec(field, utf8(ns), std::string())) return;
      }
    }
    CInterfacePtr<IDOMElement> next;
    more = xmlGetNextElement(field, &next);
    field = next;
  }
}

int CXmpCustomFields::parseFieldSpec(IDOMElement* element, const std::string& ns, const std::string& basePath) {
  CXString xpath;
  if (!childText(element, "XPath", &xpath)) return 0;
  const std::string step = utf8(xpath);
  std::string path = basePath + step;
  // A namespace the packet never declared has no prefix to compose with,
  // and so holds no property.
  if (!basePath.empty() && !step.empty() &&
      !CMyMetaXAP::ComposeStructFieldPath(ns.c_str(), basePath.c_str(), ns.c_str(), step.c_str(), &path)) {
    return 1;
  }
  const CInterfacePtr<IDOMElement> selector = childElement(element, "spec");
  if (!selector) return collectValue(ns, path);
  unsigned options = 0;
  if (!m_xap.get(ns.c_str(), path.c_str(), nullptr, &options) || (options & kOrderedArray) != kOrderedArray) return 1;
  const CInterfacePtr<IDOMElement> choices = childElement(selector, "specList");
  const int count = m_xap.countArrayItems(ns.c_str(), path.c_str());
  for (int i = 1; i <= count; ++i) {
    std::string item;
    if (CMyMetaXAP::ComposeArrayItemPath(ns.c_str(), path.c_str(), i, &item) && isEntry(choices, ns, item)) {
      return parseFieldSpec(selector, ns, item);
    }
  }
  return 1;
}

int CXmpCustomFields::isEntry(IDOMElement* choices, const std::string& ns, const std::string& itemPath) {
  if (!choices) return 0;
  CInterfacePtr<IDOMElement> entry;
  for (int more = xmlGetFirstElement(choices, &entry); more;) {
    if (nameIs(entry, "specEntry")) {
      CXString element, value, actual;
      std::string fieldPath;
      if (!childText(entry, "Element", &element) || !childText(entry, "Value", &value) || element.isEmpty() ||
          value.isEmpty() ||
          !CMyMetaXAP::ComposeStructFieldPath(ns.c_str(), itemPath.c_str(), ns.c_str(), utf8(element).c_str(),
                                              &fieldPath) ||
          !m_xap.getString(ns.c_str(), fieldPath.c_str(), &actual) || !(actual == value)) {
        return 0;
      }
    }
    CInterfacePtr<IDOMElement> next;
    more = xmlGetNextElement(entry, &next);
    entry = next;
  }
  return 1;
}

int CXmpCustomFields::collectValue(const std::string& ns, const std::string& path) {
  const char* const n = ns.c_str();
  const char* const p = path.c_str();
  int flag = 0;
  long long wide = 0;
  unsigned date = 0;
  double real = 0;
  std::string raw;
  switch (m_type) {
    case kFieldTypeString: {
      CListOf<CXString> list;
      if (!m_xap.getStringList(n, p, 0, 1, &list) || !list.count) return 1;
      CXString text;
      for (u32 i = 0; i < list.count; ++i) text = i ? text + "\r" + list.elements[i] : list.elements[i];
      return collectText(text);
    }
    case kFieldTypeBoolean:
      return !m_xap.getBoolean(n, p, &flag) ||
             collectEntry(m_type, [&](IPack* entry) { return entry->putBool(kFieldValueKey, flag); });
    case kFieldTypeInt32:
      return !m_xap.getInteger(n, p, &flag) ||
             collectEntry(m_type, [&](IPack* entry) { return entry->putLong(kFieldValueKey, flag); });
    case kFieldTypeInt64:
      return !m_xap.getInteger64(n, p, &wide) || collectEntry(m_type, [&](IPack* entry) {
        return entry->putUInt64(kFieldValueKey, static_cast<unsigned long long>(wide));
      });
    case kFieldTypeReal: {
      if (m_field == g_fidGPSLatitude || m_field == g_fidGPSLongitude) {
        if (!m_xap.get(n, p, &raw, nullptr) || !xmpCoordinateValue(raw, &real)) return 1;
      } else if (!m_xap.getFloat(n, p, &real)) {
        return 1;
      } else if (m_field == g_fidGPSAltitude && m_xap.getInteger(n, "GPSAltitudeRef", &flag) && flag == 1) {
        real = -real;
      }
      return collectEntry(m_type, [&](IPack* entry) { return entry->putDouble(kFieldValueKey, real); });
    }
    case kFieldTypeDate:
      return !m_xap.getDate(n, p, &date) ||
             collectEntry(m_type, [&](IPack* entry) { return entry->putLong(kFieldValueKey, int(date)); });
    case kFieldTypeStringEnum: {
      CXString text;
      return !m_xap.getString(n, p, &text) ||
             collectEntry(m_type, [&](IPack* entry) { return entry->putString(kFieldValueKey, text); });
    }
    default:  // binary, picture, audio and table fields take no XMP value
      return 1;
  }
}

int CXmpCustomFields::collectText(const CXString& text) {
  unsigned count = 0;
  if (m_values->countItems(&count) != kcomSuccess) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    _GUID id = NULL_GUID;
    if (m_values->getIndPack(i, &entry) != kcomSuccess || !entry || entry->getGUID(kFieldIDKey, &id) != kcomSuccess) {
      return 0;
    }
    if (!(id == m_field)) continue;
    CXString before;
    return entry->getString(kFieldValueKey, &before) == kcomSuccess &&
           entry->putString(kFieldValueKey, before + "\r" + text) == kcomSuccess &&
           m_values->deleteIndItem(i) == kcomSuccess && m_values->insertPack(i, entry) == kcomSuccess;
  }
  return collectEntry(m_type, [&](IPack* entry) { return entry->putString(kFieldValueKey, text); });
}

template <class Put>
int CXmpCustomFields::collectEntry(unsigned type, Put put) {
  CInterfacePtr<IPack> entry;
  return createRecPackInstance(&entry) == kcomSuccess && entry && entry->putGUID(kFieldIDKey, m_field) == kcomSuccess &&
         entry->putLong(kFieldTypeKey, int(type)) == kcomSuccess && put(entry) == kcomSuccess &&
         m_values->appendPack(entry) == kcomSuccess;
}
