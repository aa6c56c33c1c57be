#include "sysop/sysop_setup.h"

#include "services/config_file.h"
#include "services/host_environment.h"
#include "services/run_state.h"
#include "sysop/sysop_output.h"

ConfigRecord read_sysop_config()
{
        read_host_environment();
        ConfigRecord record;
        const std::string path = control_file_path();
        switch (read_config(record)) {
        case ConfigRead::loaded:
                return record;
        case ConfigRead::missing:
                sysop_stop("Unable To Open " + path +
                               ": start rotakey CONFIG once to make it",
                           EXIT_CANNOT_OPEN);
        case ConfigRead::empty:
        case ConfigRead::short_file:
                sysop_stop(path + " is shorter than its 217-byte "
                                  "configuration: start rotakey CONFIG and "
                                  "save the settings",
                           EXIT_CANNOT_OPEN);
        case ConfigRead::foreign:
                break;
        }
        sysop_stop(path + " is not a control file of rotakey (its first word "
                          "is not 100): restore it from a backup",
                   EXIT_CANNOT_OPEN);
}

std::string name_argument(int argc, char** argv, int first)
{
        std::string name;
        for (int i = first; i < argc; ++i) {
                if (!name.empty())
                        name += ' ';
                name += argv[i];
        }
        return name;
}
