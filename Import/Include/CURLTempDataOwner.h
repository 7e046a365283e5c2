// CURLTempDataOwner: what a stream over a URL asset's downloaded data
// (CFTPStream.h) needs of the asset access that owns the temporary file:
// the access's external reference, its data lock (which makes each
// positioning and transfer on the shared file atomic), and the note that
// the data was written and is to be uploaded when the access goes.

#ifndef C_URL_TEMP_DATA_OWNER_H
#define C_URL_TEMP_DATA_OWNER_H

class CURLTempDataOwner {
 public:
  virtual void retainOwner() = 0;
  virtual void releaseOwner() = 0;
  // 1 once the lock is held.
  virtual int lockTempDataStream() = 0;
  virtual void unlockTempDataStream() = 0;
  virtual void setTempDataStreamWritten() = 0;

 protected:
  ~CURLTempDataOwner() = default;
};

#endif  // C_URL_TEMP_DATA_OWNER_H
