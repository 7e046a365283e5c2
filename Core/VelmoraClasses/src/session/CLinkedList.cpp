// The class library's linked list (VelmoraClasses/CLinkedList.h).

#include "VelmoraClasses/CLinkedList.h"

#include <new>

#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace velmoraclasses {

CLinkedListNode::CLinkedListNode(CLinkedListNode* previous, CLinkedListNode* next, void* payload)
    : previous(previous), next(next), payload(payload) {}

CLinkedList::~CLinkedList() {
  while (m_head) detach(m_head);
}

int CLinkedList::append(void* payload) {
  auto* node = new (std::nothrow) CLinkedListNode(m_tail, nullptr, payload);
  if (!node) return uerNoError(kOutOfMemory);
  if (m_tail) {
    m_tail->next = node;
  } else {
    m_head = node;
  }
  m_tail = node;
  return 1;
}

int CLinkedList::detach(CLinkedListNode* node) {
  if (!node) return 1;
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  if (node == m_head) m_head = node->next;
  if (node == m_tail) m_tail = node->previous;
  delete node;
  return 1;
}

}  // namespace velmoraclasses
