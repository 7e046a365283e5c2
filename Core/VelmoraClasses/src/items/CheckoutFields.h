// The check-out fields of an asset record as the check-out state and the
// check-out utilities read them: in the order they are tested, each with
// the error a checked-out item raises for it.

#ifndef VELMORA_CLASSES_ITEMS_CHECKOUT_FIELDS_H
#define VELMORA_CLASSES_ITEMS_CHECKOUT_FIELDS_H

#include "CItem.h"
#include "CLayout.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"

struct tCheckoutField {
  const _GUID* field;
  int error;
};

inline constexpr tCheckoutField kCheckoutFields[] = {{&g_fidCheckoutUser, kerrCheckedOutByUser},
                                                     {&g_fidCheckoutDate, kerrCheckedOutByDate},
                                                     {&g_fidCheckoutLocation, kerrCheckedOutByLocation}};

// Whether the layout defines the field and the item holds a value in it: a
// field the layout lacks holds none.
inline int holdsDefinedValue(CItem* item, CLayout* layout, const _GUID& field, int* holds) {
  int defined = 0;
  *holds = 0;
  return layout->hasFieldDefinition(field, &defined) && (!defined || item->hasValue(field, holds));
}

// Fails with the error of the first check-out field, in the order above,
// that holds a value: 50122 naming the holder, 50123 naming the date ("?"
// when it cannot be read), 50124.
int assureNoCheckoutFieldHeld(CItem* item, CLayout* layout);

#endif  // VELMORA_CLASSES_ITEMS_CHECKOUT_FIELDS_H
