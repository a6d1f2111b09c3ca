// The page work between window events: the load tail, media, the start
// position, a requested zoom change. At most one step that did work runs
// per main-loop turn; the turn then ends so that input is looked at again.
#pragma once

namespace tavrel_app {

// The steps before the pending actions (the load tail); true when one did
// work and the turn ends.
bool page_work_early();
// The steps after the pending actions and page requests; true when one
// did work and the turn ends.
bool page_work_late();

}  // namespace tavrel_app
