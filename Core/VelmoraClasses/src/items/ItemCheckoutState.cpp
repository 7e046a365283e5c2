// Items (CItem.h): the check-out state, kept only in the check-out fields
// of the record. The asset store keeps a check-out of its own, which the
// check-out operations drive in step with these fields.

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "items/CheckoutFields.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

// Whether the layout defines each check-out field, in the order of
// kCheckoutFields.
struct tDefinedCheckoutFields {
  int user = 0;
  int date = 0;
  int location = 0;
};

// A lookup that fails makes the whole call fail, so setting and clearing do not mistake a field
// that could not be looked up for one the layout lacks.
int definedCheckoutFields(CItemCollection* collection, CLayout** layout, tDefinedCheckoutFields* defined) {
  return collection->getLayout(layout) && (*layout)->hasFieldDefinition(g_fidCheckoutUser, &defined->user) &&
         (*layout)->hasFieldDefinition(g_fidCheckoutDate, &defined->date) &&
         (*layout)->hasFieldDefinition(g_fidCheckoutLocation, &defined->location);
}

// The check-out value of `field` as the parameter of its error; "?" for a
// date that cannot be read.
CXString heldValueText(CItem* item, const _GUID& field) {
  CXString text;
  // Compared by address, not by GUID value: the caller must pass the global itself, since a copy
  // of it would be read as a date.
  if (&field == &g_fidCheckoutUser) {
    item->getStringValue(field, &text);
    return text;
  }
  // The date is only a detail of the check-out error being built, so a failed read must not report
  // an error of its own.
  CuerSilentScope silent;
  unsigned seconds = 0;
  return item->getDateValue(field, &seconds) && text.setDate(seconds, 0) ? text : CXString("?");
}

// Hands the context back along with the login, because the check for the user's own check-out
// later asks it for admin rights.
int loginNameOf(CVelmoraSession* session, CUserContext** context, CXString* login) {
  return session->getUserContext(context) && (*context)->getLoginName(login);
}

}  // namespace

// The first field in table order that holds a value decides the error, so one leftover value is
// enough to fail. A result of 0 can also mean that a field could not be read.
int assureNoCheckoutFieldHeld(CItem* item, CLayout* layout) {
  for (const tCheckoutField& checkout : kCheckoutFields) {
    int holds = 0;
    if (!holdsDefinedValue(item, layout, *checkout.field, &holds)) return 0;
    if (!holds) continue;
    // The location is an asset reference with no text to show, so its error goes out without a
    // parameter.
    if (checkout.field == &g_fidCheckoutLocation) return uerNoError(checkout.error);
    CXString held = heldValueText(item, *checkout.field);
    return uerNoErrorParam(checkout.error, &held);
  }
  return 1;
}

// One held field is enough to count as checked out, whoever holds it. The output is written only
// on success.
int CItem::isCheckedOut(int* checkedOut) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  if (!checkConsistency(nullptr, &collection) || !collection->getLayout(&layout)) return 0;
  int holds = 0;
  // The flag outlives the loop: it is 1 after the early exit and otherwise keeps the answer for
  // the last field.
  for (const tCheckoutField& checkout : kCheckoutFields) {
    if (!holdsDefinedValue(this, layout, *checkout.field, &holds)) return 0;
    if (holds) break;
  }
  *checkedOut = holds;
  return 1;
}

// Takes no account of the user, so checking out an item again is refused even to the one who
// already holds it.
int CItem::assureBeingNotCheckedOut_locked() {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  return checkConsistency(nullptr, &collection) && collection->getLayout(&layout) &&
         assureNoCheckoutFieldHeld(this, layout);
}

// Here the location alone decides whether a check-out exists: an item with just a user recorded
// counts as checked out in isCheckedOut, yet fails here with kerrNotCheckedOut. An `error` of 0
// lets other users pass too.
int CItem::isCheckedOutForUser_locked(u32 error) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  CInterfacePtr<CUserContext> context;
  CXString login;
  CInterfacePtr<CLayout> layout;
  int located = 0;
  {
    // Whatever keeps the state from being read, the answer is the same:
    // there is no check-out to act on.
    CuerSilentScope silent;
    // A failure at this point ends in the kerrNotCheckedOut return below, so the code after it can
    // rely on context, login and layout being filled.
    if (!loginNameOf(session, &context, &login) || !collection->getLayout(&layout) ||
        !layout->hasFieldDefinition(g_fidCheckoutLocation, &located))
      located = 0;
  }
  // The flag changes meaning here, from "the layout defines the field" to "the item has a value in
  // it".
  if (located && !hasValue(g_fidCheckoutLocation, &located)) return 0;
  if (!located) return uerNoError(kerrNotCheckedOut);
  int recorded = 0;
  if (!holdsDefinedValue(this, layout, g_fidCheckoutUser, &recorded)) return 0;
  // A check-out without a recorded user is anyone's to handle.
  if (!recorded) return 1;
  int admin = 0;
  if (!context->isAdmin(&admin)) return 0;
  if (admin) return 1;
  CXString holder;
  if (!getStringValue(g_fidCheckoutUser, &holder)) return 0;
  // Case counts: holder "AB" and login "ab" are different users, and the holder's name becomes the
  // error's parameter.
  if (holder.equals(login, kStringCompareExact) || error == 0) return 1;
  return uerNoErrorParam(int(error), &holder);
}

// Changes the field values only; the caller has to save the record. Fields that the layout lacks
// are skipped and do not count as failures.
int CItem::setCheckoutFields_locked(CAsset* workingCopy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  tDefinedCheckoutFields defined;
  if (!checkConsistency(&session, &collection) || !definedCheckoutFields(collection, &layout, &defined)) return 0;
  if (defined.user) {
    CInterfacePtr<CUserContext> context;
    CXString login;
    if (!loginNameOf(session, &context, &login) || !setStringValue(g_fidCheckoutUser, login)) return 0;
  }
  if (defined.date && !setDateValue(g_fidCheckoutDate, oiuCurrentTime())) return 0;
  if (!defined.location) return 1;
  CInterfacePtr<CCatalog> catalog;
  CXString setName;
  CInterfacePtr<CAssetReference> reference;
  // Only the name of the default set is needed to build the reference, so no environment is
  // requested.
  return collection->getCatalog(&catalog) && session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) &&
         workingCopy->newAssetReference(setName, &reference) &&
         setAssetReferenceValue(g_fidCheckoutLocation, reference);
}

// Also serves to take back a check-out that the store refused. As with setting, the change lasts
// only once the caller saves.
int CItem::clearCheckoutFields_locked() {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  tDefinedCheckoutFields defined;
  if (!checkConsistency(nullptr, &collection) || !definedCheckoutFields(collection, &layout, &defined)) return 0;
  return (!defined.user || clearValue(g_fidCheckoutUser)) && (!defined.date || clearValue(g_fidCheckoutDate)) &&
         (!defined.location || clearValue(g_fidCheckoutLocation));
}
