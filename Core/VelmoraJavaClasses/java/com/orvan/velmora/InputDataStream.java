package com.orvan.velmora;

import java.io.IOException;
import java.io.InputStream;

/** The data of an asset, for reading ({@link Asset#openInputDataStream1()}); {@link #asInputStream()} for Java. */
public final class InputDataStream extends NativeObject {
  // Made by the bridge.
  private InputDataStream(long address) {
    super(address, InputDataStream::release);
  }

  private InputDataStream(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new InputDataStream(twin, address).finalizeNative1();
  }

  /**
   * The stream as a Java input stream, whose close closes this stream and releases it.
   *
   * @return the view
   */
  public InputStream asInputStream() {
    return new InputStream() {
      @Override
      public int read() throws IOException {
        try {
          return read1();
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        }
      }

      @Override
      public int read(byte[] array, int offset, int length) throws IOException {
        if (length == 0) return 0;
        try {
          return read2(array, offset, length);
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        }
      }

      @Override
      public long skip(long count) throws IOException {
        if (count <= 0) return 0;
        try {
          return skip1(count);
        } catch (VelmoraException e) {
          throw new IOException(e.getMessage(), e);
        }
      }

      @Override
      public int available() throws IOException {
        try {
          return available1();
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
          InputDataStream.this.close();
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
   * Reads one byte.
   *
   * @return the byte, 0 to 255; -1 at the end
   * @throws VelmoraException when the read fails
   */
  public native int read1() throws VelmoraException;

  /**
   * Reads bytes.
   *
   * @param array where the bytes go
   * @param offset the first index
   * @param length how many at most
   * @return the number read, -1 at the end
   * @throws VelmoraException when the read fails
   */
  public native int read2(byte[] array, int offset, int length) throws VelmoraException;

  /**
   * Skips bytes.
   *
   * @param count how many, a negative count to the end
   * @return the number skipped
   * @throws VelmoraException when the stream is closed
   */
  public native long skip1(long count) throws VelmoraException;

  /**
   * The bytes left.
   *
   * @return the number
   * @throws VelmoraException when the stream is closed
   */
  public native int available1() throws VelmoraException;

  /**
   * Drops the native stream; later reads fail. See also {@link #close()}.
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
