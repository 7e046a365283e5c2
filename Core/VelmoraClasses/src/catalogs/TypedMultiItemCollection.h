// What the multi-catalog collections of the records and categories tables
// (CItemCollection.h) share: their making in the local session, their
// clone, which the base makes through the typed factory of the table, and
// the typed collection of a member catalog.

#ifndef TYPED_MULTI_ITEM_COLLECTION_H
#define TYPED_MULTI_ITEM_COLLECTION_H

#include <cassert>

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"

template <class Typed>
int newLocalTypedCollection(ISuperCollectionClient* client, Typed** collection) {
  CInterfacePtr<CVelmoraSession> session;
  return CVelmoraSession::getLocalVelmoraSession(&session) && Typed::newObject(session, nullptr, client, collection);
}

// Hands out `object` as `Typed` with a reference; 0 without an error of its
// own when it is of another kind.
template <class Typed, class Object>
int handOutAs(Object* object, Typed** typed) {
  Typed* const cast = dynamic_cast<Typed*>(object);
  if (!cast) return 0;
  cast->AddRef();
  *typed = cast;
  return 1;
}

template <class Typed>
int cloneTypedCollection(Typed* collection, int empty, Typed** copy) {
  CInterfacePtr<CMultiItemCollection> made;
  if (!collection->CMultiItemCollection::clone(empty, &made)) return 0;
  // The server and the local catalogs make the typed form of these tables.
  assert(dynamic_cast<Typed*>(static_cast<CMultiItemCollection*>(made)));
  return handOutAs(static_cast<CMultiItemCollection*>(made), copy);
}

// The collection of the member catalog `catalogID` as `Member`: error 28
// for a catalog that is not a member.
template <class Member>
int typedMemberCollection(CMultiItemCollection* collection, int catalogID, Member** member) {
  CInterfacePtr<CItemCollection> share;
  return collection->getItemCollection(catalogID, &share) && handOutAs(static_cast<CItemCollection*>(share), member);
}

#endif  // TYPED_MULTI_ITEM_COLLECTION_H
