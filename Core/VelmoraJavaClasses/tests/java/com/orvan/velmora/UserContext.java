package com.orvan.velmora;

/** The tests' stand-in for the Java API's user context: what its constructor was given, and the natives. */
public final class UserContext {
  public long m_native;
  public final boolean guest;
  public final boolean admin;

  public UserContext(long address, boolean guest, boolean admin) {
    m_native = address;
    this.guest = guest;
    this.admin = admin;
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native String getUniqueUserID1() throws VelmoraException;

  public native String getLoginName1() throws VelmoraException;

  public native String[] getRoleUIDs1() throws VelmoraException;

  public native Object getFieldValue1(GUID field, int language) throws VelmoraException;

  public native GUID findFieldByName1(String name) throws VelmoraException;

  public native String getFieldName1(GUID field, int language) throws VelmoraException;

  public native int getFieldType1(GUID field) throws VelmoraException;

  public native boolean hasPermission1(String permission, Catalog catalog) throws VelmoraException;

  public native boolean hasPermission2(String permission, Item item) throws VelmoraException;

  public native boolean hasPermission3(String permission, ItemCollection collection) throws VelmoraException;

  public native boolean hasPermissionInRole1(String permission, String role) throws VelmoraException;

  public native boolean hasServerPermission1(String permission) throws VelmoraException;

  public native String[] getPermissions1(Catalog catalog) throws VelmoraException;

  public native String[] getServerPermissions1() throws VelmoraException;

  public native boolean hasRecordLiveFilter1(Catalog catalog) throws VelmoraException;

  public native String[] getRecordViewSetNames1(Catalog catalog) throws VelmoraException;

  public native String[] getCategoryViewSetNames1(Catalog catalog) throws VelmoraException;

  public native String[] getAssetHandlingSetNames1(Catalog catalog) throws VelmoraException;

  public native String[] getAssetActionNames1(Catalog catalog) throws VelmoraException;

  public native String[] getRecordQueryNames1(Catalog catalog) throws VelmoraException;

  public native String[] getCategoryQueryNames1(Catalog catalog) throws VelmoraException;

  public native String[] getMetadataTemplateNames1(Catalog catalog) throws VelmoraException;

  public native String[] getPrintSetNames1(Catalog catalog) throws VelmoraException;

  public native String[] getRecordFilterNames1(Catalog catalog) throws VelmoraException;

  public native String[] getPermissionTemplateNames1(Catalog catalog) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
