package com.orvan.velmora;

/**
 * A session of the system: the process's local session, or the session of a connection to a catalog server
 * ({@link Server#getVelmoraSession1()}). Through it a program opens local catalog files, makes multi-catalog
 * collections, reads its user context and sets its user's language.
 */
public final class VelmoraSession extends NativeObject {
  private final boolean remote;

  // Made by the bridge.
  private VelmoraSession(long address, boolean remote) {
    super(address, VelmoraSession::release);
    this.remote = remote;
  }

  private VelmoraSession() {
    super(0, VelmoraSession::release);
    remote = false;
  }

  private VelmoraSession(Twin twin, long address) {
    super(twin, address);
    remote = false;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new VelmoraSession(twin, address).finalizeNative1();
  }

  /**
   * The process's local session (every call gives a new object of the one session).
   *
   * @return the session
   * @throws IllegalStateException when the system has not been started ({@link Velmora#start(String)})
   */
  public static VelmoraSession local() {
    VelmoraSession session = new VelmoraSession();
    try {
      session.initNative1();
    } catch (Exception e) {
      throw new IllegalStateException(e.getMessage(), e);
    }
    session.bound();
    return session;
  }

  /**
   * Whether this is the session of a connection to a server.
   *
   * @return whether it is remote
   */
  public boolean isRemote() {
    return remote;
  }

  /**
   * Whether both objects stand for the same native session.
   *
   * @param other another session, may be null
   * @return whether they do
   */
  public boolean isSameSession(VelmoraSession other) {
    return other != null && identity() != 0 && identity() == other.identity();
  }

  /**
   * Binds this object to the process's local session; once, right after construction.
   *
   * @return true
   * @throws Exception when the system has not been started
   */
  private native boolean initNative1() throws Exception;

  /**
   * The class library's default language identifier; needs no session.
   *
   * @return the identifier
   */
  public native int getLanguageID1();

  /**
   * Sets the default language of the session's user.
   *
   * @param language the language identifier
   * @throws VelmoraException when it cannot be set
   */
  public native void setLanguageID1(int language) throws VelmoraException;

  /**
   * The session's user context: who the user is and what the user may do.
   *
   * @return the context
   * @throws VelmoraException when it cannot be had
   */
  public native UserContext getUserContext1() throws VelmoraException;

  /**
   * A new, empty multi-catalog collection of records over the process's local catalogs.
   *
   * @return the collection
   * @throws VelmoraException when it cannot be made
   */
  public native MultiRecordItemCollection newMultiRecordItemCollection1() throws VelmoraException;

  /**
   * A new, empty multi-catalog collection of categories over the process's local catalogs.
   *
   * @return the collection
   * @throws VelmoraException when it cannot be made
   */
  public native MultiCategoryItemCollection newMultiCategoryItemCollection1() throws VelmoraException;

  /**
   * Opens a local catalog file (or gives the one already open).
   *
   * @param location the catalog's location
   * @return the catalog
   * @throws VelmoraException when it cannot be opened
   */
  public native Catalog openCatalog1(String location) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
