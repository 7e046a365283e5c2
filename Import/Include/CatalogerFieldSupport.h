// CCatalogerFieldSupport: the fields that the cataloger fills itself for
// every record or every category, whatever the file format, described to
// filters and store plug-ins through the field-support interfaces of a
// static table (CFieldSupport.h): 50 record fields, 17 category fields.
//
// An object made with category support also answers ICategoryFieldSupport,
// which hands out one object of this class over the category table; one
// made without refuses that interface through every part. Live objects keep
// the class library loaded.

#ifndef CATALOGER_FIELD_SUPPORT_H
#define CATALOGER_FIELD_SUPPORT_H

#include <mutex>

#include "CCatalogFieldSupport.h"
#include "CFieldSupport.h"
#include "CInterfacePtr.h"
#include "IFieldSupport.h"

class CCatalogerFieldSupport : public CFieldSupport {
 public:
  // The field support of `table` (records for 0, categories otherwise) as
  // `iid`, the caller holding its only reference: 1, or 0 when the object
  // lacks the interface (error 1000 when memory runs out).
  static int newObject(int categorySupport, tLayoutTable table, const _GUID& iid, void** object);

  // The support of the category table with the same category-support flag,
  // made on the first call and kept: one reference for the caller.
  int getCategoryFieldSupport(IFieldSupport** support);

  static const tInterfaceMap interfaceMap;
  // Without category support, the base class's map only.
  const tInterfaceMap* GetInterfaceMap() const override;

  ORVAN_BEGIN_INTERFACE_PART(ICategoryFieldSupport, ICategoryFieldSupport)
  tResultCode getCategoryFieldSupport(IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(ICategoryFieldSupport)

 protected:
  static const tInterfaceEntry _interfaceEntries[];

 private:
  CCatalogerFieldSupport(int categorySupport, tLayoutTable table);
  ~CCatalogerFieldSupport() override;
  void OnFinalRelease() override;

  const int m_categorySupport;
  std::mutex m_categoryLock;
  CInterfacePtr<IFieldSupport> m_categoryFieldSupport;
};

#endif  // CATALOGER_FIELD_SUPPORT_H
