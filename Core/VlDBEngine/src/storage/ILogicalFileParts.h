// ILogicalFileParts: the engine's read of part of a logical file's page
// (CLogicalFile.h) for a reader that needs only that part, such as a
// search's descent through one 2048-byte node of a B-tree page: a page that
// is not cached is read over that part alone and stays uncached, so that
// the read copies no more than the part and takes no other page's buffer.
// The page cache still wins over the file: a cached page is handed out as
// it is. Readers that do not find this interface on a logical file take
// its pages (ILogicalFile.h).
//
// readPagePart: either *cached is the page, with a reference for the
// caller, in host byte order, `buffer` untouched (the page was cached, or
// was asked for this way a short while before and is now cached whole, or
// the file's byte order is not the host's); or *cached is null and
// `buffer` holds the `count` bytes of the page from `offset` on as the
// file holds them, pending journal transactions included. The caller holds
// the physical file's read lock or its write lock, as for getPage, so that
// no other thread changes the page meanwhile. Results: 0, or kcomFailure
// with the error recorded (8015 a page or a part past the end, 8018 the
// logical file was removed).

#ifndef I_LOGICAL_FILE_PARTS_H
#define I_LOGICAL_FILE_PARTS_H

#include "IUnknown.h"
#include "OrvanTypes.h"

class CCachePage;

// {060782A5-A4E1-43B5-BA0F-7060766C7001}
inline constexpr _GUID IID_ILogicalFileParts = {
    0x060782A5, 0xA4E1, 0x43B5, {0xBA, 0x0F, 0x70, 0x60, 0x76, 0x6C, 0x70, 0x01}};

class ILogicalFileParts : public IUnknown {
 public:
  virtual tResultCode readPagePart(unsigned page, unsigned offset, unsigned count, unsigned char* buffer,
                                   CCachePage** cached) = 0;

 protected:
  ~ILogicalFileParts() = default;
};

#endif  // I_LOGICAL_FILE_PARTS_H
