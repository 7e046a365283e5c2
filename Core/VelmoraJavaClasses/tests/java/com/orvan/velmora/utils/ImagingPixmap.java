package com.orvan.velmora.utils;

import com.orvan.velmora.Item;
import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's editable image of an item's preview: the field, constructor and natives. */
public final class ImagingPixmap {
  public long m_native;

  public ImagingPixmap(long address) {
    m_native = address;
  }

  public static native ImagingPixmap getPixmap1(Item item, String set, int version) throws VelmoraException;

  public native int getHeight1() throws VelmoraException;

  public native int getWidth1() throws VelmoraException;

  public native int getColorDepth1() throws VelmoraException;

  public native int getColorSpace1() throws VelmoraException;

  public native void copyTo1(int[] pixels) throws VelmoraException;

  public native void crop1(int x, int y, int width, int height) throws VelmoraException;

  public native void rotate1(int quarterTurns) throws VelmoraException;

  public native void flip1(int direction) throws VelmoraException;

  public native void scale1(int width, int height, int type) throws VelmoraException;

  public native void filter1(int type, double first, double second, int[] pixels) throws VelmoraException;

  public native void adjustBrightnessContrast1(double brightness, double contrast, boolean option, int[] pixels)
      throws VelmoraException;

  public native void adjustGamma1(double gamma, boolean option, int[] pixels) throws VelmoraException;

  public native void adjustColors1(double[] values, int[] pixels) throws VelmoraException;

  public native void save1(String path, int format, int colorSpace, int tiffCompression, int quality,
      boolean showGrid, int scale) throws VelmoraException;

  public native void close1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
