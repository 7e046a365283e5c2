// IEnumStatPropStg: the properties of one property set, listed in the
// set's own order after its dictionary and code page. Names come out in
// UTF-16, converted from the set's code page.

#ifndef I_ENUM_STAT_PROP_STG_H
#define I_ENUM_STAT_PROP_STG_H

#include "IUnknown.h"
#include "SSTTypes.h"

// {C70ABEFF-E6C9-4C93-B298-287525BFE226}
inline constexpr _GUID IID_IEnumStatPropStg = {
    0xC70ABEFF, 0xE6C9, 0x4C93, {0xB2, 0x98, 0x28, 0x75, 0x25, 0xBF, 0xE2, 0x26}};

class IEnumStatPropStg : public IUnknown {
 public:
  // Fills up to `count` records from the cursor and moves it on; `fetched`
  // (may be null) gets the number filled. Answers 1 when fewer than `count`
  // were left, 0 otherwise, 0x80000008 when the set's code page is not
  // known or a name does not convert.
  virtual tResultCode next(unsigned count, CStatPropStg* records, unsigned* fetched) = 0;
  // Moves the cursor `count` records on; answers 1 and leaves it when that
  // reaches or passes the end.
  virtual tResultCode skip(unsigned count) = 0;
  virtual tResultCode reset() = 0;
  // 0x80000001: an enumerator is not copied.
  virtual tResultCode clone(IEnumStatPropStg** enumerator) = 0;

 protected:
  ~IEnumStatPropStg() = default;
};

#endif  // I_ENUM_STAT_PROP_STG_H
