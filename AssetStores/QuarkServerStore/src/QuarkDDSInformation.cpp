// The project information answer of the document server, read into a
// QuarkXPress information pack.

#include "QuarkDDSInformation.h"

#include <cmath>
#include <limits>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "QuarkDDSDOM.h"
#include "QuarkDDSExchange.h"
#include "comsComponentsFactory.h"
#include "xmlDOMUtils.h"

namespace {

constexpr int kPageResolution = 72;

// The text of the named child; 0 when the child is missing or has no
// readable first node.
int childText(IDOMNode* parent, const char* name, CXString* text) {
  *text = CXString();
  const CInterfacePtr<IDOMElement> element = childElement(parent, name);
  return element && getChildNodeText(element, text);
}

// A long from a number read off the server, truncated toward zero and held
// to the range of a long, so that no value of the bytes is out of range of
// the conversion.
int toLong(double value) {
  if (std::isnan(value)) return 0;
  const double low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  return int(std::trunc(std::fmin(std::fmax(value, low), high)));
}

double number(const CXString& text) {
  double value = 0;
  return text.stringToFloat(&value) ? value : 0;
}

bool hasChildElement(IDOMNode* parent) {
  CInterfacePtr<IDOMElement> first;
  return xmlGetFirstElement(parent, &first) && first;
}

int putSize(IDOMElement* properties, IPack* layout) {
  CInterfacePtr<IPack> size;
  if (createRecPackInstance(&size) != kcomSuccess) return 0;
  CXString text;
  // Sizes round half up to whole points.
  if (childText(properties, "WIDTH", &text) &&
      (size->putLong("WIDT"_4cc, toLong(number(text) + 0.5)) != kcomSuccess ||
       size->putLong("HRES"_4cc, kPageResolution) != kcomSuccess))
    return 0;
  if (childText(properties, "LENGTH", &text) &&
      (size->putLong("HEIG"_4cc, toLong(number(text) + 0.5)) != kcomSuccess ||
       size->putLong("VRES"_4cc, kPageResolution) != kcomSuccess))
    return 0;
  return layout->putPack("SIZE"_4cc, size) == kcomSuccess;
}

// The usage attributes of a link that exist and are not empty.
void putUsage(IDOMElement* usage, IPack* link) {
  CXString value;
  const auto attribute = [&](const char* name) {
    return usage->getAttribute(CXString(name), &value) == kcomSuccess && !value.isEmpty();
  };
  if (attribute("PAGE")) link->putLong("Page"_4cc, toLong(number(value)));
  if (attribute("UNIQUEID")) link->putLong("UnID"_4cc, toLong(number(value)));
  if (attribute("X")) link->putDouble("PosX"_4cc, number(value));
  if (attribute("Y")) link->putDouble("PosY"_4cc, number(value));
}

void appendLink(IDOMElement* graphicLink, IPack* links) {
  CXString path;
  if (!childText(graphicLink, "FILEPATH", &path) || path.isEmpty()) return;
  CInterfacePtr<IPack> link;
  if (createRecPackInstance(&link) != kcomSuccess || link->putString("Path"_4cc, path) != kcomSuccess) {
    links->appendString(path);
    return;
  }
  if (const CInterfacePtr<IDOMElement> usage = childElement(graphicLink, "USAGE")) putUsage(usage, link);
  links->appendPack(link);
}

int putLinks(IDOMElement* graphics, IPack* layout) {
  if (!hasChildElement(graphics)) return 1;
  CInterfacePtr<IPack> links;
  if (createListPackInstance(&links) != kcomSuccess) return 0;
  forEachChildElement(graphics, [&](IDOMElement* element, const std::string& tag) {
    if (tag == "GRAPHICLINK") appendLink(element, links);
  });
  return layout->putPack("CFIL"_4cc, links) == kcomSuccess;
}

}  // namespace

int getFontListFromDOMNode(IDOMElement* fontUsage, IPack** out) {
  *out = nullptr;
  CInterfacePtr<IPack> fonts;
  if (createListPackInstance(&fonts) != kcomSuccess || !hasChildElement(fontUsage)) return 0;
  forEachChildElement(fontUsage, [&](IDOMElement* element, const std::string& tag) {
    if (tag != "FONT") return;
    CXString name;
    if ((childText(element, "POSTSCRIPTNAME", &name) && !name.isEmpty()) ||
        (childText(element, "NAME", &name) && !name.isEmpty()))
      fonts->appendString(name);
  });
  *out = fonts.detach();
  return 1;
}

int getLayoutFromDOMNode(IDOMElement* layout, IPack** out) {
  *out = nullptr;
  CInterfacePtr<IPack> record;
  if (createRecPackInstance(&record) != kcomSuccess) return 0;
  CXString text;
  if (childText(layout, "NAME", &text) && record->putString("LAYN"_4cc, text) != kcomSuccess) return 0;
  if (childText(layout, "PAGES", &text) && record->putLong("NPag"_4cc, toLong(number(text))) != kcomSuccess) return 0;
  if (const CInterfacePtr<IDOMElement> properties = childElement(layout, "PAGEPROPERTIES")) {
    if (!putSize(properties, record)) return 0;
  }
  if (const CInterfacePtr<IDOMElement> graphics = childElement(layout, "HIRESGRAPHICS")) {
    if (!putLinks(graphics, record)) return 0;
  }
  *out = record.detach();
  return 1;
}

int getInfoPackFromDOM(IDOMDocument* answer, IPack** out) {
  *out = nullptr;
  const CInterfacePtr<IDOMElement> root = answer ? childElement(answer, "PROJINFO") : CInterfacePtr<IDOMElement>();
  CInterfacePtr<IPack> information, layouts;
  if (!root || createRecPackInstance(&information) != kcomSuccess) return 0;
  if (createListPackInstance(&layouts) == kcomSuccess) {
    forEachChildElement(root, [&](IDOMElement* element, const std::string& tag) {
      CInterfacePtr<IPack> part;
      if (tag == "FONTUSAGE" && getFontListFromDOMNode(element, &part)) information->putPack("FONT"_4cc, part);
      else if (tag == "LAYOUT" && getLayoutFromDOMNode(element, &part)) layouts->appendPack(part);
    });
    if (hasChildElement(root)) information->putPack("LAYS"_4cc, layouts);
  }
  *out = information.detach();
  return 1;
}
