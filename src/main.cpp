// rotakey: forced password ageing for the callers of a host BBS.
#include "startup/start_up.h"

int main(int argc, char** argv)
{
        return exit_status(start_up(argc, argv));
}
