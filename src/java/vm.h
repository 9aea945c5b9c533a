// Starting and stopping the bridge and its VM.
#pragma once

namespace kov {

// 0 when the bridge runs (also when it already did), -1 on failure; a failure leaves it stopped.
int java_bridge_start();
// Always 0. Destroys the VM only when the bridge created it; everything that refers to the VM is forgotten.
int java_bridge_stop();
// Attaches to or creates the VM and makes what the bridge needs in it; 0 or -1.
int java_vm_start();
// Discards the application loader and the class tag factory, which the next start makes again.
void java_discard_loader_and_factory();

}  // namespace kov
