package com.orvan.velmora.apitests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvan.velmora.Catalog;
import com.orvan.velmora.RecordItemCollection;
import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.exceptions.ConnectionLostException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/**
 * The server killed under running calls and started again: the calls fail with exceptions (no crash of the
 * virtual machine), calls made after the loss say that the connection was lost, and a new login works.
 */
class ServerRestartTest {
  private static final String QUERY = "\"Asset data size\" >= 0";

  @Test
  void aLostServerGivesClearExceptionsAndANewLoginWorks() throws Exception {
    Server server = Installation.connect();
    Catalog catalog = server.openCatalog(Installation.catalog());
    RecordItemCollection kept = catalog.newRecordItemCollection2(true);
    assertEquals(Installation.samples(), kept.getItemCount1());

    AtomicBoolean stop = new AtomicBoolean();
    AtomicInteger searches = new AtomicInteger();
    ConcurrentLinkedQueue<String> unexpected = new ConcurrentLinkedQueue<>();
    ConcurrentHashMap<String, Boolean> failures = new ConcurrentHashMap<>();
    CountDownLatch searching = new CountDownLatch(4);
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < 4; t++) {
      Thread thread = new Thread(() -> {
        searching.countDown();
        while (!stop.get()) {
          try (RecordItemCollection found = catalog.search(QUERY)) {
            if (found.getItemCount1() != Installation.samples()) unexpected.add("a wrong count");
            searches.incrementAndGet();
          } catch (VelmoraException e) {
            failures.put(e.getClass().getSimpleName() + ": " + e.getMessage(), true);
          } catch (RuntimeException e) {
            unexpected.add(e.toString());
          }
        }
      }, "caller " + t);
      threads.add(thread);
      thread.start();
    }
    searching.await();
    while (searches.get() < 8) Thread.sleep(10);
    Installation.killServer();
    // The calls under way and after fail; none may crash or hang.
    while (failures.isEmpty()) Thread.sleep(10);
    stop.set(true);
    for (Thread thread : threads) thread.join();
    assertTrue(unexpected.isEmpty(), String.join("\n", unexpected));
    System.out.println("failures during the loss: " + failures.keySet());

    assertFalse(server.isAlive());
    ConnectionLostException lost = org.junit.jupiter.api.Assertions.assertThrows(ConnectionLostException.class,
        () -> server.getCatalogIDs1(false, false));
    assertTrue(lost.getMessage().contains("was lost"), lost.getMessage());
    ConnectionLostException collection =
        org.junit.jupiter.api.Assertions.assertThrows(ConnectionLostException.class, kept::findAll1);
    assertTrue(collection.getMessage().contains(Installation.address()), collection.getMessage());

    Installation.startServer();
    // The old connection stays lost; a new login works.
    org.junit.jupiter.api.Assertions.assertThrows(ConnectionLostException.class, kept::findAll1);
    try (Server again = Installation.connect(); Catalog reopened = again.openCatalog(Installation.catalog());
         RecordItemCollection all = reopened.search(QUERY)) {
      assertEquals(Installation.samples(), all.getItemCount1());
    }
    kept.close();
    catalog.close();
    server.close();
  }
}
