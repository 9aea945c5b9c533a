// A stand-in for the test tool's agent library. It records in "assist.log" every entry that the run-time calls and,
// on the thread that initialised it, makes the calls listed in "assist.calls": one a line, the class, the function,
// the window in hexadecimal and the arguments (texts quoted). A line "repeat N ..." makes its call N times without
// recording the answers, then records "elapsed" and the microseconds that the calls took.
#include <windows.h>

#include <cstdarg>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Cell {
    unsigned char head[8];
    union {
        int integer;
        const char* text;
        double real;
    } value;
};

struct Record {
    HWND window;
    void* reserved[2];
    const Cell* arguments;
};

using Function = void(__stdcall*)(const Record*);

struct Registered {
    Function function;
    std::vector<int> types;
};

std::map<std::string, Registered> functions;  // by "class.name"
DWORD initialising_thread = 0;
bool timing = false;  // answers go unrecorded

void log(const std::string& line) {
    if (!timing) std::ofstream("assist.log", std::ios::app) << line << '\n';
}

long long ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void run(const std::string& line) {
    std::istringstream in(line);
    int repeat = 1;
    if (line.starts_with("repeat ")) {
        std::string word;
        in >> word >> repeat;
    }
    std::string window_class, name;
    unsigned long long window = 0;
    in >> window_class >> name >> std::hex >> window >> std::dec;
    const auto found = functions.find(window_class + "." + name);
    if (found == functions.end()) return log("unknown " + window_class + "." + name);
    const std::vector<int>& types = found->second.types;
    std::vector<Cell> cells(types.size() + 1);
    std::vector<std::string> texts(types.size());
    for (std::size_t index = 0; index < types.size(); ++index) {
        if (types[index] == 273) in >> cells[index].value.integer;
        if (types[index] == 274) in >> cells[index].value.real;
        if (types[index] == 275) {
            in >> std::quoted(texts[index]);
            cells[index].value.text = texts[index].c_str();
        }
    }
    log("call " + window_class + "." + name + (GetCurrentThreadId() == initialising_thread ? " on gui" : " elsewhere"));
    const Record record{reinterpret_cast<HWND>(window), {}, cells.data()};
    if (repeat == 1) return found->second.function(&record);
    timing = true;
    const long long start = ticks();
    for (int round = 0; round < repeat; ++round) found->second.function(&record);
    const long long took = ticks() - start;
    timing = false;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    log("elapsed " + std::to_string(took * 1000000 / frequency.QuadPart));
}

void CALLBACK poll(HWND, UINT, UINT_PTR, DWORD) {
    std::vector<std::string> lines;
    {
        std::ifstream calls("assist.calls");
        if (!calls) return;
        for (std::string line; std::getline(calls, line);) lines.push_back(line);
    }
    DeleteFileA("assist.calls");
    for (const std::string& line : lines) run(line);
    log("batch end");
}

}  // namespace

extern "C" {

__declspec(dllexport) int __stdcall QAP_InitializeV(int version) {
    log("initialize " + std::to_string(version));
    initialising_thread = GetCurrentThreadId();
    SetTimer(nullptr, 0, 50, poll);
    return 1;
}

__declspec(dllexport) void __stdcall QAP_Terminate() { log("terminate"); }

__declspec(dllexport) int __cdecl QAP_RegisterClassFun(const char* window_class, const char* name, Function function,
                                                       int result, int count, ...) {
    std::string line = std::string("register ") + window_class + " " + name + " " + std::to_string(result) + " " +
                       std::to_string(count);
    Registered registered{function, {}};
    va_list arguments;
    va_start(arguments, count);
    for (int index = 0; index < count; ++index) {
        registered.types.push_back(va_arg(arguments, int));
        line += " " + std::to_string(registered.types.back());
    }
    va_end(arguments);
    functions[std::string(window_class) + "." + name] = registered;
    log(line);
    return 1;
}

__declspec(dllexport) int __stdcall QAP_RouteAllClassFun(const char* window_class) {
    log(std::string("route ") + window_class);
    return 1;
}

__declspec(dllexport) void __stdcall QAP_ReturnNull(int to) { log("null " + std::to_string(to)); }
__declspec(dllexport) void __stdcall QAP_ReturnBoolean(int to, int value) {
    log("boolean " + std::to_string(to) + " " + std::to_string(value));
}
__declspec(dllexport) void __stdcall QAP_ReturnInteger(int to, int value) {
    log("integer " + std::to_string(to) + " " + std::to_string(value));
}
__declspec(dllexport) void __stdcall QAP_ReturnReal(int to, double value) {
    std::ostringstream text;
    text << "real " << to << " " << value;
    log(text.str());
}
__declspec(dllexport) void __stdcall QAP_ReturnString(int to, const char* value) {
    log("string " + std::to_string(to) + " [" + (value ? value : "(null)") + "]");
}
__declspec(dllexport) void __stdcall QAP_ReturnListOpen(int to) { log("list open " + std::to_string(to)); }
#ifndef KOV_ASSIST_PARTIAL
__declspec(dllexport) void __stdcall QAP_ReturnListClose(int to) { log("list close " + std::to_string(to)); }
#endif
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) log("loaded");
    return TRUE;
}
