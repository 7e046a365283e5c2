// CGDBObject: what every server sink, client proxy and in-process form of
// this bundle carries: the class's name, the time-out of its requests to
// its peer and the target ID that the transport gave a server object.
//
// The time-out is 1800000 ms unless the registry file tunes it: under
// "SOFTWARE\Orvan\GeneralDB\Timeouts" of the user root, a Long named after
// the class (the name given to the constructor), else a Long "DEFAULT". The
// registry is read once, by the constructor; an object made without a name
// is "<???>" and keeps the default. Classes that also carry a listener list
// or registration inherit this class virtually, so that they have one name,
// one time-out and one target ID.

#ifndef GDB_OBJECT_H
#define GDB_OBJECT_H

class CGDBObject {
 public:
  static constexpr unsigned kDefaultReplyTimeout = 1800000;

  // `className` is the program's own text and is not copied.
  explicit CGDBObject(const char* className = nullptr);
  virtual ~CGDBObject() = default;
  CGDBObject(const CGDBObject&) = delete;
  CGDBObject& operator=(const CGDBObject&) = delete;

  // Server sinks store the target ID the transport assigned to them, once,
  // before they receive messages.
  void setTargetID(int targetID) { m_targetID = targetID; }

  unsigned replyTimeout() const { return m_replyTimeout; }
  const char* className() const { return m_className; }
  int targetID() const { return m_targetID; }

 protected:
  // Read without locking: written before the object is shared.
  unsigned m_replyTimeout = kDefaultReplyTimeout;
  const char* m_className;
  int m_targetID = 0;
};

#endif  // GDB_OBJECT_H
