// What the screen manager asks of the presentation interface when a dialog is to be shown.
#pragma once

#include <string>
#include <vector>

namespace kov {

enum class MessageType : char {
    plain = ' ',
    error = 'e',
    information = 'i',
    warning = 'w',
    question = 'q',
    timed = 't',
    parenthesised = ')',  // a message that may end in a part in brackets
};

struct MessageButton {
    int id = 0;                    // SM_IDOK and so on
    int key = 0;                   // what the dialog queues when the button is pressed: '0' + id
    int accelerator_position = 0;  // in the label, counted from 1; 0 when it has none
    std::string label;             // with its '&'
};

// The answer comes back as a key: a button's, the yes or no letter for a question, else the acknowledgement key.
struct MessageRequest {
    MessageType type = MessageType::plain;  // of a message without buttons of its own
    std::string title{};
    std::string text{};  // lines end with '\n'
    bool busy_cursor = false;

    // The rest describes a message box.
    std::vector<MessageButton> buttons{};  // at most five
    int default_button = 0;                // an index
    int exit_button = 0;                   // the id that EXIT chooses: Cancel, else OK, else No; 0 without these
    int style = 0;                         // SM_MB_ values: the icon and the modality
    std::string icon_name{};
};

struct FileDialogRequest {
    std::string start_directory{};
    std::string filter{};
    std::string title{};

    // The answer.
    std::string file{};       // empty when none was chosen
    std::string directory{};  // where the user ended up; may stay empty
    int checked = 0;          // FB_BUTTON1 and FB_BUTTON2
    bool failed = false;      // the dialog ended in an error, not by the user's choice, and gave no file
};

}  // namespace kov
