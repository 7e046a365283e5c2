package com.orvan.velmora.utils;

import com.orvan.velmora.VelmoraException;

/** The system's protection of stored passwords. Only the system's own applications may read a text back. */
public final class Encryption {
  private Encryption() {}

  /**
   * Reads a protected text back; for the allowed callers only.
   *
   * @param version the protection's version
   * @param bytes the protected bytes
   * @return the text
   * @throws VelmoraException for any other caller, or bytes that are not protected text
   */
  public static String decrypt(int version, byte[] bytes) throws VelmoraException {
    return decrypt1(version, bytes);
  }

  /**
   * Protects a text.
   *
   * @param version the protection's version
   * @param text the text
   * @return the protected bytes
   * @throws VelmoraException when the text cannot be protected
   */
  public static native byte[] encrypt1(int version, String text) throws VelmoraException;

  /**
   * Reads a protected text back; for the allowed callers only (this class's own frames are passed over).
   *
   * @param version the protection's version
   * @param bytes the protected bytes
   * @return the text
   * @throws VelmoraException for any other caller, or bytes that are not protected text
   */
  public static native String decrypt1(int version, byte[] bytes) throws VelmoraException;
}
