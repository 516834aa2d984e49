#pragma once

#if defined(ZT_MAIN_BUILD)
#define ZT_MAIN_EXPORT __attribute__((visibility("default")))
#else
#define ZT_MAIN_EXPORT
#endif

class QObject;
class QQuickItem;

// The one entry point of the client. argv holds the launch parameters as key=value
// arguments (and options such as --settings FILE); host is an in-process host object
// for programs that embed the client (mode "ba"), or null.
extern "C" ZT_MAIN_EXPORT int zt_main(int argc, char** argv, QObject* host);

// The entry point of the client started as a module inside the mobile shell, which has made
// the application and its window already. argv holds the launch parameters as above (argv[0]
// a program name); the client's stage becomes a child of slot and follows its size. It meets
// the shell only through the contract's events. Returns 0 once the client is up and running
// on the shell's event loop, or the code zt_main would exit with (2: bad launch parameters or
// settings, 1: the stage did not load), with nothing left running.
extern "C" ZT_MAIN_EXPORT int zt_module_start(int argc, char** argv, QQuickItem* slot);
