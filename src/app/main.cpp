/*
 * Program entry point; all start-up work is delegated to runMenubarApp.
 */
#include "app/MenubarApplication.h"

int main(int argc, char **argv)
{
    return veltrane::runMenubarApp(argc, argv);
}
