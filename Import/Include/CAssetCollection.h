// CAssetCollection: an ordered sequence of assets handed to cataloging,
// updating and asset actions, walked by iterators that the collection
// hands out, each positioned before the first asset. Its collection text
// carries it to another process: the paths separated by line feeds when
// every asset is a POSIX file, the URL of a single URL asset, or else an
// "ASSET_REFERENCE" document with one reference pack per asset.
//
// The kinds: CCustomAssetCollection (the assets a caller adds, or those a
// collection text names), CAssetParserAssetCollection (the assets inside a
// container) and CIAssetAccessCollectionAssetCollection (the accesses of a
// store's or processor's IAssetAccessCollection as assets).
//
// Operations return 1 on success and 0 on failure (the thread's error);
// hasNext answers 1 while an asset follows. After reset (or close) every
// operation fails with error 54. Collections and iterators each have their
// own recursive lock.

#ifndef C_ASSET_COLLECTION_H
#define C_ASSET_COLLECTION_H

#include <vector>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CXString.h"

class CAsset;
class CVelmoraSession;
class IAssetAccess;
class IAssetAccessCollection;
class IAssetParser;
class IDOMElement;

class CAssetCollection : public virtual CObjectHeap {
 public:
  // A walk over the collection's assets.
  class CIterator : public virtual CObjectHeap {
   public:
    void reset() override {}
    virtual int hasNext() = 0;
    // The next asset with a reference for the caller.
    virtual int next(CAsset** asset) = 0;

   protected:
    CIterator();
  };

  // Keeps the session; 1.
  int initialize(CVelmoraSession* session);
  // Drops the session.
  void reset() override;
  virtual int close() = 0;
  // A new iterator before the first asset.
  virtual int iterator(CIterator** out) = 0;

  // The session with a reference; 54 after reset.
  int checkConsistency(CVelmoraSession** session);
  int getVelmoraSession(CVelmoraSession** session);

  // The collection text; references are made in the set `setName`.
  int getAsPathOrXMLAssetReferences(const CXString& setName, CXString* text);

  // A new asset around `access` (may be deleted), or the asset that a
  // path, URL or reference text names in the set; the session is its
  // parent.
  static int newAssetObject(CVelmoraSession* session, IAssetAccess* access, CAsset** asset);
  static int newAssetObject(CVelmoraSession* session, const CXString& text, const CXString& setName, CAsset** asset);

 protected:
  CAssetCollection();
  ~CAssetCollection() override;

  CCthRecursiveLock m_lock;

 private:
  // The three forms of the text; each answers whether it applies.
  int writePathList(CXString* text, bool* applies);
  int writeURL(CXString* text, bool* applies);
  int writeReferenceList(const CXString& setName, CXString* text);

  CInterfacePtr<CVelmoraSession> m_session;
};

// The assets a caller adds, or those a collection text names. Iterators
// walk a copy of the assets taken when they were made.
class CCustomAssetCollection : public CAssetCollection {
 public:
  class CIterator : public CAssetCollection::CIterator {
   public:
    int hasNext() override;
    int next(CAsset** asset) override;
    void reset() override;

   private:
    friend class CCustomAssetCollection;
    CIterator();
    ~CIterator() override;

    CCthRecursiveLock m_lock;
    CInterfacePtr<CVelmoraSession> m_session;
    std::vector<CInterfacePtr<CAsset>> m_assets;
    size_t m_position = 0;
  };

  static int newObject(CVelmoraSession* session, CCustomAssetCollection** out);
  // The assets of a collection text, read in the set `setName`: a
  // reference list is read element by element, anything else line by line
  // (a line ends at a CR or an LF). The first asset that cannot be made
  // ends the read with failure.
  static int newObject(CVelmoraSession* session, const CXString& setName, const CXString& text,
                       CCustomAssetCollection** out);

  int add(CAsset* asset);
  int iterator(CAssetCollection::CIterator** out) override;
  // reset, then 1.
  int close() override;
  // Drops the session and the assets.
  void reset() override;

 private:
  CCustomAssetCollection();
  ~CCustomAssetCollection() override;
  int initialize(CVelmoraSession* session, const CXString& setName, const CXString& text);
  int readPathList(CVelmoraSession* session, const CXString& setName, const CXString& text);
  int readReferenceList(CVelmoraSession* session, const CXString& setName, const CXString& text);
  int addReferencedAsset(CVelmoraSession* session, const CXString& setName, IDOMElement* element);

  std::vector<CInterfacePtr<CAsset>> m_assets;
};

// The assets contained in a container asset, found by the set's asset
// parser. Each iterator has a parser of its own; the collection keeps its
// iterators until close, which resets them.
class CAssetParserAssetCollection : public CAssetCollection {
 public:
  class CIterator : public CAssetCollection::CIterator {
   public:
    // Looks for the next contained asset (relations other than "contains"
    // are passed over) and keeps it for next.
    int hasNext() override;
    // The asset hasNext found; 25 when it found none.
    int next(CAsset** asset) override;
    void reset() override;
    // Each requested member with a reference; 54 for a missing one.
    int checkConsistency(CVelmoraSession** session, IAssetParser** parser);

   private:
    friend class CAssetParserAssetCollection;
    CIterator();
    ~CIterator() override;

    CCthRecursiveLock m_lock;
    CInterfacePtr<CVelmoraSession> m_session;
    CInterfacePtr<IAssetParser> m_parser;
    CInterfacePtr<CAsset> m_pending;
  };

  static int newObject(CVelmoraSession* session, const CXString& setName, IAssetAccess* container,
                       CAssetParserAssetCollection** out);

  int iterator(CAssetCollection::CIterator** out) override;
  // Resets the iterators handed out, then the collection.
  int close() override;
  // Drops the session, the container and the iterators.
  void reset() override;

 private:
  CAssetParserAssetCollection();
  ~CAssetParserAssetCollection() override;

  CXString m_setName;
  CInterfacePtr<IAssetAccess> m_container;
  std::vector<CInterfacePtr<CIterator>> m_iterators;
};

// The accesses of an IAssetAccessCollection as assets, in its order.
class CIAssetAccessCollectionAssetCollection : public CAssetCollection {
 public:
  class CIterator : public CAssetCollection::CIterator {
   public:
    // 1 while the count taken when the iterator was made is not reached.
    int hasNext() override;
    // The next access as a new asset; 25 before the first hasNext that
    // answered 1.
    int next(CAsset** asset) override;
    void reset() override;

   private:
    friend class CIAssetAccessCollectionAssetCollection;
    CIterator();
    ~CIterator() override;

    CCthRecursiveLock m_lock;
    CInterfacePtr<CVelmoraSession> m_session;
    CInterfacePtr<IAssetAccessCollection> m_source;
    unsigned m_count = 0;
    unsigned m_next = 0;
    bool m_asked = false;
  };

  static int newObject(CVelmoraSession* session, const CXString& setName, IAssetAccessCollection* source,
                       CIAssetAccessCollectionAssetCollection** out);

  int iterator(CAssetCollection::CIterator** out) override;
  // reset, then 1.
  int close() override;
  // Drops the session and the source.
  void reset() override;

 private:
  CIAssetAccessCollectionAssetCollection();
  ~CIAssetAccessCollectionAssetCollection() override;

  CXString m_setName;
  CInterfacePtr<IAssetAccessCollection> m_source;
};

#endif  // C_ASSET_COLLECTION_H
