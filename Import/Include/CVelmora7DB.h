// CVelmora7DB: the exchange with catalogs of the older format, whose
// permission names differ from today's. Its process-wide tables of
// permission names come with the permission-name translation.

#ifndef C_VELMORA_7DB_H
#define C_VELMORA_7DB_H

class CVelmora7DB {
 public:
  // Clears the process-wide permission-name tables of old catalogs.
  static void exitModule();
};

#endif  // C_VELMORA_7DB_H
