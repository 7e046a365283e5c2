// The pack form of a record (IRecord::getIPack) as bytes, by which the
// tests of the collection messages tell whether two reads of a record
// gave the same: its values and its undefined entries alike.

#ifndef VELMORACOMPONENTS_TESTS_RECORD_FORM_H
#define VELMORACOMPONENTS_TESTS_RECORD_FORM_H

#include <string>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "IRecord.h"

// "(none)" for no record, or one without a pack form.
inline std::string recordForm(IRecord* record) {
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  if (!record || comFailed(record->getIPack(&pack)) || comFailed(pack->getSize(&size))) return "(none)";
  std::string bytes(size, '\0');
  pack->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size);
  return bytes;
}

#endif  // VELMORACOMPONENTS_TESTS_RECORD_FORM_H
