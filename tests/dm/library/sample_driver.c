/* A driver and model library built from the public headers alone. Every SELECT gives one row of one column, "Greeting",
   which holds the engine's first argument; every other statement fails. A connection declared for a user replaces the
   greeting by the user's length and last characters. */
#include <stdio.h>
#include <string.h>

#include <kov/dm_library.h>

#ifndef WANTED_VERSION
#define WANTED_VERSION DM_SERVICES_VERSION
#endif

enum { GREETING_SIZE = 32, NATIVE_ERROR = 77 };

static const driver_services_vector* services;
static char* greeting;

DM_LIBRARY_EXPORT int dm_dll_set_globals(const void* vector) {
    const dm_services_header* header = vector;
    if (header->size == sizeof *services) services = vector;
    return header->version != WANTED_VERSION;
}

DM_LIBRARY_EXPORT int dm_dll1(int event) { return event + 1; }

static int initialise(engine_rec* engine) {
    if (engine->argument_count == 0) return DM_ARGS_NEEDED;
    greeting = services->copy_text(engine->arguments[0]);
    engine->model_prefix = "smp";
    engine->cursor_private_size = sizeof(int);
    engine->option_mask = 1 << DM_OPTION_USER;
    services->cap_set(DM_STMT_BEGIN, 0);
    return 0;
}

static int connect(const connection_rec* connection) {
    enum { TAIL = 8 };
    const char* user = connection->options[DM_OPTION_USER];
    if (!user || !*user) return 0;
    const size_t length = strlen(user);
    char said[GREETING_SIZE];
    snprintf(said, sizeof said, "%u %s", (unsigned)length, user + (length > TAIL ? length - TAIL : 0));
    services->ffree(greeting);
    greeting = services->copy_text(said);
    return 0;
}

static int prepare(engine_rec* engine) {
    const char* statement = engine->parameters.object;
    int length = 0;
    if (strcmp(services->token_ident(&statement, &length), "SELECT") == 0) return 0;
    engine->error.code = NATIVE_ERROR;
    engine->error.text = statement;
    services->engine_note(DM_NOTE_ERROR);
    return DM_DRIVER_FAILED;
}

static int describe(dm_param_block* answer) {
    strcpy(answer->text, "Greeting");
    answer->value = (int)strlen(answer->text);
    answer->index = answer->length = GREETING_SIZE;
    answer->type = DM_TYPE_CHAR;
    return 0;
}

static int fetch(engine_rec* engine) {
    const dm_column_rec* column = engine->current_cursor->columns;
    int* rows_left = engine->current_cursor->driver_data;
    engine->row_count = *rows_left;
    if (*rows_left == 0) return DM_NO_MORE_ROWS;
    *rows_left = 0;
    *(char*)column->data = '\0';
    strncat(column->data, greeting, (size_t)column->row_length - 1);
    return 0;
}

DM_LIBRARY_EXPORT int dm_dllsup(int operation) {
    engine_rec* engine = services->engine_find(NULL);
    switch (operation) {
        case DM_OP_INIT: return initialise(engine);
        case DM_OP_CONNECT: return connect(engine->current_connection);
        case DM_OP_CLOSE_ENGINE: services->ffree(greeting); return 0;
        case DM_OP_PREPARE: return prepare(engine);
        case DM_OP_EXECUTE: *(int*)engine->current_cursor->driver_data = 1; return 0;
        case DM_OP_COLUMN_COUNT: engine->parameters.index = 1; return 0;
        case DM_OP_DESCRIBE_COLUMN: return describe(&engine->parameters);
        case DM_OP_FETCH: return fetch(engine);
        default: return 0;
    }
}
