// The page host's start-up options of the form --name=value: each sets one
// switch of the application state (or of the cascade's container queries
// and of the user agent) as the shell reads its command line.
#pragma once

namespace tavrel_app {

// Applies one option; true when it was one of the page host's.
bool host_option(const char* arg);

}  // namespace tavrel_app
