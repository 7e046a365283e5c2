// Intrusive circular doubly linked lists (ullLists.h).

#include "ullLists.h"

namespace {

tullElem* asElem(void* record) { return static_cast<tullElem*>(record); }

// Links `added` between the neighbours `before` and `after`.
void link(tullElem* before, tullElem* added, tullElem* after) {
  added->previous = before;
  added->next = after;
  before->next = added;
  after->previous = added;
}

}  // namespace

void ullInitElem(void* elem) { link(asElem(elem), asElem(elem), asElem(elem)); }

void ullInsertBeforeElem(void* elem, void* newElem) { link(asElem(elem)->previous, asElem(newElem), asElem(elem)); }

void ullInsertAfterElem(void* elem, void* newElem) { link(asElem(elem), asElem(newElem), asElem(elem)->next); }

int ullCountElems(void* elem) {
  int count = 1;
  for (const tullElem* e = asElem(elem)->next; e != elem; e = e->next) ++count;
  return count;
}

void ullRemoveElem(void* elem) {
  tullElem* e = asElem(elem);
  e->previous->next = e->next;
  e->next->previous = e->previous;
  ullInitElem(e);
}
