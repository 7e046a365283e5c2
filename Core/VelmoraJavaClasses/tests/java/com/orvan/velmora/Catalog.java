package com.orvan.velmora;

/** The tests' stand-in for the Java API's catalog: what its constructor was given. */
public final class Catalog {
  public long m_native;
  public final int catalogID;

  public Catalog(long address, int catalogID) {
    m_native = address;
    this.catalogID = catalogID;
  }

  public native void finalizeNative1() throws VelmoraException;
}
