/* The values of a screen's objects as XML. docs/properties.md describes the document.
 *
 * The plain forms work on the current screen, the n_ forms on the object that a reference text names and the obj_
 * forms on that of an id. A document is UTF-8. Results are 0 or a PR_E_ code of <kov/properties.h>: PR_E_VALUE for a
 * malformed document or a value that does not fit, PR_E_ITEM_RANGE for too many occurrences, PR_E_ERROR when a file
 * or the XML library cannot be had. An import that is refused changes nothing. */
#pragma once

#include <kov/api.h>

/* The document, valid for as long as a scratch buffer; null on failure. */
KOV_API char* sm_xml_export(void);
KOV_API char* sm_n_xml_export(const char* reference);
KOV_API char* sm_obj_xml_export(int object);

KOV_API int sm_xml_export_file(const char* file_name);
KOV_API int sm_n_xml_export_file(const char* file_name, const char* reference);
KOV_API int sm_obj_xml_export_file(const char* file_name, int object);

KOV_API int sm_xml_import(const char* document);
KOV_API int sm_n_xml_import(const char* reference, const char* document);
KOV_API int sm_obj_xml_import(int object, const char* document);

KOV_API int sm_xml_import_file(const char* file_name);
KOV_API int sm_n_xml_import_file(const char* reference, const char* file_name);
KOV_API int sm_obj_xml_import_file(int object, const char* file_name);
