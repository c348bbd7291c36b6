// Platform interfaces live beside this file; backends in gtk/, posix/, win32/.
