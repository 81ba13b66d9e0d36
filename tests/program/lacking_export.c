/* The library lacking one export is its export table alone (lacking_export.def). */
typedef int qualden_forwarders_only;
