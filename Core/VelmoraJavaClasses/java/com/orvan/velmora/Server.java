package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/**
 * One login to a catalog server: its catalogs, their administration, its multi-catalog collections, messages to its
 * modules and passwords.
 *
 * <pre>{@code
 * try (Server server = Server.connect("localhost:9287", "admin", password);
 *     Catalog catalog = server.openCatalog("Sample")) {
 *   ...
 * }
 * }</pre>
 *
 * <p>{@link #close()} logs out: the connection is closed at once, and the catalogs, collections and items opened
 * through it fail from then on with "not logged in".
 */
public final class Server extends NativeObject {
  /** The module identifier that closes the connection instead of reaching a module. */
  private static final String CLOSE_CONNECTION = "{8c94922f-c958-4444-a232-c095b17bce17}";

  // Made by the bridge.
  private Server(long address) {
    super(address, Server::release);
  }

  private Server(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new Server(twin, address).finalizeNative1();
  }

  /**
   * Logs in to a server.
   *
   * @param address the server's address, "host" or "host:port"
   * @param login the user's login name
   * @param password the user's password
   * @return the connection
   * @throws VelmoraException when the server cannot be reached or refuses the login
   */
  public static Server connect(String address, String login, String password) throws VelmoraException {
    return openConnection1("Java", true, address, login, password);
  }

  /**
   * Opens the catalog of that name.
   *
   * @param name the catalog's name
   * @return the catalog
   * @throws VelmoraException when the server serves no catalog of that name to the user, or it cannot be opened
   */
  public Catalog openCatalog(String name) throws VelmoraException {
    return openCatalog1(findCatalogID1(name));
  }

  /**
   * Whether the server answers.
   *
   * @return whether it does; false also after {@link #close()}
   */
  public boolean isAlive() {
    try {
      isAlive1();
      return true;
    } catch (VelmoraException e) {
      return false;
    }
  }

  /** Logs out: closes the connection and releases it. Closing twice does nothing. */
  @Override
  public void close() {
    if (!isClosed()) {
      try {
        sendServerModuleMessage1(CLOSE_CONNECTION, null);
      } catch (VelmoraException e) {
        // A connection that is gone already is logged out.
      }
    }
    super.close();
  }

  /**
   * Logs in to a server.
   *
   * @param client "name:GUID" to give the connection a client GUID of its own; without a colon (or with nothing
   *     after it) the system makes one
   * @param writeAccess whether the connection may write
   * @param address the server's address
   * @param login the login name, null for none
   * @param password the password, null for none
   * @return the connection
   * @throws VelmoraException when the server cannot be reached or refuses the login
   */
  public static native Server openConnection1(
      String client, boolean writeAccess, String address, String login, String password) throws VelmoraException;

  /**
   * The connection's session.
   *
   * @return the session
   * @throws VelmoraException when the connection is gone
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * The server's address.
   *
   * @return the address
   * @throws VelmoraException when the connection is gone
   */
  public native String getServerAddress1() throws VelmoraException;

  /**
   * Returns when the server answers; see {@link #isAlive()}.
   *
   * @throws VelmoraException when it does not
   */
  public native void isAlive1() throws VelmoraException;

  /**
   * The identifiers of the server's catalogs, as the server lists them now.
   *
   * @param onlyShared only the shared catalogs
   * @param onlyWebShared only the catalogs shared and shared for the web
   * @return the identifiers
   * @throws VelmoraException when the server cannot be asked
   */
  public native int[] getCatalogIDs1(boolean onlyShared, boolean onlyWebShared) throws VelmoraException;

  /**
   * What the server says of a catalog: 'Name', 'Loca' (texts), 'Shar', 'Inet', 'Damg', 'CMig' (booleans).
   *
   * @param id the catalog
   * @return the record pack
   * @throws VelmoraException when the server does not list it
   */
  public native JPack getCatalogInfo1(int id) throws VelmoraException;

  /**
   * A catalog's description in a language.
   *
   * @param id the catalog
   * @param language the language identifier
   * @return the description
   * @throws VelmoraException when the server does not list it
   */
  public native String getCatalogDescription1(int id, int language) throws VelmoraException;

  /**
   * A catalog's display name in a language.
   *
   * @param id the catalog
   * @param language the language identifier
   * @return the display name
   * @throws VelmoraException when the server does not list it
   */
  public native String getCatalogDisplayName1(int id, int language) throws VelmoraException;

  /**
   * Sets whether a catalog is shared, and shared for the web.
   *
   * @param id the catalog
   * @param shared whether it is shared
   * @param webShared whether it is shared for the web
   * @throws VelmoraException when it cannot be set
   */
  public native void setSharing1(int id, boolean shared, boolean webShared) throws VelmoraException;

  /**
   * The identifier of the catalog of that name.
   *
   * @param name the name
   * @return the identifier
   * @throws VelmoraException when the server serves none of that name
   */
  public native int findCatalogID1(String name) throws VelmoraException;

  /**
   * The identifier of the catalog that a catalog reference names.
   *
   * @param reference the reference ({@link Catalog#getCatalogReference1()})
   * @return the identifier
   * @throws VelmoraException when the server serves no such catalog
   */
  public native int findCatalogID2(JPack reference) throws VelmoraException;

  /**
   * The identifier of the catalog at a location.
   *
   * @param location the location
   * @return the identifier
   * @throws VelmoraException when the server serves no such catalog
   */
  public native int findCatalogIDByLocation1(String location) throws VelmoraException;

  /**
   * Opens a catalog.
   *
   * @param id the catalog's identifier
   * @return the catalog
   * @throws VelmoraException when it cannot be opened
   */
  public native Catalog openCatalog1(int id) throws VelmoraException;

  /**
   * Opens a saved multi-catalog collection.
   *
   * @param name its name
   * @return the collection
   * @throws VelmoraException when there is none of that name
   */
  public native MultiRecordItemCollection openMultiRecordItemCollection1(String name) throws VelmoraException;

  /**
   * The names of the saved multi-catalog collections.
   *
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getCollectionNames1() throws VelmoraException;

  /**
   * A new, empty multi-catalog collection over a table of the server's catalogs.
   *
   * @param table "AssetRecords", "Categories" or another table
   * @return the collection
   * @throws VelmoraException when it cannot be made
   */
  public native MultiItemCollection newMultiItemCollection1(String table) throws VelmoraException;

  /**
   * Sends bytes to a server module and gives its reply.
   *
   * @param module the module's identifier
   * @param data the bytes
   * @return the reply
   * @throws VelmoraException when the module cannot be reached
   */
  public native byte[] sendServerModuleMessage1(String module, byte[] data) throws VelmoraException;

  /**
   * Makes a new catalog on the server (administrators only).
   *
   * @param selector the database selector's class ID
   * @param location the new catalog's location
   * @param template the name of a catalog template whose layout it gets, or null
   * @return the new catalog's identifier
   * @throws VelmoraException when it cannot be made
   */
  public native int addNewCatalog1(GUID selector, String location, String template) throws VelmoraException;

  /**
   * Lists an existing catalog file on the server (administrators only).
   *
   * @param selector the database selector's class ID
   * @param location the catalog's location
   * @return its identifier
   * @throws VelmoraException when it cannot be added
   */
  public native int addExistingCatalog1(GUID selector, String location) throws VelmoraException;

  /**
   * Makes a new empty catalog with the structure of another (administrators only).
   *
   * @param sourceID the catalog whose structure is copied
   * @param selector the database selector's class ID
   * @param location the new catalog's location
   * @return the new catalog's identifier
   * @throws VelmoraException when it cannot be made
   */
  public native int addNewEmptyCatalog1(int sourceID, GUID selector, String location) throws VelmoraException;

  /**
   * Removes a catalog from the server (administrators only).
   *
   * @param id the catalog
   * @param delay seconds the clients get before they are disconnected
   * @param message what they are told
   * @throws VelmoraException when it cannot be removed
   */
  public native void removeCatalog1(int id, int delay, String message) throws VelmoraException;

  /**
   * Copies a catalog (administrators only).
   *
   * @param id the catalog
   * @param selector the database selector's class ID
   * @param location the copy's location
   * @throws VelmoraException when it cannot be copied
   */
  public native void copyCatalog1(int id, GUID selector, String location) throws VelmoraException;

  /**
   * Changes the logged-in user's password.
   *
   * @param oldPassword the password now
   * @param newPassword the new one
   * @throws VelmoraException when the server refuses
   */
  public native void changePassword1(String oldPassword, String newPassword) throws VelmoraException;

  /**
   * Changes a user's password without an open connection.
   *
   * @param unused not used
   * @param address the server's address
   * @param login the user's login name
   * @param oldPassword the password now
   * @param newPassword the new one
   * @throws VelmoraException when the server refuses
   */
  public static native void changePassword2(
      String unused, String address, String login, String oldPassword, String newPassword) throws VelmoraException;

  /**
   * The server's web URLs.
   *
   * @return the pack of URLs
   * @throws VelmoraException when they cannot be had
   */
  public native JPack getBaseWebURLs1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
