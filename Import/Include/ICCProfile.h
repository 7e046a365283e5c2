// CICCProfile: reads an ICC colour profile far enough to name it: the
// 128-byte header, the tag table and the description tag ('desc' of
// version 2 profiles, 'mluc' of version 4). The raster filters name the
// profile embedded in an image with it. Colour conversion is not done here.
//
// Compiled into each plug-in that uses it (Import/src). It reads through
// its buffered loader (CBaseDL.h) from an asset, a stream (the profile may
// start at an offset, as when embedded) or a memory block. Every number of
// the profile is untrusted: no tag entry is read beyond the profile size of
// the header or the data, and a text whose count or offset reaches beyond
// its tag, the profile or the data fails before anything is allocated.
// Operations answer a flag, 1 for success, and record no error.

#ifndef ICC_PROFILE_H
#define ICC_PROFILE_H

#include "CBaseDL.h"
#include "CXString.h"
#include "IPixmap.h"

// The profile header in host byte order (offsets of the ICC specification).
struct tICCProfileHeader {
  u32 size;
  u32 cmmType;
  u8 version[4];  // as stored: byte 0 is the major version
  u32 deviceClass;
  u32 colorSpace;
  u32 connectionSpace;
  u16 dateTime[6];  // year, month, day, hours, minutes, seconds
  u32 signature;    // 'acsp'
  u32 platform;
  u32 flags;
  u32 manufacturer;
  u32 model;
  u64 attributes;
  u32 renderingIntent;
  u32 illuminant[3];
  u32 creator;
  u8 reserved[44];
};

// One entry of the tag table, in host byte order.
struct tICCTagEntry {
  u32 signature;
  u32 offset;  // from the profile's start
  u32 size;
};

class CICCProfile : public CBaseDL {
 public:
  CICCProfile() = default;
  ~CICCProfile() override;

  // Each closes what was open, opens the source through a 32768-byte buffer
  // and reads the header; a bad header closes again. The stream form reads
  // a profile that starts at `offset`; the memory form passes `flag` to
  // setData (0: the block stays the caller's and must outlive the reading).
  virtual int initialize(IAssetAccess* access);
  virtual int initialize(IDataStream* stream, u64 offset);
  virtual int initialize(void* data, u32 size, int flag);
  // The profile's description into *name; 1 with *name unchanged when the
  // profile has no 'desc' tag, 0 when its decoding fails.
  virtual int getProfileName(CXString* name);
  // The tag count as stored.
  virtual int getNumTagEntries(u32* count);
  // The header's creation date and time as a local date-time value.
  virtual int getProfileCreationDate(u32* time);
  // No platform profile can be made here: 0, *profile null.
  virtual int getColorSyncProfile(void** profile);
  // Nothing to release.
  virtual void releaseColorSyncProfile();
  // Reads the header at the profile's start: 1 when its signature is
  // 'acsp' and its major version above 1.
  virtual int readProfileHeader();
  // The next entry from the current position.
  virtual int readTagEntry(tICCTagEntry* entry);
  // Closes the source and forgets the profile.
  virtual void close();

  // Decodes the text tag ('desc' or 'mluc') at the reader's position, of
  // which `size` bytes may be read: 1 and *out set when it gives a text that
  // is not empty.
  static int getStringValueFromEntryData(CBaseDL* reader, u64 size, CXString* out);
  // The same for a tag of `size` bytes held in memory.
  static int getStringValueFromEntryData(const u8* data, u32 size, CXString* out);
  // The platform colour-management system's code of a colour-space code
  // (2 and 17: 8456, 6: 8449, 7: 10250, 10: 2050), else 0. Returns 1.
  static int getCMColorSpace(tICCColorSpace space, u32* out);
  // 0: no platform colour management here.
  static int colorSync2Exists() { return 0; }

  const tICCProfileHeader& header() const { return m_header; }
  bool isOpen() const { return m_open; }

 private:
  // Opens on whatever source `open` sets, then reads the header.
  template <class Open>
  int openWith(u64 offset, Open open);
  // The bytes of the profile available from its offset `offset`: the
  // smaller of what the header's size and the data leave.
  u64 bytesFrom(u64 offset);

  u64 m_baseOffset = 0;
  tICCProfileHeader m_header{};
  // The profile's numbers are big-endian.
  int m_swap = 1;
  bool m_open = false;
};

// The description of the profile of `size` bytes at `data` (a profile a
// picture embeds); empty when it has none or cannot be read.
CXString iccProfileNameOf(const void* data, u32 size);

#endif  // ICC_PROFILE_H
