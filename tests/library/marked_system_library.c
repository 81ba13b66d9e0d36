/* A stand-in for a system DLL (built as user32.dll, oleaut32.dll and
 * advapi32.dll) put beside a caller: a library that bound its system
 * functions from the caller's folder would load it. Its one export marks it. */
#include <windows.h>

__declspec(dllexport) int QualdenTestMarked(void) { return 1; }
