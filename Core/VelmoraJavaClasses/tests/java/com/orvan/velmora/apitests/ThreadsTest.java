package com.orvan.velmora.apitests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvan.velmora.Catalog;
import com.orvan.velmora.Fields;
import com.orvan.velmora.RecordItem;
import com.orvan.velmora.RecordItemCollection;
import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/**
 * Eight threads sharing one login search the served catalog over and over (velmora.test.threadRounds searches each,
 * 200 unless the runner says otherwise, every query in turn) and read each found record's name and size: every
 * answer must be the one a single thread got for the same query before. A count of searches rather than a time, so
 * that the threads meet as often on a loaded machine as on an idle one.
 */
class ThreadsTest {
  private static final String[] QUERIES = {"\"Asset name\" ? lantern", "\"Asset name\" ? harbour",
      "\"Asset data size\" >= 100000", "\"Asset data size\" < 100000", "\"Asset data size\" >= 0"};
  private static final int THREADS = 8;

  // The records a query finds, by ID: name and size.
  static Map<Integer, String> answer(Catalog catalog, String query) throws VelmoraException {
    Map<Integer, String> records = new TreeMap<>();
    try (RecordItemCollection found = catalog.search(query)) {
      for (int id : found.getItemIDs()) {
        try (RecordItem item = found.getRecordItemByID1(id)) {
          records.put(id, item.getStringValue1(Fields.ASSET_NAME) + " " + item.getIntValue1(Fields.ASSET_DATA_SIZE));
        }
      }
    }
    return records;
  }

  @Test
  void eightThreadsOfOneLoginGetWhatOneThreadGot() throws Exception {
    int rounds = Integer.getInteger("velmora.test.threadRounds", 200);
    try (Server server = Installation.connect(); Catalog catalog = server.openCatalog(Installation.catalog())) {
      List<Map<Integer, String>> expected = new ArrayList<>();
      for (String query : QUERIES) expected.add(answer(catalog, query));
      assertEquals(Installation.samples(), expected.get(QUERIES.length - 1).size(), "every sample has its record");

      ConcurrentLinkedQueue<String> faults = new ConcurrentLinkedQueue<>();
      AtomicInteger searches = new AtomicInteger();
      CountDownLatch together = new CountDownLatch(THREADS);
      List<Thread> threads = new ArrayList<>();
      for (int t = 0; t < THREADS; t++) {
        final int first = t;
        Thread thread = new Thread(() -> {
          together.countDown();
          try {
            together.await();
            for (int round = first; round < first + rounds && faults.isEmpty(); round++) {
              int query = round % QUERIES.length;
              Map<Integer, String> got = answer(catalog, QUERIES[query]);
              if (!got.equals(expected.get(query))) faults.add(QUERIES[query] + " gave " + got);
              searches.incrementAndGet();
            }
          } catch (Exception e) {
            faults.add(Thread.currentThread().getName() + ": " + e);
          }
        }, "searcher " + t);
        threads.add(thread);
        thread.start();
      }
      for (Thread thread : threads) thread.join();
      assertTrue(faults.isEmpty(), String.join("\n", faults));
      assertEquals(THREADS * rounds, searches.get(), "searches");
    }
  }
}
