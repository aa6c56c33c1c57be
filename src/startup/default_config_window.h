// The window that tells the sysop the default configuration is being made.
#pragma once

// Shows the message, waits for any key and puts the screen back.
void show_default_config_message();
