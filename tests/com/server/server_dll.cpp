// The in-process server of the test object.
#include "test_object.h"

using namespace kovtest;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) module = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
    static Factory factory(clsid_test);
    if (!result) return E_POINTER;
    *result = nullptr;
    if (clsid != clsid_test) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, result);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return live_objects == 0 && server_locks == 0 ? S_OK : S_FALSE;
}

// What a test asks after everything should have been released.
extern "C" __declspec(dllexport) long WINAPI KovTestLiveObjects() { return live_objects; }
