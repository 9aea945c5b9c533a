/* Dynamic Data Exchange. The program's service name is the base name of its INI file; its topics are the names of its
 * open screens, without directory, and its items their fields' names.
 *
 * As a client, a field of the current screen is linked to an item of another program's topic: a hot link writes every
 * change of the item into the field, a warm link writes it once and then only announces changes on the status line,
 * a cold link writes it once. The screen is the lowest open instance of the current screen; the field is named exactly.
 * These answer 1 when a server took the link, else 0. */
#pragma once

#include <kov/api.h>

KOV_API int sm_dde_client_connect_hot(const char* service, const char* topic, const char* item, const char* field);
KOV_API int sm_dde_client_connect_warm(const char* service, const char* topic, const char* item, const char* field);
KOV_API int sm_dde_client_connect_cold(const char* service, const char* topic, const char* item, const char* field);
/* Ends the field's link; 1 when the field was found. */
KOV_API int sm_dde_client_disconnect(const char* service, const char* topic, const char* item, const char* field);
/* Asks every server of the linked field's conversation for the item once more; 1 when it was asked. */
KOV_API int sm_dde_client_request(const char* service, const char* topic, const char* item, const char* field);
/* Link the field to the item that another program copied to the clipboard, and note the link in the INI file, so
 * that the field is linked again (hot) whenever its window is made. */
KOV_API int sm_dde_client_paste_link_hot(const char* field);
KOV_API int sm_dde_client_paste_link_warm(const char* field);
KOV_API int sm_dde_client_paste_link_cold(const char* field);
/* Over a conversation that a link opened: run a command, or write a value into an item. 1 when a server
 * acknowledged it, else 0. */
KOV_API int sm_dde_execute(const char* service, const char* topic, const char* command);
KOV_API int sm_dde_poke(const char* service, const char* topic, const char* item, const char* value);

/* While the client is off, incoming data is not written into fields; while the server is off, it refuses every
 * conversation. All four answer 0. */
KOV_API int sm_dde_client_off(void);
KOV_API int sm_dde_client_on(void);
KOV_API int sm_dde_server_off(void);
KOV_API int sm_dde_server_on(void);
