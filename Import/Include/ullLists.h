// Intrusive circular doubly linked lists (the request queues of the core
// component objects). A record takes part by beginning with a tullElem; the
// functions take the record's address. A lone element points to itself both
// ways; a list is a ring, usually with one element as its head that carries
// no data. None of the functions allocates or fails; the owner of a ring
// serialises access to it.

#ifndef ULL_LISTS_H
#define ULL_LISTS_H

struct tullElem {
  tullElem* next;
  tullElem* previous;
};

extern "C" {

// Makes `elem` a lone element.
void ullInitElem(void* elem);
// Links `newElem` between `elem`'s previous element and `elem`; with `elem`
// the head this appends at the end of the ring.
void ullInsertBeforeElem(void* elem, void* newElem);
// Links `newElem` between `elem` and its next element.
void ullInsertAfterElem(void* elem, void* newElem);
// The number of elements in `elem`'s ring, `elem` included.
int ullCountElems(void* elem);
// Unlinks `elem` from its ring, joining its neighbours, and makes it a lone
// element.
void ullRemoveElem(void* elem);

}  // extern "C"

#endif  // ULL_LISTS_H
