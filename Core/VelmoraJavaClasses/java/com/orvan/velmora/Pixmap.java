package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/**
 * Image work for Java code: stored thumbnails (a record's {@link Fields#THUMBNAIL} value) as JPEG or PNG files,
 * JPEG turns and levels, and the sizes and previews of assets. A pixmap pack is a record pack of 'TWid', 'THei',
 * 'TBpp', 'TCol', 'TCom', 'THRs', 'TVRs' and the picture's data 'TDat'.
 */
public final class Pixmap {
  private Pixmap() {}

  /**
   * A thumbnail as a JPEG file, fitted, turned and with transparency flattened.
   *
   * @param session the session whose transparency grid is used, null for white
   * @param pack the pixmap pack (a stored thumbnail)
   * @param size the longer side at most, 0 for the pack's own size
   * @param rotation quarter turns clockwise
   * @param quality 0 to 10
   * @return the file's bytes
   * @throws VelmoraException when the pack holds no picture
   */
  public static native byte[] getAsJPEG1(VelmoraSession session, JPack pack, int size, int rotation, int quality)
      throws VelmoraException;

  /**
   * A thumbnail as a PNG file, fitted and turned.
   *
   * @param pack the pixmap pack (a stored thumbnail)
   * @param size the longer side at most, 0 for the pack's own size
   * @param rotation quarter turns clockwise
   * @return the file's bytes
   * @throws VelmoraException when the pack holds no picture
   */
  public static native byte[] getAsPNG1(JPack pack, int size, int rotation) throws VelmoraException;

  /**
   * Turns a JPEG file.
   *
   * @param in the JPEG file
   * @param out where the turned file goes
   * @param rotation quarter turns clockwise
   * @param quality 0 to 10
   * @throws VelmoraException when it cannot be read or written
   */
  public static native void rotateJPEG1(InputDataStream in, OutputDataStream out, int rotation, int quality)
      throws VelmoraException;

  /**
   * A JPEG file with its levels stretched.
   *
   * @param bytes the JPEG file
   * @param quality 0 to 10
   * @return the new file's bytes
   * @throws VelmoraException when the bytes are no JPEG
   */
  public static native byte[] optimizeJPEG1(byte[] bytes, int quality) throws VelmoraException;

  /**
   * A pixmap pack holding a JPEG file.
   *
   * @param bytes the JPEG file
   * @return the pack
   * @throws VelmoraException when the bytes are no JPEG
   */
  public static native JPack createPixmapPackFromJPEG1(byte[] bytes) throws VelmoraException;

  /**
   * A pixmap pack holding a PNG file.
   *
   * @param bytes the PNG file
   * @return the pack
   * @throws VelmoraException when the bytes are no PNG
   */
  public static native JPack createPixmapPackFromPNG1(byte[] bytes) throws VelmoraException;

  /**
   * The dimensions and resolutions of a JPEG asset.
   *
   * @param asset an asset whose data is a JPEG file
   * @return a pack of 'TWid', 'THei', 'TBpp' and, where known, 'THRs' and 'TVRs'
   * @throws VelmoraException when the asset is no JPEG
   */
  public static native JPack readJPEGInfoFromAsset1(Asset asset) throws VelmoraException;

  /**
   * The dimensions, depth, resolution and colour of any asset the filters read.
   *
   * @param asset the asset
   * @return a pack of 'TWid', 'THei', 'TBpp', 'THRs', 'TVRs' and, where known, 'TCol'
   * @throws VelmoraException when the filters give no size
   */
  public static native JPack getAssetInfo1(Asset asset) throws VelmoraException;

  /**
   * An asset's preview as an uncompressed pixmap pack.
   *
   * @param asset the asset
   * @param set the asset-handling set, null for the asset's
   * @param size the longer side at most
   * @param rotation quarter turns clockwise
   * @return the pack
   * @throws VelmoraException when the asset has no preview
   */
  public static native JPack createFromAsset1(Asset asset, String set, int size, int rotation)
      throws VelmoraException;
}
