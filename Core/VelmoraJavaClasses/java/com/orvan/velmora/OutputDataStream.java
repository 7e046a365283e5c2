package com.orvan.velmora;

import java.io.IOException;
import java.io.OutputStream;

/** The data of an asset, for writing ({@link Asset#openOutputDataStream1()}); {@link #asOutputStream()} for Java. */
public final class OutputDataStream extends NativeObject {
  // Made by the bridge.
  private OutputDataStream(long address) {
    super(address, OutputDataStream::release);
  }

  private OutputDataStream(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new OutputDataStream(twin, address).finalizeNative1();
  }

  /**
   * The stream as a Java output stream, whose close closes this stream and releases it.
   *
   * @return the view
   */
  public OutputStream asOutputStream() {
    return new OutputStream() {
      @Override
      public void write(int value) throws IOException {
        try {
          write1(value);
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        }
      }

      @Override
      public void write(byte[] array, int offset, int length) throws IOException {
        try {
          write2(array, offset, length);
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        }
      }

      @Override
      public void flush() throws IOException {
        try {
          flush1();
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        }
      }

      @Override
      public void close() throws IOException {
        try {
          if (!isClosed()) close1();
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        } finally {
          OutputDataStream.this.close();
        }
      }
    };
  }

  /**
   * The stream's session.
   *
   * @return the session
   * @throws VelmoraException when it has none
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * Writes one byte.
   *
   * @param value the byte, its low 8 bits
   * @throws VelmoraException when the write fails
   */
  public native void write1(int value) throws VelmoraException;

  /**
   * Writes bytes.
   *
   * @param array the bytes
   * @param offset the first index
   * @param length how many
   * @throws VelmoraException when the write fails
   */
  public native void write2(byte[] array, int offset, int length) throws VelmoraException;

  /**
   * Flushes the stream.
   *
   * @throws VelmoraException when the flush fails
   */
  public native void flush1() throws VelmoraException;

  /**
   * Drops the native stream; later writes fail. See also {@link #close()}.
   *
   * @throws VelmoraException when it cannot be closed
   */
  public native void close1() throws VelmoraException;

  /**
   * The stream's size.
   *
   * @return the size
   * @throws VelmoraException when the stream is closed
   */
  public native long getSize1() throws VelmoraException;

  /**
   * The stream's position.
   *
   * @return the position
   * @throws VelmoraException when the stream is closed
   */
  public native long getPos1() throws VelmoraException;

  /**
   * Sets the position.
   *
   * @param position the position
   * @throws VelmoraException when the stream cannot be positioned
   */
  public native void setPos1(long position) throws VelmoraException;

  /**
   * Moves the position.
   *
   * @param distance the signed distance
   * @throws VelmoraException when the stream cannot be positioned
   */
  public native void movePos1(long distance) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
