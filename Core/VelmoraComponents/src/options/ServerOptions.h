// CServerOptions: the IOptions of the server process itself, over its
// registry preferences, keyed by the text form of the option's GUID. The
// server plug-in host makes one and hands it to the plug-ins.
//
// Integer options are cached, process-wide and for every object alike, in
// ten entries: a read or write of a cached option counts a use, and a new
// option takes the free entry, else the one used least (the first of
// those). A value that other code writes into the preferences directly is
// not seen while an entry holds it. Making a CServerOptions empties the
// cache. Any thread may call; the cache has one lock.
//
// Every operation succeeds: an option without a value reads as 0, an empty
// text or no bytes, and failing preference writes are not reported. Only a
// text that cannot be copied for the caller fails (0x80000008).

#ifndef SERVER_OPTIONS_H
#define SERVER_OPTIONS_H

#include "COrvanTarget.h"
#include "intf_IOptions.h"

class CServerOptions : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The number of integer options the cache holds.
  static constexpr unsigned kCachedIntegers = 10;

  CServerOptions();
  ~CServerOptions() override;

  virtual tResultCode getOptionIntegerValue(_GUID option, int* value);
  // A new UTF-16 text that the caller frees (uStringDispose).
  virtual tResultCode getOptionStringValue(_GUID option, unsigned short** value);
  virtual tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size);
  // Copies at most `bufferSize` bytes; *size is the number copied.
  virtual tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize, unsigned int* size);
  virtual tResultCode setOptionIntegerValue(_GUID option, int value);
  virtual tResultCode setOptionStringValue(_GUID option, unsigned short* value);
  virtual tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size);
  virtual tResultCode optionHasValue(_GUID option, int* has);

  ORVAN_BEGIN_INTERFACE_PART(IOptions, IOptions)
  tResultCode getOptionIntegerValue(_GUID option, int* value) override;
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override;
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size) override;
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize, unsigned int* size) override;
  tResultCode setOptionIntegerValue(_GUID option, int value) override;
  tResultCode setOptionStringValue(_GUID option, unsigned short* value) override;
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size) override;
  tResultCode optionHasValue(_GUID option, int* has) override;
  ORVAN_END_INTERFACE_PART(IOptions)
};

#endif  // SERVER_OPTIONS_H
