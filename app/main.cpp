/*
 * Starts the program through TarnwellMain, whose result becomes the exit code.
 */
#include "app/window/tarnwellmain.h"

int main(int argc, char** argv)
{
    return TarnwellMain(argc, argv);
}
