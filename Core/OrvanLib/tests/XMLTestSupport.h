// What the XML tests share: the stand-in DOM (fixtures/FakeDOMModule.cpp),
// documents read from text, the written form of nodes, and a compact
// description of a tree to compare with.

#ifndef ORVANLIB_TESTS_XML_TEST_SUPPORT_H
#define ORVANLIB_TESTS_XML_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "COrvanCOM.h"
#include "CXMLOutput.h"
#include "CXString.h"
#include "ComponentTestSupport.h"
#include "FixtureInterfaces.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "IDOMDocumentType.h"
#include "IDOMElement.h"
#include "ommMemory.h"
#include "xmlRead.h"
#include "xmlWrite.h"

inline std::string utf8(const CXString& text) {
  return text.getUTF8String();
}

// The header of UTF-8 output.
inline const std::string kUTF8Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r";

// The stand-in DOM's probe.
inline CInterfacePtr<IFakeDOMProbe> fakeDOMProbe() {
  CInterfacePtr<IFakeDOMProbe> probe;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDOMImplementation, IID_IFakeDOMProbe,
                                                             reinterpret_cast<void**>(&probe)));
  return probe;
}

// Tests that read and write documents of the stand-in DOM; each checks that
// it left no document alive.
class XMLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerFakeDOM();
    probe = fakeDOMProbe();
    ASSERT_TRUE(probe);
    documentsBefore = probe->documentsAlive();
  }
  void TearDown() override {
    probe->refuseElementName(nullptr);
    EXPECT_EQ(documentsBefore, probe->documentsAlive());
  }

  // The document read from `xml`, or null when it does not parse.
  static CInterfacePtr<IDOMDocument> parsed(const std::string& xml) {
    CInterfacePtr<IDOMDocument> document;
    xmlBufferToDocument(xml.data(), u32(xml.size()), &document);
    return document;
  }

  static CInterfacePtr<IDOMDocument> newDocument() {
    CInterfacePtr<IDOMDocument> document;
    EXPECT_EQ(1, xmlCreateNewDocument(&document));
    return document;
  }

  // A new element of `document` appended to `parent`.
  static CInterfacePtr<IDOMElement> addElement(IDOMDocument* document, IDOMNode* parent, const char* name,
                                               const char* uri = "") {
    CInterfacePtr<IDOMElement> element;
    EXPECT_EQ(kcomSuccess, document->createElementNS(CXString(uri), CXString(name), &element));
    EXPECT_EQ(kcomSuccess, parent->appendChild(element));
    return element;
  }
  static void addText(IDOMDocument* document, IDOMNode* parent, const CXString& text) {
    CInterfacePtr<IDOMText> node;
    ASSERT_EQ(kcomSuccess, document->createTextNode(text, &node));
    ASSERT_EQ(kcomSuccess, parent->appendChild(node));
  }

  // The node written by xmlNodeToNewHdl, header included; "<failed>" when
  // writing fails.
  static std::string written(IDOMNode* node, u8 encoding = kxmlEncodingUTF8) {
    unsigned char** handle = nullptr;
    if (!xmlNodeToNewHdl(node, encoding, &handle)) return "<failed>";
    const std::string bytes(reinterpret_cast<char*>(*handle), ommGetHdlSize(handle));
    ommDisposeHdl(handle);
    return bytes;
  }
  // The same without the UTF-8 header.
  static std::string body(IDOMNode* node) {
    const std::string text = written(node);
    return text.rfind(kUTF8Header, 0) == 0 ? text.substr(kUTF8Header.size()) : text;
  }

  CInterfacePtr<IFakeDOMProbe> probe;
  unsigned documentsBefore = 0;
};

// A compact form of a tree: an element as <name{uri} attribute{uri}="value">
// children </name>, text as 'text', a CDATA section as <![text]>, a comment
// as <!--text-->, a document as its children after "<!DOCTYPE name|public|
// system>" when it has a type.
inline std::string describe(IDOMNode* node) {
  tDOMNodeType type;
  CXString name, value, uri, prefix;
  if (comFailed(node->getNodeType(&type)) || comFailed(node->getNodeName(&name)) ||
      comFailed(node->getNodeValue(&value)) || comFailed(node->getNamespaceURI(&uri)) ||
      comFailed(node->getPrefix(&prefix))) {
    return "<unreadable>";
  }
  const auto qualified = [](const CXString& name, const CXString& prefix, const CXString& uri) {
    return (prefix.isEmpty() ? "" : utf8(prefix) + "#") + utf8(name) + (uri.isEmpty() ? "" : "{" + utf8(uri) + "}");
  };
  std::string children;
  CInterfacePtr<IDOMNode> child;
  for (node->getFirstChild(&child); child;) {
    children += describe(child);
    CInterfacePtr<IDOMNode> next;
    child->getNextSibling(&next);
    child = next;
  }
  switch (type) {
    case kDOMElementNode: {
      std::string tag = "<" + qualified(name, prefix, uri);
      CInterfacePtr<IDOMNamedNodeMap> attributes;
      unsigned count = 0;
      node->getAttributes(&attributes);
      attributes->getNumEntries(&count);
      for (unsigned i = 0; i < count; ++i) {
        CInterfacePtr<IDOMNode> attribute;
        CXString attributeName, attributeValue, attributeURI, attributePrefix;
        attributes->item(i, &attribute);
        attribute->getNodeName(&attributeName);
        attribute->getNodeValue(&attributeValue);
        attribute->getNamespaceURI(&attributeURI);
        attribute->getPrefix(&attributePrefix);
        tag += " " + qualified(attributeName, attributePrefix, attributeURI) + "=\"" + utf8(attributeValue) + "\"";
      }
      return tag + ">" + children + "</" + utf8(name) + ">";
    }
    case kDOMTextNode:
      return "'" + utf8(value) + "'";
    case kDOMCDATASectionNode:
      return "<![" + utf8(value) + "]>";
    case kDOMCommentNode:
      return "<!--" + utf8(value) + "-->";
    case kDOMDocumentNode: {
      CInterfacePtr<IDOMDocument> document;
      CInterfacePtr<IDOMDocumentType> docType;
      node->QueryInterface(IID_IDOMDocument, reinterpret_cast<void**>(&document));
      if (comFailed(document->getDocType(&docType))) return children;
      CXString publicId, systemId;
      docType->getName(&name);
      docType->getPublicId(&publicId);
      docType->getSystemId(&systemId);
      return "<!DOCTYPE " + utf8(name) + "|" + utf8(publicId) + "|" + utf8(systemId) + ">" + children;
    }
    default:
      return "<kind " + std::to_string(type) + ">" + children;
  }
}

#endif  // ORVANLIB_TESTS_XML_TEST_SUPPORT_H
