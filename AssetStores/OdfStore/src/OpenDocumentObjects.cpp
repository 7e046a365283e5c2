// The object list of the package reader (OpenDocumentObjects.h).

#include "OpenDocumentObjects.h"

#include <new>

CODFObject::CODFObject(const CXString& link, const CODFFrame* frame, const CODFImage* image) : link(link) {
  if (frame) this->frame = std::make_unique<CODFFrame>(*frame);
  if (image) this->image = std::make_unique<CODFImage>(*image);
}

CODFObject::CODFObject(const CODFObject& other) : CODFObject(other.link, other.frame.get(), other.image.get()) {}

int CODFObjectList::append(const CODFObject& object) {
  CODFObject* const copy = new (std::nothrow) CODFObject(object);
  if (!copy) return 0;
  if (m_tail) {
    m_tail->next = copy;
  } else {
    m_head = copy;
  }
  m_tail = copy;
  ++m_count;
  return 1;
}

void CODFObjectList::removeAll() {
  while (m_head) {
    CODFObject* const next = m_head->next;
    delete m_head;
    m_head = next;
  }
  m_tail = nullptr;
  m_count = 0;
}
