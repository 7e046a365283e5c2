package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's server connection: the native-pointer field and the natives. */
public final class Server {
  public long m_native;

  public Server(long address) {
    m_native = address;
  }

  public static native Server openConnection1(
      String client, boolean writeAccess, String address, String login, String password) throws VelmoraException;

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native String getServerAddress1() throws VelmoraException;

  public native void isAlive1() throws VelmoraException;

  public native int[] getCatalogIDs1(boolean onlyShared, boolean onlyWebShared) throws VelmoraException;

  public native JPack getCatalogInfo1(int id) throws VelmoraException;

  public native String getCatalogDescription1(int id, int language) throws VelmoraException;

  public native String getCatalogDisplayName1(int id, int language) throws VelmoraException;

  public native void setSharing1(int id, boolean shared, boolean webShared) throws VelmoraException;

  public native int findCatalogID1(String name) throws VelmoraException;

  public native int findCatalogID2(JPack reference) throws VelmoraException;

  public native int findCatalogIDByLocation1(String location) throws VelmoraException;

  public native Catalog openCatalog1(int id) throws VelmoraException;

  public native MultiRecordItemCollection openMultiRecordItemCollection1(String name) throws VelmoraException;

  public native String[] getCollectionNames1() throws VelmoraException;

  public native MultiItemCollection newMultiItemCollection1(String table) throws VelmoraException;

  public native byte[] sendServerModuleMessage1(String module, byte[] data) throws VelmoraException;

  public native int addNewCatalog1(GUID selector, String location, String template) throws VelmoraException;

  public native int addExistingCatalog1(GUID selector, String location) throws VelmoraException;

  public native int addNewEmptyCatalog1(int sourceID, GUID selector, String location) throws VelmoraException;

  public native void removeCatalog1(int id, int delay, String message) throws VelmoraException;

  public native void copyCatalog1(int id, GUID selector, String location) throws VelmoraException;

  public native void changePassword1(String oldPassword, String newPassword) throws VelmoraException;

  public static native void changePassword2(
      String unused, String address, String login, String oldPassword, String newPassword)
      throws VelmoraException;

  public native JPack getBaseWebURLs1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
