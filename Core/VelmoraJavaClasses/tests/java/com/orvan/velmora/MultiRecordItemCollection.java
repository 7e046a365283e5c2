package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;
import java.util.Map;

/** The tests' stand-in for the multi-catalog collection of records. */
public final class MultiRecordItemCollection extends MultiItemCollection {
  public MultiRecordItemCollection(long address) {
    super(address, "AssetRecords");
  }

  public native RecordItem getRecordItemByID1(int catalogID, int recordID) throws VelmoraException;

  public native RecordItemCollection getRecordItemCollection1(int catalogID) throws VelmoraException;

  public native void find1(Map<Integer, Object> categories, int flags, int combine) throws VelmoraException;

  public native JPack save1(String name, boolean option, int flags, java.util.Date expiration)
      throws VelmoraException;
}
