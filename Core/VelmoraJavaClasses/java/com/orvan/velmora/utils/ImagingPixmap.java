package com.orvan.velmora.utils;

import com.orvan.velmora.Item;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/**
 * An editable image of an item's preview: its size and depth, its pixels as ARGB ints, crops, turns, scales,
 * filters and adjustments, and its save into a file.
 */
public final class ImagingPixmap extends NativeObject {
  // Made by the bridge.
  private ImagingPixmap(long address) {
    super(address, ImagingPixmap::release);
  }

  private ImagingPixmap(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new ImagingPixmap(twin, address).finalizeNative1();
  }

  /**
   * The preview of an item.
   *
   * @param item the item
   * @param set the asset-handling set, null for the default
   * @param version the asset's version, 0 for the current one
   * @return the image
   * @throws VelmoraException when the item has no preview
   */
  public static native ImagingPixmap getPixmap1(Item item, String set, int version) throws VelmoraException;

  /**
   * The height in pixels.
   *
   * @return the height
   * @throws VelmoraException when the image is closed
   */
  public native int getHeight1() throws VelmoraException;

  /**
   * The width in pixels.
   *
   * @return the width
   * @throws VelmoraException when the image is closed
   */
  public native int getWidth1() throws VelmoraException;

  /**
   * The colour depth.
   *
   * @return the depth
   * @throws VelmoraException when the image is closed
   */
  public native int getColorDepth1() throws VelmoraException;

  /**
   * The colour space.
   *
   * @return the colour space
   * @throws VelmoraException when the image is closed
   */
  public native int getColorSpace1() throws VelmoraException;

  /**
   * Copies the pixels out as ARGB ints, row by row.
   *
   * @param pixels width times height ints at least
   * @throws VelmoraException when the array is too short
   */
  public native void copyTo1(int[] pixels) throws VelmoraException;

  /**
   * Crops the image.
   *
   * @param x the left edge
   * @param y the top edge
   * @param width the width
   * @param height the height
   * @throws VelmoraException when the image is closed
   */
  public native void crop1(int x, int y, int width, int height) throws VelmoraException;

  /**
   * Turns the image.
   *
   * @param quarterTurns quarter turns clockwise
   * @throws VelmoraException when the image is closed
   */
  public native void rotate1(int quarterTurns) throws VelmoraException;

  /**
   * Flips the image.
   *
   * @param direction the direction
   * @throws VelmoraException when the image is closed
   */
  public native void flip1(int direction) throws VelmoraException;

  /**
   * Scales the image.
   *
   * @param width the new width
   * @param height the new height
   * @param type the scaling kind
   * @throws VelmoraException when the image is closed
   */
  public native void scale1(int width, int height, int type) throws VelmoraException;

  /**
   * Filters the image.
   *
   * @param type the filter
   * @param first its first parameter
   * @param second its second
   * @param pixels where the result goes, null to change the image
   * @throws VelmoraException when the image is closed
   */
  public native void filter1(int type, double first, double second, int[] pixels) throws VelmoraException;

  /**
   * Adjusts brightness and contrast.
   *
   * @param brightness the brightness
   * @param contrast the contrast
   * @param option the adjustment's option
   * @param pixels where the result goes, null to change the image
   * @throws VelmoraException when the image is closed
   */
  public native void adjustBrightnessContrast1(double brightness, double contrast, boolean option, int[] pixels)
      throws VelmoraException;

  /**
   * Adjusts the gamma.
   *
   * @param gamma the gamma
   * @param option the adjustment's option
   * @param pixels where the result goes, null to change the image
   * @throws VelmoraException when the image is closed
   */
  public native void adjustGamma1(double gamma, boolean option, int[] pixels) throws VelmoraException;

  /**
   * Adjusts the channels.
   *
   * @param values one value a channel
   * @param pixels where the result goes, null to change the image
   * @throws VelmoraException when the image is closed
   */
  public native void adjustColors1(double[] values, int[] pixels) throws VelmoraException;

  /**
   * Saves the image into a file.
   *
   * @param path the file
   * @param format the file format
   * @param colorSpace the colour space
   * @param tiffCompression the TIFF compression
   * @param quality the quality
   * @param showGrid draw the transparency grid
   * @param scale the scale
   * @throws VelmoraException when it cannot be saved
   */
  public native void save1(
      String path, int format, int colorSpace, int tiffCompression, int quality, boolean showGrid, int scale) throws VelmoraException;

  /**
   * Drops the picture; later calls fail. See also {@link #close()}.
   *
   * @throws VelmoraException when it cannot be closed
   */
  public native void close1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
