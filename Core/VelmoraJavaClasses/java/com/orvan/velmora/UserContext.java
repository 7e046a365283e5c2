package com.orvan.velmora;

/**
 * Who a session's user is and what the user may do: roles, permissions on the server, a catalog, an item or a
 * collection, the values of the user's own record, and the named option sets the user may use in a catalog
 * ({@link VelmoraSession#getUserContext1()}).
 */
public final class UserContext extends NativeObject {
  // Read by name by the native side's tests.
  private final boolean guest;
  private final boolean admin;

  // Made by the bridge.
  private UserContext(long address, boolean guest, boolean admin) {
    super(address, UserContext::release);
    this.guest = guest;
    this.admin = admin;
  }

  private UserContext(Twin twin, long address) {
    super(twin, address);
    guest = false;
    admin = false;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new UserContext(twin, address).finalizeNative1();
  }

  /**
   * Whether the user is a guest.
   *
   * @return whether the user is
   */
  public boolean isGuest() {
    return guest;
  }

  /**
   * Whether the user is an administrator.
   *
   * @return whether the user is
   */
  public boolean isAdministrator() {
    return admin;
  }

  /**
   * The context's session.
   *
   * @return the session
   * @throws VelmoraException when it cannot be had
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * The user's unique identifier.
   *
   * @return the identifier
   * @throws VelmoraException when it cannot be had
   */
  public native String getUniqueUserID1() throws VelmoraException;

  /**
   * The user's login name.
   *
   * @return the name
   * @throws VelmoraException when it cannot be had
   */
  public native String getLoginName1() throws VelmoraException;

  /**
   * The identifiers of the user's roles.
   *
   * @return the identifiers
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getRoleUIDs1() throws VelmoraException;

  /**
   * The value of a field of the user's own record: a String, Boolean, Integer, Double or Date by the field's type
   * (an enumeration as its Integer value in language 0, as its text in another language).
   *
   * @param field the field
   * @param language the language identifier
   * @return the value, null when the field has none or is of another type
   * @throws VelmoraException when the user record has no such field
   */
  public native Object getFieldValue1(GUID field, int language) throws VelmoraException;

  /**
   * The GUID of the user-record field of that name.
   *
   * @param name the name
   * @return the GUID
   * @throws VelmoraException when there is none
   */
  public native GUID findFieldByName1(String name) throws VelmoraException;

  /**
   * The name of a user-record field in a language.
   *
   * @param field the field
   * @param language the language identifier
   * @return the name
   * @throws VelmoraException when there is no such field
   */
  public native String getFieldName1(GUID field, int language) throws VelmoraException;

  /**
   * The type code of a user-record field.
   *
   * @param field the field
   * @return the code ({@link FieldDefinition#TYPE_TEXT} and the others)
   * @throws VelmoraException when there is no such field
   */
  public native int getFieldType1(GUID field) throws VelmoraException;

  /**
   * Whether the user has a permission in a catalog.
   *
   * @param permission the permission's name
   * @param catalog the catalog
   * @return whether the user has it
   * @throws VelmoraException when the arguments are missing
   */
  public native boolean hasPermission1(String permission, Catalog catalog) throws VelmoraException;

  /**
   * Whether the user has a permission on an item.
   *
   * @param permission the permission's name
   * @param item the item
   * @return whether the user has it
   * @throws VelmoraException when the arguments are missing
   */
  public native boolean hasPermission2(String permission, Item item) throws VelmoraException;

  /**
   * Whether the user has a permission on a collection.
   *
   * @param permission the permission's name
   * @param collection the collection
   * @return whether the user has it
   * @throws VelmoraException when the arguments are missing
   */
  public native boolean hasPermission3(String permission, ItemCollection collection) throws VelmoraException;

  /**
   * Whether a role has a permission.
   *
   * @param permission the permission's name
   * @param role the role's identifier
   * @return whether it has
   * @throws VelmoraException when the arguments are missing
   */
  public native boolean hasPermissionInRole1(String permission, String role) throws VelmoraException;

  /**
   * Whether the user has a server permission.
   *
   * @param permission the permission's name
   * @return whether the user has it
   * @throws VelmoraException when the argument is missing
   */
  public native boolean hasServerPermission1(String permission) throws VelmoraException;

  /**
   * The names of the user's permissions in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getPermissions1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the user's server permissions.
   *
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getServerPermissions1() throws VelmoraException;

  /**
   * Whether a record live filter applies to the user in a catalog.
   *
   * @param catalog the catalog
   * @return whether one does
   * @throws VelmoraException when it cannot be asked
   */
  public native boolean hasRecordLiveFilter1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the record views the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getRecordViewSetNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the category views the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getCategoryViewSetNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the asset handling sets the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getAssetHandlingSetNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the asset actions the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getAssetActionNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the record queries the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getRecordQueryNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the category queries the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getCategoryQueryNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the metadata templates the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getMetadataTemplateNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the print sets the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getPrintSetNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the record filters the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getRecordFilterNames1(Catalog catalog) throws VelmoraException;

  /**
   * The names of the permission templates the user may use in a catalog.
   *
   * @param catalog the catalog
   * @return the names
   * @throws VelmoraException when they cannot be had
   */
  public native String[] getPermissionTemplateNames1(Catalog catalog) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
