// A message is kept until the keys that were typed before it have been read, and is then shown in a window.
#pragma once

namespace kov {

struct MessageRequest;

void px_message_show(const MessageRequest& request);
void px_message_close();
// The same without letting the window system work: when the screen manager stops, nothing is left to wait for.
void px_message_forget();
// The step of a synchronisation that shows it.
void px_message_sync();

}  // namespace kov
