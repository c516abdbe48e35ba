#pragma once
// Hook tables are shared by every world in the process, and the managers of each world
// install the same functions. A slot is written only when it changes, so once the first
// world has installed its hooks, worlds on other threads only ever read them.
template <class F>
void InstallHook(F*& slot, F* function) {
    if (slot != function) slot = function;
}
