package com.orvan.velmora;

/** The tests' stand-in for the Java API's class and its iterator: their address fields and the natives. */
public class AssetCollection {
  public long m_native;

  public AssetCollection(long address) {
    m_native = address;
  }

  public static native AssetCollection create1(Asset[] assets) throws VelmoraException;

  public native void close1() throws VelmoraException;

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native Iterator iterator1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;

  /** A walk over a collection's assets. */
  public static class Iterator {
    public long m_native;

    public Iterator(long address) {
      m_native = address;
    }

    public native boolean hasNext1() throws VelmoraException;

    public native Asset next1() throws VelmoraException;

    public native void finalizeNative1() throws VelmoraException;
  }
}
