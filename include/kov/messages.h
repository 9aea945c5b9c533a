/* Message texts by number. A number is class << 12 | index. */
#pragma once

#include <kov/api.h>

enum kov_message_number {
#define KOV_MESSAGE(name, number) name = number,
#include <kov/dm_messages.def>
#include <kov/messages.def>
#undef KOV_MESSAGE
};

/* Classes 0 to 7 are free for the application's own messages. */
enum kov_message_class {
    MSG_CLASS_ALL = -1,
    MSG_CLASS_SM = 8,
    MSG_CLASS_DM = 13,
    MSG_CLASS_TP = 14,
    MSG_CLASS_WB = 15
};

/* The text, or "<class-index>" when there is none. Valid until the message is replaced; copy it to keep it. */
KOV_API const char* sm_msg_get(int number);
/* The text, or null when there is none. */
KOV_API const char* sm_msgfind(int number);
/* Gives a message a copy of `text`; null removes the message. 0, or -1 for a number outside every class. */
KOV_API int sm_msg_set(int number, const char* text);
/* 1 when any message of the class is loaded, else 0. */
KOV_API int sm_msg_hastype(int message_class);
/* Unloads a class. 0, or -1 when it is not loaded. */
KOV_API int sm_msg_del(int message_class);

/* Loads one class (or MSG_CLASS_ALL) from a message file, found like any other file. When `prefix` is not empty, only
   messages whose name begins with it are loaded. With `no_replace`, texts that are already loaded stay.
   0; -1 when the file is not found; -2 when it is damaged (nothing is loaded); -3 when it has no such message. */
KOV_API int sm_n_msg_read(const char* prefix, int message_class, int no_replace, const char* file);
/* As sm_n_msg_read, but `variable` is the setup variable that names the file; null or empty means SMMSGS. */
KOV_API int sm_msgread(const char* prefix, int message_class, int no_replace, const char* variable);
/* As sm_msgread with the default message file, the one that SMMSGS names. */
KOV_API int sm_d_msg_read(const char* prefix, int message_class, int no_replace);
