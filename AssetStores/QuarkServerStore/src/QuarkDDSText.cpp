// The text of a project's text boxes from the document server's two kinds
// of structural answer.

#include "QuarkDDSText.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "QuarkDDSDOM.h"
#include "QuarkDDSExchange.h"
#include "xmlDOMUtils.h"

namespace {

// Both readers turn a structural answer into text through one shared walk: readLayouts finds the
// root and picks the layouts, and the function a reader passes to it digs the text boxes out of
// one layout. Text is gathered as UTF-8 and becomes a CXString once, at the end. A missing element
// or attribute reads as an empty string, so an incomplete box drops out while the rest is still
// read; a missing root is what makes a reader return 0.
std::string textOf(IDOMNode* element) {
  CXString text;
  return element && getChildNodeText(element, &text) ? text.getUTF8String() : std::string();
}

// An absent attribute and an empty one look the same to the caller, so a box without its type
// attribute is passed over like a box of another type.
std::string attributeOf(IDOMElement* element, const char* name) {
  CXString value;
  return element && element->getAttribute(CXString(name), &value) == kcomSuccess ? value.getUTF8String()
                                                                                  : std::string();
}

// The separator goes between two non-empty pieces and nowhere else: "One", "" and "Two" give
// "One\rTwo".
void join(std::string* text, const std::string& piece) {
  if (piece.empty()) return;
  if (!text->empty()) *text += '\r';
  *text += piece;
}

// The walk both readers share: the selected layouts of the root, each
// read by `layoutText`.
int readLayouts(IDOMDocument* answer, const char* rootName, unsigned layout,
                const std::function<std::string(IDOMElement*)>& layoutText, CXString* text) {
  *text = CXString();
  const CInterfacePtr<IDOMElement> root = answer ? childElement(answer, rootName) : CInterfacePtr<IDOMElement>();
  if (!root) return 0;
  std::string result;
  unsigned counted = 0;
  bool done = false;
  // The callback has no way to end the walk, so once the wanted layout is read `done` makes the
  // remaining elements fall through.
  forEachChildElement(root, [&](IDOMElement* element, const std::string& tag) {
    if (done || tag != "LAYOUT") return;
    // Counts "LAYOUT" elements and no other children, so layout 2 is the second layout even when
    // other elements stand between the two.
    ++counted;
    if (layout != 0 && counted != layout) return;
    join(&result, layoutText(element));
    done = layout != 0;
  });
  *text = CXString(result.c_str());
  // A layout number past the last one also ends here, with empty text and 1.
  return 1;
}

// A story's text: "RICHTEXT" children directly, "PARAGRAPH" children as
// the joined text of their own "RICHTEXT" children, after a carriage
// return.
std::string storyText(IDOMElement* story) {
  std::string text;
  forEachChildElement(story, [&](IDOMElement* element, const std::string& tag) {
    if (tag == "RICHTEXT") {
      text += textOf(element);
    } else if (tag == "PARAGRAPH") {
      std::string paragraph;
      forEachChildElement(element, [&](IDOMElement* run, const std::string& runTag) {
        if (runTag == "RICHTEXT") paragraph += textOf(run);
      });
      // Runs within a paragraph are put together without a separator: a direct run "A" followed by
      // a paragraph of "B" and "C" gives "A\rBC". An empty paragraph leaves no blank line.
      if (!paragraph.empty()) text += (text.empty() ? "" : "\r") + paragraph;
    }
  });
  return text;
}

// The page number a server text gives, truncated toward zero; what is no
// number, or lies outside the page numbers, counts as page 0.
unsigned pageNumber(const std::string& text, bool asFloat) {
  double value = 0;
  if (!asFloat) value = std::atoi(text.c_str());
  else if (!CXString(text.c_str()).stringToFloat(&value)) value = 0;
  // The range is tested before the conversion because turning a double outside unsigned's range
  // into unsigned is undefined in C++. "2.9" gives 2 and "-3" gives 0; as callers compare only
  // with a page other than 0, 0 matches no page.
  return std::isfinite(value) && value >= 0 && value < 4294967296.0 ? unsigned(std::trunc(value)) : 0;
}

}  // namespace

int getTextFromDOM(IDOMDocument* answer, unsigned layout, unsigned page, CXString* text) {
  return readLayouts(
      answer, "PROJECT", layout,
      [page](IDOMElement* element) {
        std::string layoutText;
        forEachChildElement(element, [&](IDOMElement* spread, const std::string& spreadTag) {
          if (spreadTag != "SPREAD") return;
          forEachChildElement(spread, [&](IDOMElement* box, const std::string& boxTag) {
            if (boxTag != "BOX" || attributeOf(box, "BOXTYPE") != "CT_TEXT") return;
            // A box without "GEOMETRY" gets page 0 and so is left out whenever a page is asked
            // for, but is still read for page 0.
            if (page != 0 && pageNumber(attributeOf(childElement(box, "GEOMETRY"), "PAGE"), false) != page) return;
            forEachChildElement(box, [&](IDOMElement* textElement, const std::string& textTag) {
              if (textTag == "TEXT") {
                if (const CInterfacePtr<IDOMElement> story = childElement(textElement, "STORY")) join(&layoutText, storyText(story));
              }
            });
          });
        });
        return layoutText;
      },
      text);
}

// Here the boxes lie directly under the layout, without spreads, and the page is the text of an
// element instead of an attribute. It is read as a floating-point number and truncated.
int getTextFromDeconstructDOM(IDOMDocument* answer, unsigned layout, unsigned page, CXString* text) {
  return readLayouts(
      answer, "QXP", layout,
      [page](IDOMElement* element) {
        std::string layoutText;
        forEachChildElement(element, [&](IDOMElement* box, const std::string& boxTag) {
          if (boxTag != "BOX" || attributeOf(box, "CONTENTTYPE") != "CT_TEXT") return;
          if (page != 0 && pageNumber(textOf(childElement(childElement(box, "IDENTITY"), "PAGE")), true) != page) return;
          // The data pieces of one box are appended without a separator; the carriage return comes
          // in between boxes, through join.
          std::string boxText;
          forEachChildElement(childElement(box, "DATA"), [&](IDOMElement* data, const std::string& dataTag) {
            if (dataTag == "TEXTDATA") boxText += textOf(data);
          });
          join(&layoutText, boxText);
        });
        return layoutText;
      },
      text);
}
