// The walks through which commands act on a transaction's table views: raising an event at each table view that the
// scope selects, or calling a step there, and the steps that commands are made of.
#pragma once

namespace kov {

struct table_view_rec;
struct tm_table_view_rec;

// What a walk visits, from the current table view down.
enum class WalkKind {
    server_views = 2,         // one node per server view; each also visits the rest of its server view
    server_view_members = 3,  // the table views of the current server view
    delete_order = 4,
    update_order = 5,
    insert_order = 6,
};

// A step called at each selected table view: (event, kind, the node's depth). Non-zero ends the walk.
using WalkStep = int (*)(int event, WalkKind kind, int depth);

// Raises the event at each selected table view; the dispatch results stay in TM_STATUS. 0 or the walk's own failure.
int do_request(int event, WalkKind kind);
// Calls the step at each selected table view while TM_STATUS is 0. The first non-zero result.
int do_general(int event, WalkKind kind, WalkStep step);

// Steps of the commands.
int walk_plain(int event, WalkKind kind, int depth);
int do_images(int event, WalkKind kind, int depth);
int do_continue(int event, WalkKind kind, int depth);
// The close step of a command that leaves the rows: asks, discards or saves. TM_STATUS.
int do_close(int command);
int do_save();
// While a save runs: whether its DELETE, UPDATE and INSERT walks act on the table view's rows, as its table-view word
// and scope choose them.
bool tm_save_writes(const tm_table_view_rec& view);
int fetcher(int scope);
// -1 saves and -2 restores the select modes of the current server view; TM_FETCH copies their fetched images.
int for_server_view(int op);
int reprotect_views(WalkKind kind);
// The styles of the current mode on the screen and, in update mode, on every table view's fetched rows.
int apply_mode_protection();
// Where the form ties a table view's arrays into one scrolling ring with those of a table view above or below it in
// another server view (its parent's or its child's), a row put into or taken out of the one would move the other's
// row with it, which its before images cannot follow: such a form is refused, as a server view that cannot be brought
// in line with its table views is (DM_TM_SYNCH_SV naming the table view). 0, or -1 with the failure recorded.
int tm_refuse_rings_across_server_views();
// Resets the array grouping of the command walks and the skip depth; called as a command begins.
void walks_reset();

// The rows a SELECT or VIEW fetched last for a server view.
int last_select_count();

}  // namespace kov
