// The WM_COMMAND ids that the accelerator table shares with the Edit menu. Macros, for the resource compiler.
#pragma once

#define EDIT_CUT_COMMAND 21
#define EDIT_DELETE_COMMAND 22
#define EDIT_PASTE_COMMAND 23
#define EDIT_COPY_COMMAND 25
