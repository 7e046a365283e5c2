// ITableTransactionInternal: the catalog server's object that tells the
// connected clients about the field changes of one table while they are
// made. Each change is announced before it is made and finished after it;
// close ends the object's work. The rest comes with the catalog server.

#ifndef I_TABLE_TRANSACTION_INTERNAL_H
#define I_TABLE_TRANSACTION_INTERNAL_H

#include "CXString.h"
#include "IUnknown.h"

struct tFieldType;

// {6A639D17-4DF1-439F-9C13-FA4DCAA962C1}
inline constexpr _GUID IID_ITableTransactionInternal = {
    0x6A639D17, 0x4DF1, 0x439F, {0x9C, 0x13, 0xFA, 0x4D, 0xCA, 0xA9, 0x62, 0xC1}};

// Every operation returns 0 on success and a failing result code otherwise.
class ITableTransactionInternal : public IUnknown {
 public:
  // A new field of the internal name and type.
  virtual tResultCode addField(const CXString& name, const tFieldType& type) = 0;
  virtual tResultCode addFieldFinished() = 0;
  // A change of the field's definition.
  virtual tResultCode updateField(unsigned fieldID) = 0;
  virtual tResultCode updateFieldFinished() = 0;
  virtual tResultCode deleteField(unsigned fieldID) = 0;
  virtual tResultCode deleteFieldFinished() = 0;
  virtual tResultCode close() = 0;

 protected:
  ~ITableTransactionInternal() = default;
};

#endif  // I_TABLE_TRANSACTION_INTERNAL_H
