// The 32-bit build's statically linked unwinder makes a semaphore for the
// mutex over its table of frames when the library registers its frames at
// load, and closes it nowhere: a host that loads and unloads the library lost
// one handle a load, for good. The linker routes the registration, the
// unregistration at unload and the unwinder's CreateSemaphoreW through here
// (--wrap), so that what the registration made is closed once this copy's
// frames are off the table and nothing of this copy can take the mutex again.
// The x64 runtime unwinds through the system's tables and registers nothing.
#if defined(__i386__)

#include <windows.h>

namespace {

// Loading and unloading run one at a time, under the loader's lock.
bool registering = false;
HANDLE madeByRegistration = nullptr;

}  // namespace

extern "C" {

using CreateSemaphoreWFunction = decltype(&CreateSemaphoreW);
extern const CreateSemaphoreWFunction realCreateSemaphoreW asm("___real__imp__CreateSemaphoreW@16");

HANDLE WINAPI RecordingCreateSemaphoreW(SECURITY_ATTRIBUTES* attributes, LONG initial, LONG most, LPCWSTR name) {
    const HANDLE made = realCreateSemaphoreW(attributes, initial, most, name);
    if (registering && madeByRegistration == nullptr) madeByRegistration = made;
    return made;
}

extern const CreateSemaphoreWFunction wrappedCreateSemaphoreW asm("___wrap__imp__CreateSemaphoreW@16");
const CreateSemaphoreWFunction wrappedCreateSemaphoreW = RecordingCreateSemaphoreW;

void __real___register_frame_info(const void* frames, void* object);
void* __real___deregister_frame_info(const void* frames);

void __wrap___register_frame_info(const void* frames, void* object) {
    registering = true;
    __real___register_frame_info(frames, object);
    registering = false;
}

void* __wrap___deregister_frame_info(const void* frames) {
    void* const object = __real___deregister_frame_info(frames);
    if (madeByRegistration != nullptr) CloseHandle(madeByRegistration);
    madeByRegistration = nullptr;
    return object;
}

}  // extern "C"

#endif
