// The user-record filter (UserRecordImport.h): registration, the tables,
// and the reading of a record's elements into the person's fields.

#include "UserRecordImport.h"

#include <iterator>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "DefaultFileIcon.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDOMElement.h"
#include "IPixmap.h"
#include "UserRecordUtils.h"
#include "comsComponentsFactory.h"

namespace {

// Turns one small XML record into a person's fields. The constructor hands the field and format
// tables below to CFilterModule, and readAssetInformation does the reading: it gets the record's
// root element, walks the direct children, maps each element name to the address of a field
// identifier and writes the child's text through IAssetInformation. E-mail addresses and groups
// are gathered in local strings and written after the walk; other fields are written as they are
// met. The class keeps no data of its own between calls.
const tFieldEntry3 kFields[] = {
    {g_fidLoginName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFirstName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMiddleName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidJobTitle, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompany, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidStreet, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCity, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidZIPCode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCountry, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOfficePhone, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOfficeFax, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHomePhone, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHomeFax, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMobilePhone, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEmailAddress, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShippingAddress, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBillingAddress, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGroup, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    // Declared, never filled: a record's password is not cataloged.
    {g_fidPassword, 0, 0x01, 0, 0, 0, nullptr, 0, nullptr},
};
// Ties the count to the table, so adding or dropping a row stops the build until this number is
// changed too.
static_assert(std::size(kFields) == 24);

const tFilterFormatEntry kFormats[] = {
    {"xusr", 200, "XUSR", "VlAp", "text/xml"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The fields whose elements' texts are joined, one line each.
bool isCollected(const _GUID* field) { return field == &g_fidEmailAddress || field == &g_fidGroup; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUserRecordImport, COrvanTarget)
ORVAN_INTERFACE_PART(CUserRecordImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CUserRecordImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CUserRecordImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CUserRecordImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CUserRecordImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CUserRecordImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CUserRecordImport::CUserRecordImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

// Anything that can refuse the file happens before the first write to info. After that the results
// of the single writes are not looked at.
tResultCode CUserRecordImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                    IAssetInformation* info) {
  CInterfacePtr<IDOMElement> root;
  // The pointers are tested before the helper uses them, and the root is found before
  // setFileFormat. Setting the format first would leave a field behind on a refused file.
  if (!asset || !info || !xusrGetRecordRoot(asset, 0, &root)) return kcomFailure;
  setFileFormat(info, formatIndex);
  int canSet = 0;
  CInterfacePtr<IPixmap> icon;
  // The icon is made only when info takes a thumbnail; if making it fails, the text fields are
  // still read.
  if (info->canSetFieldValue(g_fidThumbnail, &canSet) == kcomSuccess && canSet &&
      createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon), g_defaultIconSize, 0, 0, &icon) ==
          kcomSuccess) {
    info->setFieldPixmapValue(g_fidThumbnail, icon);
  }
  CXString emails, groups;
  CInterfacePtr<IDOMNode> node;
  // With no children node stays null and the body is skipped. The step to the next child is at the
  // foot of the loop.
  for (root->getFirstChild(&node); node;) {
    tDOMNodeType type{};
    CXString name, text;
    const _GUID* field = nullptr;
    // The tests run left to right and each needs the one before. Comments and loose text stop at
    // the node type, and a name without a field stops at the null pointer.
    if (node->getNodeType(&type) == kcomSuccess && type == kDOMElementNode && node->getNodeName(&name) == kcomSuccess &&
        (field = xusrFieldOfElement(name)) && xusrGetChildText(node, &text)) {
      // Fields are told apart by address, not by GUID value, so xusrFieldOfElement must return
      // pointers to the global identifiers themselves.
      if (!isCollected(field)) {
        // Written at once, so a later element replaces an earlier one: City "Lyon" then "Nantes"
        // ends as "Nantes".
        setFieldString(info, *field, text);
      } else {
        CXString& joined = field == &g_fidEmailAddress ? emails : groups;
        // The separator goes in only before a second or later text: "a" then "b" gives "a\rb",
        // with no return at either end.
        if (!joined.isEmpty()) joined += CXString("\r");
        joined += text;
      }
    }
    // A separate pointer keeps the current node held while it is asked for its sibling.
    CInterfacePtr<IDOMNode> next;
    if (node->getNextSibling(&next) != kcomSuccess) break;
    node = next;
  }
  // Written after the loop so that each joined text is set once, complete, instead of once per
  // element.
  setFieldString(info, g_fidEmailAddress, emails);
  setFieldString(info, g_fidGroup, groups);
  return kcomSuccess;
}

tResultCode CUserRecordImport::getUIName(unsigned language, unsigned short** name) {
  // The qualified name is needed: this override hides the base class's three-argument form.
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CUserRecordImport::showAboutDialog() { return kcomSuccess; }

ORVAN_IMPLEMENT_CREATABLE(CUserRecordImport, CLSID_UserRecordImport, "Orvan.Filter.XUSR.1", "Orvan XUSR Filter", 1,
                          kFilterCategories)
