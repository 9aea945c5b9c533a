/* Mail. A mail object is made with sm_mail_new, filled through its properties (<kov/mail.def>) or the functions
 * below, and consumed by sm_mail_send. The object PR_MAIL_SYSTEM holds the transport settings and the header values
 * that every message takes where it sets none of its own. The sm_n_ forms name the mail by its name.
 *
 * Results: 0 or a count on success; 253 when no mail has that name or id, 252 when the id names something that is no
 * mail message; PR_E_VALUE (-8) for a bad argument, PR_E_MALLOC (-2) out of memory, or a transport's error. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_MAIL_PROPERTY(constant, id, name) constant = (id),
#define KOV_MAIL_ALIAS(id, name)
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/mail.def>
#undef KOV_CONSTANT
#undef KOV_MAIL_ALIAS
#undef KOV_MAIL_PROPERTY
};

/* The id of a new mail; the name may be empty, else it must be an unused object name. */
KOV_API int sm_mail_new(const char* name);
/* Sends the mail and frees it, whatever the result; attachments marked for deletion have their files deleted. */
KOV_API int sm_mail_send(int mail);
KOV_API int sm_n_mail_send(const char* name);
/* Sends a message made of these three at once; empty arguments are left out. */
KOV_API int sm_mail_message(const char* to, const char* subject, const char* text);
/* Attaches a readable file; answers the attachment's number, from 1. */
KOV_API int sm_mail_attach(int mail, const char* path, const char* file_name, int delete_after_send);
KOV_API int sm_n_mail_attach(const char* mail, const char* path, const char* file_name, int delete_after_send);
/* The text becomes a variable's value, or a field's occurrences each ended by a line feed. */
KOV_API int sm_mail_text(int mail, const char* field_or_variable);
KOV_API int sm_n_mail_text(const char* mail, const char* field_or_variable);
/* The text becomes a file's content; -1 on a read error, which keeps the old text. */
KOV_API int sm_mail_file_text(int mail, const char* file);
KOV_API int sm_n_mail_file_text(const char* mail, const char* file);
