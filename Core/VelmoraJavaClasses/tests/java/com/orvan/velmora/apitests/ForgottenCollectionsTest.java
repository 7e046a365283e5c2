package com.orvan.velmora.apitests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvan.velmora.Catalog;
import com.orvan.velmora.RecordItemCollection;
import com.orvan.velmora.Server;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * A program that never closes its collections, as one that trusts the garbage collector is written: four times as
 * many searches as a login's collections and server-side files allow (the bound the runner gave the server) all
 * succeed, because the collector releases the forgotten collections in time; the process never holds more than about
 * a hundred of them (each holds its results in a file on the server), and the server's log does not fill.
 */
class ForgottenCollectionsTest {
  private static final String QUERY = "\"Asset name\" ? lantern";

  @Test
  void forgottenCollectionsAreReleasedInTime() throws Exception {
    final int searches = 4 * Installation.loginBound();
    long logBefore = Installation.serverLog().length();
    try (Server server = Installation.connect(); Catalog catalog = server.openCatalog(Installation.catalog())) {
      int expected;
      try (RecordItemCollection found = catalog.search(QUERY)) {
        expected = found.getItemCount1();
      }
      // What twenty collections kept open cost in native objects.
      System.gc();
      int before = Installation.liveNativeObjects();
      List<RecordItemCollection> held = new ArrayList<>();
      for (int i = 0; i < 20; i++) held.add(catalog.search(QUERY));
      int perCollection = Math.max(1, (Installation.liveNativeObjects() - before) / 20);
      for (RecordItemCollection collection : held) collection.close();

      int baseline = Installation.liveNativeObjects();
      int peak = 0;
      for (int i = 0; i < searches; i++) {
        RecordItemCollection forgotten = catalog.search(QUERY);
        assertEquals(expected, forgotten.getItemCount1(), "search " + i);
        if (i % 50 == 0) peak = Math.max(peak, Installation.liveNativeObjects() - baseline);
      }
      int held100 = 100 * perCollection;
      System.out.println("at most " + peak + " native objects more than before (" + perCollection
          + " a collection), " + searches + " searches");
      assertTrue(peak < held100, peak + " native objects more, the cost of " + peak / perCollection + " collections");
    }
    long grown = Installation.serverLog().length() - logBefore;
    assertTrue(grown < 1 << 20, "the server's log grew by " + grown + " bytes");
  }
}
