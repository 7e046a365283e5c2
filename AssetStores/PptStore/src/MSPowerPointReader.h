// CMSPowerPointReader: answers what the PowerPoint plug-in and the
// compound-document filter ask of a binary PowerPoint document without a
// presentation application: the slide list, the text of the slides and of
// the notes, the font names, linked picture files, the pictures of a slide
// and the data of one picture. It reads the "Current User", "PowerPoint
// Document" and "Pictures" streams of a compound file; the records are
// those of PPTRecords.h, the persist directory that of
// MSPowerPointDirectory.h.
//
// Operations answer 1 on success and 0 on failure and record no error. The
// document stream's position is the reader's only running state: every
// operation sets it where it needs it. A reader belongs to one caller at a
// time.

#ifndef MS_POWERPOINT_READER_H
#define MS_POWERPOINT_READER_H

#include <functional>
#include <set>
#include <vector>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CSlide.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "MSPowerPointDirectory.h"
#include "OrvanGUID.h"
#include "PPTRecords.h"

class CMSPowerPointReader {
 public:
  CMSPowerPointReader() = default;
  CMSPowerPointReader(const CMSPowerPointReader&) = delete;
  CMSPowerPointReader& operator=(const CMSPowerPointReader&) = delete;
  virtual ~CMSPowerPointReader() = default;

  // Opens the streams of `storage` and reads the persist directory; fails
  // for an encrypted document, a missing stream or a damaged edit chain.
  // REQUIRES: called once, and successfully before any other operation.
  int initialize(IStructStorage* storage);

  // Empties `slides`, then appends {slide identifier, position from 1} per
  // slide of the slide list, in list order.
  int getSlideList(CListOf<CSlide>* slides);
  // The position from 1 of the slide with `slideId`; 0 (and position 0)
  // when the list has none.
  int getSlideIndex(long slideId, long* position);
  // Sets `out` to the text of all slides, or of all notes pages, at most
  // `budget` characters (0xFFFFFFFF: all). Pages are separated by CR.
  int getSlideText(unsigned budget, CXString* out);
  int getSlideNotes(unsigned budget, CXString* out);
  // Appends the face names of the document's fonts, separated by CR.
  int getFontNames(CXString* out);
  // Appends the file names of linked pictures of the slides and of the
  // master of the last slide.
  int getLinkedFiles(CListOf<CXString>* out);

  // Appends the offset in "Pictures" of each BLIP store entry's picture, as
  // decimal text (PPTPictures.cpp).
  int getBlibStoreEntries(CListOf<CXString>* out);
  // Appends the picture entries ("offset:reference[:name]", PPTPictures.h)
  // of the slide with `slideId` and of its master, or of every slide and
  // master when `slideId` is 0; each picture once.
  int getEmbeddedImages(long slideId, CListOf<CXString>* out);
  // The data of the picture with `uid`, or of the BLIP at `offset` in
  // "Pictures" (its UID into `uid`), as a stream in `*out` and its BLIP
  // kind in `*kind` (may be null): JPEG, PNG and other kinds as windows onto
  // "Pictures", metafiles inflated, bitmaps as BMP files.
  int getPictureStream(const _GUID& uid, unsigned* kind, IDataStream** out);
  int getPictureStream(unsigned offset, unsigned* kind, _GUID* uid, IDataStream** out);

 private:
  // What a record handler of a walk answers.
  enum tWalk { kWalkFailed = 0, kWalkOn = 1, kWalkStop = 2 };
  using tRecordHandler = std::function<tWalk(const tPPT_RecordHeader&)>;
  // Which pages a text collection reads.
  enum tTextRule { kSlideTextRule, kNotesTextRule };

  int getDocumentContainer(tPPT_RecordHeader* header);
  // Searches the next `length` bytes for a record of `type` (and
  // `instance`) without descending, and leaves the stream at its body.
  int findContainer(unsigned length, unsigned short type, unsigned short instance, unsigned* bodyLength);
  int findContainerOfAnyInstance(unsigned length, unsigned short type, unsigned short* instance, unsigned* bodyLength);
  // Both searches; `instance` -1 takes any.
  int findRecord(unsigned length, unsigned short type, int instance, unsigned short* found, unsigned* bodyLength);
  // Finds the slide list of `instance` in the document container.
  int findSlideList(unsigned short instance, unsigned* bodyLength);
  // Walks the next `length` bytes record by record. The handler sees each
  // header with the stream at its body; afterwards the stream is put past
  // the record's body unless the handler read further. A list walk skips
  // containers whole (`descend` false); a walk of a page passes their
  // headers and walks their children.
  int walkRecords(unsigned length, bool descend, const tRecordHandler& handle);
  // Reads the slide persist atom at the stream, whose header `header` is,
  // and runs `visit` with the stream at the record its persist identifier
  // names; the stream then goes back after the atom.
  int followSlidePersist(const tPPT_RecordHeader& header,
                         const std::function<int(const tPPT_SlidePersistAtom&)>& visit);
  // Finds the slide list of `list` and follows each of its slide persist
  // atoms (followSlidePersist); fails when a visit fails.
  int walkSlidePersists(unsigned short list, const std::function<int(const tPPT_SlidePersistAtom&)>& visit);
  // Walks the slide or main master at the stream, descending into its
  // containers: the master identifier reference of its slide atom goes to
  // `*masterId` when not null, each shape property table to
  // `handleProperties`. Fails for a record of another type.
  int walkSlideOrMaster(unsigned* masterId, const tRecordHandler& handleProperties);
  // The text type of a text header atom; the stream goes past its body.
  int readTextType(const tPPT_RecordHeader& header, unsigned* textType);

  // The text of the page that the slide persist atom at the stream names
  // (`header` is the atom's), appended to `out` after CR within `*budget`.
  int startContainerParse(tTextRule rule, const tPPT_RecordHeader& header, unsigned* budget, CXString* out);
  int continueContainerParse(tTextRule rule, CXString* text);
  int getTextFromAtom(CXString* text);
  // The linked files of the slide or master at the stream; the master
  // identifier reference of its slide atom into `*masterId` when not null.
  int parseSlideContainerForLinks(CListOf<CXString>* out, unsigned* masterId);
  // What one listing of pictures carries from page to page: the BLIP
  // store's entries and their offsets, the offsets already listed.
  struct tPictureSearch {
    CListOf<CXString> store;
    std::vector<unsigned> storeOffsets;
    std::set<unsigned> listed;
    CListOf<CXString>* out = nullptr;
  };
  int listEmbeddedImages(long slideId, tPictureSearch* search);
  int parseSlideContainerForEmbeddedImages(tPictureSearch* search, unsigned* masterId);
  int addPictureEntry(tPictureSearch* search, const tPPT_RecordHeader& header);
  int openPictures(IDataStream** pictures);
  int servePicture(IDataStream* pictures, u32 length, unsigned short kind, unsigned* kindOut, IDataStream** out);
  int getUncompressedPictureStream(IDataStream* pictures, unsigned kind, unsigned length, IDataStream** out);

  CInterfacePtr<IStructStorage> m_storage;
  CInterfacePtr<IDataStream> m_document;
  CMSPowerPointDirectory m_directory;
};

#endif  // MS_POWERPOINT_READER_H
