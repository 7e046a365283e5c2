package com.orvan.velmora;

/** The tests' stand-in for the Java API's session: the native-pointer field, the remote flag and the natives. */
public final class VelmoraSession {
  public long m_native;
  public final boolean remote;

  public VelmoraSession() {
    remote = false;
  }

  public VelmoraSession(long address, boolean remote) {
    m_native = address;
    this.remote = remote;
  }

  public native boolean initNative1() throws Exception;

  public native int getLanguageID1();

  public native void setLanguageID1(int language) throws VelmoraException;

  public native UserContext getUserContext1() throws VelmoraException;

  public native MultiRecordItemCollection newMultiRecordItemCollection1() throws VelmoraException;

  public native MultiCategoryItemCollection newMultiCategoryItemCollection1() throws VelmoraException;

  public native Catalog openCatalog1(String location) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
