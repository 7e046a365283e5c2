package com.orvan.velmora.usermanagement;

import com.orvan.velmora.GUID;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.utils.EventRoute;
import com.orvan.velmora.utils.JPack;

/**
 * The user administration of a catalog server: users, roles, the fields of the user records, departments and the
 * server's user-management settings, each user, role and field definition as a pack. Changes made by any client are
 * heard through {@link #addListener(Listener)}.
 */
public final class AuthenticationManager extends NativeObject {
  /** The change code of an item added. */
  public static final int ADDED = 0;
  /** The change code of an item updated. */
  public static final int UPDATED = 1;
  /** The change code of a role renamed. */
  public static final int RENAMED = 2;
  /** The change code of an item deleted. */
  public static final int DELETED = 3;
  /** The item kind of a user. */
  public static final int USER = 0;
  /** The item kind of a role. */
  public static final int ROLE = 1;

  /**
   * Hears the changes of the user administration, on the system's threads; each method has the manager's
   * {@linkplain NativeObject#identity() identity} first and does nothing unless overridden.
   */
  public interface Listener {
    /**
     * A user-record field was added, updated or deleted.
     *
     * @param manager the manager's identity
     * @param change {@link #ADDED}, {@link #UPDATED} or {@link #DELETED}
     * @param field the field
     */
    default void fieldChanged(long manager, int change, GUID field) {}

    /**
     * A user or role was added, updated, renamed or deleted.
     *
     * @param manager the manager's identity
     * @param kind {@link #USER} or {@link #ROLE}
     * @param change {@link #ADDED}, {@link #UPDATED}, {@link #RENAMED} or {@link #DELETED}
     * @param name the name (the old one of a rename)
     * @param newName the new name of a rename, else null
     */
    default void userOrRoleChanged(long manager, int kind, int change, String name, String newName) {}

    /**
     * The department structure changed.
     *
     * @param manager the manager's identity
     */
    default void departmentsChanged(long manager) {}
  }

  private static final EventRoute<Listener> EVENTS = new EventRoute<>();

  private final Server server;

  // Made by the bridge.
  private AuthenticationManager(long address, Server server) {
    super(address, AuthenticationManager::release);
    this.server = server;
  }

  private AuthenticationManager(Twin twin, long address) {
    super(twin, address);
    server = null;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new AuthenticationManager(twin, address).finalizeNative1();
  }

  /**
   * The server connection of the manager.
   *
   * @return the server
   */
  public Server getServer() {
    return server;
  }

  /**
   * Hears the changes heard by this manager until the listener is removed or this object is closed or collected.
   *
   * @param listener the listener
   */
  public void addListener(Listener listener) {
    long source = identity();
    EVENTS.add(source, listener);
    atRelease(() -> EVENTS.remove(source, listener));
  }

  /**
   * Stops hearing this manager's changes.
   *
   * @param listener the listener
   */
  public void removeListener(Listener listener) {
    EVENTS.remove(identity(), listener);
  }

  /**
   * Hears the changes of every manager of the process.
   *
   * @param listener the listener
   */
  public static void addListenerForAll(Listener listener) {
    EVENTS.addForAll(listener);
  }

  /**
   * Stops hearing the changes of every manager.
   *
   * @param listener the listener
   */
  public static void removeListenerForAll(Listener listener) {
    EVENTS.removeForAll(listener);
  }

  private static void fireFieldItemEvent(long source, int change, GUID field) {
    EVENTS.deliver(source, l -> l.fieldChanged(source, change, field));
  }

  private static void fireUserRoleItemEvent(long source, int kind, int change, String name, String newName) {
    EVENTS.deliver(source, l -> l.userOrRoleChanged(source, kind, change, name, newName));
  }

  private static void fireDepartmentStructureChangedEvent(long source) {
    EVENTS.deliver(source, l -> l.departmentsChanged(source));
  }

  /**
   * The user administration of a server.
   *
   * @param server the server connection
   * @return the manager
   * @throws VelmoraException when it cannot be had
   */
  public static native AuthenticationManager getAuthenticationManager1(Server server) throws VelmoraException;

  /**
   * The GUIDs of the user-record fields.
   *
   * @return the GUIDs
   * @throws VelmoraException when the server refuses
   */
  public native GUID[] getFieldDefinitionGUIDs1() throws VelmoraException;

  /**
   * The user-record fields' definitions, each a pack in host byte order.
   *
   * @return the packs' bytes
   * @throws VelmoraException when the server refuses
   */
  public native byte[][] getFieldDefinitionsData1() throws VelmoraException;

  /**
   * Creates a user-record field.
   *
   * @param field the new field's GUID
   * @param name its name
   * @param type its type code
   * @return the new field's definition
   * @throws VelmoraException when the server refuses
   */
  public native JPack createFieldDefinition1(GUID field, String name, int type) throws VelmoraException;

  /**
   * Saves a user-record field.
   *
   * @param field the field
   * @param definition its definition
   * @throws VelmoraException when the server refuses
   */
  public native void saveFieldDefinition1(GUID field, JPack definition) throws VelmoraException;

  /**
   * Deletes a user-record field.
   *
   * @param field the field
   * @throws VelmoraException when the server refuses
   */
  public native void deleteFieldDefinition1(GUID field) throws VelmoraException;

  /**
   * The users' names.
   *
   * @return the names
   * @throws VelmoraException when the server refuses
   */
  public native String[] getUserNames1() throws VelmoraException;

  /**
   * A user's pack.
   *
   * @param user the user's name
   * @return the pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack getUserData1(String user) throws VelmoraException;

  /**
   * Creates a user.
   *
   * @param user the new user's name
   * @return the new user's pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack createUser1(String user) throws VelmoraException;

  /**
   * Copies a user.
   *
   * @param user the user's name
   * @param newName the copy's name
   * @return the new user's pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack duplicateUser1(String user, String newName) throws VelmoraException;

  /**
   * Saves a user.
   *
   * @param user the user's name
   * @param pack the user's pack
   * @throws VelmoraException when the server refuses
   */
  public native void saveUser1(String user, JPack pack) throws VelmoraException;

  /**
   * Deletes a user.
   *
   * @param user the user's name
   * @throws VelmoraException when the server refuses
   */
  public native void deleteUser1(String user) throws VelmoraException;

  /**
   * Sets a user's list of settings.
   *
   * @param user the user's name
   * @param settings the settings
   * @throws VelmoraException when the server refuses
   */
  public native void setUserSettings1(String user, String[] settings) throws VelmoraException;

  /**
   * The values of some fields for all users.
   *
   * @param fields the fields
   * @return the pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack getUsersFieldValuesPack1(GUID[] fields) throws VelmoraException;

  /**
   * The roles' names.
   *
   * @return the names
   * @throws VelmoraException when the server refuses
   */
  public native String[] getRoleNames1() throws VelmoraException;

  /**
   * A role's pack.
   *
   * @param role the role's name
   * @return the pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack getRoleData1(String role) throws VelmoraException;

  /**
   * Creates a role.
   *
   * @param role the new role's name
   * @return the new role's pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack createRole1(String role) throws VelmoraException;

  /**
   * Copies a role.
   *
   * @param role the role's name
   * @param newName the copy's name
   * @return the new role's pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack duplicateRole1(String role, String newName) throws VelmoraException;

  /**
   * Renames a role.
   *
   * @param role the role's name
   * @param newName the new name
   * @throws VelmoraException when the server refuses
   */
  public native void renameRole1(String role, String newName) throws VelmoraException;

  /**
   * Saves a role.
   *
   * @param role the role's name
   * @param pack the role's pack
   * @throws VelmoraException when the server refuses
   */
  public native void saveRole1(String role, JPack pack) throws VelmoraException;

  /**
   * Deletes a role.
   *
   * @param role the role's name
   * @throws VelmoraException when the server refuses
   */
  public native void deleteRole1(String role) throws VelmoraException;

  /**
   * The server's user-management settings.
   *
   * @return the pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack getServerSettingsData1() throws VelmoraException;

  /**
   * Whether the server's user management is in simple mode.
   *
   * @return whether it is
   * @throws VelmoraException when the server refuses
   */
  public native boolean isSimpleMode1() throws VelmoraException;

  /**
   * Switches the server's user management to advanced mode.
   *
   * @throws VelmoraException when the server refuses
   */
  public native void setAdvancedMode1() throws VelmoraException;

  /**
   * The department structure.
   *
   * @return the pack
   * @throws VelmoraException when the server refuses
   */
  public native JPack getDepartments1() throws VelmoraException;

  /**
   * Sets the department structure.
   *
   * @param departments the structure
   * @throws VelmoraException when the server refuses
   */
  public native void setDepartments1(JPack departments) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
