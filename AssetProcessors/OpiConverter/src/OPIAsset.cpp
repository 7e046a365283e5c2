// The OPI role and partner of an asset (OPIAsset.h).

#include "OPIAsset.h"

#include <strings.h>

#include "CXString.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Decides whether an asset is the layout file or the high-resolution file of an OPI pair, and
// finds the other half. setAsset scans the asset for a reference by its format and falls back on
// the HELIOS naming rules when the scan gives no usable one. It has to run first, since the
// queries read only the members it fills. getHiRes and getLayout hand out the asset or its
// partner, and the partner is kept in m_partner once found.
const char* const kLayoutImageExtensions[] = {"eps", "tif", "EPS", "TIF"};
// Tried in this order, so "photo.eps" wins over "photo.tif". Only the listed spellings are asked
// for; "photo.Tif" is found by its full name alone.
const char* const kHiResImageExtensions[] = {"eps", "tif", "pdf", "EPS", "TIF", "PDF"};
constexpr char kLayoutsFolder[] = "layouts";

// Gives an empty string when there is no asset or no name. The units are copied into the string
// before they are disposed of.
std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess || !units) return std::string();
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

// The name without its extension (cut at the last ".").
std::string baseName(const std::string& name) {
  // "page.v2.tif" gives "page.v2", and ".eps" gives an empty base name.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool endsWithIgnoringCase(const std::string& name, const std::string& suffix) {
  // The size test has to come first: it keeps the start of the compared tail inside the name.
  return suffix.size() <= name.size() && strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0;
}

// The asset `name` in `container`, looked up silently. Names come from
// files and paths: only a plain name inside the container is looked up.
int findRelatedAssetByName(IAssetAccess* container, const std::string& name, IAssetAccess* related,
                           IAssetAccess** out) {
  *out = nullptr;
  if (!container || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return 0;
  unsigned short* wanted = nullptr;
  // The converted name is owned here and disposed of right after the lookup, whether that succeeds
  // or not.
  if (!CXString(name.c_str()).getNewUString(&wanted)) return 0;
  CuerSilentScope silent;
  const tResultCode found = container->findRelatedAssetByName(ID_AssetRelationContains, wanted, related, out);
  uStringDispose(wanted);
  if (found == kcomSuccess && *out) return 1;
  // A lookup that failed but still set the pointer is undone, so a caller gets either 1 with a
  // reference to release or 0 with null.
  if (*out) (*out)->Release();
  *out = nullptr;
  return 0;
}

// The name, or the base name with each extension, in `folder`.
template <size_t kCount>
int findImage(IAssetAccess* folder, const std::string& name, const char* const (&extensions)[kCount],
              IAssetAccess** out) {
  // The full name goes before the exchanged extensions: for "photo.tif" an existing "photo.tif" is
  // taken even if "photo.eps" lies beside it.
  if (findRelatedAssetByName(folder, name, nullptr, out)) return 1;
  for (const char* extension : extensions) {
    if (findRelatedAssetByName(folder, baseName(name) + "." + extension, nullptr, out)) return 1;
  }
  return 0;
}

int containerOf(IAssetAccess* asset, IAssetAccess** container) {
  *container = nullptr;
  // Having no container is an ordinary answer here, so it must not leave an error behind.
  CuerSilentScope silent;
  return asset && asset->getContainer(container) == kcomSuccess && *container;
}

// Hands `asset` out with one reference added.
int handOut(IAssetAccess* asset, IAssetAccess** out) {
  *out = asset;
  if (asset) asset->AddRef();
  return asset != nullptr;
}

}  // namespace

// Keeps a second setAsset from answering with the partner or path of the asset before. The store
// manager stays, and setAsset overwrites the layout extension itself.
void COPIAsset::resetMembers() {
  m_asset = nullptr;
  m_partner = nullptr;
  m_hiResPath.clear();
  m_fileType = kopiUnknownFile;
  m_system = kopiUndetermined;
  m_row = -1;
  m_format = kopiUnknownFormat;
  m_valid = 0;
  m_heliosAware = 0;
}

int COPIAsset::setAsset(IAssetAccess* asset, int heliosAware, const std::string& layoutExtension) {
  resetMembers();
  // These three must be set before the fallback below, because getHeliosLayoutFile works from the
  // members.
  m_asset = asset;
  m_heliosAware = heliosAware;
  m_layoutExtension = layoutExtension;
  if (!asset) return 0;
  tOPIReference reference;
  int scanned = 0;
  if (getLayoutType(asset, &m_format)) {
    switch (m_format) {
      case kopiTIFF:
        scanned = getOPIInfoFromTIFF(asset, &reference);
        break;
      case kopiJPEG:
        scanned = getOPIInfoFromJPEG(asset, &reference);
        break;
      case kopiEPS:
        scanned = getOPIInfoFromEPSF(asset, &reference);
        break;
      // getLayoutType answers 1 only for the four known formats, so just PDF is left here.
      default:
        scanned = getOPIInfoFromPDF(asset, &reference);
        break;
    }
  }
  // A successful scan alone is not enough: a file whose comment names a system but yields no path
  // is not taken as a layout file and goes on to the HELIOS rules.
  if (scanned && reference.system != kopiUndetermined && reference.system != kopiNoSystem && !reference.path.empty()) {
    m_fileType = kopiLayoutFile;
    m_system = reference.system;
    m_row = reference.row;
    m_hiResPath = reference.path;
    m_valid = 1;
  } else if (m_heliosAware && getHeliosLayoutFile(&m_partner)) {
    m_fileType = kopiHiResFile;
    m_system = kopiHelios;
    // There is no comment to take a row from; row 0 is a HELIOS row and gives getOPIRscrID the
    // name string 1207.
    m_row = 0;
    m_valid = 1;
  }
  return m_valid;
}

int COPIAsset::getHiRes(IAssetAccess** out) {
  *out = nullptr;
  if (!m_valid) return 0;
  if (m_fileType == kopiHiResFile) return handOut(m_asset, out);
  if (m_fileType != kopiLayoutFile) return 0;
  // The naming rules go before the path in the reference, and only with HELIOS awareness on. If
  // both fail, m_partner stays null and the next call searches again.
  if (!m_partner && !(m_heliosAware && getHeliosHiResFile(&m_partner))) getHiResFileFromLayoutTag(&m_partner);
  return handOut(m_partner, out);
}

int COPIAsset::getLayout(IAssetAccess** out) {
  *out = nullptr;
  if (!m_valid) return 0;
  if (m_fileType == kopiLayoutFile) return handOut(m_asset, out);
  if (m_fileType != kopiHiResFile) return 0;
  if (!m_partner) getHeliosLayoutFile(&m_partner);
  return handOut(m_partner, out);
}

int COPIAsset::getOPISystem(tOPISystem* system) const {
  if (m_valid) *system = m_system;
  return m_valid;
}

int COPIAsset::getFileType(tFileTypeOPI* type) const {
  if (m_valid) *type = m_fileType;
  return m_valid;
}

int COPIAsset::getOPIRscrID(unsigned* stringID) const {
  if (!m_valid) return 0;
  // The row is checked before it indexes g_opiMap. Row 3, for example, gives string 1208.
  if (m_system == kopiNoSystem) {
    *stringID = 1200;
  } else if (m_system == kopiUndetermined || m_row < 0 || m_row >= int(kopiCommentRows)) {
    *stringID = 1201;
  } else {
    *stringID = g_opiMap[m_row].nameString;
  }
  return 1;
}

int COPIAsset::getOriginalHiResPath(std::string* path) const {
  // Only a layout file has this path; for a high-resolution file setAsset leaves it empty and the
  // answer is 0.
  if (!m_valid || m_hiResPath.empty()) return 0;
  *path = m_hiResPath;
  return 1;
}

int COPIAsset::getHeliosLayoutFileInContainer(IAssetAccess* container, const std::string& name,
                                              const std::string& layoutExtension, IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> layouts;
  if (findRelatedAssetByName(container, kLayoutsFolder, nullptr, &layouts) &&
      findImage(layouts, name, kLayoutImageExtensions, out)) {
    return 1;
  }
  // The extension is put behind the whole name: "photo.tif" with ".lay" looks for "photo.tif.lay".
  return findRelatedAssetByName(container, name + layoutExtension, nullptr, out);
}

int COPIAsset::getHeliosHiResFileInContainer(IAssetAccess* container, const std::string& name,
                                             const std::string& layoutExtension, IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> parent;
  // The folder name is compared exactly, so a folder called "Layouts" does not count.
  if (nameOf(container) == kLayoutsFolder && containerOf(container, &parent) &&
      findImage(parent, name, kHiResImageExtensions, out)) {
    return 1;
  }
  // The name must be longer than the extension, so that something is left to look up. Then
  // "photo.tif.lay" with ".lay" leads to "photo.tif".
  if (layoutExtension.empty() || name.size() <= layoutExtension.size() ||
      !endsWithIgnoringCase(name, layoutExtension)) {
    return 0;
  }
  return findRelatedAssetByName(container, name.substr(0, name.size() - layoutExtension.size()), nullptr, out);
}

int COPIAsset::getHeliosLayoutFile(IAssetAccess** out) {
  CInterfacePtr<IAssetAccess> container;
  return containerOf(m_asset, &container) &&
         getHeliosLayoutFileInContainer(container, nameOf(m_asset), m_layoutExtension, out);
}

int COPIAsset::getHeliosHiResFile(IAssetAccess** out) {
  CInterfacePtr<IAssetAccess> container;
  return containerOf(m_asset, &container) &&
         getHeliosHiResFileInContainer(container, nameOf(m_asset), m_layoutExtension, out);
}

int COPIAsset::getHiResFileFromLayoutTag(IAssetAccess** out) {
  *out = nullptr;
  if (m_hiResPath.empty()) return handOut(m_asset, out);
  // The path is tried as it stands first, which needs a store manager; without one only the search
  // by name below remains.
  if (m_storeMgr) {
    osFileSpec path(CXString(m_hiResPath.c_str()));
    CuerSilentScope silent;
    if (m_storeMgr->createNativeFileAssetAccess(&path, out) == kcomSuccess && *out) return 1;
    if (*out) (*out)->Release();
    *out = nullptr;
  }
  // A path of another machine or volume: its last component, beside the
  // layout file or in the parent of its "layouts" folder.
  const size_t separator = m_hiResPath.find_last_of("\\/:");
  const std::string name = separator == std::string::npos ? m_hiResPath : m_hiResPath.substr(separator + 1);
  CInterfacePtr<IAssetAccess> container;
  if (!containerOf(m_asset, &container)) return 0;
  if (findRelatedAssetByName(container, name, nullptr, out)) return 1;
  CInterfacePtr<IAssetAccess> parent;
  return nameOf(container) == kLayoutsFolder && containerOf(container, &parent) &&
         findRelatedAssetByName(parent, name, nullptr, out);
}
