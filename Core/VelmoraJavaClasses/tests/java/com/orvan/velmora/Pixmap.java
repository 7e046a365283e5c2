package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's image helpers: the natives. */
public final class Pixmap {
  private Pixmap() {}

  public static native byte[] getAsJPEG1(VelmoraSession session, JPack pack, int size, int rotation, int quality)
      throws VelmoraException;

  public static native byte[] getAsPNG1(JPack pack, int size, int rotation) throws VelmoraException;

  public static native void rotateJPEG1(InputDataStream in, OutputDataStream out, int rotation, int quality)
      throws VelmoraException;

  public static native byte[] optimizeJPEG1(byte[] bytes, int quality) throws VelmoraException;

  public static native JPack createPixmapPackFromJPEG1(byte[] bytes) throws VelmoraException;

  public static native JPack createPixmapPackFromPNG1(byte[] bytes) throws VelmoraException;

  public static native JPack readJPEGInfoFromAsset1(Asset asset) throws VelmoraException;

  public static native JPack getAssetInfo1(Asset asset) throws VelmoraException;

  public static native JPack createFromAsset1(Asset asset, String set, int size, int rotation)
      throws VelmoraException;
}
