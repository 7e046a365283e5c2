package com.orvan.velmora.apitests;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvan.velmora.Catalog;
import com.orvan.velmora.Fields;
import com.orvan.velmora.GUID;
import com.orvan.velmora.Layout;
import com.orvan.velmora.Pixmap;
import com.orvan.velmora.RecordItem;
import com.orvan.velmora.RecordItemCollection;
import com.orvan.velmora.Server;
import com.orvan.velmora.UserContext;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.exceptions.InvalidArgumentException;
import com.orvan.velmora.exceptions.ItemNotFoundException;
import com.orvan.velmora.exceptions.NoValueException;
import com.orvan.velmora.utils.JPack;
import java.util.Date;
import java.util.GregorianCalendar;
import java.util.HashMap;
import java.util.Map;
import java.util.TimeZone;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The Java idioms of the API and what its failures say, over the served catalog of sample photos: GUIDs as values,
 * fields and tables by name, closing, the logout, and the texts of the failures a program meets first.
 */
class ApiTest {
  private static Server server;
  private static Catalog catalog;

  @BeforeAll
  static void connect() throws VelmoraException {
    server = Installation.connect();
    catalog = server.openCatalog(Installation.catalog());
  }

  @AfterAll
  static void disconnect() {
    catalog.close();
    server.close();
  }

  @Test
  void guidsAreValuesWrittenInBraces() {
    GUID name = Fields.ASSET_NAME;
    GUID same = GUID.fromString("{af4b2e69-5f6a-11d2-8f20-0000c0e166dc}");
    assertEquals("{AF4B2E69-5F6A-11D2-8F20-0000C0E166DC}", name.toString());
    assertEquals(name, same);
    assertEquals(name.hashCode(), same.hashCode());
    assertNotEquals(name, Fields.RECORD_NAME);
    Map<GUID, String> byField = new HashMap<>();
    byField.put(same, "name");
    assertEquals("name", byField.get(Fields.ASSET_NAME));
    assertEquals(name, GUID.fromString(name.toString()));
    for (String bad : new String[] {null, "", "AF4B2E69-5F6A-11D2-8F20-0000C0E166DC",
             "{AF4B2E69-5F6A-11D2-8F20-0000C0E166DX}", "{AF4B2E69+5F6A-11D2-8F20-0000C0E166DC}"}) {
      assertThrows(IllegalArgumentException.class, () -> GUID.fromString(bad), String.valueOf(bad));
    }
    assertTrue(new GUID().isNull());
  }

  @Test
  void fieldsAndTablesAreFoundByName() throws VelmoraException {
    assertEquals(java.util.List.of(Catalog.RECORDS, Catalog.CATEGORIES), catalog.getTableNames().subList(0, 2));
    try (Layout layout = catalog.getLayout1(Catalog.RECORDS)) {
      assertEquals(Fields.ASSET_NAME, layout.findField("Asset name"));
      assertEquals(Fields.ASSET_NAME, layout.findField("asset NAME"));
      assertEquals(Fields.ASSET_DATA_SIZE, layout.findField("Asset data size"));
      assertEquals(Fields.ASSET_NAME, Fields.byName("AssetName"));
      assertThrows(IllegalArgumentException.class, () -> layout.findField("No such field"));
    }
    VelmoraException records = assertThrows(VelmoraException.class, () -> catalog.getLayout1("Records"));
    assertTrue(records.getMessage().contains("Records"), records.getMessage());
  }

  @Test
  void aReadSaysWhetherTheFieldIsEmptyOrOfAnotherType() throws VelmoraException {
    try (RecordItemCollection all = catalog.newRecordItemCollection2(true);
         RecordItem item = all.getRecordItemByID1(all.getItemIDs1(0, 1)[0])) {
      assertTrue(item.getStringValue1(Fields.ASSET_NAME).endsWith(".jpg"));
      assertTrue(item.getIntValue1(Fields.ASSET_DATA_SIZE) > 0);
      assertFalse(item.hasValue1(Fields.NOTES));
      NoValueException empty = assertThrows(NoValueException.class, () -> item.getStringValue1(Fields.NOTES));
      assertEquals("The field \"Notes\" has no value.", empty.getMessage());
      InvalidArgumentException mismatch =
          assertThrows(InvalidArgumentException.class, () -> item.getIntValue1(Fields.ASSET_NAME));
      assertEquals("The field \"Asset name\" holds text, not an integer.", mismatch.getMessage());
      ItemNotFoundException absent = assertThrows(ItemNotFoundException.class, () -> all.getRecordItemByID1(999999));
      assertFalse(absent.getMessage().contains("***"), absent.getMessage());
      // A date a catalog cannot store, said in words.
      GregorianCalendar early = new GregorianCalendar(TimeZone.getTimeZone("UTC"));
      early.clear();
      early.set(1800, 0, 1);
      Date tooEarly = early.getTime();
      VelmoraException date =
          assertThrows(VelmoraException.class, () -> item.setDateValue1(Fields.ASSET_MODIFICATION_DATE, tooEarly));
      assertTrue(date.getMessage().contains("1970"), date.getMessage());
    }
  }

  @Test
  void failuresNameWhatWasWrong() throws VelmoraException {
    VelmoraException unknown = assertThrows(VelmoraException.class, () -> server.findCatalogID1("NoSuchCatalog"));
    assertEquals("The server serves no catalog named \"NoSuchCatalog\" to this user.", unknown.getMessage());
    try (UserContext user = server.getVelmoraSession1().getUserContext1()) {
      VelmoraException missing = assertThrows(VelmoraException.class, () -> user.hasPermission1("$Read", null));
      assertTrue(missing.getMessage().contains("A null Catalog was given"), missing.getMessage());
      assertEquals(0, missing.getErrorNumber());
    }
    VelmoraException png = assertThrows(VelmoraException.class,
        () -> Pixmap.getAsPNG1(new JPack(new byte[] {'r', 'e', 'c', 'o', 0, 0, 0, 9}), 64, 0));
    assertFalse(png.getMessage().contains("***"), png.getMessage());
  }

  @Test
  void aClosedObjectFailsAndClosingTwiceDoesNothing() throws VelmoraException {
    RecordItemCollection all = catalog.newRecordItemCollection2(true);
    assertEquals(Installation.samples(), all.getItemCount1());
    long identity = all.identity();
    assertNotEquals(0, identity);
    all.close();
    all.close();
    assertTrue(all.isClosed());
    VelmoraException closed = assertThrows(VelmoraException.class, all::getItemCount1);
    assertTrue(closed.getMessage().contains("closed"), closed.getMessage());
  }

  @Test
  void aThumbnailBecomesAPngFile() throws VelmoraException {
    try (RecordItemCollection all = catalog.newRecordItemCollection2(true);
         RecordItem item = all.getRecordItemByID1(all.getItemIDs1(0, 1)[0])) {
      byte[] png = Pixmap.getAsPNG1(new JPack(item.getBinaryValue1(Fields.THUMBNAIL)), 64, 0);
      assertArrayEquals(new byte[] {(byte) 0x89, 'P', 'N', 'G'}, java.util.Arrays.copyOf(png, 4));
    }
  }

  @Test
  void aLogoutMakesTheConnectionsObjectsFail() throws VelmoraException {
    Server own = Installation.connect();
    Catalog its = own.openCatalog(Installation.catalog());
    RecordItemCollection all = its.newRecordItemCollection2(true);
    assertEquals(Installation.samples(), all.getItemCount1());
    assertTrue(own.isAlive());
    own.close();
    assertFalse(own.isAlive());
    VelmoraException after = assertThrows(VelmoraException.class, all::findAll1);
    assertTrue(after.getMessage().startsWith("Not logged in"), after.getMessage());
    assertThrows(VelmoraException.class, () -> its.newRecordItemCollection2(true));
    all.close();
    its.close();
    own.close();
    // The other logins go on.
    assertTrue(server.isAlive());
    assertEquals(Installation.samples(), catalog.newRecordItemCollection2(true).getItemCount1());
  }
}
