// The objects of an OpenDocument document as the package reader lists them
// (OpenDocumentUtils.h): images, the frames that place them, and the links
// of linked sections, in a singly linked list.

#ifndef OPEN_DOCUMENT_OBJECTS_H
#define OPEN_DOCUMENT_OBJECTS_H

#include <memory>

#include "CXString.h"
#include "OrvanTypes.h"

// An "image" or "fill-image" element.
struct CODFImage {
  CXString href, name, displayName;
  u8 simple = 0;  // xlink type "simple"
  u8 embed = 0;   // xlink show "embed"
  u8 onLoad = 0;  // xlink actuate "onLoad"
};

// A "frame" element.
struct CODFFrame {
  enum : u8 { kAnchorOther = 0, kAnchorPage = 1, kAnchorParagraph = 2, kAnchorChar = 3, kAnchorAsChar = 4 };
  CXString styleName, name;
  u8 anchorType = kAnchorOther;
  double width = 0, height = 0;  // inches
  int32 zIndex = 0;
};

// One object: a frame with its image, an image alone, or a link alone.
// Copies copy the frame and the image, never the successor.
class CODFObject {
 public:
  CODFObject() = default;
  CODFObject(const CXString& link, const CODFFrame* frame, const CODFImage* image);
  CODFObject(const CODFObject& other);
  CODFObject& operator=(const CODFObject&) = delete;
  ~CODFObject() = default;

  // The decoded href, rewritten for the older format.
  CXString link;
  std::unique_ptr<CODFFrame> frame;
  std::unique_ptr<CODFImage> image;
  CODFObject* next = nullptr;  // owned by the list
};

class CODFObjectList {
 public:
  CODFObjectList() = default;
  CODFObjectList(const CODFObjectList&) = delete;
  CODFObjectList& operator=(const CODFObjectList&) = delete;
  ~CODFObjectList() { removeAll(); }

  // Appends a copy of `object`; 1, or 0 when memory runs short.
  int append(const CODFObject& object);
  // Deletes every node, one after the other, so that a long list does not
  // unwind through the stack.
  void removeAll();

  const CODFObject* head() const { return m_head; }
  u32 count() const { return m_count; }

 private:
  CODFObject* m_head = nullptr;
  CODFObject* m_tail = nullptr;
  u32 m_count = 0;
};

#endif  // OPEN_DOCUMENT_OBJECTS_H
