// CLinkedList: the class library's minimal doubly linked list of untyped
// payloads. The list owns its nodes, never the payloads. It lives in the
// library's namespace because the base library's list template has the same
// name; include it as "VelmoraClasses/CLinkedList.h". No lock: a list is
// used by one thread at a time.

#ifndef VELMORA_CLASSES_C_LINKED_LIST_H
#define VELMORA_CLASSES_C_LINKED_LIST_H

namespace velmoraclasses {

class CLinkedListNode {
 public:
  CLinkedListNode(CLinkedListNode* previous, CLinkedListNode* next, void* payload);

  CLinkedListNode* previous;
  CLinkedListNode* next;
  void* payload;
};

class CLinkedList {
 public:
  CLinkedList() = default;
  CLinkedList(const CLinkedList&) = delete;
  CLinkedList& operator=(const CLinkedList&) = delete;
  // Frees every node, not the payloads.
  virtual ~CLinkedList();

  // Appends a node holding `payload`: 1, or 0 (error 1000, the list
  // unchanged) when no node could be had.
  int append(void* payload);
  // Unlinks a node of this list and frees it (not its payload); a null node
  // is ignored. Always 1.
  int detach(CLinkedListNode* node);

  CLinkedListNode* head() const { return m_head; }
  CLinkedListNode* tail() const { return m_tail; }

 private:
  CLinkedListNode* m_head = nullptr;
  CLinkedListNode* m_tail = nullptr;
};

}  // namespace velmoraclasses

#endif  // VELMORA_CLASSES_C_LINKED_LIST_H
