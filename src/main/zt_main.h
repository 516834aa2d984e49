#pragma once

#if defined(ZT_MAIN_BUILD)
#define ZT_MAIN_EXPORT __attribute__((visibility("default")))
#else
#define ZT_MAIN_EXPORT
#endif

class QObject;

// The one entry point of the client. argv holds the launch parameters as key=value
// arguments (and options such as --settings FILE); host is an in-process host object
// for programs that embed the client (mode "ba"), or null.
extern "C" ZT_MAIN_EXPORT int zt_main(int argc, char** argv, QObject* host);
