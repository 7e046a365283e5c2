package com.orvan.velmora;

/** The tests' stand-in for the Java API's input stream over a native stream: the natives. */
public final class InputDataStream {
  public long m_native;

  public InputDataStream(long address) {
    m_native = address;
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native int read1() throws VelmoraException;

  public native int read2(byte[] array, int offset, int length) throws VelmoraException;

  public native long skip1(long count) throws VelmoraException;

  public native int available1() throws VelmoraException;

  public native void close1() throws VelmoraException;

  public native long getSize1() throws VelmoraException;

  public native long getPos1() throws VelmoraException;

  public native void setPos1(long position) throws VelmoraException;

  public native void movePos1(long distance) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
