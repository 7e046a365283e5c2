package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.AssetReference;
import com.orvan.velmora.utils.JPack;
import java.io.InputStream;
import java.util.Date;

/** The tests' stand-in for the Java API's class: its address field and the natives. */
public class Asset {
  public long m_native;

  public Asset(long address) {
    m_native = address;
  }

  /** An Asset without a native one, for initNativeFromString1. */
  public Asset() {}

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native void initNativeFromString1(VelmoraSession session, String text, String handlingSet)
      throws VelmoraException;

  public native AssetReference newAssetReference1(String handlingSet) throws VelmoraException;

  public native String getAsPathOrXMLAssetReference1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;

  public native void copyFrom1(Asset source) throws VelmoraException;

  public native Asset convert1(Asset target, GUID converter, String parameters) throws VelmoraException;

  public native Asset redirect1(String location, GUID store) throws VelmoraException;

  public native void rename1(String name, boolean makeUnique) throws VelmoraException;

  public native void deleteAsset1() throws VelmoraException;

  public native Asset getSubAsset1(String name) throws VelmoraException;

  public native boolean hasSubAssets1() throws VelmoraException;

  public native AssetCollection getSubAssets1() throws VelmoraException;

  public native Asset createSubAsset1(Asset source) throws VelmoraException;

  public native Asset createSubAsset2(String name, String extension, String macType, String macCreator,
      Date created, Date modified, InputStream data, InputStream resource) throws VelmoraException;

  public native Asset createSubContainerAsset1(String name, Date created, Date modified)
      throws VelmoraException;

  public native boolean isSameAsset1(Asset other) throws VelmoraException;

  public native String getFilePath1() throws VelmoraException;

  public native String getNameInContainer1() throws VelmoraException;

  public native String getOriginalName1() throws VelmoraException;

  public native String getFileNameExtension1() throws VelmoraException;

  public native Asset getContainer1() throws VelmoraException;

  public native Asset getHostAsset1() throws VelmoraException;

  public native boolean supportsVersioning1() throws VelmoraException;

  public native int[] getVersionNumbers1() throws VelmoraException;

  public native int useVersion1(int version) throws VelmoraException;

  public native JPack getVersionInformation1() throws VelmoraException;

  public native void setVersionInformation1(Date date, String user, String comment) throws VelmoraException;

  public native String getMacFileType1() throws VelmoraException;

  public native String getMacFileCreator1() throws VelmoraException;

  public native Date getCreationDate1() throws VelmoraException;

  public native Date getModificationDate1() throws VelmoraException;

  public native boolean hasDataStream1() throws VelmoraException;

  public native InputDataStream openInputDataStream1() throws VelmoraException;

  public native InputDataStream openInputRsrcStream1() throws VelmoraException;

  public native OutputDataStream openOutputDataStream1() throws VelmoraException;

  public native OutputDataStream openOutputRsrcStream1() throws VelmoraException;

  public native void showInContainer1() throws VelmoraException;

  public native void close1() throws VelmoraException;
}
