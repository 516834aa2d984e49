/*
 * Runs zt_main and hands its result to media::endProcess.
 */
#include "platform/media/processend.h"
#include "zt_main.h"

int main(int argc, char** argv) { media::endProcess(zt_main(argc, argv, nullptr)); }
