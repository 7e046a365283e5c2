package com.orvan.velmora;

/** The tests' stand-in for the Java API's output stream over a native stream: the natives. */
public final class OutputDataStream {
  public long m_native;

  public OutputDataStream(long address) {
    m_native = address;
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native void write1(int value) throws VelmoraException;

  public native void write2(byte[] array, int offset, int length) throws VelmoraException;

  public native void flush1() throws VelmoraException;

  public native void close1() throws VelmoraException;

  public native long getSize1() throws VelmoraException;

  public native long getPos1() throws VelmoraException;

  public native void setPos1(long position) throws VelmoraException;

  public native void movePos1(long distance) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
