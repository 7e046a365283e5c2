package com.orvan.velmora;

import java.util.Arrays;

/**
 * A 128-bit identifier of the system: of a field, a module, a cataloging run and the like. Its parts are those of
 * the native layout: a 32-bit first part, two 16-bit parts and eight bytes.
 *
 * <p>GUIDs are values: two GUIDs of the same 128 bits are {@linkplain #equals(Object) equal} and have the same hash
 * code, so they may key maps and sets. Their text form is the braced one, {@code {AF4B2E00-5F6A-11D2-8F20-0000C0E166DC}},
 * which {@link #fromString(String)} reads back.
 */
public final class GUID {
  /** The length of the braced text form, braces included. */
  public static final int TEXT_LENGTH = 38;

  // The four parts, as the bridge reads and writes them: the first as an unsigned 32-bit value in a long, the next
  // two as unsigned 16-bit values in ints, the last eight bytes in an array that is never replaced.
  private long m_data1;
  private int m_data2;
  private int m_data3;
  private final byte[] m_data4;

  /** A GUID of 128 zero bits, the null GUID; {@link #initNative1()} fills it with a new random one. */
  public GUID() {
    m_data4 = new byte[8];
  }

  /**
   * A GUID of the given parts, each taken to its width.
   *
   * @param data1 the first part, its low 32 bits
   * @param data2 the second part, its low 16 bits
   * @param data3 the third part, its low 16 bits
   * @param b0 the first of the last eight bytes, its low 8 bits
   * @param b1 the second byte
   * @param b2 the third byte
   * @param b3 the fourth byte
   * @param b4 the fifth byte
   * @param b5 the sixth byte
   * @param b6 the seventh byte
   * @param b7 the eighth byte
   */
  public GUID(long data1, int data2, int data3, int b0, int b1, int b2, int b3, int b4, int b5, int b6, int b7) {
    m_data1 = data1 & 0xFFFFFFFFL;
    m_data2 = data2 & 0xFFFF;
    m_data3 = data3 & 0xFFFF;
    m_data4 = new byte[] {(byte) b0, (byte) b1, (byte) b2, (byte) b3, (byte) b4, (byte) b5, (byte) b6, (byte) b7};
  }

  /**
   * A new random GUID.
   *
   * @return the GUID
   * @throws VelmoraException when the system cannot make one
   */
  public static GUID random() throws VelmoraException {
    GUID made = new GUID();
    made.initNative1();
    return made;
  }

  /**
   * The GUID of a braced text such as {@code {af4b2e00-5f6a-11d2-8f20-0000c0e166dc}}; hexadecimal digits of either
   * case, the braces required.
   *
   * @param text the text
   * @return the GUID
   * @throws IllegalArgumentException when the text is not a braced GUID
   */
  public static GUID fromString(String text) {
    if (text == null || text.length() != TEXT_LENGTH || text.charAt(0) != '{' || text.charAt(37) != '}'
        || text.charAt(9) != '-' || text.charAt(14) != '-' || text.charAt(19) != '-' || text.charAt(24) != '-') {
      throw new IllegalArgumentException("not a braced GUID: " + text);
    }
    int[] bytes = new int[8];
    for (int i = 0; i < 8; i++) {
      int at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
      bytes[i] = (int) hex(text, at, 2);
    }
    return new GUID(hex(text, 1, 8), (int) hex(text, 10, 4), (int) hex(text, 15, 4), bytes[0], bytes[1], bytes[2],
        bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
  }

  private static long hex(String text, int from, int digits) {
    long value = 0;
    for (int i = from; i < from + digits; i++) {
      int digit = Character.digit(text.charAt(i), 16);
      if (digit < 0) throw new IllegalArgumentException("not a braced GUID: " + text);
      value = value << 4 | digit;
    }
    return value;
  }

  /**
   * Whether this is the null GUID, all 128 bits zero.
   *
   * @return whether it is
   */
  public boolean isNull() {
    if (m_data1 != 0 || m_data2 != 0 || m_data3 != 0) return false;
    for (byte b : m_data4) if (b != 0) return false;
    return true;
  }

  @Override
  public boolean equals(Object other) {
    if (this == other) return true;
    if (!(other instanceof GUID)) return false;
    GUID that = (GUID) other;
    return m_data1 == that.m_data1 && m_data2 == that.m_data2 && m_data3 == that.m_data3
        && Arrays.equals(m_data4, that.m_data4);
  }

  @Override
  public int hashCode() {
    return 31 * (31 * (31 * Long.hashCode(m_data1) + m_data2) + m_data3) + Arrays.hashCode(m_data4);
  }

  /** The braced text form in upper case, as the system writes GUIDs. */
  @Override
  public String toString() {
    StringBuilder text = new StringBuilder(TEXT_LENGTH);
    text.append(String.format("{%08X-%04X-%04X-", m_data1, m_data2, m_data3));
    for (int i = 0; i < m_data4.length; i++) {
      if (i == 2) text.append('-');
      text.append(String.format("%02X", m_data4[i] & 0xFF));
    }
    return text.append('}').toString();
  }

  /**
   * Fills this GUID with a new random GUID.
   *
   * @throws VelmoraException when the system cannot make one
   */
  private native void initNative1() throws VelmoraException;

  /**
   * The GUID of this field's variant for one language.
   *
   * @param language the language identifier
   * @return the GUID of the language's variant
   * @throws VelmoraException when it cannot be made
   */
  public native GUID createLanguageFieldGUID1(int language) throws VelmoraException;
}
