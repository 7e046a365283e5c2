// CEnumStatPropStg: the enumerator of one property set's properties. It
// holds its own copy of the rows it lists (id, type and dictionary name)
// and the set's code page, in which the names are converted as they are
// delivered.

#ifndef ENUM_STAT_PROP_STG_H
#define ENUM_STAT_PROP_STG_H

#include <memory>

#include "COrvanTarget.h"
#include "IEnumStatPropStg.h"
#include "StructPropertyStorage.h"

class CEnumStatPropStg final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // An enumerator over the `count` rows of `rows` with the cursor at the
  // first, handed out with one reference; 0 or 0x80000008.
  static tResultCode create(std::unique_ptr<CStructProperty[]> rows, u32 count, u16 codePage,
                            IEnumStatPropStg** enumerator);

  ~CEnumStatPropStg() override;

  tResultCode next(u32 count, CStatPropStg* records, u32* fetched);
  tResultCode skip(u32 count);
  tResultCode reset();

  ORVAN_BEGIN_INTERFACE_PART(IEnumStatPropStg, IEnumStatPropStg)
  tResultCode next(unsigned count, CStatPropStg* records, unsigned* fetched) override;
  tResultCode skip(unsigned count) override;
  tResultCode reset() override;
  tResultCode clone(IEnumStatPropStg** enumerator) override;
  ORVAN_END_INTERFACE_PART(IEnumStatPropStg)

 private:
  CEnumStatPropStg();

  std::unique_ptr<CStructProperty[]> m_rows;
  u32 m_count = 0;
  u32 m_cursor = 0;
  u16 m_codePage = 0;
};

#endif  // ENUM_STAT_PROP_STG_H
