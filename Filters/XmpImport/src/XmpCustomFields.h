// CXmpCustomFields: the record fields an administrator maps to XMP
// properties in "XMPCustomFields.xml" beside the XMP filter module, read as
// the last step of every XMP read. The map is read anew on every call and
// never written.
//
//   <VelmoraXMPCustomFields>            root, its name in any letter case
//     <Version>1</Version>              exactly "1"
//     <Fields>
//       <Field>                         any number, in document order
//         <Name>record field name, or its braced GUID</Name>
//         <Namespace>namespace URI</Namespace>
//         <XPath>property path in that namespace</XPath>
//         <spec>                        optional: one item of the ordered
//           <specList>                  array XPath names, the first whose
//             <specEntry>               structure fields Element all hold
//               <Element>field</Element>  their Value exactly
//               <Value>text</Value>
//             </specEntry>
//           </specList>
//           <XPath>path of the value within the item</XPath>
//           <spec>...</spec>            optional: the same, one level deeper
//         </spec>
//       </Field>
//     </Fields>
//   </VelmoraXMPCustomFields>
//
// Other element names (compared exactly) are ignored; an element's text is
// the values of its children joined. The values found are set through the
// information as the fields of its own field support, under the XMP
// side-car bridge as information source; the caller's source is restored
// afterwards. Errors are silenced for the whole step: a missing or broken
// map only means no custom fields.

#ifndef XMP_CUSTOM_FIELDS_H
#define XMP_CUSTOM_FIELDS_H

#include <string>

#include "CInterfacePtr.h"
#include "CMetadataPackUtils.h"
#include "OrvanGUID.h"

class CMyMetaXAP;
class IAssetAccess;
class IAssetInformation;
class IDOMElement;
class IPack;
class IUnknown;

class CXmpCustomFields {
 public:
  // The whole step of one read: the map beside the module (through the
  // filter's host, which may be null), applied to `xap` into `information`.
  static void readCustomFields(IUnknown* host, CMyMetaXAP& xap, IAssetInformation* information);
  // The "Fields" element of the map beside the module, found through the
  // host's IAssetStoreMgr; 0 when there is none or it is no valid map.
  static int readUserMap(IUnknown* host, IDOMElement** fields);
  // The "Fields" element of the map in `asset`'s data stream; 0 unless the
  // data parse and root and version are right.
  static int readFromXMLAsset(IAssetAccess* asset, IDOMElement** fields);
  // Applies a map's "Fields" element, errors silenced.
  static void applyMap(IDOMElement* fields, CMyMetaXAP& xap, IAssetInformation* information);

 private:
  CXmpCustomFields(CMyMetaXAP& xap, IAssetInformation* information, IPack* values)
      : m_xap(xap), m_information(information), m_values(values) {}

  // Walks the Field elements, collecting values; a Field without Name or
  // Namespace, or whose value fails, ends the walk.
  void parseFieldsList(IDOMElement* fields);
  // Reads the value that `element`'s XPath (and item selector) names below
  // `basePath` into the collected values; 0 when the element has no XPath
  // or a value cannot be collected. A missing property is no failure.
  int parseFieldSpec(IDOMElement* element, const std::string& ns, const std::string& basePath);
  // Whether every entry of the selector's `choices` (null: none matches) names a
  // structure field of the item whose text is its Value.
  int isEntry(IDOMElement* choices, const std::string& ns, const std::string& itemPath);
  // Collects the property at `path` as a value of the current field's type.
  int collectValue(const std::string& ns, const std::string& path);
  // Adds a text, joined by CR to a text collected for the same field before.
  int collectText(const CXString& text);
  // A new field entry of the current field holding `type` and, through
  // `put`, its value, appended to the collected values.
  template <class Put>
  int collectEntry(unsigned type, Put put);

  CMyMetaXAP& m_xap;
  IAssetInformation* const m_information;
  IPack* const m_values;  // list pack of field entries (CMetadataPackUtils.h)
  CMetadataPackUtils m_packUtils;
  _GUID m_field = NULL_GUID;
  unsigned m_type = 0;
};

#endif  // XMP_CUSTOM_FIELDS_H
