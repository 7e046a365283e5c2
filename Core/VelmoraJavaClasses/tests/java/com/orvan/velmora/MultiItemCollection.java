package com.orvan.velmora;

/** The tests' stand-in for the Java API's multi-catalog collection: the native-pointer field and the table. */
public class MultiItemCollection {
  public long m_native;
  public final String table;

  public MultiItemCollection(long address, String table) {
    m_native = address;
    this.table = table;
  }

  public native void finalizeNative1() throws VelmoraException;
}
