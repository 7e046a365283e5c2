// Relationships readers and editors and the DOM lookups of the
// presentation builder (OpenXMLRelationWalks.h). Relies on the base
// library's XML reader and writer and on the DOM of OrvanComponents.

#include "OpenXMLRelationWalks.h"

#include "CXMLOutput.h"
#include "IDataStream.h"
#include "OpenXMLPackagePaths.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

constexpr char kOfficeRelationTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr char kCorePropertiesType[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// Calls visit(element) for every relationship of the part.
template <typename Visit>
int forEachRelationship(IDataStream* stream, Visit visit) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  return openXMLPart(stream, "Relationships", &document, &root) && forEachChildElement(root, visit);
}

int attribute(IDOMNode* node, const char* name, CXString* value) { return getAttributeValue(node, name, "", 1, value); }

bool isExternal(IDOMNode* relationship) {
  CXString mode;
  return attribute(relationship, "TargetMode", &mode) && mode == CXString("External");
}

// The relationship's target as a part name, or as written when external;
// 0 for a target that does not resolve. *has says whether it has one.
int resolvedTarget(IDOMNode* relationship, const CXString& source, CXString* target, bool* has) {
  *has = attribute(relationship, "Target", target);
  return !*has || isExternal(relationship) || buildFullTargetPath(source, target);
}

bool maskSelects(unsigned mask, const CXString& type) {
  static const struct {
    unsigned bit;
    const char* name;
  } kTypes[] = {
      {kRelationSlide, "slide"}, {kRelationSlideMaster, "slideMaster"}, {kRelationSlideLayout, "slideLayout"},
      {kRelationTheme, "theme"}, {kRelationNotesSlide, "notesSlide"},   {kRelationNotesMaster, "notesMaster"},
  };
  bool named = false;
  for (const auto& entry : kTypes) {
    if ((mask & entry.bit) && type == officeRelationType(entry.name)) named = true;
  }
  return (mask & kRelationInvert) ? !named : named;
}

}  // namespace

CXString officeRelationType(const char* name) { return CXString(kOfficeRelationTypes) + name; }

int getAttributeValue(IDOMNode* node, const char* localName, const char* namespaceURI, int matchNamespace,
                      CXString* value) {
  int has = 0;
  CInterfacePtr<IDOMNamedNodeMap> attributes;
  unsigned count = 0;
  if (!node || comFailed(node->hasAttributes(&has)) || !has || comFailed(node->getAttributes(&attributes)) ||
      comFailed(attributes->getNumEntries(&count))) {
    return 0;
  }
  const CXString wantedName(localName);
  const CXString wantedURI(namespaceURI ? namespaceURI : "");
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IDOMNode> item;
    CXString name;
    CXString uri;
    if (comFailed(attributes->item(i, &item)) || comFailed(item->getLocalName(&name)) || name != wantedName) continue;
    if (matchNamespace && (comFailed(item->getNamespaceURI(&uri)) || uri != wantedURI)) continue;
    return !comFailed(item->getNodeValue(value));
  }
  return 0;
}

int getChildNodeByName(IDOMNode* node, const char* name, IDOMNode** child) {
  if (!node || !child) return 0;
  const CXString wanted(name);
  CInterfacePtr<IDOMNode> current;
  if (comFailed(node->getFirstChild(&current))) return 0;
  while (current) {
    CXString currentName;
    if (!comFailed(current->getNodeName(&currentName)) && currentName == wanted) {
      *child = current.detach();
      return 1;
    }
    CInterfacePtr<IDOMNode> next;
    if (comFailed(current->getNextSibling(&next))) return 0;
    current = next;
  }
  return 0;
}

int openXMLPart(IDataStream* stream, const char* rootName, IDOMDocument** document, IDOMElement** root) {
  CXString name;
  return stream && xmlIsXMLStream(stream) && xmlStreamToDocument(stream, document) &&
         xmlGetFirstElement(*document, root) && !comFailed((*root)->getLocalName(&name)) && name == CXString(rootName);
}

int writeXMLPart(IDOMNode* root, IDataStream* stream) {
  return stream && !comFailed(stream->setPos(0)) && !comFailed(stream->setSize(0)) &&
         xmlNodeToStream(root, kxmlEncodingUTF8, stream);
}

int parseMainRelations(IDataStream* stream, CXString* mainDocument, CXString* coreProperties,
                       CXString* extendedProperties) {
  const struct {
    CXString type;
    CXString* out;
  } wanted[] = {
      {officeRelationType("officeDocument"), mainDocument},
      {CXString(kCorePropertiesType), coreProperties},
      {officeRelationType("extended-properties"), extendedProperties},
  };
  int lastHadTarget = 1;
  const int parsed = forEachRelationship(stream, [&](IDOMElement* relationship) -> int {
    CXString type;
    if (!attribute(relationship, "Type", &type)) return 1;
    for (const auto& entry : wanted) {
      if (!entry.out || type != entry.type) continue;
      CXString target;
      lastHadTarget = attribute(relationship, "Target", &target);
      if (lastHadTarget) *entry.out = target;
    }
    return 1;
  });
  return parsed && lastHadTarget;
}

int relationsGetAllTargets(IDataStream* stream, const CXString& source, CListOf<CXString>* targets) {
  return forEachRelationship(stream, [&](IDOMElement* relationship) -> int {
    CXString target;
    if (isExternal(relationship) || !attribute(relationship, "Target", &target)) return 1;
    return buildFullTargetPath(source, &target) && appendStringAtList(target, targets);
  });
}

int relationsGetTargetsByType(IDataStream* stream, const CXString& source, unsigned mask, CListOf<CXString>* targets) {
  return forEachRelationship(stream, [&](IDOMElement* relationship) -> int {
    CXString type;
    CXString target;
    if (!attribute(relationship, "Type", &type) || !maskSelects(mask, type) || isExternal(relationship) ||
        !attribute(relationship, "Target", &target)) {
      return 1;
    }
    return buildFullTargetPath(source, &target) && appendStringAtList(target, targets);
  });
}

int relationsGetTargetsById(IDataStream* stream, const CXString& source, const CListOf<CXString>& ids,
                            CListOf<CXString>* targets) {
  return forEachRelationship(stream, [&](IDOMElement* relationship) -> int {
    CXString id;
    CXString target;
    bool has = false;
    if (!attribute(relationship, "Id", &id) || !isInStringList(id, ids)) return 1;
    return resolvedTarget(relationship, source, &target, &has) && (!has || appendStringAtList(target, targets));
  });
}

int relationsGetTargetsByIdInOrder(IDataStream* stream, const CXString& source, const CListOf<CXString>& ids,
                                   CListOf<CXString>* targets) {
  for (u32 i = 0; i < ids.count; ++i) {
    const int walked = forEachRelationship(stream, [&](IDOMElement* relationship) -> int {
      CXString id;
      CXString target;
      bool has = false;
      if (!attribute(relationship, "Id", &id)) return 0;
      if (id != ids.elements[i]) return 1;
      return resolvedTarget(relationship, source, &target, &has) && (!has || appendStringAtList(target, targets));
    });
    if (!walked) return 0;
  }
  return 1;
}

int relationsReplaceTargetByType(IDataStream* stream, const CXString& source, const CXString& type,
                                 const CXString& target, int* changed) {
  if (changed) *changed = 0;
  CXString relative = target;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!buildRelativeTargetPath(source, &relative) || !openXMLPart(stream, "Relationships", &document, &root)) return 0;
  bool any = false;
  const int walked = forEachChildElement(root, [&](IDOMElement* relationship) -> int {
    CXString current;
    if (!attribute(relationship, "Type", &current) || current != type) return 1;
    CXString old;
    const bool same = attribute(relationship, "Target", &old) && old == relative;
    if (!same && comFailed(relationship->setAttribute(CXString("Target"), relative))) return 0;
    any = any || !same;
    return 1;
  });
  if (!walked || (any && !writeXMLPart(root, stream))) return 0;
  if (changed) *changed = any;
  return 1;
}
