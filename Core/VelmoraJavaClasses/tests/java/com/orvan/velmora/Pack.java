package com.orvan.velmora;

/**
 * The bridge tests' stand-in for the Java API's editable pack: the native-object field, the constructor the
 * bridge wraps packages with, and the natives. Constructors that take bytes or text attach a package of
 * their own.
 */
public final class Pack {
  public long m_native;

  public Pack(long nativePackage) {
    m_native = nativePackage;
  }

  public Pack(byte[] data) throws VelmoraException {
    initNativeFromData(data);
  }

  public Pack(String xml) throws VelmoraException {
    initNativeFromString(xml);
  }

  public native void finalizeNative() throws VelmoraException;

  public native void initNativeFromData(byte[] data) throws VelmoraException;

  public native void initNativeFromString(String xml) throws VelmoraException;

  public native void initializeFromData(byte[] data) throws VelmoraException;

  public native void initializeAsRecord() throws VelmoraException;

  public native void initializeAsList() throws VelmoraException;

  public native int getDataSize() throws VelmoraException;

  public native byte[] getData(int order) throws VelmoraException;

  public native int getType() throws VelmoraException;

  public native int getSize() throws VelmoraException;

  public native int countItems() throws VelmoraException;

  public native int getItemTypeAt(int index) throws VelmoraException;

  public native int getItemSizeAt(int index) throws VelmoraException;

  public native byte[] getItemDataAt(int index, int type) throws VelmoraException;

  public native Pack getPackageAt(int index) throws VelmoraException;

  public native boolean getBooleanAt(int index) throws VelmoraException;

  public native byte getByteAt(int index) throws VelmoraException;

  public native short getShortAt(int index) throws VelmoraException;

  public native int getIntAt(int index) throws VelmoraException;

  public native long getLongAt(int index) throws VelmoraException;

  public native GUID getGuidAt(int index) throws VelmoraException;

  public native double getDoubleAt(int index) throws VelmoraException;

  public native String getStringAt(int index) throws VelmoraException;

  public native void deleteItemAt(int index) throws VelmoraException;

  public native void putItemDataAt(int type, byte[] data, int index) throws VelmoraException;

  public native void putPackageAt(Pack pack, int index) throws VelmoraException;

  public native void putBooleanAt(boolean value, int index) throws VelmoraException;

  public native void putByteAt(byte value, int index) throws VelmoraException;

  public native void putShortAt(short value, int index) throws VelmoraException;

  public native void putIntAt(int value, int index) throws VelmoraException;

  public native void putLongAt(long value, int index) throws VelmoraException;

  public native void putGUIDAt(GUID value, int index) throws VelmoraException;

  public native void putDoubleAt(double value, int index) throws VelmoraException;

  public native void putStringAt(String value, int index) throws VelmoraException;

  public native int getIndKey(int index) throws VelmoraException;

  public native boolean hasItem(int key) throws VelmoraException;

  public native int getItemSize(int key) throws VelmoraException;

  public native int getItemType(int key) throws VelmoraException;

  public native byte[] getItemData(int key, int type) throws VelmoraException;

  public native Pack getPackage(int key) throws VelmoraException;

  public native boolean getBoolean(int key) throws VelmoraException;

  public native byte getByte(int key) throws VelmoraException;

  public native short getShort(int key) throws VelmoraException;

  public native int getInt(int key) throws VelmoraException;

  public native int[] getIntArray(int key) throws VelmoraException;

  public native long getLong(int key) throws VelmoraException;

  public native GUID getGUID(int key) throws VelmoraException;

  public native double getDouble(int key) throws VelmoraException;

  public native String getString(int key) throws VelmoraException;

  public native void deleteItem(int key) throws VelmoraException;

  public native void putItemData(int key, int type, byte[] data) throws VelmoraException;

  public native void putPackage(int key, Pack pack) throws VelmoraException;

  public native void putBoolean(int key, boolean value) throws VelmoraException;

  public native void putByte(int key, byte value) throws VelmoraException;

  public native void putShort(int key, short value) throws VelmoraException;

  public native void putInt(int key, int value) throws VelmoraException;

  public native void putLong(int key, long value) throws VelmoraException;

  public native void putGUID(int key, GUID value) throws VelmoraException;

  public native void putDouble(int key, double value) throws VelmoraException;

  public native void putString(int key, String value) throws VelmoraException;

  public native void putIntArray(int key, int[] values) throws VelmoraException;

  public native void swap(boolean toHost) throws VelmoraException;

  public native String toString();
}
