/* The transaction manager: transactions on a screen's table views, their events and handlers, before images, the
   transaction properties and the error log. Texts that these functions answer live in scratch buffers: copy them
   before the next ten calls that answer one. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_CONSTANT(name, value) name = (value),
#define KOV_STATEMENT_KIND(name, value)
#include <kov/tm.def>
#undef KOV_STATEMENT_KIND
#undef KOV_CONSTANT
};

/* The kinds of statement of dm_gen_sql_info and dm_exec_sql. */
enum dm_statement_kind {
#define KOV_CONSTANT(name, value)
#define KOV_STATEMENT_KIND(name, value) name = (value),
#include <kov/tm.def>
#undef KOV_STATEMENT_KIND
#undef KOV_CONSTANT
};

/* Transaction properties: the ids of the property system, and the numbers of sm_tm_prop_get and its relatives. */
enum {
#define KOV_TM_PROPERTY(kpl_name, id, number_name, number) id = 1024 + (number), number_name = (number),
#include <kov/tm_properties.def>
#undef KOV_TM_PROPERTY
};

/* The functions follow, each family beside the others as it is exported. */
