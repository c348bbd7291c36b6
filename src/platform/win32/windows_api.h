#pragma once

// The Windows API headers of this backend in the one order they compile in: windows.h first,
// the shell and common-controls headers after it (include sorting would put them before it).
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <knownfolders.h>
#include <sddl.h>
#include <winioctl.h>
// clang-format on
