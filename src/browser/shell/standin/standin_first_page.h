// STAND-IN for the UI fonts and chrome step and the profile and first-page
// step of start-up, as far as the main road needs them: the shell's page
// context with the page font, the image store, the page painter and the
// parse driver, and the first load of the start address. The start-up
// steps of the setup folder replace this file under their own names.
#pragma once

#include "browser/app/app_state.h"

namespace tavrel_app {

// Prepares shell_page for the window's page area; false when the page
// context cannot register its roots.
bool standin_page_setup();
// Opens the start address in shell_page.
void standin_first_page();
// Releases the page font and the page context.
void standin_page_free();

}  // namespace tavrel_app
