#pragma once

// The limits the checking program puts on itself, first thing in main,
// before it reads anything: kernel limits, which end it whatever it runs.
namespace ChildLimits {

// The start-up's CPU time, the address space, no core file.
bool applyForStart();
// The work's CPU time from now on; false when it could not be set.
bool applyForWork();

} // namespace ChildLimits
