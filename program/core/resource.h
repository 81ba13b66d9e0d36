#pragma once
// Resource and control ids, shared by the resource script and the code.

#define IDI_VARNICK 1

// Form1's buttons. Clear of IDOK and IDCANCEL, which Enter and Esc send.
#define IDC_COMMAND1 101
#define IDC_COMMAND2 102
#define IDC_COMMAND3 103
#define IDC_COMMAND4 104
#define IDC_COMMAND5 105
