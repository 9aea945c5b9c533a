// What the commands around the common transaction model need of it.
#pragma once

namespace kov {

// Called where a save or a close that saved has ended at a table view, after its transaction's end. Where the model
// did not commit it (a hook took its commit, the event that leads to it, or the whole end of the save at every table
// view), the rows below that the database deleted with the save's rows leave the form once the save is `kept`, as they
// do at the model's own commit, and where the save's rows still wait for a commit, they are kept for its rollback; a
// save that ended refused forgets them. Elsewhere it does nothing.
void tm_follow_rows_seen_to_at_save_end(bool kept);

// Where each statement of the save commits as it runs: whether the save's row that is current, as its DELETE walk
// visits it, would be refused for the rows below it at its DELETE or UPDATE request, the refusal recorded as there. The
// save asks it of every row before it writes the first, so that a refused save writes nothing. Rows below that the
// database is said to see to refuse it too, as they would before the row's statement, unless the connection enforces
// the keys; so does a changed key that the model's UPDATE of the row would not write, a key changed, by a DELETE and
// an INSERT, to one that another row of the table holds and the save does not free, a new row below a row that has no
// key yet, a new row with an empty key column of its own or with the key of another new row, and a new row whose key
// is not the one by which rows below it that the database holds name it; and a row that the save would update or
// delete whose key the database gave at an earlier INSERT, unknown to the form. A row whose statement its table view
// hands to a function, or leaves unwritten, is left to that.
bool tm_refuses_for_rows_below_ahead();

}  // namespace kov
