// The local server of the test object: it serves its class while it runs and registers one instance as running.
// It ends when told to quit, or after a minute.
#include "test_object.h"

using namespace kovtest;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    module = instance;
    if (FAILED(CoInitialize(nullptr))) return 1;
    static Factory factory(clsid_server);
    DWORD class_cookie = 0;
    CoRegisterClassObject(clsid_server, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &class_cookie);

    IDispatch* running = nullptr;
    factory.CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&running));
    DWORD running_cookie = 0;
    if (running) RegisterActiveObject(running, clsid_server, ACTIVEOBJECT_STRONG, &running_cookie);

    SetTimer(nullptr, 0, 60000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) break;
        DispatchMessageW(&message);
    }

    if (running_cookie) RevokeActiveObject(running_cookie, nullptr);
    if (running) running->Release();
    CoRevokeClassObject(class_cookie);
    CoUninitialize();
    return 0;
}
